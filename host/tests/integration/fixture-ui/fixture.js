// The integration tests' page: it records every host event it hears, so a test can read them back
// through WebDriver.
window.__fixture = { events: [], inlineRan: false, ready: false };
if (window.__velmaroHost) {
  for (const name of ["desk://link", "desk://notification", "desk://maximised", "desk://toast-click"]) {
    window.__velmaroHost.listen(name, (payload) => window.__fixture.events.push({ name, payload }));
  }
  window.__fixture.ready = true;
}
document.addEventListener("DOMContentLoaded", () => {
  document.getElementById("state").textContent = window.__velmaroHost ? "host" : "no host";
});
