// The demo page: pictures and live camera video read in a Web Worker by the readbarcode package.
import { createWorkerReader } from "../dist/browser.js";

const $ = (id) => document.getElementById(id);
const video = $("video"), picture = $("picture"), overlay = $("overlay"), list = $("symbols"), status = $("status");
const cameraButton = $("camera"), torchButton = $("torch");

const reader = await createWorkerReader();
const listed = new Set(); // format + text of every symbol in the list
let camera = null; // {stream, track, seen: Map of key to {symbol, at}} while the camera runs
let generation = 0; // a picture opened or the camera started makes earlier reads stale

setUpFormats(reader.formats);

function options() {
  const formats = [...document.querySelectorAll("#formats input:checked")].map((box) => box.value);
  return { formats, mode: $("thorough").checked ? "thorough" : "fast" };
}

function setUpFormats(names) {
  const box = $("formats");
  for (const name of names) {
    const label = document.createElement("label");
    const input = Object.assign(document.createElement("input"), { type: "checkbox", value: name });
    label.append(input, " ", name);
    box.append(label);
  }
  box.addEventListener("change", () => {
    const count = box.querySelectorAll("input:checked").length;
    $("formats-summary").textContent = count === 0 ? "all" : `${count} chosen`;
  });
}

// The text a person reads: GS1 content as (01)...(10)..., with what is wrong with it.
function shownText(symbol) {
  if (!symbol.gs1) return symbol.text;
  return symbol.gs1.text + (symbol.gs1.error ? ` (GS1 error: ${symbol.gs1.error})` : "");
}

function keyOf(symbol) {
  return `${symbol.format}\u0000${symbol.text}`;
}

function clearList() {
  listed.clear();
  list.replaceChildren();
}

// The camera lists each symbol once; a picture lists every symbol in it.
function addToList(symbol, once = true) {
  const key = keyOf(symbol);
  if (once && listed.has(key)) return;
  listed.add(key);
  const item = document.createElement("li");
  const format = Object.assign(document.createElement("span"), { className: "format", textContent: symbol.format });
  const text = Object.assign(document.createElement("span"), { className: "text", textContent: shownText(symbol) });
  const copy = Object.assign(document.createElement("button"), { type: "button", textContent: "Copy" });
  copy.addEventListener("click", async () => {
    try {
      await navigator.clipboard.writeText(shownText(symbol));
      copy.textContent = "Copied";
    } catch {
      getSelection().selectAllChildren(text); // no clipboard access: select the text instead
      copy.textContent = "Selected";
    }
    setTimeout(() => (copy.textContent = "Copy"), 1500);
  });
  item.append(format, text, copy);
  list.append(item);
}

// An outline around a symbol from its points: for a QR code the centres of its finder patterns
// (the fourth corner completed, widened to the edges), for most others their corners, for a
// one-dimensional read the two ends of the line read across the bars: a band over the bars, whose
// direction is the read's to the nearest right angle (a line read slantwise across upright bars).
function outline(symbol) {
  const points = symbol.points;
  if (points.length === 0) return [];
  if (points.length === 2) return band(points, symbol.orientation);
  let shape = points, widen = 1.05;
  if (symbol.format === "QR_CODE" && points.length >= 3) {
    const [bl, tl, tr] = points;
    shape = [bl, tl, tr, [bl[0] + tr[0] - tl[0], bl[1] + tr[1] - tl[1]]];
    widen = 1.35;
  }
  const hull = convexHull(shape);
  const cx = hull.reduce((s, p) => s + p[0], 0) / hull.length, cy = hull.reduce((s, p) => s + p[1], 0) / hull.length;
  return hull.map(([x, y]) => [cx + (x - cx) * widen, cy + (y - cy) * widen]);
}

function band([[x1, y1], [x2, y2]], orientation) {
  const angle = (Math.round(orientation / 90) * Math.PI) / 2; // clockwise, y pointing down
  const u = [Math.cos(angle), Math.sin(angle)], v = [-Math.sin(angle), Math.cos(angle)];
  const along = (x, y) => x * u[0] + y * u[1], across = (x, y) => x * v[0] + y * v[1];
  const t1 = Math.min(along(x1, y1), along(x2, y2)), t2 = Math.max(along(x1, y1), along(x2, y2));
  const middle = (across(x1, y1) + across(x2, y2)) / 2, half = Math.max((t2 - t1) * 0.2, Math.abs(across(x1, y1) - across(x2, y2)) / 2);
  const at = (t, s) => [t * u[0] + s * v[0], t * u[1] + s * v[1]];
  return [at(t1, middle - half), at(t2, middle - half), at(t2, middle + half), at(t1, middle + half)];
}

function convexHull(points) {
  const sorted = [...points].sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const cross = (o, a, b) => (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  const half = (ps) => {
    const out = [];
    for (const p of ps) {
      while (out.length >= 2 && cross(out[out.length - 2], out[out.length - 1], p) <= 0) out.pop();
      out.push(p);
    }
    out.pop();
    return out;
  };
  const hull = [...half(sorted), ...half([...sorted].reverse())];
  return hull.length > 0 ? hull : sorted;
}

function drawOutlines(width, height, symbols) {
  if (overlay.width !== width) overlay.width = width;
  if (overlay.height !== height) overlay.height = height;
  const context = overlay.getContext("2d");
  context.clearRect(0, 0, width, height);
  context.lineWidth = Math.max(3, Math.round(Math.min(width, height) / 150));
  context.lineJoin = "round";
  for (const symbol of symbols) {
    const shape = outline(symbol);
    if (shape.length === 0) continue;
    context.strokeStyle = "#2a9d8f";
    context.fillStyle = "#2a9d8f33";
    context.beginPath();
    shape.forEach(([x, y], i) => (i === 0 ? context.moveTo(x, y) : context.lineTo(x, y)));
    context.closePath();
    context.fill();
    context.stroke();
  }
}

async function openPicture(file) {
  const mine = ++generation;
  stopCamera();
  $("hint").hidden = true;
  status.textContent = "Reading…";
  let bitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    status.textContent = `${file.name || "This file"} is not a picture the browser can open.`;
    return;
  }
  picture.width = bitmap.width;
  picture.height = bitmap.height;
  picture.getContext("2d").drawImage(bitmap, 0, 0);
  picture.hidden = false;
  video.hidden = true;
  drawOutlines(bitmap.width, bitmap.height, []);
  clearList();
  const started = performance.now();
  try {
    const symbols = await reader.read(bitmap, options()); // the bitmap moves to the worker
    if (mine !== generation) return;
    const ms = Math.round(performance.now() - started);
    drawOutlines(picture.width, picture.height, symbols);
    for (const symbol of symbols) addToList(symbol, false);
    status.textContent = symbols.length === 0 ? `No symbol found (${ms} ms).` : `${symbols.length} symbol${symbols.length > 1 ? "s" : ""} in ${ms} ms.`;
  } catch (error) {
    status.textContent = error.message;
  }
}

async function startCamera() {
  const mine = ++generation;
  let stream;
  try {
    stream = await navigator.mediaDevices.getUserMedia({
      video: { facingMode: { ideal: "environment" }, width: { ideal: 1280 }, height: { ideal: 720 } },
      audio: false,
    });
  } catch (error) {
    status.textContent = `No camera: ${error.message}`;
    return;
  }
  const track = stream.getVideoTracks()[0];
  camera = { stream, track, seen: new Map(), torch: false };
  cameraButton.setAttribute("aria-pressed", "true");
  cameraButton.textContent = "Stop camera";
  torchButton.hidden = !track.getCapabilities?.().torch;
  $("hint").hidden = true;
  picture.hidden = true;
  video.hidden = false;
  clearList();
  video.srcObject = stream;
  await video.play();
  status.textContent = "Looking for symbols…";
  readFrames(mine);
}

// One frame after the other: the next read starts when the worker has answered the last one.
async function readFrames(mine) {
  let frames = 0;
  while (camera && mine === generation) {
    if (video.readyState < 2 || video.videoWidth === 0) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      continue;
    }
    const width = video.videoWidth, height = video.videoHeight;
    try {
      const bitmap = await createImageBitmap(video);
      const symbols = await reader.read(bitmap, options());
      if (!camera || mine !== generation) break;
      const now = performance.now();
      for (const symbol of symbols) camera.seen.set(keyOf(symbol), { symbol, at: now });
      // An outline stays a moment after its symbol was last read, so that it does not flicker.
      for (const [key, entry] of camera.seen) if (now - entry.at > 500) camera.seen.delete(key);
      drawOutlines(width, height, [...camera.seen.values()].map((entry) => entry.symbol));
      for (const symbol of symbols) addToList(symbol);
      status.textContent = `Frame ${++frames}: ${symbols.length} symbol${symbols.length === 1 ? "" : "s"}; ${listed.size} listed.`;
    } catch (error) {
      status.textContent = error.message;
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
  }
}

function stopCamera() {
  if (!camera) return;
  for (const track of camera.stream.getTracks()) track.stop();
  camera = null;
  video.srcObject = null;
  cameraButton.setAttribute("aria-pressed", "false");
  cameraButton.textContent = "Camera";
  torchButton.hidden = true;
}

cameraButton.addEventListener("click", () => {
  if (camera) {
    generation++;
    stopCamera();
    status.textContent = "Camera stopped.";
  } else startCamera();
});

torchButton.addEventListener("click", async () => {
  if (!camera) return;
  try {
    await camera.track.applyConstraints({ advanced: [{ torch: !camera.torch }] });
    camera.torch = !camera.torch;
    torchButton.setAttribute("aria-pressed", String(camera.torch));
  } catch (error) {
    status.textContent = `Torch: ${error.message}`;
  }
});

$("file").addEventListener("change", (event) => {
  const [file] = event.target.files;
  if (file) openPicture(file);
  event.target.value = "";
});

const drop = $("drop");
drop.addEventListener("dragover", (event) => {
  event.preventDefault();
  drop.classList.add("dragging");
});
drop.addEventListener("dragleave", () => drop.classList.remove("dragging"));
drop.addEventListener("drop", (event) => {
  event.preventDefault();
  drop.classList.remove("dragging");
  const file = [...event.dataTransfer.files].find((f) => f.type.startsWith("image/")) ?? event.dataTransfer.files[0];
  if (file) openPicture(file);
});

document.addEventListener("paste", (event) => {
  const item = [...event.clipboardData.items].find((i) => i.kind === "file" && i.type.startsWith("image/"));
  if (item) openPicture(item.getAsFile());
});

document.body.dataset.ready = "true";
