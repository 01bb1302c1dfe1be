import { deflateSync } from "node:zlib";

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(data: Buffer): number {
  let c = 0xffffffff;
  for (const byte of data) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

export type Rgb = [number, number, number];

/** An 8-bit RGB PNG whose pixel colours come from `colourAt(x, y)`. */
export function makePng(width: number, height: number, colourAt: (x: number, y: number) => Rgb): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // colour type: truecolour
  const rows = Buffer.alloc((width * 3 + 1) * height);
  let pos = 0;
  for (let y = 0; y < height; y++) {
    rows[pos++] = 0; // filter: none
    for (let x = 0; x < width; x++) {
      const [r, g, b] = colourAt(x, y);
      rows[pos++] = r;
      rows[pos++] = g;
      rows[pos++] = b;
    }
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const mix = (a: Rgb, b: Rgb, t: number): Rgb => [
  Math.round(a[0] + (b[0] - a[0]) * t),
  Math.round(a[1] + (b[1] - a[1]) * t),
  Math.round(a[2] + (b[2] - a[2]) * t),
];

/** The demo pictures customers "send": a sky over water with a sun, and a paper receipt. */
export const PICTURES: Record<string, () => Buffer> = {
  "pic-harbour": () =>
    makePng(480, 320, (x, y) => {
      const sun = (x - 340) ** 2 + (y - 110) ** 2 < 42 ** 2;
      if (sun) return [255, 214, 102];
      if (y < 200) return mix([250, 170, 120], [90, 120, 200], 1 - y / 200);
      const wave = Math.sin(x / 18 + y / 5) > 0.85;
      return wave ? [200, 220, 240] : mix([40, 90, 150], [20, 50, 90], (y - 200) / 120);
    }),
  "pic-receipt": () =>
    makePng(320, 480, (x, y) => {
      const margin = x < 30 || x > 290 || y < 30 || y > 450;
      if (margin) return [210, 214, 220];
      const line = y > 80 && (y - 80) % 28 < 3 && x > 50 && x < (y % 3 === 0 ? 270 : 220);
      if (line) return [70, 74, 84];
      if (y > 60 && y < 70 && x > 50 && x < 200) return [20, 20, 20];
      return [252, 252, 248];
    }),
  "pic-leak": () =>
    makePng(400, 300, (x, y) => {
      const pipe = y > 120 && y < 160;
      const drip = Math.abs(x - 210) < 6 && y >= 160 && (y - 160) % 30 < 18;
      if (drip) return [80, 150, 230];
      if (pipe) return mix([150, 155, 160], [90, 95, 100], (y - 120) / 40);
      return mix([235, 230, 220], [200, 192, 180], y / 300);
    }),
};
