    // The site: the program's scripts and code come from the server, each
    // under its version; the service worker keeps them for use without a
    // network, where the browser allows it (https or localhost).
    if (!ondulixTooOld && 'serviceWorker' in navigator && window.isSecureContext)
      navigator.serviceWorker.register('sw.js').catch(error => console.warn('service worker:', error));

    async function downloadProgram() {
      const response = await fetch('ondulix.wasm?v=' + ondulixVersion);
      if (!response.ok)
        throw new Error('HTTP ' + response.status);
      return compile(response.body);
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
