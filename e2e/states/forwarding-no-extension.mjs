// For scripts/screens.sh --state: Forward my calls for somebody whose extension was taken away.
const SERVICE = `http://127.0.0.1:${process.env.SCREENS_SERVICE_PORT ?? "3990"}`;

export default async function noExtension(page, area) {
  if (area !== "Forward my calls") return;
  const login = await fetch(`${SERVICE}/api/desk/v1/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: "owner@demo.velmaro.test", password: "demo-owner", device: "screens" }),
  });
  const { token } = await login.json();
  await fetch(`${SERVICE}/api/desk/v1/t/harbor-dental/people/p-olivia`, {
    method: "PATCH",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
    body: JSON.stringify({ name: "Olivia Owens", extension: "" }),
  });
  await page.locator('.nav-item[data-area="home"]').first().click();
  await page.locator('.nav-item[data-area="myforwarding"]').first().click();
  await page.getByText("No extension to forward").waitFor();
}
