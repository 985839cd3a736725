    // One file that runs from disk: the program's scripts stand in the page,
    // its code too, compressed with gzip and written in base64. The browser
    // unpacks it itself, so the page asks for nothing.
    async function unpackProgram() {
      const packed = document.getElementById('program');
      const text = atob(packed.textContent);
      packed.remove();
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++)
        bytes[i] = text.charCodeAt(i);
      return compile(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip')));
    }
    if (!ondulixTooOld)
      start(unpackProgram());
