#!/usr/bin/env node
// Usage: node bench/compare-web.mjs [--runs N]   (after web/build.sh --test, which installs the
// JavaScript readers compared with: jsqr and @ericblade/quagga2, dev dependencies of web/)
//
// In Node, side by side in one run: the WebAssembly reader of web/dist against jsqr on the QR photos
// of ../shared/realworld-2d and against quagga2 on the one-dimensional photos of ../shared/realworld.
// A picture counts as read when a reader gives the text its manifest expects. Each picture is
// decoded to RGBA once by ffmpeg, outside the timing; ours and jsqr read those pixels, quagga2
// (which takes a file in Node) decodes the file itself with sharp, so its time includes decoding:
// the column "ours, file" is our reader on the file bytes, decoding (stb_image) included. "ours" is
// the default (thorough) scan, "ours, fast" the one-pass scan (mode: "fast").
// Times are the median over the pictures of each picture's median of N runs (default 3).
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const web = join(root, "web");
const shared = resolve(root, "..", "shared");
const runsAt = process.argv.indexOf("--runs");
const runs = runsAt > 0 ? Number(process.argv[runsAt + 1]) : 3;

const { createReader } = await import(join(web, "dist", "node.js"));
const require = createRequire(join(web, "package.json"));
const jsQR = require("jsqr");
const Quagga = require("@ericblade/quagga2").default ?? require("@ericblade/quagga2");

function manifest(set) {
  const lines = readFileSync(join(shared, set, "manifest.tsv"), "utf8").trim().split("\n").slice(1);
  return lines.map((line) => {
    const [file, , symbology, hex] = line.split("\t");
    return { path: join(shared, set, file), symbology, expected: Buffer.from(hex, "hex") };
  });
}

function rgba(path) {
  const probe = execFileSync("ffprobe", ["-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of", "csv=p=0", path], { encoding: "utf8" });
  const [width, height] = probe.trim().split(",").map(Number);
  const bytes = execFileSync("ffmpeg", ["-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba", "-"], { maxBuffer: 1 << 28 });
  return { data: new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.byteLength), width, height };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length === 0 ? NaN : sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function timed(read) {
  const times = [];
  let result;
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    result = await read();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return { result, ms: median(times) };
}

const sameText = (text, expected) => text !== undefined && (Buffer.from(text, "utf8").equals(expected) || Buffer.from(text, "latin1").equals(expected));

const QUAGGA_READERS = {
  EAN_13: "ean_reader", EAN_8: "ean_8_reader", UPC_A: "upc_reader", UPC_E: "upc_e_reader", CODE_128: "code_128_reader",
  CODE_39: "code_39_reader", CODE_93: "code_93_reader", CODABAR: "codabar_reader", ITF: "i2of5_reader",
};

function quagga(path, readers) {
  return new Promise((resolvePromise) => {
    Quagga.decodeSingle(
      { src: path, numOfWorkers: 0, locate: true, inputStream: { size: 800 }, decoder: { readers } },
      (result) => resolvePromise(result?.codeResult?.code),
    );
  });
}

const reader = await createReader();
const rows = [];
async function compare(name, entries, other, otherName) {
  const tally = { ours: [0, []], oursFast: [0, []], oursFile: [0, []], other: [0, []] };
  for (const entry of entries) {
    const pixels = rgba(entry.path);
    const file = readFileSync(entry.path);
    const ours = await timed(() => reader.read(pixels));
    const oursFast = await timed(() => reader.read(pixels, { mode: "fast" }));
    const oursFile = await timed(() => reader.read(file));
    const theirs = await timed(() => other(entry, pixels));
    for (const [key, run, found] of [
      ["ours", ours, ours.result.some((s) => sameText(s.text, entry.expected))],
      ["oursFast", oursFast, oursFast.result.some((s) => sameText(s.text, entry.expected))],
      ["oursFile", oursFile, oursFile.result.some((s) => sameText(s.text, entry.expected))],
      ["other", theirs, sameText(theirs.result, entry.expected)],
    ]) {
      tally[key][0] += found ? 1 : 0;
      tally[key][1].push(run.ms);
    }
  }
  const cell = ([read, times]) => `${String(read).padStart(3)}/${entries.length}  ${median(times).toFixed(1).padStart(7)} ms`;
  rows.push(
    `${name.padEnd(34)} ours: ${cell(tally.ours)} | ours, fast: ${cell(tally.oursFast)} | ours, file: ${cell(tally.oursFile)} | ` +
      `${otherName}: ${cell(tally.other)}`,
  );
}

const qr = manifest("realworld-2d").filter((e) => e.symbology === "QR_CODE" && existsSync(e.path));
const oned = manifest("realworld").filter((e) => QUAGGA_READERS[e.symbology] && existsSync(e.path));
const readers = [...new Set(oned.map((e) => QUAGGA_READERS[e.symbology]))];
await compare(`QR photos (realworld-2d, ${qr.length})`, qr, (_, p) => jsQR(p.data, p.width, p.height)?.data, "jsqr");
await compare(`1-D photos (realworld, ${oned.length})`, oned, (e) => quagga(e.path, readers), "quagga2");

console.log(`pictures read (the manifest's text) and median time per picture, ${runs} runs each, Node ${process.version}`);
for (const row of rows) console.log(row);
const size = (file) => {
  const bytes = readFileSync(join(web, "dist", file));
  return { raw: statSync(join(web, "dist", file)).size, gzip: gzipSync(bytes, { level: 9 }).length };
};
const wasm = size("readbarcode-wasm.wasm");
const js = ["readbarcode-wasm.mjs", "reader.js", "browser.js", "worker.js", "worker-client.js", "worker-serve.js"].map(size).reduce((a, b) => ({ raw: a.raw + b.raw, gzip: a.gzip + b.gzip }));
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
console.log(`sizes: .wasm ${kb(wasm.raw)} (gzip ${kb(wasm.gzip)}), .js ${kb(js.raw)} (gzip ${kb(js.gzip)}), together gzipped ${kb(wasm.gzip + js.gzip)}`);
