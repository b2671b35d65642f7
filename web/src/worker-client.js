// The caller's side of createWorkerReader, the same for a Web Worker and a Node worker thread.

// Starts the worker's reader and returns the reader API with promises.
export async function connect(port, init, prepare) {
  const pending = new Map();
  let next = 1;
  let closed = null;
  const settle = () => port.busy?.(pending.size > 0);
  const failAll = (error) => {
    for (const { reject } of pending.values()) reject(error);
    pending.clear();
    settle();
  };
  const ready = new Promise((resolve, reject) => {
    port.listen(
      (message) => {
        if ("ready" in message) return resolve(message.ready);
        if ("failed" in message) return reject(new Error(message.failed));
        const call = pending.get(message.id);
        if (!call) return;
        pending.delete(message.id);
        settle();
        if ("error" in message) call.reject(message.type === "TypeError" ? new TypeError(message.error) : new Error(message.error));
        else call.resolve(message.symbols);
      },
      (error) => {
        closed ??= error;
        reject(error);
        failAll(error);
      },
    );
  });
  port.busy?.(true);
  port.post({ init });
  let formats;
  try {
    formats = Object.freeze(await ready);
  } catch (error) {
    port.terminate();
    throw error;
  } finally {
    settle();
  }
  return {
    get formats() {
      return formats;
    },
    async read(source, options = {}) {
      if (closed) throw closed;
      const [message, transfer] = await prepare(source);
      return new Promise((resolve, reject) => {
        const id = next++;
        pending.set(id, { resolve, reject });
        settle();
        try {
          port.post({ id, source: message, options }, transfer);
        } catch (error) {
          pending.delete(id);
          settle();
          reject(error);
        }
      });
    },
    terminate() {
      closed = new Error("readbarcode: the worker reader was terminated");
      failAll(closed);
      port.terminate();
    },
  };
}

// What goes to the worker and what is moved there rather than copied: the buffer of file bytes or
// pixels (the caller's copy is detached), an ImageBitmap or VideoFrame; other things the browser
// draws (video, image, canvas) become an ImageBitmap first.
export async function prepareSource(source) {
  const is = (name) => typeof globalThis[name] === "function" && source instanceof globalThis[name];
  const movable = (buffer) => (buffer instanceof ArrayBuffer ? [buffer] : []); // not a SharedArrayBuffer
  if (source instanceof ArrayBuffer) return [source, [source]];
  if (ArrayBuffer.isView(source)) return [source, movable(source.buffer)];
  if (source !== null && typeof source === "object" && "data" in source && "width" in source && "height" in source) {
    const { data, width, height } = source;
    return [{ data, width, height }, ArrayBuffer.isView(data) ? movable(data.buffer) : movable(data)];
  }
  if (is("ImageBitmap") || is("VideoFrame")) return [source, [source]];
  if (typeof createImageBitmap === "function" && source !== null && typeof source === "object") {
    const bitmap = await createImageBitmap(source);
    return [bitmap, [bitmap]];
  }
  return [source, []]; // the worker's reader says what is wrong with it
}
