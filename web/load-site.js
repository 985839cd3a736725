    // The site: the program's scripts and code come from the server, each
    // under its version; the service worker keeps them for use without a
    // network, where the browser allows it (https or localhost).
    // In the package for learning platforms the code comes packed with
    // gzip (the platform compresses nothing), and there is no service worker.
    const packedProgram = @PACKED_PROGRAM@;
    if (!ondulixTooOld && !packedProgram && 'serviceWorker' in navigator && window.isSecureContext)
      navigator.serviceWorker.register('sw.js').catch(error => console.warn('service worker:', error));

    // The packed code, unpacked while it arrives. What the first bytes are
    // decides, not the server's headers: a server that sends the file
    // gzip-encoded has had the browser unpack it already (and one that
    // packs it once more has had one layer taken off).
    async function unpacked(stream) {
      const reader = stream.getReader();
      const first = await reader.read();
      const whole = new ReadableStream({
        start(controller) {
          if (!first.done)
            controller.enqueue(first.value);
        },
        async pull(controller) {
          const next = await reader.read();
          if (next.done)
            controller.close();
          else
            controller.enqueue(next.value);
        },
        cancel(reason) {
          return reader.cancel(reason);
        },
      });
      const gzip = !first.done && first.value[0] === 0x1f && first.value[1] === 0x8b;
      return gzip ? whole.pipeThrough(new DecompressionStream('gzip')) : whole;
    }

    async function downloadProgram() {
      // A browser that cannot unpack fetches the code as it is.
      const unpacks = packedProgram && typeof DecompressionStream === 'function';
      const response = await fetch((unpacks ? 'ondulix.wasm.gz' : 'ondulix.wasm') + '?v=' + ondulixVersion);
      if (!response.ok)
        throw new Error('HTTP ' + response.status);
      return compile(unpacks ? await unpacked(response.body) : response.body);
    }

    function loadScript(name) {
      return new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = name + '?v=' + ondulixVersion;
        script.onload = resolve;
        script.onerror = () => reject(new Error(name + ' not loaded'));
        document.head.appendChild(script);
      });
    }
    if (!ondulixTooOld) {
      // The program's code is asked for at once, beside its scripts, and
      // compiled while they load.
      const program = downloadProgram();
      program.catch(() => {}); // said by start(), which waits for it
      Promise.all([loadScript('ondulix.js'), loadScript('qtloader.js')])
        .then(() => start(program), failed);
    }
