// The game's sound with WebAudio (src/app/web/web_sound.cpp asks for it): each file of
// the packed data decoded once and kept; nothing heard before the first touch (browsers
// refuse sound before one: the music waits for it, a click of then is not heard late);
// a hidden page holds every sound where it is until it shows again.
'use strict';

(function () {
  const Context = window.AudioContext || window.webkitAudioContext;
  let ctx = null;
  const buffers = new Map();  // path -> promise of its AudioBuffer (null: cannot be played)
  const sounds = new Map();   // the game's source number -> { gain, node, loop, path, stopped }
  let touched = false, hidden = false;

  function context() {
    if (!ctx && Context) ctx = new Context();
    return ctx;
  }

  function decoded(path) {
    let b = buffers.get(path);
    if (b) return b;
    let bytes = null;
    try {
      bytes = Module.FS.readFile(path);
    } catch (e) {
      console.error('nail-salon: no sound ' + path);
    }
    // Safari before 14.1 has only the callback form of decodeAudioData.
    b = !bytes ? Promise.resolve(null) : new Promise((resolve, reject) =>
      context().decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), resolve, reject))
      .catch(() => {
        console.error('nail-salon: the sound ' + path + ' cannot be decoded here');
        return null;
      });
    buffers.set(path, b);
    return b;
  }

  function start(source, path, loop, volume) {
    stop(source);
    const c = context();
    if (!c || (!touched && !loop)) return;
    const s = { gain: c.createGain(), node: null, loop, path, stopped: false };
    s.gain.gain.value = volume;
    s.gain.connect(c.destination);
    sounds.set(source, s);
    decoded(path).then((buffer) => {
      if (!buffer || s.stopped) return;
      s.node = c.createBufferSource();
      s.node.buffer = buffer;
      s.node.loop = loop;
      s.node.connect(s.gain);
      s.node.onended = () => { if (sounds.get(source) === s) stop(source); };
      s.node.start();
    });
  }

  function stop(source) {
    const s = sounds.get(source);
    if (!s) return;
    sounds.delete(source);
    s.stopped = true;
    if (s.node) {
      s.node.onended = null;
      try { s.node.stop(); } catch (e) { /* already ended */ }
    }
    s.gain.disconnect();
  }

  function volume(source, v) {
    const s = sounds.get(source);
    if (s) s.gain.gain.value = v;
  }

  function follow() {
    if (!ctx) return;
    if (hidden) ctx.suspend();
    else if (touched) ctx.resume();
  }
  // The first touch of the page (game.js), within its event: browsers allow sound from it.
  function touch() {
    if (touched) return;
    touched = true;
    context();
    follow();
  }
  function setHidden(h) {
    hidden = h;
    follow();
  }

  // What plays now (the page's tests).
  function state() {
    const playing = [];
    for (const [source, s] of sounds) if (s.node) playing.push({ source, path: s.path, loop: s.loop });
    return { context: ctx ? ctx.state : 'none', touched, playing, decoded: buffers.size };
  }

  window.salonSound = { start, stop, volume, touch, setHidden, state };
})();
