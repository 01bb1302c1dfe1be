/**
 * The brand mark in the application icon's own colours, which do not change with the theme: an
 * orange rounded square holding a five-bar voice wave.
 */
export type BrandSize = 22 | 28 | 32 | 40;

const RADIUS: Record<BrandSize, number> = { 22: 5, 28: 8, 32: 7, 40: 9 };

// x, top, bottom of each bar on a 16-unit square.
const BARS: readonly [number, number, number][] = [
  [3.38, 6.95, 9.05],
  [5.69, 5.06, 10.94],
  [8, 2.96, 13.04],
  [10.31, 5.06, 10.94],
  [12.62, 6.95, 9.05],
];

export const BRAND_ORANGE = "#E48E26";
export const BRAND_INK = "#171717";

export function BrandMark({ size = 22 }: { size?: BrandSize }) {
  // The wave keeps 60% of the box at every size, so the mark reads the same small or large.
  const wave = Math.round(size * 0.6);
  return (
    <span
      className="brand-mark"
      aria-hidden="true"
      style={{
        width: size,
        height: size,
        borderRadius: RADIUS[size],
        background: BRAND_ORANGE,
        display: "inline-grid",
        placeItems: "center",
        flex: "none",
      }}
    >
      <svg width={wave} height={wave} viewBox="0 0 16 16" fill="none" focusable="false">
        {BARS.map(([x, y1, y2]) => (
          <line
            key={x}
            x1={x}
            x2={x}
            y1={y1}
            y2={y2}
            stroke={BRAND_INK}
            strokeWidth={1.7}
            strokeLinecap="round"
          />
        ))}
      </svg>
    </span>
  );
}
