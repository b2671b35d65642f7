// The package's entry point in browsers (and bundlers): the .wasm is fetched beside this file.
import { instantiateReader } from "./reader.js";
import { connect, prepareSource } from "./worker-client.js";


// A reader on the calling thread. `wasmUrl` overrides where readbarcode-wasm.wasm is fetched from.
export async function createReader({ wasmUrl } = {}) {
  return instantiateReader(fetch(wasmUrl ?? new URL("./readbarcode-wasm.wasm", import.meta.url)));
}

// A reader in a Web Worker: the same API with promises; pixels are moved to the worker, not copied.
export async function createWorkerReader({ wasmUrl, workerUrl } = {}) {
  const worker = new Worker(workerUrl ?? new URL("./worker.js", import.meta.url), { type: "module" });
  return connect(
    {
      post: (message, transfer) => worker.postMessage(message, transfer),
      listen(onMessage, onError) {
        worker.onmessage = (event) => onMessage(event.data);
        worker.onerror = (event) => {
          event.preventDefault?.();
          onError(new Error(`readbarcode: the worker failed: ${event.message || "could not be started"}`));
        };
      },
      terminate: () => worker.terminate(),
    },
    { wasmUrl: wasmUrl === undefined ? undefined : String(wasmUrl) },
    prepareSource,
  );
}
