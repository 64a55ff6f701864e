// The page's side of the demo: the viewport, the pointer, touch and key events, and the canvas.
// Each event is handed to the session at once and the pixels it changed are put on the canvas in
// the same task: no timer and no animation frame runs while nothing happens.

// The page asks for this script with its build's version in the address ("?v=..."); the wasm is
// asked for with the same, so that a cache keyed by address never gives one build's script another
// build's wasm.
(function () {
  'use strict';
  const query = document.currentScript ? new URL(document.currentScript.src).search : '';
  Module['locateFile'] = (path, folder) => folder + path + query;
})();

Module['onRuntimeInitialized'] = function () {
  'use strict';
  const canvas = document.getElementById('screen');
  const endLine = document.getElementById('ended');
  const context = canvas.getContext('2d', { alpha: false });  // opaque: black until drawn
  const measuring = new URLSearchParams(location.search).has('measure');
  const page = {
    ready: false, readyAt: null, ended: false, firstFrameAt: null, latencies: [], eventLatencies: [],
    frames: () => _sunmirrors_frames(session),
    viewport: () => [view.width, view.height, view.ratio],  // as the session was last told
  };
  window.sunmirrors = page;

  function viewport() {
    return { width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio || 1 };
  }
  // The backing store has every device pixel; the element is the viewport's size in CSS pixels.
  function fit(view) {
    canvas.style.width = view.width + 'px';
    canvas.style.height = view.height + 'px';
    canvas.width = Math.max(1, Math.round(view.width * view.ratio));
    canvas.height = Math.max(1, Math.round(view.height * view.ratio));
  }

  let view = viewport();
  fit(view);
  const session = _sunmirrors_start(view.width, view.height, view.ratio);

  // An ImageData over the canvas's pixels in the module's memory, made again when they move.
  let image = null;
  function show() {
    const at = _sunmirrors_show(session) >> 2;
    const rects = HEAPU32[at] >> 2, count = HEAP32[at + 1];
    const pixels = HEAPU32[at + 2], stride = HEAP32[at + 3], rows = HEAP32[at + 4];
    if (count === 0) {
      return;
    }
    if (image === null || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels ||
        image.width !== stride || image.height !== rows) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, stride * rows * 4), stride, rows);
    }
    // Only the changed tiles are copied to the canvas.
    for (let i = rects; i < rects + 4 * count; i += 4) {
      context.putImageData(image, 0, 0, HEAP32[i], HEAP32[i + 1], HEAP32[i + 2], HEAP32[i + 3]);
    }
  }

  // Form1's button bits: 1 left, 2 right, 4 middle.
  function heldBits(buttons) {
    return (buttons & 1) | ((buttons & 2) ? 2 : 0) | ((buttons & 4) ? 4 : 0);
  }
  function pressedBit(button) {
    return [1, 4, 2][button] || 0;
  }

  // Runs one batch of events and shows what it drew.
  function batch(event, work) {
    if (page.ended) {
      return;
    }
    const started = performance.now();
    const before = _sunmirrors_frames(session);
    work();
    show();
    if (_sunmirrors_frames(session) !== before) {
      const done = performance.now();
      if (page.firstFrameAt === null) {
        page.firstFrameAt = done;
      }
      if (measuring) {
        page.latencies.push(done - started);
        page.eventLatencies.push(done - event.timeStamp);
      }
    }
    if (_sunmirrors_ended(session)) {
      end();
    }
  }

  function onPointerMove(event) {
    // The browser may merge several moves into one event; every one of them is a frame.
    let moves = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
    if (moves.length === 0) {
      moves = [event];
    }
    batch(event, () => {
      for (const move of moves) {
        _sunmirrors_move(session, move.clientX, move.clientY, heldBits(move.buttons));
      }
    });
  }
  function onPointerDown(event) {
    event.preventDefault();
    // A touch is the sun arriving where the finger is: a move, not a press.
    if (event.pointerType === 'mouse') {
      // As on the desktop, a held button keeps the moves coming when the pointer leaves the window.
      canvas.setPointerCapture(event.pointerId);
      batch(event, () => _sunmirrors_press(session, pressedBit(event.button), event.clientX, event.clientY));
    } else {
      batch(event, () => _sunmirrors_move(session, event.clientX, event.clientY, 0));
    }
  }
  function onKeyDown(event) {
    let code = 0;
    if (event.key === 'Escape') {
      code = 27;
      event.preventDefault();
    } else if (event.key.length === 1 && event.key.charCodeAt(0) < 128) {
      code = event.key.toLowerCase().charCodeAt(0);
    }
    if (code !== 0) {
      batch(event, () => _sunmirrors_key(session, code));
    }
  }
  function onResize(event) {
    const now = viewport();
    if (now.width === view.width && now.height === view.height && now.ratio === view.ratio) {
      return;
    }
    view = now;
    watchRatio();
    batch(event, () => {
      fit(view);
      _sunmirrors_resize(session, view.width, view.height, view.ratio);
    });
  }
  // A new devicePixelRatio (a zoom, another monitor) need not change the viewport's size.
  let ratioQuery = null;
  function watchRatio() {
    if (ratioQuery !== null) {
      ratioQuery.removeEventListener('change', onResize);
    }
    ratioQuery = page.ended ? null : matchMedia('(resolution: ' + view.ratio + 'dppx)');
    if (ratioQuery !== null) {
      ratioQuery.addEventListener('change', onResize);
    }
  }
  function noMenu(event) {
    event.preventDefault();
  }

  // emcc's optimizer reads no destructuring in loops: plain records.
  const listeners = [
    { target: canvas, name: 'pointermove', listener: onPointerMove },
    { target: canvas, name: 'pointerdown', listener: onPointerDown },
    { target: window, name: 'keydown', listener: onKeyDown },
    { target: window, name: 'resize', listener: onResize },
    { target: canvas, name: 'contextmenu', listener: noMenu },
  ];
  function end() {
    page.ended = true;
    for (const one of listeners) {
      one.target.removeEventListener(one.name, one.listener);
    }
    watchRatio();
    endLine.hidden = false;
  }
  for (const one of listeners) {
    one.target.addEventListener(one.name, one.listener);
  }
  watchRatio();
  show();
  page.readyAt = performance.now();
  page.ready = true;
  // The service worker keeps a copy of the site for loads without the server; only a secure
  // context (https, or http on localhost) has one. Registered once the page runs, so that its
  // copy of the wasm is not fetched alongside the page's.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('service_worker.js').catch((error) => {
      console.warn('no copy of the site for loads without the server: ' + error);
    });
  }
};
