// The WebAssembly reader in Node: the same symbols as the native program, its inputs and options,
// its errors, and memory over many reads.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import { createReader, createWorkerReader } from "../dist/node.js";
import { have, nativeResults, pictures, root, shared, summary } from "./support.mjs";

const data = join(root, "tests", "data");
let reader;
before(async () => {
  reader = await createReader();
});

// Every fourth picture of the symbology sets: each symbology, clean and degraded, in a few minutes.
function slice(paths, every) {
  return paths.filter((_, i) => i % every === 0);
}

const sets = [
  ["tests/data", () => pictures(data)],
  ["shared/realworld-2d", () => pictures(join(shared, "realworld-2d"))],
  ["shared/realworld", () => pictures(join(shared, "realworld"))],
  ["shared/symbologies (every 4th)", () => slice(pictures(join(shared, "symbologies")), 4)],
];

describe("same symbols as readbarcodes --json", () => {
  for (const [name, list] of sets) {
    const paths = list();
    test(name, { skip: paths.length === 0 && "not present" }, () => {
      const native = nativeResults(paths);
      const differences = [];
      for (const path of paths) {
        const expected = native.get(path);
        assert.ok(expected, `readbarcodes wrote nothing for ${path}`);
        let got;
        try {
          got = { symbols: reader.read(readFileSync(path)) };
        } catch (error) {
          got = { error: error.message };
        }
        const want = expected.error ? "error" : summary(expected.symbols).join(" | ");
        const have = got.error ? "error" : summary(got.symbols).join(" | ");
        if (want !== have) differences.push(`${path}\n  native: ${want}\n  wasm:   ${have}`);
      }
      assert.deepEqual(differences, [], `${differences.length} of ${paths.length} pictures differ`);
    });
  }
});

// Raw pixels of a picture, from ffmpeg: RGBA, RGB and grey.
function rawPixels(path, pixelFormat) {
  const probe = execFileSync("ffprobe", ["-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of", "csv=p=0", path], {
    encoding: "utf8",
  });
  const [width, height] = probe.trim().split(",").map(Number);
  const bytes = execFileSync("ffmpeg", ["-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", pixelFormat, "-"], { maxBuffer: 1 << 28 });
  return { data: new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength), width, height };
}

describe("sources and options", () => {
  const file = join(data, "scan", "qr_pair_above_ean13.png");

  test("pixels in RGBA, RGB and grey, ArrayBuffer and Uint8Array give the file's symbols", { skip: !have("ffmpeg") && "no ffmpeg" }, () => {
    const expected = reader.read(readFileSync(file));
    assert.ok(expected.length > 0, `${file} has no symbol`);
    const bytes = readFileSync(file);
    const copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    assert.deepEqual(summary(reader.read(copy)), summary(expected));
    for (const format of ["rgba", "rgb24", "gray"]) {
      const pixels = rawPixels(file, format);
      assert.deepEqual(summary(reader.read(pixels)), summary(expected), format);
      // An ImageData holds a Uint8ClampedArray.
      const clamped = { ...pixels, data: new Uint8ClampedArray(pixels.data.buffer, pixels.data.byteOffset, pixels.data.byteLength) };
      assert.deepEqual(summary(reader.read(clamped)), summary(expected), `${format} clamped`);
    }
  });

  test("symbols carry the fields of the JSON output, bytes as a Uint8Array", () => {
    const [symbol] = reader.read(readFileSync(join(root, "samples", "sample_qr.png")));
    assert.equal(symbol.format, "QR_CODE");
    assert.equal(symbol.text, "Hello from readbarcode");
    assert.equal(symbol.ec_level, "L");
    assert.equal(symbol.symbology_identifier, "]Q1");
    assert.equal(symbol.orientation, 0);
    assert.ok(symbol.bytes instanceof Uint8Array);
    // The codewords: byte mode (4), length 22, then the text.
    assert.equal(symbol.bytes[0] >> 4, 4);
    assert.equal(Buffer.from(symbol.bytes).toString("base64"), "QWSGVsbG8gZnJvbSByZWFkYmFyY29kZQ7BHsEewR7BHsEQ==");
    assert.deepEqual(symbol.points[0], [45, 153]);
    assert.equal("page" in symbol, false);
  });

  test("GS1 content comes with its human-readable form and elements", () => {
    const gs1 = pictures(join(data, "gs1")).concat(pictures(join(data, "oned")).filter((p) => /gs1/.test(p)));
    const symbols = gs1.flatMap((path) => reader.read(readFileSync(path)));
    const withGs1 = symbols.filter((s) => s.gs1);
    assert.ok(withGs1.length > 0, "no GS1 symbol in the fixtures");
    for (const s of withGs1) {
      assert.match(s.gs1.text, /^\(\d{2,4}\)/);
      assert.ok(s.gs1.elements.length > 0 && s.gs1.elements.every((e) => typeof e.ai === "string" && typeof e.value === "string"));
    }
  });

  test("formats, mode and maxSymbols are used", () => {
    const native = nativeResults(pictures(join(data, "scan")));
    const many = [...native.values()].find((r) => !r.error && new Set(r.symbols.map((s) => s.format)).size >= 2);
    assert.ok(many, "no fixture of tests/data/scan holds two formats");
    const bytes = readFileSync(many.path);
    const all = reader.read(bytes);
    const format = all[0].format;
    const only = reader.read(bytes, { formats: [format] });
    assert.ok(only.length > 0 && only.every((s) => s.format === format));
    assert.deepEqual(summary(reader.read(bytes, { formats: format.toLowerCase().replaceAll("_", "") })), summary(only));
    assert.equal(reader.read(bytes, { maxSymbols: 1 }).length, 1);
    // Fast mode finds at most one symbol, as the one-line program does.
    assert.ok(reader.read(bytes, { mode: "fast" }).length <= 1);
  });

  test("every format name the reader lists is taken as an option", () => {
    const png = readFileSync(join(root, "samples", "sample_qr.png"));
    assert.ok(reader.formats.includes("QR_CODE") && reader.formats.includes("EAN_13"));
    for (const name of reader.formats) {
      const symbols = reader.read(png, { formats: [name], mode: "fast" });
      assert.equal(symbols.length, name === "QR_CODE" ? 1 : 0, name);
    }
  });
});

describe("bad input raises an Error with a clear message", () => {
  const png = readFileSync(join(root, "samples", "sample_qr.png"));
  const cases = [
    ["text bytes", () => reader.read(new TextEncoder().encode("hello, world")), /not a picture.*PNG, JPEG or BMP/],
    ["an empty buffer", () => reader.read(new Uint8Array(0)), /not a picture/],
    ["a PNG cut short", () => reader.read(png.subarray(0, 100)), /PNG picture is damaged/],
    ["a PNG with its data garbled", () => reader.read(Buffer.concat([png.subarray(0, 60), Buffer.alloc(png.length - 60, 7)])), /PNG picture is damaged/],
    ["a JPEG header only", () => reader.read(new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 16])), /JPEG picture is damaged/],
    ["pixels of the wrong length", () => reader.read({ data: new Uint8Array(10), width: 4, height: 4 }), /holds 10 bytes.*4 x 4.*16 \(grey\), 48 \(RGB\) or 64 \(RGBA\)/],
    ["a zero width", () => reader.read({ data: new Uint8Array(0), width: 0, height: 4 }), /width and height must be positive/],
    ["a fractional height", () => reader.read({ data: new Uint8Array(8), width: 4, height: 1.5 }), /positive whole numbers/],
    ["pixels in an Array", () => reader.read({ data: [0, 0, 0, 0], width: 2, height: 2 }), /data must be a Uint8Array/],
    ["a string", () => reader.read("picture.png"), /source must be/],
    ["null", () => reader.read(null), /source must be/],
    ["an unknown option", () => reader.read(png, { tryHarder: true }), /unknown option 'tryHarder'/],
    ["an unknown format", () => reader.read(png, { formats: ["QR_CODE", "BOGUS"] }), /unknown format 'BOGUS'/],
    ["a bad mode", () => reader.read(png, { mode: "slow" }), /'mode' must be "fast" or "thorough"/],
    ["a negative maxSymbols", () => reader.read(png, { maxSymbols: -1 }), /'maxSymbols' must be a whole number/],
    ["a text for a flag", () => reader.read(png, { tryInvert: "yes" }), /'tryInvert' must be true or false/],
    ["an add-on length of 3", () => reader.read(png, { eanAddons: [3] }), /add-on lengths are 2 and 5/],
    ["options that are not an object", () => reader.read(png, "fast"), /options must be an object/],
  ];
  for (const [name, run, message] of cases) test(name, () => assert.throws(run, message));

  test("the reader still reads after errors", () => {
    assert.equal(reader.read(png)[0].text, "Hello from readbarcode");
  });

  test("a scan past its timeout is an Error", () => {
    const big = { data: new Uint8Array(3000 * 3000), width: 3000, height: 3000 };
    for (let i = 0; i < big.data.length; i++) big.data[i] = (i * 2654435761) >>> 24; // noise: nothing to find quickly
    assert.throws(() => reader.read(big, { timeout: 1 }), /time limit/);
  });
});

test("a thousand reads leave the heap as it was", () => {
  const png = readFileSync(join(root, "samples", "sample_qr.png"));
  const grey = { data: new Uint8Array(64 * 48).fill(255), width: 64, height: 48 };
  const round = () => {
    assert.equal(reader.read(png).length, 1);
    assert.equal(reader.read(grey).length, 0);
    assert.throws(() => reader.read(png.subarray(0, 200)));
    assert.throws(() => reader.read(png, { formats: ["BOGUS"] }));
  };
  for (let i = 0; i < 20; i++) round(); // first uses may set up what stays (format tables)
  const start = reader.heapInUse();
  for (let i = 0; i < 250; i++) round();
  assert.equal(reader.heapInUse(), start, "the heap grew over 1000 reads");
});

describe("worker reader", () => {
  test("reads as the reader does and moves the pixels to the worker", async () => {
    const worker = await createWorkerReader();
    try {
      assert.deepEqual([...worker.formats], [...reader.formats]);
      const png = readFileSync(join(root, "samples", "sample_qr.png"));
      const bytes = new Uint8Array(png); // a copy of our own: it is moved away
      const symbols = await worker.read(bytes);
      assert.equal(bytes.byteLength, 0, "the buffer was copied, not moved");
      assert.equal(symbols[0].text, "Hello from readbarcode");
      assert.ok(symbols[0].bytes instanceof Uint8Array);
      await assert.rejects(worker.read(new Uint8Array(5)), /not a picture/);
      await assert.rejects(worker.read(new Uint8Array(png), { mode: "slow" }), /'mode' must be/);
      // Several reads at once come back each to its caller.
      const texts = await Promise.all([1, 2, 3].map(() => worker.read(new Uint8Array(png)).then((s) => s[0].text)));
      assert.deepEqual(texts, Array(3).fill("Hello from readbarcode"));
    } finally {
      worker.terminate();
    }
    await assert.rejects(worker.read(new Uint8Array(4)), /terminated/);
  });
});
