// The demo page in headless Chromium: a picture opened through the file input, and a fake camera
// showing a QR code, an EAN-13 and a PDF417 label. Screenshots go to the tests' output folder.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { have, nativeResults, outputDir, root, web } from "./support.mjs";

const chromium = ["/usr/lib/chromium/chromium", "/usr/bin/chromium"].find((path) => existsSync(path));
let puppeteer = null;
try {
  puppeteer = (await import("puppeteer-core")).default;
} catch {
  // web/build.sh --test installs it (npm ci)
}
const missing = !chromium ? "no Chromium" : !puppeteer ? "no puppeteer-core (npm ci in web/)" : !have("zint") || !have("ffmpeg") ? "no zint or ffmpeg" : false;

// The page's folder served as `python3 -m http.server` serves it.
async function serve() {
  const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", web], { stdio: ["ignore", "pipe", "pipe"] });
  const port = await new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const match = /port (\d+)/.exec(text);
      if (match) resolve(Number(match[1]));
    });
    server.on("exit", (code) => reject(new Error(`http.server stopped (${code})`)));
  });
  return { server, url: `http://127.0.0.1:${port}/demo/` };
}

async function openDemo(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 900, height: 900 });
  const errors = [];
  page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("requestfailed", (request) => errors.push(`${request.url()}: ${request.failure()?.errorText}`));
  await page.goto(url);
  await page.waitForSelector("body[data-ready]", { timeout: 20000 });
  return { page, errors };
}

const listedTexts = (page) => page.$$eval("#symbols .text", (items) => items.map((item) => item.textContent));

describe("demo page in Chromium", { skip: missing }, () => {
  let server, url;
  before(async () => {
    mkdirSync(outputDir, { recursive: true });
    ({ server, url } = await serve());
  });
  after(() => server?.kill());

  test("a picture opened through the file input: its symbols listed and outlined", async () => {
    const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: ["--no-sandbox"] });
    try {
      const { page, errors } = await openDemo(browser, url);
      const picture = join(root, "tests", "data", "scan", "qr_pair_above_ean13.png");
      const expected = nativeResults([picture]).get(picture).symbols.map((s) => s.text).sort();
      const input = await page.$("#file");
      await input.uploadFile(picture);
      await page.waitForFunction((count) => document.querySelectorAll("#symbols li").length >= count, { timeout: 30000 }, expected.length);
      assert.deepEqual((await listedTexts(page)).sort(), expected);
      assert.match(await page.$eval("#status", (s) => s.textContent), /3 symbols in \d+ ms/);
      await page.screenshot({ path: join(outputDir, "demo-picture.png"), fullPage: true });
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });

  test("a camera showing three labels: all three texts listed within seconds, each once", async () => {
    const labels = [
      ["qr", "58", "https://example.com/web-demo"],
      ["ean13", "13", "590123412345"], // zint adds the check digit 7
      ["pdf417", "55", "PDF417 on a fake camera"],
    ];
    for (const [name, symbology, text] of labels)
      execFileSync("zint", ["-b", symbology, "--scale", name === "qr" ? "5" : "2", "-d", text, "-o", join(outputDir, `camera-${name}.png`)]);
    const video = join(outputDir, "camera.y4m");
    // One white 1280 x 720 frame with the three labels side by side, for a second at 10 frames a second.
    execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "color=white:s=1280x720:d=1:r=10",
      "-i", join(outputDir, "camera-qr.png"), "-i", join(outputDir, "camera-ean13.png"), "-i", join(outputDir, "camera-pdf417.png"),
      "-filter_complex", "[0][1]overlay=60:220[a];[a][2]overlay=380:240[b];[b][3]overlay=680:260,format=yuv420p",
      "-frames:v", "10", video]);
    const browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      args: ["--no-sandbox", "--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream", `--use-file-for-fake-video-capture=${video}`],
    });
    try {
      const { page, errors } = await openDemo(browser, url);
      const started = Date.now();
      await page.click("#camera");
      const wanted = ["https://example.com/web-demo", "5901234123457", "PDF417 on a fake camera"];
      await page.waitForFunction(
        (texts) => texts.every((t) => [...document.querySelectorAll("#symbols .text")].some((item) => item.textContent === t)),
        { timeout: 15000 },
        wanted,
      );
      const seconds = (Date.now() - started) / 1000;
      // More frames read: still each symbol once.
      await page.waitForFunction(() => /Frame ([3-9]|\d\d+):/.test(document.querySelector("#status").textContent), { timeout: 15000 });
      assert.deepEqual((await listedTexts(page)).sort(), [...wanted].sort());
      const outlined = await page.$eval("#overlay", (canvas) => {
        const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        let drawn = 0;
        for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) drawn++;
        return drawn;
      });
      assert.ok(outlined > 1000, "no outline drawn over the video");
      await page.screenshot({ path: join(outputDir, "demo-camera.png"), fullPage: true });
      assert.deepEqual(errors, []);
      console.log(`camera: all three texts listed after ${seconds.toFixed(1)} s`);
    } finally {
      await browser.close();
    }
  });
});

