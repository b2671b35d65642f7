// The worker thread behind createWorkerReader in Node.
import { parentPort } from "node:worker_threads";
import { createReader } from "./node.js";
import { serve } from "./worker-serve.js";

serve(
  () => createReader(),
  (message, transfer) => parentPort.postMessage(message, transfer),
  (onMessage) => parentPort.on("message", onMessage),
);
