// The packed package installs offline into an empty folder and reads a picture there.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { root, web } from "./support.mjs";

test("npm pack gives a tarball that installs offline and reads a picture", () => {
  const folder = mkdtempSync(join(tmpdir(), "readbarcode-package-"));
  try {
    const name = execFileSync("npm", ["pack", "--silent", "--pack-destination", folder], { cwd: web, encoding: "utf8" }).trim().split("\n").pop();
    const tarball = join(folder, name);
    const listing = execFileSync("tar", ["-tzf", tarball], { encoding: "utf8" }).split("\n");
    for (const file of ["package/dist/node.js", "package/dist/browser.js", "package/dist/worker.js", "package/dist/index.d.ts",
      "package/dist/readbarcode-wasm.wasm", "package/dist/readbarcode-wasm.mjs", "package/README.md"])
      assert.ok(listing.includes(file), `${file} is not in the tarball`);
    assert.ok(!listing.some((f) => f.includes("node_modules") || f.includes("/test/") || f.includes("/demo/")), "the tarball holds more than the package");

    const app = join(folder, "app");
    execFileSync("mkdir", ["-p", app]);
    writeFileSync(join(app, "package.json"), JSON.stringify({ name: "app", private: true, type: "module" }));
    execFileSync("npm", ["install", "--offline", "--no-audit", "--no-fund", "--loglevel=error", tarball], { cwd: app, stdio: "ignore" });
    copyFileSync(join(root, "samples", "sample_qr.png"), join(app, "label.png"));
    writeFileSync(
      join(app, "main.js"),
      `import { readFileSync } from "node:fs";
import { createReader } from "readbarcode";
const reader = await createReader();
for (const symbol of reader.read(readFileSync("label.png"))) console.log(symbol.format + " " + symbol.text);
`,
    );
    const out = execFileSync("node", ["main.js"], { cwd: app, encoding: "utf8" });
    assert.equal(out, "QR_CODE Hello from readbarcode\n");
    assert.deepEqual(readdirSync(join(app, "node_modules")).filter((n) => !n.startsWith(".")), ["readbarcode"], "the package pulled in dependencies");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
