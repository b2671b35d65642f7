// Types of the readbarcode package (the same for the browser and Node entry points).

/** A format name of the library: "QR_CODE", "DATA_MATRIX", "EAN_13", ... (reader.formats lists them). */
export type FormatName = string;

/** What to look for and how; the fields of the library's ScanOptions. */
export interface ReadOptions {
  /** Formats to read, as names ("QR_CODE", "qrcode", "ean13") or one comma-separated string; all when left out. */
  formats?: FormatName[] | string;
  /** "fast": one pass as the readbarcode program does; "thorough" (the default): every angle and size, every symbol. */
  mode?: "fast" | "thorough";
  /** Also look for light symbols on a dark ground (default: in thorough mode only). */
  tryInvert?: boolean;
  /** The picture holds one unrotated symbol and its quiet zone only. */
  pure?: boolean;
  /** Character set of bytes without an ECI ("ISO-8859-1", "Shift_JIS", ...). */
  characterSet?: string;
  /** At most this many symbols; 0 (the default) for every symbol, 1 to stop at the first. */
  maxSymbols?: number;
  /** Give up after this many milliseconds with an Error; 0 (the default) for no limit. */
  timeout?: number;
  /** Code 39: the last character is a mod-43 check digit, verified and removed. */
  code39CheckDigit?: boolean;
  /** Code 39: read full-ASCII pairs. */
  code39Extended?: boolean;
  /** Codabar: keep the start and stop characters in the text (default true). */
  codabarStartStop?: boolean;
  /** The content follows GS1 rules (FNC1 in first position). */
  gs1?: boolean;
  /** UPC/EAN must carry an add-on of one of these lengths (2, 5). */
  eanAddons?: number[];
  /** ITF lengths accepted. */
  itfLengths?: number[];
  /** The fewest characters of a Code 39 (data characters of a Codabar) read; default 3, 1 reads every length. */
  minLength?: number;
}

/** A symbol found, with the field names and values of `readbarcodes --json`. */
export interface BarcodeSymbol {
  format: FormatName;
  /** The text in UTF-8 (bytes that are not valid UTF-8 become U+FFFD; they are in `bytes`). */
  text: string;
  /** Raw codewords or bytes of the symbol, when the format has them. */
  bytes?: Uint8Array;
  /** Where the symbol is in the picture, in pixels: corners, finder pattern centres or the ends of a line. */
  points: [number, number][];
  /** Degrees the symbol is turned clockwise from upright, 0..359. */
  orientation: number;
  ec_level?: string;
  symbology_identifier?: string;
  /** UPC/EAN add-on. */
  addon?: string;
  structured_append?: { index: number; count?: number; id?: string };
  layers?: number;
  compact?: true;
  rune?: true;
  mode?: number;
  reader_init?: true;
  unknown_ecis?: number[];
  /** GS1 content: the human-readable text "(01)...(10)...", its elements and what is wrong with it. */
  gs1?: { text: string; elements: { ai: string; value: string }[]; error?: string };
}

/** Pixels: RGBA (4 bytes a pixel, as ImageData), RGB (3) or grey (1), rows packed. */
export interface Pixels {
  data: Uint8Array | Uint8ClampedArray | ArrayBuffer;
  width: number;
  height: number;
}

/**
 * In browsers, anything a canvas can draw: ImageBitmap, HTMLCanvasElement, OffscreenCanvas,
 * HTMLImageElement (loaded), HTMLVideoElement, VideoFrame. (Typed loosely so that the package's
 * types need no DOM library in Node projects.)
 */
export type Drawable = object;

/** What a reader reads: ImageData or other pixels, the bytes of a PNG, JPEG or BMP file, or a Drawable. */
export type Source = Pixels | Uint8Array | ArrayBuffer | Drawable;

export interface Reader {
  /** Every format name the library knows. */
  readonly formats: readonly FormatName[];
  /** Every symbol in `source`, top to bottom then left to right. Throws an Error on bad input or options. */
  read(source: Source, options?: ReadOptions): BarcodeSymbol[];
  /** Bytes of the WebAssembly heap in use. */
  heapInUse(): number;
}

export interface WorkerReader {
  readonly formats: readonly FormatName[];
  /**
   * As Reader.read, in a worker. Buffers of pixels or file bytes, ImageBitmaps and VideoFrames are
   * moved to the worker, not copied: the caller's are detached (closed) afterwards.
   */
  read(source: Source, options?: ReadOptions): Promise<BarcodeSymbol[]>;
  /** Stops the worker; reads under way fail. */
  terminate(): void;
}

export interface CreateOptions {
  /** Browser: where to fetch readbarcode-wasm.wasm from (default: beside the package's files). */
  wasmUrl?: string | { readonly href: string }; // a URL
}

export function createReader(options?: CreateOptions): Promise<Reader>;
export function createWorkerReader(options?: CreateOptions & { workerUrl?: string | { readonly href: string } }): Promise<WorkerReader>;
