import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { Avatar, avatarTone, fnv1a } from "./avatar";
import { BrandMark } from "./brand";
import { CountBadge, countText } from "./count";
import { Empty, ErrorNote, NoPermission, Skeleton } from "./states";

describe("avatarTone", () => {
  it("is 32-bit FNV-1a over UTF-16 code units", () => {
    expect(fnv1a("")).toBe(2166136261);
    expect(fnv1a("a")).toBe(0xe40c292c);
    expect(fnv1a("foobar")).toBe(0xbf9cf968);
  });

  it.each([
    ["trims and lower-cases the seed", "  Ana López ", avatarTone("ana lópez")],
    ["gives the neutral look to an empty seed", "   ", "neutral"],
    ["picks hash modulo 10", "foobar", `c${0xbf9cf968 % 10}`],
  ])("%s", (_why, seed, tone) => expect(avatarTone(seed)).toBe(tone));

  it("hashes code units, so a character outside the basic plane counts as two", () => {
    const s = "😀";
    let h = 2166136261;
    for (const unit of [s.charCodeAt(0), s.charCodeAt(1)]) h = Math.imul(h ^ unit, 16777619) >>> 0;
    expect(fnv1a(s)).toBe(h);
  });
});

describe("Avatar", () => {
  it("draws initials in the seed's hue, hidden from screen readers", () => {
    const { container } = render(<Avatar name="Ana López" seed="p-17" size="lg" />);
    const el = container.firstElementChild!;
    expect(el.textContent).toBe("AL");
    expect(el.getAttribute("aria-hidden")).toBe("true");
    expect(el.className).toContain(`av-${avatarTone("p-17")}`);
    expect(el.className).toContain("avatar-lg");
  });

  it("falls back to the name for the seed, and to ? and neutral for no name", () => {
    const { container } = render(
      <>
        <Avatar name="Bo" />
        <Avatar name="" />
      </>,
    );
    const [a, b] = [...container.children];
    expect(a.className).toContain(`av-${avatarTone("bo")}`);
    expect(b.textContent).toBe("?");
    expect(b.className).toContain("av-neutral");
  });
});

describe("counts", () => {
  it.each([
    [0, ""],
    [-3, ""],
    [Number.NaN, ""],
    [Number.POSITIVE_INFINITY, ""],
    ["7", ""],
    [null, ""],
    [1, "1"],
    [99, "99"],
    [100, "99+"],
    [4.7, "4"],
  ])("countText(%s) is %j", (n, out) => expect(countText(n)).toBe(out));

  it("draws nothing for 0, and names itself by its label or '{n} new'", () => {
    const { container } = render(<CountBadge n={0} />);
    expect(container.innerHTML).toBe("");
    render(
      <>
        <CountBadge n={100} />
        <CountBadge n={3} label="3 texts waiting" tone="warn" small />
      </>,
    );
    expect(screen.getByText("99+ new")).toBeTruthy();
    const warn = screen.getByText("3 texts waiting").parentElement!;
    expect(warn.className).toBe("count count-warn count-sm");
  });
});

describe("states", () => {
  it("Skeleton is a busy status region with rows whose line widths cycle", () => {
    render(<Skeleton rows={5} />);
    const region = screen.getByRole("status");
    expect(region.getAttribute("aria-busy")).toBe("true");
    expect(region.textContent).toBe("Loading");
    const widths = [...region.querySelectorAll(".sk-row")].map((row) =>
      [...row.querySelectorAll(".sk-line")].map((l) => l.className.replace("sk-line sk-", "")),
    );
    expect(widths).toEqual([
      ["w0", "w2"],
      ["w1", "w3"],
      ["w2", "w0"],
      ["w3", "w1"],
      ["w0", "w2"],
    ]);
  });

  it("ErrorNote is an alert with the message and a Try again that retries", () => {
    const retry = vi.fn();
    render(<ErrorNote message="The service did not answer." retry={retry} />);
    const alert = screen.getByRole("alert");
    expect(alert.textContent).toContain("That did not load");
    expect(alert.textContent).toContain("The service did not answer.");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(retry).toHaveBeenCalledOnce();
  });

  it("Empty and NoPermission say their words", () => {
    render(
      <>
        <Empty
          title="No faxes yet"
          body="Faxes you send or get show here."
          action={<button>Send a fax</button>}
        />
        <NoPermission what="faxes" />
      </>,
    );
    expect(screen.getByText("No faxes yet")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Send a fax" })).toBeTruthy();
    expect(screen.getByText("You cannot see faxes on this account")).toBeTruthy();
    expect(screen.getByText("An owner here can grant it.")).toBeTruthy();
  });
});

describe("BrandMark", () => {
  it.each([
    [22, 5, 13],
    [28, 8, 17],
    [32, 7, 19],
    [40, 9, 24],
  ] as const)("at %i px has radius %i and a %i px wave", (size, radius, wave) => {
    const { container } = render(<BrandMark size={size} />);
    const box = container.firstElementChild as HTMLElement;
    expect(box.getAttribute("aria-hidden")).toBe("true");
    expect(box.style.width).toBe(`${size}px`);
    expect(box.style.borderRadius).toBe(`${radius}px`);
    const svg = box.querySelector("svg")!;
    expect(svg.getAttribute("width")).toBe(String(wave));
    expect(svg.querySelectorAll("line")).toHaveLength(5);
  });
});
