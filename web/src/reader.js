// The reader shared by the browser and Node entry points: it turns a source into pixels or file
// bytes, hands them to the WebAssembly module and turns its JSON reply into symbols.
import createReadBarcodeModule from "./readbarcode-wasm.mjs";

// Instantiates the module from its .wasm: `wasm` is a promise of the bytes or of a fetch Response.
export async function instantiateReader(wasm) {
  const source = await wasm;
  let reject;
  // The module waits for its instance for ever when instantiating fails: the failure ends the wait.
  const failure = new Promise((_, fail) => (reject = fail));
  const ready = createReadBarcodeModule({
    instantiateWasm(imports, receive) {
      const instantiated =
        typeof Response !== "undefined" && source instanceof Response
          ? instantiateResponse(source, imports)
          : WebAssembly.instantiate(source, imports);
      instantiated.then((result) => receive(result.instance, result.module), reject);
      return {};
    },
  });
  return new Reader(await Promise.race([ready, failure]));
}

async function instantiateResponse(response, imports) {
  if (!response.ok) throw new Error(`readbarcode: could not load the WebAssembly module (${response.status} ${response.url})`);
  if (typeof WebAssembly.instantiateStreaming === "function" && (response.headers.get("content-type") || "").startsWith("application/wasm"))
    return WebAssembly.instantiateStreaming(response, imports);
  return WebAssembly.instantiate(await response.arrayBuffer(), imports);
}

const OPTION_NAMES = new Set([
  "formats", "mode", "tryInvert", "pure", "characterSet", "maxSymbols", "code39CheckDigit", "code39Extended",
  "codabarStartStop", "gs1", "eanAddons", "itfLengths", "minLength", "timeout",
]);

export class Reader {
  #module;
  #formats;
  #canvas = null;

  constructor(module) {
    this.#module = module;
    this.#formats = Object.freeze(this.#call(() => module._readbarcode_formats()));
  }

  // The names of every format the library knows ("QR_CODE", "EAN_13", ...).
  get formats() {
    return this.#formats;
  }

  // Every symbol in `source`, as readbarcodes --json writes them; throws an Error on bad input.
  read(source, options = {}) {
    const optionsJson = optionsText(options);
    const input = this.#input(source);
    const module = this.#module;
    const size = input.bytes.byteLength;
    const data = module._malloc(Math.max(size, 1));
    if (!data) throw new Error("readbarcode: out of memory for the picture");
    try {
      module.HEAPU8.set(input.bytes, data);
      const text = this.#withString(optionsJson, (optionsPointer) =>
        input.file
          ? module._readbarcode_scan_file(data, size, optionsPointer)
          : module._readbarcode_scan_pixels(data, input.width, input.height, input.channels, optionsPointer),
      );
      return text.symbols.map(toSymbol);
    } finally {
      module._free(data);
    }
  }

  // Bytes of the module's heap in use (for watching memory over many reads).
  heapInUse() {
    return this.#module._readbarcode_heap_in_use();
  }

  #withString(text, use) {
    const module = this.#module;
    const length = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(length);
    if (!pointer) throw new Error("readbarcode: out of memory for the options");
    try {
      module.stringToUTF8(text, pointer, length);
      return this.#call(() => use(pointer));
    } finally {
      module._free(pointer);
    }
  }

  // Parses the JSON reply of an entry point and releases its buffer.
  #call(entry) {
    const module = this.#module;
    const pointer = entry();
    if (!pointer) throw new Error("readbarcode: out of memory");
    let reply;
    try {
      reply = JSON.parse(module.UTF8ToString(pointer));
    } finally {
      module._readbarcode_release(pointer);
    }
    if (reply && typeof reply === "object" && !Array.isArray(reply) && "error" in reply)
      throw new Error(`readbarcode: ${reply.error}`);
    return reply;
  }

  #input(source) {
    if (source instanceof ArrayBuffer) return { file: true, bytes: new Uint8Array(source) };
    if (ArrayBuffer.isView(source)) return { file: true, bytes: new Uint8Array(source.buffer, source.byteOffset, source.byteLength) };
    if (source !== null && typeof source === "object" && "data" in source && "width" in source && "height" in source)
      return pixelsOf(source);
    const drawable = drawableSize(source);
    if (drawable) return this.#draw(source, drawable);
    throw new TypeError(
      "readbarcode: the source must be an ImageData, {data, width, height} pixels, an ImageBitmap, canvas, image, " +
        "video or VideoFrame, or the bytes of a PNG, JPEG or BMP file (Uint8Array or ArrayBuffer)",
    );
  }

  // Pixels of something the browser can draw, through a canvas kept for the next frame.
  #draw(source, { width, height }) {
    if (!(width > 0 && height > 0)) throw new Error("readbarcode: the picture or video has no pixels yet (not loaded?)");
    if (!this.#canvas) {
      if (typeof OffscreenCanvas !== "undefined") this.#canvas = new OffscreenCanvas(width, height);
      else if (typeof document !== "undefined") this.#canvas = document.createElement("canvas");
      else throw new Error("readbarcode: drawing a picture needs a canvas (OffscreenCanvas or a document)");
    }
    const canvas = this.#canvas;
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    context.drawImage(source, 0, 0, width, height);
    const image = context.getImageData(0, 0, width, height);
    return pixelsOf(image);
  }
}

function optionsText(options) {
  if (options === undefined || options === null) return "{}";
  if (typeof options !== "object" || Array.isArray(options)) throw new TypeError("readbarcode: options must be an object");
  for (const name of Object.keys(options))
    if (!OPTION_NAMES.has(name)) throw new Error(`readbarcode: unknown option '${name}'`);
  return JSON.stringify(options);
}

function pixelsOf({ data, width, height }) {
  if (!Number.isInteger(width) || !Number.isInteger(height) || width <= 0 || height <= 0)
    throw new Error(`readbarcode: width and height must be positive whole numbers (got ${width} x ${height})`);
  let bytes;
  if (data instanceof ArrayBuffer) bytes = new Uint8Array(data);
  else if (data instanceof Uint8Array || data instanceof Uint8ClampedArray) bytes = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  else throw new TypeError("readbarcode: data must be a Uint8Array, Uint8ClampedArray or ArrayBuffer of pixels");
  const pixels = width * height;
  const channels = bytes.byteLength / pixels;
  if (channels !== 1 && channels !== 3 && channels !== 4)
    throw new Error(
      `readbarcode: data holds ${bytes.byteLength} bytes, but a ${width} x ${height} picture takes ` +
        `${pixels} (grey), ${3 * pixels} (RGB) or ${4 * pixels} (RGBA)`,
    );
  return { file: false, bytes, width, height, channels };
}

function drawableSize(source) {
  if (source === null || typeof source !== "object") return null;
  const is = (name) => typeof globalThis[name] === "function" && source instanceof globalThis[name];
  if (is("HTMLVideoElement")) return { width: source.videoWidth, height: source.videoHeight };
  if (is("HTMLImageElement")) return { width: source.naturalWidth, height: source.naturalHeight };
  if (is("VideoFrame")) return { width: source.displayWidth, height: source.displayHeight };
  if (is("ImageBitmap") || is("HTMLCanvasElement") || is("OffscreenCanvas") || is("SVGImageElement"))
    return { width: source.width, height: source.height };
  return null;
}

function toSymbol(symbol) {
  const { page, ...rest } = symbol; // one picture: the page is always 1
  void page;
  if (typeof rest.bytes === "string") rest.bytes = fromBase64(rest.bytes);
  return rest;
}

const BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

function fromBase64(text) {
  const clean = text.replace(/=+$/, "");
  const out = new Uint8Array(Math.floor((clean.length * 3) / 4));
  let bits = 0,
    value = 0,
    at = 0;
  for (const c of clean) {
    value = (value << 6) | BASE64.indexOf(c);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[at++] = (value >> bits) & 0xff;
    }
  }
  return out;
}
