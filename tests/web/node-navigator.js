// Node has no navigator before version 21: what Qt's WebAssembly core reads
// of the browser at start (the language, for the system locale), for the
// model's tests under node.
if (typeof globalThis.navigator === 'undefined')
  globalThis.navigator = { language: 'en-US', languages: ['en-US'], userAgent: 'node' };
