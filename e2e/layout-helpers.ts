// Cheap layout checks any area's spec can call after it draws a screen: nothing scrolls the page
// sideways, a pager stays on one line, and no text is cut at a box's edge without an ellipsis.
// Each collects every offender with a few words on where it is, so one failure says what to fix.
import { expect, type Locator, type Page } from "@playwright/test";

/** Neither the page nor the content area nor a table's box scrolls sideways. */
export async function expectNoOverflow(page: Page): Promise<void> {
  const wide = await page.evaluate(() => {
    const boxes = [
      document.documentElement,
      ...document.querySelectorAll<HTMLElement>(".shell-content, .table-box, .rows, .pager"),
    ];
    return boxes
      .filter((el) => el.getClientRects().length > 0 && el.scrollWidth > el.clientWidth + 1)
      .map((el) => `${el.tagName.toLowerCase()}.${el.className}: ${el.scrollWidth} > ${el.clientWidth}`);
  });
  expect(wide, "boxes that scroll sideways").toEqual([]);
}

/** Every pager on screen keeps its parts on one line. */
export async function expectPagerOneLine(page: Page): Promise<void> {
  const pagers = page.getByRole("navigation", { name: "Pages" });
  await expect(pagers.first()).toBeVisible();
  const broken = await pagers.evaluateAll((navs) =>
    navs.flatMap((nav, i) => {
      const parts = [...nav.children].filter((el) => el.getClientRects().length > 0);
      const middles = parts.map((el) => {
        const r = el.getBoundingClientRect();
        return r.top + r.height / 2;
      });
      const spread = Math.max(...middles) - Math.min(...middles);
      return spread > 6 ? [`pager ${i + 1}: its parts are ${Math.round(spread)} px apart in height`] : [];
    }),
  );
  expect(broken, "pagers on more than one line").toEqual([]);
}

/**
 * No text inside `selector` runs past the edge of a box that clips or scrolls it sideways unless
 * that box ends the line with an ellipsis; placeholders of empty boxes included.
 */
export async function expectNoClippedText(page: Page, selector: string): Promise<void> {
  const clipped = await page.evaluate((sel) => {
    const found: string[] = [];
    const roots = [...document.querySelectorAll<HTMLElement>(sel)];
    const clipsX = (el: Element) => getComputedStyle(el).overflowX !== "visible";
    // An ellipsis is drawn only by a block that keeps its text on one line; a flex or grid box
    // cuts its text mid-word whatever its text-overflow says.
    const ellipsizes = (el: Element) => {
      const s = getComputedStyle(el);
      return (
        s.textOverflow === "ellipsis" &&
        s.whiteSpace.startsWith("nowrap") === true &&
        !/flex|grid/.test(s.display)
      );
    };
    const hidden = (el: Element) => {
      const r = el.getBoundingClientRect();
      return r.width <= 1 || r.height <= 1 || getComputedStyle(el).visibility === "hidden";
    };
    const label = (el: Element, text: string) =>
      `${el.tagName.toLowerCase()}.${(el as HTMLElement).className || "-"} "${text.trim().slice(0, 40)}"`;

    for (const root of roots) {
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const text = node.textContent ?? "";
        const parent = node.parentElement;
        if (!text.trim() || !parent || hidden(parent) || parent.closest(".sr-only, select, option")) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        const r = range.getBoundingClientRect();
        if (r.width === 0) continue;
        // Up through every box that clips sideways: each one that cuts what is still visible of
        // the text must end it with an ellipsis.
        let [visLeft, visRight] = [r.left, r.right];
        for (
          let box: Element | null = parent;
          box && box !== document.documentElement;
          box = box.parentElement
        ) {
          if (!clipsX(box) || hidden(box)) continue;
          const b = box.getBoundingClientRect();
          const left = b.left + box.clientLeft;
          const right = left + box.clientWidth;
          if ((visLeft < left - 1 || visRight > right + 1) && !ellipsizes(box)) {
            found.push(`${label(parent, text)} cut by ${label(box, "")}`);
            break;
          }
          [visLeft, visRight] = [Math.max(visLeft, left), Math.min(visRight, right)];
        }
      }
      for (const input of root.querySelectorAll<HTMLInputElement>("input[placeholder]")) {
        if (input.value || hidden(input)) continue;
        const s = getComputedStyle(input);
        const ctx = document.createElement("canvas").getContext("2d")!;
        ctx.font = s.font;
        const room = input.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
        if (ctx.measureText(input.placeholder).width > room + 1 && s.textOverflow !== "ellipsis")
          found.push(`placeholder "${input.placeholder}" cut at ${Math.round(room)} px`);
      }
    }
    return found;
  }, selector);
  expect(clipped, `text cut without an ellipsis in ${selector}`).toEqual([]);
}

/**
 * Scrolls a list the way a person does, with the wheel over it, until its last row is wholly in
 * view (not hidden by a box that clips it), and gives that row back to be opened.
 */
export async function wheelToLastRow(page: Page, rows: Locator): Promise<Locator> {
  const last = rows.last();
  await rows.first().hover();
  for (let turn = 0; turn < 25; turn++) {
    if (await isWhollyInView(last)) break;
    await page.mouse.wheel(0, 400);
  }
  await expect(last).toBeInViewport({ ratio: 1 });
  return last;
}

// The page's own answer (not Playwright's, which scrolls): is the element clear of every box that
// clips it and of the window's edges?
const isWhollyInView = (el: Locator) =>
  el.evaluate((node) => {
    const r = node.getBoundingClientRect();
    if (r.top < 0 || r.bottom > innerHeight) return false;
    for (let box = node.parentElement; box; box = box.parentElement) {
      if (getComputedStyle(box).overflowY === "visible") continue;
      const b = box.getBoundingClientRect();
      if (r.top < b.top - 1 || r.bottom > b.bottom + 1) return false;
    }
    return true;
  });

/**
 * Text inside `selector` reads against what is behind it: 4.5:1, or 3:1 for large text (24 px, or
 * 18.7 px bold), the backgrounds of the boxes behind it laid over each other as drawn.
 */
export async function expectReadableText(page: Page, selector: string): Promise<void> {
  const faint = await page.evaluate((sel) => {
    const ctx = document.createElement("canvas").getContext("2d", { willReadFrequently: true })!;
    // The canvas turns any CSS colour (oklch, color-mix, …) into sRGB bytes.
    const rgba = (css: string): [number, number, number, number] => {
      ctx.clearRect(0, 0, 1, 1);
      ctx.fillStyle = "#000";
      ctx.fillStyle = css;
      ctx.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = ctx.getImageData(0, 0, 1, 1).data;
      return [r, g, b, a / 255];
    };
    const over = (top: number[], under: number[]) =>
      top.slice(0, 3).map((c, i) => c * top[3] + under[i] * (1 - top[3]));
    const lum = (rgb: number[]) => {
      const [r, g, b] = rgb.map((c) => {
        const s = c / 255;
        return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const ratio = (a: number[], b: number[]) => {
      const [x, y] = [lum(a), lum(b)];
      return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
    };
    const behind = (el: Element): number[] => {
      const layers: number[][] = [];
      for (let n: Element | null = el; n; n = n.parentElement) {
        const s = getComputedStyle(n);
        const c = rgba(s.backgroundColor);
        if (c[3] > 0) layers.push([...c]);
        if (c[3] >= 1) break;
      }
      let base = [255, 255, 255];
      if (layers.length === 0 || layers[layers.length - 1][3] < 1)
        base = rgba(getComputedStyle(document.body).backgroundColor).slice(0, 3);
      for (const layer of layers.reverse()) base = over(layer, base);
      return base;
    };
    const found: string[] = [];
    for (const root of document.querySelectorAll(sel)) {
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const el = node.parentElement;
        // Avatars' initials are decoration, hidden from screen readers, in the hues people are
        // known by everywhere; the name beside them is the text.
        if (!el || !node.textContent?.trim() || el.closest(".sr-only, option, [aria-hidden='true']"))
          continue;
        const s = getComputedStyle(el);
        const r = el.getBoundingClientRect();
        if (r.width <= 1 || s.visibility === "hidden" || Number(s.opacity) === 0) continue;
        const size = parseFloat(s.fontSize);
        const large = size >= 24 || (size >= 18.66 && Number(s.fontWeight) >= 700);
        let bg = behind(el);
        let fg = over(rgba(s.color), bg);
        // A faded box (a disabled button at half opacity) is drawn and then laid over what is
        // behind it, words and ground alike.
        let fade = 1;
        let group: Element | null = null;
        for (let n: Element | null = el; n; n = n.parentElement) {
          const o = Number(getComputedStyle(n).opacity);
          if (o < 1) [fade, group] = [fade * o, n];
        }
        if (group?.parentElement) {
          const outside = behind(group.parentElement);
          [bg, fg] = [over([...bg, fade], outside), over([...fg, fade], outside)];
        }
        const got = ratio(fg, bg);
        if (got < (large ? 3 : 4.5) - 0.05)
          found.push(
            `${el.tagName.toLowerCase()}.${el.className || "-"} "${node.textContent.trim().slice(0, 30)}" ${got.toFixed(2)}:1`,
          );
      }
    }
    return [...new Set(found)];
  }, selector);
  expect(faint, `text too faint to read in ${selector}`).toEqual([]);
}
