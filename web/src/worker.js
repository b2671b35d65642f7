// The Web Worker behind createWorkerReader in browsers.
import { createReader } from "./browser.js";
import { serve } from "./worker-serve.js";

serve(
  (init) => createReader(init),
  (message, transfer) => self.postMessage(message, transfer),
  (onMessage) => {
    self.onmessage = (event) => onMessage(event.data);
  },
);
