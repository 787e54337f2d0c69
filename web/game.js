// The page around the game: the loading bar, the pointer, the page's visibility, links and
// the service worker. The game itself (nail-salon.js) sizes the canvas and plays.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = loading.querySelector('.fill');
  const linkAfterPressMs = 1000;  // a link opens only this soon after the player's press

  let game = 0;            // the game's handle, once it runs
  let finger = null;       // the pointerId that is the game's pointer
  let lastPressMs = -Infinity;
  let firstGestureDone = false;

  // Emscripten reports the download of nail-salon.data as "... (done/total)".
  function setStatus(text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
  }

  function send(e, held) {
    if (!game) return;
    const r = canvas.getBoundingClientRect();
    Module._web_pointer(game, e.clientX - r.left, e.clientY - r.top, held ? 1 : 0);
  }

  // On the first touch, sound, and full screen where the browser allows it (not when
  // installed: the manifest asks for full screen there).
  function firstGesture(e) {
    if (firstGestureDone) return;
    firstGestureDone = true;
    window.salonSound.touch();
    const installed = window.matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    const root = document.documentElement;
    if (e.pointerType === 'touch' && !installed && root.requestFullscreen)
      root.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
  }

  // The first finger down is the pointer; others are ignored until it lifts. A mouse and
  // a pen are the same pointer.
  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    canvas.focus();
    firstGesture(e);
    if (finger !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
    finger = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    lastPressMs = performance.now();
    send(e, true);
  });
  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerId === finger) send(e, true);
    else if (finger === null && e.pointerType === 'mouse') send(e, false);  // hover
  });
  function lift(e) {
    if (e.pointerId !== finger) return;
    send(e, false);
    finger = null;
    lastPressMs = performance.now();
  }
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);

  // No long-press menu, no double-tap or pinch zoom, no text selection (older Safari
  // needs these besides the page's CSS).
  for (const type of ['contextmenu', 'dblclick', 'gesturestart', 'selectstart'])
    document.addEventListener(type, (e) => e.preventDefault());
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });

  // A hidden page (another app, a locked screen) plays no time and no sound, nor does the
  // game while the turn picture covers it.
  const portrait = window.matchMedia('(orientation: portrait)');
  function showing() {
    const away = document.hidden || portrait.matches;
    window.salonSound.setHidden(away);
    if (game) Module._web_visibility(game, away ? 0 : 1);
  }
  document.addEventListener('visibilitychange', showing);
  portrait.addEventListener('change', showing);

  if ('serviceWorker' in navigator)
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch((err) =>
      console.warn('nail-salon: no offline copy: ' + err)));

  window.salonResume = () => {
    delete canvas.dataset.shot;
    Module._web_resume(game);
  };

  window.Module = {
    canvas,
    salonDraw: window.salonDraw,
    salonSound: window.salonSound,
    setStatus,
    arguments: [],
    preRun: [],
    salonPage: {
      started(handle) {
        game = handle;
        // ?script=FILE&touch: the script's pointer comes from real touches, each asked for
        // as the canvas's data-touch (the page's tests play a visit so).
        if (scriptUrl && new URLSearchParams(location.search).has('touch')) Module._web_script_by_touch(game);
        fill.style.width = '100%';
        loading.classList.add('done');
        showing();
      },
      failed(message) { console.error('nail-salon: the game could not start: ' + (message || 'see the lines above')); },
      // ?script=FILE (the page's tests): a scenario script of this site plays first.
      // A `screenshot NAME` line: the frame, with every picture it names made, shows as
      // data-shot until the test calls Module._web_resume(handle).
      shotAsked(name) {
        window.salonDraw.settled().then(() => {
          window.salonDraw.repaint();
          canvas.dataset.shot = name;
        });
      },
      scriptEnded(passed, message) {
        canvas.dataset.script = passed ? 'passed' : 'failed';
        if (message) console.log('nail-salon: script: ' + message);
      },
      openLink(url) {
        // Never on its own: only right after a press of the player's.
        if (performance.now() - lastPressMs <= linkAfterPressMs) window.open(url, '_blank', 'noopener,noreferrer');
      },
    },
  };

  // The game's loader, after the script the address names if there is one (only a file of
  // this site's own).
  function startLoader() {
    const loader = document.createElement('script');
    loader.src = 'nail-salon.js';
    document.body.appendChild(loader);
  }
  const scriptParam = new URLSearchParams(location.search).get('script');
  const scriptUrl = scriptParam ? new URL(scriptParam, location.href) : null;
  if (scriptUrl && scriptUrl.origin === location.origin) {
    fetch(scriptUrl).then((r) => (r.ok ? r.text() : Promise.reject(new Error(r.status + ' ' + r.statusText))))
      .then((text) => {
        Module.preRun.push(() => Module.FS.writeFile('/script.txt', text));
        Module.arguments.push('--script', '/script.txt');
      }, (err) => console.error('nail-salon: no script ' + scriptUrl.pathname + ': ' + err.message))
      .finally(startLoader);
  } else {
    startLoader();
  }
})();
