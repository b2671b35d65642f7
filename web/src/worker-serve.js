// The worker's side of createWorkerReader: one reader, reads answered in the order they come.
export function serve(createReader, post, listen) {
  let reader = null;
  listen(async (message) => {
    if ("init" in message) {
      try {
        reader = await createReader(message.init ?? {});
        post({ ready: [...reader.formats] });
      } catch (error) {
        post({ failed: String(error?.message ?? error) });
      }
      return;
    }
    const { id, source, options } = message;
    try {
      const symbols = reader.read(source, options);
      post({ id, symbols }, symbols.flatMap((symbol) => (symbol.bytes ? [symbol.bytes.buffer] : [])));
    } catch (error) {
      post({ id, error: String(error?.message ?? error), type: error instanceof TypeError ? "TypeError" : "Error" });
    } finally {
      // An ImageBitmap or VideoFrame moved here is ours to release.
      if (typeof source?.close === "function") source.close();
    }
  });
}
