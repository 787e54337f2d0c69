// Paints the game's commands (src/app/web/web_draw.cpp) on the page's canvas with the 2D
// context: measured on this machine's software path, it drew a frame of sprites in a
// third to a half of WebGL's time. Each picture is decoded once from the packed SVG, and
// made once at each size a frame asks for (kept, a few sizes per picture); a frame draws
// only from pictures made before it.
'use strict';

(function () {
  const View = 0, Sprite = 1, MaskBegin = 2, MaskEnd = 3;
  const sizesKept = 4;  // per picture: sizes made, the oldest going first

  const canvas = document.getElementById('canvas');
  let ctx = null;
  const pictures = [];  // by the game's number: { image, emoji, sizes: Map('WxH' -> canvas), tinted }
  let scratch = null;   // a masked group is drawn here, cut by its mask, then laid over the view
  const decoding = new Set();  // pictures whose SVG is being decoded
  let last = new Float32Array(0);  // the last frame's commands, to paint again
  let lastLength = 0, lastStride = 0;

  function newCanvas(w, h) {
    if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(w, h);
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    return c;
  }

  function definePicture(id, path, emoji) {
    const p = { image: null, emoji: emoji || '', sizes: new Map(), tinted: new Map() };
    pictures[id] = p;
    if (p.emoji) return;
    let bytes;
    try {
      bytes = Module.FS.readFile(path);
    } catch (e) {
      console.error('nail-salon: no picture ' + path);
      return;
    }
    const url = URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' }));
    const image = new Image();
    image.src = url;
    const decoded = image.decode().then(() => { p.image = image; },
      () => console.error('nail-salon: the picture ' + path + ' cannot be decoded'))
      .finally(() => {
        URL.revokeObjectURL(url);
        decoding.delete(decoded);
      });
    decoding.add(decoded);
  }

  // The picture made at w x h pixels; null while its SVG is still being decoded.
  function madeAt(p, w, h) {
    const key = w + 'x' + h;
    let made = p.sizes.get(key);
    if (made) return made;
    if (!p.image && !p.emoji) return null;
    made = newCanvas(w, h);
    const g = made.getContext('2d');
    if (p.emoji) {
      g.font = Math.floor(h * 0.8) + 'px "Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji", sans-serif';
      g.textAlign = 'center';
      g.textBaseline = 'middle';
      g.fillText(p.emoji, w / 2, h / 2, w);
    } else {
      g.drawImage(p.image, 0, 0, w, h);
    }
    if (p.sizes.size >= sizesKept) {
      const oldest = p.sizes.keys().next().value;
      p.sizes.delete(oldest);
      p.tinted.delete(oldest);
    }
    p.sizes.set(key, made);
    return made;
  }

  // A colour other than white multiplies the picture: made once per size and colour.
  function tintedAt(p, w, h, r, g, b) {
    const plain = madeAt(p, w, h);
    if (!plain || (r === 1 && g === 1 && b === 1)) return plain;
    const key = w + 'x' + h;
    const colour = `rgb(${Math.round(r * 255)},${Math.round(g * 255)},${Math.round(b * 255)})`;
    let byColour = p.tinted.get(key);
    if (!byColour) p.tinted.set(key, (byColour = new Map()));
    let made = byColour.get(colour);
    if (made) return made;
    made = newCanvas(w, h);
    const t = made.getContext('2d');
    t.drawImage(plain, 0, 0);
    t.globalCompositeOperation = 'multiply';
    t.fillStyle = colour;
    t.fillRect(0, 0, w, h);
    t.globalCompositeOperation = 'destination-in';  // the picture's own alpha back
    t.drawImage(plain, 0, 0);
    byColour.set(colour, made);
    return made;
  }

  // Command c (a view of the list) as a picture on its quad: the unit square through the
  // affine map c[4..9].
  function paint(g, c, picture, alpha) {
    g.setTransform(c[4], c[5], c[6], c[7], c[8], c[9]);
    g.globalAlpha = alpha;
    g.drawImage(picture, 0, 0, 1, 1);
  }

  function ensureScratch(w, h) {
    if (!scratch || scratch.width !== w || scratch.height !== h) scratch = newCanvas(w, h);
    const g = scratch.getContext('2d');
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.globalCompositeOperation = 'source-over';
    g.globalAlpha = 1;
    g.clearRect(0, 0, w, h);
    return g;
  }

  function draw(list, stride) {
    if (last.length < list.length) last = new Float32Array(list.length * 2);
    last.set(list);
    lastLength = list.length;
    lastStride = stride;
    paintList(list, stride);
  }

  function paintList(list, stride) {
    if (!ctx) ctx = canvas.getContext('2d', { alpha: false });
    let g = ctx;
    let mask = null;  // the MaskBegin command of the group being drawn
    for (let i = 0; i < list.length; i += stride) {
      const c = list.subarray(i, i + stride);
      switch (c[0]) {
        case View: {
          ctx.setTransform(1, 0, 0, 1, 0, 0);
          ctx.globalAlpha = 1;
          ctx.fillStyle = `rgb(${c[5] * 255},${c[6] * 255},${c[7] * 255})`;
          ctx.fillRect(c[1], c[2], c[3], c[4]);
          break;
        }
        case Sprite: {
          const p = pictures[c[1]];
          const picture = p && tintedAt(p, c[2], c[3], c[10], c[11], c[12]);
          if (picture) paint(g, c, picture, c[13]);
          break;
        }
        case MaskBegin:
          mask = c.slice();
          g = ensureScratch(canvas.width, canvas.height);
          break;
        case MaskEnd: {
          if (!mask) break;
          // Inside: keep what the mask covers; outside: what it does not.
          g.globalCompositeOperation = mask[10] === 1 ? 'destination-in' : 'destination-out';
          const p = mask[1] >= 0 ? pictures[mask[1]] : null;
          const shape = p ? madeAt(p, mask[2], mask[3]) : null;
          if (shape) {
            paint(g, mask, shape, 1);
          } else if (!p) {  // no picture: the mask's whole box
            g.setTransform(mask[4], mask[5], mask[6], mask[7], mask[8], mask[9]);
            g.fillStyle = '#fff';
            g.fillRect(0, 0, 1, 1);
          } else if (mask[10] === 1) {  // still being decoded: it covers nothing yet
            g.setTransform(1, 0, 0, 1, 0, 0);
            g.clearRect(0, 0, scratch.width, scratch.height);
          }
          ctx.setTransform(1, 0, 0, 1, 0, 0);
          ctx.globalAlpha = 1;
          ctx.drawImage(scratch, 0, 0);
          g = ctx;
          mask = null;
          break;
        }
      }
    }
    // The bars beside or above the view: nothing of the game spills over them.
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    if (list.length >= stride) {
      ctx.fillStyle = '#000';
      const [x, y, w, h] = [list[1], list[2], list[3], list[4]];
      ctx.fillRect(0, 0, x, canvas.height);
      ctx.fillRect(x + w, 0, canvas.width - x - w, canvas.height);
      ctx.fillRect(0, 0, canvas.width, y);
      ctx.fillRect(0, y + h, canvas.width, canvas.height - y - h);
    }
  }

  // Resolves once every picture named so far is decoded.
  async function settled() {
    while (decoding.size) await Promise.allSettled([...decoding]);
  }
  function repaint() {
    if (lastLength) paintList(last.subarray(0, lastLength), lastStride);
  }

  window.salonDraw = { definePicture, draw, settled, repaint };
})();
