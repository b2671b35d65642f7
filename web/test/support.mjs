// What the web tests share: where things are, the native program to compare with, pictures.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const web = resolve(dirname(fileURLToPath(import.meta.url)), "..");
export const root = dirname(web);
export const shared = resolve(root, "..", "shared");
// Where the tests leave what a person may want to look at (screenshots, the camera video).
export const outputDir = resolve(process.env.WEB_TEST_OUTPUT ?? join(root, "build-wasm", "web-tests"));

// The picture kinds the WebAssembly module decodes itself: PNG, JPEG and uncompressed BMP.
export const PICTURE = /\.(png|jpe?g|bmp)$/i;

function decodable(path) {
  if (!/\.bmp$/i.test(path)) return true;
  const header = readFileSync(path).subarray(0, 34);
  return header.length < 34 || [0, 3].includes(header.readUInt32LE(30)); // not run-length coded
}

export function pictures(folder) {
  const out = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (PICTURE.test(extname(path)) && decodable(path)) out.push(path);
    }
  };
  if (existsSync(folder)) walk(folder);
  return out;
}

// The native batch program of a release build of this checkout.
export function nativeProgram() {
  const candidates = [process.env.READBARCODES, join(root, "build-test", "readbarcodes"), join(root, "build", "readbarcodes")];
  const found = candidates.find((path) => path && existsSync(path));
  if (!found) throw new Error("no native readbarcodes: build it first (./test.sh builds build-test/) or set READBARCODES");
  return found;
}

// readbarcodes --json over `paths`: path -> {symbols} or {error}.
export function nativeResults(paths) {
  const out = new Map();
  for (let i = 0; i < paths.length; i += 200) {
    const batch = paths.slice(i, i + 200);
    let text;
    try {
      text = execFileSync(nativeProgram(), ["--json", "--no-progress", "-j", "2", ...batch], {
        encoding: "utf8",
        maxBuffer: 1 << 28,
        stdio: ["ignore", "pipe", "ignore"],
      });
    } catch (error) {
      text = error.stdout; // the exit status tells that some picture failed
    }
    for (const line of text.split("\n").filter(Boolean)) {
      const result = JSON.parse(line);
      out.set(result.path, result);
    }
  }
  return out;
}

// Format and text of each symbol, sorted: what must agree between the two readers.
export function summary(symbols) {
  return symbols.map((s) => `${s.format}: ${s.text}`).sort();
}

export function have(program) {
  try {
    execFileSync("sh", ["-c", `command -v ${program}`], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}
