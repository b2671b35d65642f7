// The package's entry point in Node: the .wasm is read from beside this file.
import { readFile } from "node:fs/promises";
import { Worker } from "node:worker_threads";
import { instantiateReader } from "./reader.js";
import { connect, prepareSource } from "./worker-client.js";


export async function createReader() {
  return instantiateReader(readFile(new URL("./readbarcode-wasm.wasm", import.meta.url)));
}

// A reader on a worker thread: the same API with promises. The thread keeps the process alive only
// while a read is under way; terminate() ends it.
export async function createWorkerReader() {
  const worker = new Worker(new URL("./node-worker.js", import.meta.url));
  return connect(
    {
      post: (message, transfer) => worker.postMessage(message, transfer),
      listen(onMessage, onError) {
        worker.on("message", onMessage);
        worker.on("error", (error) => onError(new Error(`readbarcode: the worker failed: ${error.message}`)));
        worker.on("exit", (code) => onError(new Error(`readbarcode: the worker stopped (exit code ${code})`)));
      },
      terminate: () => worker.terminate(),
      busy: (busy) => (busy ? worker.ref() : worker.unref()),
    },
    {},
    prepareSource,
  );
}
