// Starts Countersteer in the page: downloads the game's wasm and data (gzipped, with a progress
// bar), turns the query string into the game's arguments, mounts the saves folder on IndexedDB,
// then adds countersteer.js, which reads the global Module defined here. Once the game runs it
// connects it to the page: background and foreground, the back button, tilt, audio unlock, full
// screen, and offline play through sw.js.
(function () {
  'use strict';

  const times = (window.countersteerTimes = { pageStart: performance.now() });

  // SDL sizes the canvas at the device's pixel ratio. Past 2 the extra pixels cost a phone frames
  // more than they add sharpness (3x draws 2.25 times the pixels of 2x), so the game reads at most 2.
  const kMaxPixelRatio = 2;
  const ratio = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
                Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
  if (ratio && ratio.get && ratio.configurable !== false) {
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      get: () => Math.min(ratio.get.call(window) || 1, kMaxPixelRatio),
    });
  }
  const here = document.currentScript ? document.currentScript.src : location.href;
  const base = new URL('.', here);

  // The build id lets every request of one build skip stale copies in HTTP caches between the
  // browser and the server; an unsubstituted placeholder (a page served from web/) means none.
  const buildMeta = document.querySelector('meta[name="countersteer-build"]');
  const buildId = buildMeta && buildMeta.content && buildMeta.content[0] !== '@' ? buildMeta.content : '';
  const versioned = (name) => new URL(name + (buildId ? '?v=' + encodeURIComponent(buildId) : ''), base).href;
  const basename = (url) => url.split(/[?#]/)[0].split('/').pop();

  const canvas = document.getElementById('canvas');
  const loadingScreen = document.getElementById('loading');
  const barFill = document.getElementById('bar-fill');
  const bar = barFill ? barFill.parentElement : null;
  const statusLine = document.getElementById('status');

  // ---- the error panel

  let failed = false;
  function fail(message, detail) {
    const text = detail ? message + ' (' + detail + ')' : message;
    console.error('Countersteer: ' + text);
    if (failed) return; // the first cause is the one to show
    failed = true;
    const panel = document.getElementById('error');
    if (!panel) return;
    document.getElementById('error-message').textContent = message;
    document.getElementById('error-detail').textContent =
      (detail ? detail + '\n' : '') + (buildId ? 'build ' + buildId : '');
    panel.classList.add('shown');
    if (loadingScreen) loadingScreen.classList.add('done');
  }
  const describe = (e) => (e && e.message ? e.message : String(e));

  // ---- the game's arguments, from the query string

  // "?--scene=Game&--pref=Money%3Dint%3A500&--headless" -> --scene Game --pref Money=int:500 --headless
  function parseArguments(search) {
    const args = [];
    for (const item of search.replace(/^\?/, '').split('&')) {
      if (item === '') continue;
      const text = decodeURIComponent(item); // '+' stays a plus: the game's values use it
      const eq = text.indexOf('=');
      if (text.startsWith('--') && eq > 2) args.push(text.slice(0, eq), text.slice(eq + 1));
      else args.push(text);
    }
    return args;
  }

  // Options whose value names a file: the page fetches it (relative to the page) and the game
  // reads it from /inputs.
  const FILE_OPTIONS = ['--input-script'];

  function fetchInputFiles(args) {
    const jobs = [];
    const used = new Set();
    for (let i = 0; i + 1 < args.length; ++i) {
      if (!FILE_OPTIONS.includes(args[i])) continue;
      const option = args[i];
      const name = args[i + 1];
      const url = new URL(name, location.href);
      let file = decodeURIComponent(url.pathname.split('/').pop()) || 'input';
      if (used.has(file)) file = jobs.length + '-' + file;
      used.add(file);
      const path = '/inputs/' + file;
      args[i + 1] = path;
      jobs.push(
        fetch(url, { cache: 'no-cache' })
          .then((response) => {
            if (!response.ok) throw new Error('HTTP ' + response.status);
            return response.arrayBuffer();
          })
          .then(
            (buffer) => ({ path, bytes: new Uint8Array(buffer) }),
            (e) => {
              throw new LoadFailure('The file ' + name + ' given to ' + option + ' could not be loaded.', describe(e));
            }
          )
      );
      ++i;
    }
    return Promise.all(jobs);
  }

  class LoadFailure extends Error {
    constructor(message, detail) {
      super(message);
      this.detail = detail;
    }
  }

  // ---- downloads with progress

  const downloads = [];
  let progressQueued = false;

  function showProgress() {
    if (progressQueued) return;
    progressQueued = true;
    requestAnimationFrame(() => {
      progressQueued = false;
      let received = 0;
      let total = 0;
      let known = true;
      for (const d of downloads) {
        received += d.received;
        total += d.total;
        if (!d.total) known = false;
      }
      const mb = (n) => (n / 1048576).toFixed(1);
      if (bar) bar.classList.toggle('unknown', !known);
      if (known && total > 0) {
        const fraction = Math.min(1, received / total);
        const percent = Math.floor(fraction * 100);
        barFill.style.width = (fraction * 100).toFixed(1) + '%';
        bar.setAttribute('aria-valuenow', String(percent));
        statusLine.textContent = 'Loading ' + percent + ' %  ·  ' + mb(Math.min(received, total)) + ' / ' + mb(total) + ' MB';
      } else {
        statusLine.textContent = 'Loading ' + mb(received) + ' MB';
      }
    });
  }

  function setStatus(text) {
    if (statusLine) statusLine.textContent = text;
  }

  // One of the game's files, the .gz beside it preferred. Resolves to its uncompressed bytes.
  async function download(name) {
    const entry = { name, received: 0, total: 0 };
    downloads.push(entry);
    let response = null;
    let gzipped = false;
    let gzProblem = '';
    if (typeof DecompressionStream === 'function') {
      try {
        response = await fetch(versioned(name + '.gz'));
        if (response.ok) gzipped = true;
        else {
          gzProblem = name + '.gz: HTTP ' + response.status;
          response = null;
        }
      } catch (e) {
        gzProblem = name + '.gz: ' + describe(e);
        response = null;
      }
    }
    if (!response) {
      try {
        response = await fetch(versioned(name));
      } catch (e) {
        throw new LoadFailure('The game could not be downloaded', [gzProblem, name + ': ' + describe(e)].filter(Boolean).join('; '));
      }
      if (!response.ok) {
        throw new LoadFailure('The game could not be downloaded', [gzProblem, name + ': HTTP ' + response.status].filter(Boolean).join('; '));
      }
    }
    entry.total = Number(response.headers.get('Content-Length')) || 0;
    showProgress();

    const chunks = [];
    try {
      if (response.body && response.body.getReader) {
        const reader = response.body.getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          chunks.push(value);
          entry.received += value.byteLength;
          showProgress();
        }
      } else {
        const all = new Uint8Array(await response.arrayBuffer());
        chunks.push(all);
        entry.received = all.byteLength;
      }
    } catch (e) {
      throw new LoadFailure('The download of the game broke off', name + ': ' + describe(e));
    }
    if (!entry.total) entry.total = entry.received;
    showProgress();

    const blob = new Blob(chunks);
    // A server that decoded the .gz on the way (Content-Encoding) hands over plain bytes already.
    const first = chunks.length ? chunks[0] : new Uint8Array(0);
    if (gzipped && first[0] === 0x1f && first[1] === 0x8b) {
      try {
        return await new Response(blob.stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
      } catch (e) {
        throw new LoadFailure('The downloaded game is damaged', name + '.gz: ' + describe(e));
      }
    }
    return blob.arrayBuffer();
  }

  // ---- saves: /saves lives in IndexedDB

  let fs = null;
  let savesMounted = false;
  let syncInFlight = false;
  let syncQueued = null; // callers waiting for the sync after the one in flight
  let settledWaiters = [];

  function mountSaves(module) {
    fs = module.FS;
    const idbfs = fs.filesystems && fs.filesystems.IDBFS;
    if (!idbfs) {
      console.error('Countersteer: the build has no IndexedDB file system (-lidbfs.js); saves will not survive a reload');
      return;
    }
    try {
      fs.mkdir('/saves');
    } catch (e) {
      // already there
    }
    fs.mount(idbfs, {}, '/saves');
    savesMounted = true;
    module.addRunDependency('saves');
    fs.syncfs(true, (err) => {
      if (err) console.error('Countersteer: the saved game could not be read from IndexedDB: ' + describe(err));
      module.removeRunDependency('saves');
    });
  }

  // A sync lists the folder's files first and reads them a moment later, after IndexedDB has
  // answered; a save in that moment may replace or remove one (SQLite's journal on closing, the
  // backup's temporary copy), and the sync fails on the vanished file. Nothing was written then (the
  // IndexedDB transaction is all or nothing): the sync is simply made again.
  const kSyncAttempts = 3;

  function runSync(waiters, attempt = 1) {
    syncInFlight = true;
    const finish = (err) => {
      if (err && attempt < kSyncAttempts) {
        const joined = waiters.concat(syncQueued || []);
        syncQueued = null;
        setTimeout(() => runSync(joined, attempt + 1), 0);
        return;
      }
      if (err) console.error('Countersteer: saving to IndexedDB failed: ' + describe(err));
      for (const w of waiters) (err ? w.reject(err) : w.resolve());
      const next = syncQueued;
      syncQueued = null;
      if (next) {
        runSync(next);
        return;
      }
      syncInFlight = false;
      const settled = settledWaiters;
      settledWaiters = [];
      for (const resolve of settled) resolve();
    };
    try {
      fs.syncfs(false, finish);
    } catch (e) {
      finish(e);
    }
  }

  // Writes the saves folder to IndexedDB. Never two syncs at once: a call while one runs joins
  // the single sync queued after it, which also covers whatever this call's caller wrote.
  function persist() {
    const promise = new Promise((resolve, reject) => {
      if (!savesMounted) {
        resolve();
        return;
      }
      const waiter = { resolve, reject };
      if (!syncInFlight) runSync([waiter]);
      else (syncQueued || (syncQueued = [])).push(waiter);
    });
    promise.catch(() => {}); // logged above; a caller that drops the promise adds no second error
    return promise;
  }

  function savesSettled() {
    if (!syncInFlight) return Promise.resolve();
    return new Promise((resolve) => settledWaiters.push(resolve));
  }

  // ---- calls into the game

  let runtimeReady = false;

  function callGame(name, ...args) {
    if (!runtimeReady) return false;
    const f = window.Module['_' + name];
    if (typeof f !== 'function') return false;
    try {
      f(...args);
    } catch (e) {
      if (e !== 'unwind') console.error('Countersteer: ' + name + ' failed: ' + describe(e));
    }
    return true;
  }

  // ---- page life: background / foreground

  let inBackground = false;
  function toBackground() {
    if (inBackground || !runtimeReady) return;
    inBackground = true; // pagehide after visibilitychange saves once, not twice
    callGame('countersteer_web_background');
  }
  function toForeground() {
    if (!inBackground || !runtimeReady) return;
    inBackground = false;
    callGame('countersteer_web_foreground');
    resumeAudio();
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') toBackground();
    else toForeground();
  });
  window.addEventListener('pagehide', toBackground);
  window.addEventListener('pageshow', (e) => {
    if (e.persisted && document.visibilityState === 'visible') toForeground();
  });

  // ---- back button / back gesture: the game's back, never away from the page

  history.pushState({ countersteer: 1 }, '');
  window.addEventListener('popstate', () => {
    callGame('countersteer_web_back');
    history.pushState({ countersteer: 1 }, '');
  });

  // ---- audio: contexts start suspended until a gesture

  // OpenAL's contexts are out of reach inside countersteer.js, so every context made from here
  // on is remembered, whoever makes it.
  const audioContexts = [];
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (typeof Original !== 'function') continue;
    const wrapped = new Proxy(Original, {
      construct(target, args, newTarget) {
        const context = Reflect.construct(target, args, newTarget === wrapped ? target : newTarget);
        audioContexts.push(context);
        return context;
      },
    });
    window[name] = wrapped;
  }
  function resumeAudio() {
    for (const context of audioContexts) {
      if (context.state !== 'running' && context.state !== 'closed') {
        try {
          context.resume().catch(() => {});
        } catch (e) {
          // resume needs a gesture on some browsers; the next one tries again
        }
      }
    }
  }
  for (const type of ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'keydown']) {
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  }

  // ---- tilt

  function orientationAngle() {
    if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
    return typeof window.orientation === 'number' ? window.orientation : 0;
  }
  function onMotion(e) {
    const a = e.accelerationIncludingGravity;
    if (!a || a.x == null || a.y == null || a.z == null) return;
    callGame('countersteer_web_motion', a.x, a.y, a.z, orientationAngle());
  }
  // Listening costs nothing where no event comes; where the browser asks first (iOS), the
  // permission is asked at the first gesture and the listener added again once granted.
  window.addEventListener('devicemotion', onMotion);
  const askForMotion = typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function';

  // ---- the first gesture: full screen, landscape, tilt permission (each may be refused)

  // Events that grant user activation (touchstart does not), so full screen is allowed there.
  const gestureTypes = ['pointerup', 'touchend', 'keydown'];
  function firstGesture(e) {
    if (e.type === 'keydown' && e.key === 'Escape') return; // grants nothing, and means "back"
    for (const type of gestureTypes) window.removeEventListener(type, firstGesture, true);
    const root = document.documentElement;
    const lock = () => {
      try {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
      } catch (e) {
        // not on desktops
      }
    };
    try {
      const request = root.requestFullscreen || root.webkitRequestFullscreen;
      if (request && !(document.fullscreenElement || document.webkitFullscreenElement)) {
        Promise.resolve(request.call(root, { navigationUI: 'hide' })).then(lock, lock);
      } else {
        lock();
      }
    } catch (e) {
      lock();
    }
    if (askForMotion) {
      try {
        DeviceMotionEvent.requestPermission()
          .then((answer) => {
            if (answer !== 'granted') return;
            window.removeEventListener('devicemotion', onMotion);
            window.addEventListener('devicemotion', onMotion);
          })
          .catch(() => {});
      } catch (e) {
        // refused without asking
      }
    }
  }
  for (const type of gestureTypes) window.addEventListener(type, firstGesture, { capture: true, passive: true });

  // No long-press menu, no pinch zoom on iOS.
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('gesturestart', (e) => e.preventDefault());

  // ---- the graphics

  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    fail('The graphics stopped working (the WebGL context was lost). Reload the page to play on.');
  });

  function hasWebGL2() {
    try {
      // A canvas of its own: a context made on the game's canvas would fix its attributes.
      const gl = document.createElement('canvas').getContext('webgl2');
      if (!gl) return false;
      const lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return true;
    } catch (e) {
      return false;
    }
  }

  // ---- offline play

  function registerServiceWorker() {
    if (!navigator.serviceWorker || !/^https?:$/.test(location.protocol)) return;
    navigator.serviceWorker
      .register(new URL('sw.js', base).href)
      .then((registration) => {
        // A new build's worker waits while this page still loads the old build's files; once
        // the game has them all it may take over (its next start is the new build).
        const takeOver = (worker) => {
          if (worker && navigator.serviceWorker.controller) worker.postMessage({ countersteer: 'take-over' });
        };
        takeOver(registration.waiting);
        registration.addEventListener('updatefound', () => {
          const worker = registration.installing;
          if (!worker) return;
          worker.addEventListener('statechange', () => {
            if (worker.state === 'installed') takeOver(worker);
          });
        });
      })
      .catch((e) => console.warn('Countersteer: offline play is not available: ' + describe(e)));
  }

  // ---- Module

  let firstFrameSeen = false;
  const Module = (window.Module = {
    canvas,
    arguments: [],
    preRun: [],
    print: (line) => console.log(line),
    printErr: (line) => {
      if (line.startsWith('[error]')) console.error(line);
      else if (line.startsWith('[warning]')) console.warn(line);
      else console.log(line);
    },
    locateFile: (path) => versioned(path),
    onRuntimeInitialized: () => {
      runtimeReady = true;
      times.runtimeReady = performance.now();
      setStatus('Starting…');
    },
    onAbort: (what) => {
      runtimeReady = false;
      fail('The game stopped because of an internal error.', what ? describe(what) : '');
    },
    onExit: () => {
      runtimeReady = false;
    },
    // The game's run is over. One that ends before its first frame could not start (a bad option
    // in the address, say): the console has the game's own words, the panel points there.
    countersteerRunEnded: (status) => {
      if (status !== 0 && !firstFrameSeen)
        fail('The game stopped before its first frame.', 'exit status ' + status + '; the console says why');
    },
    countersteerPersist: persist,
    countersteerSavesSettled: savesSettled,
    countersteerFirstFrame: () => {
      if (firstFrameSeen) return;
      firstFrameSeen = true;
      times.firstFrame = performance.now();
      if (loadingScreen) {
        loadingScreen.classList.add('done');
        setTimeout(() => {
          loadingScreen.style.display = 'none';
        }, 400);
      }
      const ms = (t) => Math.round(t - times.pageStart);
      console.log('figure: web_download_ms ' + ms(times.downloadsDone) + ' ms');
      console.log('figure: web_first_frame_ms ' + ms(times.firstFrame) + ' ms');
    },
  });

  function start() {
    if (!hasWebGL2()) {
      fail('This browser cannot show the game: it has no WebGL 2. Try an up-to-date Chrome, Safari, Firefox or Edge.');
      return;
    }
    let args;
    try {
      args = parseArguments(location.search);
    } catch (e) {
      fail('The address holds an argument that cannot be read.', location.search);
      return;
    }

    const inputs = fetchInputFiles(args);
    const wasm = download('countersteer.wasm').then((bytes) => WebAssembly.compile(bytes).catch((e) => {
      throw new LoadFailure('The game could not be started in this browser', 'WebAssembly: ' + describe(e));
    }));
    const data = download('countersteer.data');
    // The whole of it, for the figures and for the moment offline caching may start.
    const downloaded = Promise.all([wasm, data]).then(() => {
      times.downloadsDone = performance.now();
    });
    const reported = new WeakSet(); // one failure reaches here by several paths
    const report = (e) => {
      if (e && typeof e === 'object') {
        if (reported.has(e)) return;
        reported.add(e);
      }
      if (e instanceof LoadFailure) fail(e.message, e.detail);
      else fail('Loading failed.', describe(e));
    };

    Module.arguments = args;
    Module.instantiateWasm = (imports, receive) => {
      wasm
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => report(e instanceof LoadFailure ? e : new LoadFailure('The game could not be started', describe(e))));
      return {};
    };
    let dataBuffer = null;
    Module.getPreloadedPackage = (name) => {
      if (basename(name) !== 'countersteer.data') return null;
      const buffer = dataBuffer;
      dataBuffer = null; // the file system holds its own copy from here on
      return buffer;
    };
    Module.preRun.push(mountSaves);

    Promise.all([data, inputs])
      .then(([buffer, files]) => {
        if (failed) return;
        dataBuffer = buffer;
        Module.preRun.push((module) => {
          if (files.length) module.FS.mkdirTree('/inputs');
          for (const f of files) module.FS.writeFile(f.path, f.bytes);
        });
        const script = document.createElement('script');
        script.src = versioned('countersteer.js');
        script.onerror = () => fail('The game could not be downloaded', 'countersteer.js');
        document.body.appendChild(script);
      })
      .catch(report);
    downloaded.then(() => setStatus(runtimeReady ? 'Starting…' : 'Preparing…'), () => {});
    wasm.catch(report);

    // Offline caching after the page's own downloads, so a first visit does not fetch the game twice.
    const loaded = new Promise((resolve) => {
      if (document.readyState === 'complete') resolve();
      else window.addEventListener('load', resolve, { once: true });
    });
    Promise.all([downloaded, loaded]).then(registerServiceWorker, () => {});
  }

  start();
})();
