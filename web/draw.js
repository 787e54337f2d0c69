// Paints the game's commands (src/app/web/web_draw.h lists them) on the page's canvas
// with the 2D context: measured on this machine's software path, it drew a frame of
// sprites in a third to a half of WebGL's time. Each picture is decoded once (a packed
// SVG, an emoji, a particle shape) and made once at each size a frame asks for; a picture
// far bigger than the view is made only where it is in view. What is made is kept within
// a budget, the least recently drawn going first; a frame draws only from what is made.
'use strict';

(function () {
  const View = 0, Sprite = 1, MaskBegin = 2, MaskEnd = 3, Box = 4, Clip = 5, Text = 6;
  const budgetBytes = 48 << 20;           // of pictures made (4 bytes a pixel)
  const partPixels = 2048 * 1024;         // a picture bigger than this is made only in view...
  const partGrid = 16;                    // ...in steps of a sixteenth of it
  const settleFrames = 4;                 // a new size of a big picture: asked this often in a row
  const emojiFonts = '"Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji", sans-serif';

  const canvas = document.getElementById('canvas');
  let ctx = null;
  const pictures = [];     // by the game's number: { image, emoji, made: Map(key -> made) }
  const texts = new Map(); // by the game's number: { text, style..., made }
  const madeInOrder = new Map();  // every made picture, least recently drawn first
  let bytesMade = 0;
  let frame = 0;
  let forcing = false;     // a screenshot: every picture at the size asked for, no stand-ins
  let scratch = null;      // a masked group is drawn here, cut by its mask, then laid over the view
  let clip = null;         // the polygon the next Sprite or Box shows in
  const decoding = new Set();  // pictures being decoded, and the font
  let last = new Float32Array(0);  // the last frame's commands, to paint again
  let lastLength = 0, lastStride = 0;
  let lastUnits = null;    // and their units (null: the next frame is painted whole)
  let paintedSize = [0, 0];           // the canvas's size when it was painted
  let paintedPixels = 0, paintedFrames = 0;
  let fontReady = false;

  function newCanvas(w, h) {
    if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(w, h);
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    return c;
  }

  function waitFor(promise) {
    const p = promise.finally(() => decoding.delete(p));
    decoding.add(p);
  }

  // The UI's font: texts are made once it is there (and made again if one came before).
  if (document.fonts) {
    waitFor(document.fonts.load('24px "Comic Neue Bold"').then(() => {
      fontReady = true;
      for (const t of texts.values()) t.made = null;
    }, () => { fontReady = true; }));
  } else {
    fontReady = true;
  }

  function decode(p, blob, what) {
    const url = URL.createObjectURL(blob);
    const image = new Image();
    image.src = url;
    waitFor(image.decode().then(() => { p.image = image; }, () => {
      p.failed = true;
      console.error('nail-salon: the picture ' + what + ' cannot be decoded');
    })
      .finally(() => URL.revokeObjectURL(url)));
  }

  // A picture of the game: an SVG file of the packed data (path), an emoji, or an SVG
  // document given whole (a particle shape).
  function definePicture(id, path, emoji, svg) {
    const p = { image: null, emoji: emoji || '', failed: false, made: new Map(), asked: new Map() };
    pictures[id] = p;
    if (p.emoji) return;
    if (svg) {
      decode(p, new Blob([svg], { type: 'image/svg+xml' }), 'shape ' + id);
      return;
    }
    let bytes;
    try {
      bytes = Module.FS.readFile(path);
    } catch (e) {
      p.failed = true;
      console.error('nail-salon: no picture ' + path);
      return;
    }
    decode(p, new Blob([bytes], { type: 'image/svg+xml' }), path);
  }

  function remember(made) {
    madeInOrder.delete(made);
    madeInOrder.set(made, made);
    made.frame = frame;
  }
  function keep(owner, key, made) {
    made.owner = owner;
    made.key = key;
    owner.set(key, made);
    bytesMade += made.bytes;
    remember(made);
    // Over the budget: the least recently drawn go, never one this frame draws.
    for (const old of madeInOrder.keys()) {
      if (bytesMade <= budgetBytes || old.frame === frame) break;
      forget(old);
    }
  }
  function forget(made) {
    madeInOrder.delete(made);
    made.owner.delete(made.key);
    bytesMade -= made.bytes;
    for (const t of made.tinted.values()) bytesMade -= t.bytes;
  }

  // Colour emoji centred and scaled to fill w x h by their ink, as the desktop makes them.
  function drawEmoji(g, emoji, w, h) {
    const size = Math.min(w, h);
    g.font = `${size}px ${emojiFonts}`;
    const m = g.measureText(emoji);
    const inkW = m.actualBoundingBoxLeft + m.actualBoundingBoxRight;
    const inkH = m.actualBoundingBoxAscent + m.actualBoundingBoxDescent;
    if (!(inkW > 0 && inkH > 0)) return;
    const scale = Math.min(w / inkW, h / inkH);
    g.translate(w / 2, h / 2);
    g.scale(scale, scale);
    g.fillText(emoji, -(m.actualBoundingBoxRight - m.actualBoundingBoxLeft) / 2,
      (m.actualBoundingBoxAscent - m.actualBoundingBoxDescent) / 2);
  }

  // The part (u0, v0, u1, v1 of the unit square) of a quad with affine map c[4..9] that the
  // view (the canvas) shows, widened to the grid.
  function partInView(c) {
    const [a, b, cc, d, e, f] = [c[4], c[5], c[6], c[7], c[8], c[9]];
    const det = a * d - b * cc;
    if (!det) return [0, 0, 1, 1];
    let u0 = Infinity, v0 = Infinity, u1 = -Infinity, v1 = -Infinity;
    for (const [x, y] of [[0, 0], [canvas.width, 0], [0, canvas.height], [canvas.width, canvas.height]]) {
      const u = (d * (x - e) - cc * (y - f)) / det, v = (a * (y - f) - b * (x - e)) / det;
      u0 = Math.min(u0, u); v0 = Math.min(v0, v); u1 = Math.max(u1, u); v1 = Math.max(v1, v);
    }
    const snap = (t, up) => Math.min(1, Math.max(0, (up ? Math.ceil : Math.floor)(t * partGrid) / partGrid));
    return [snap(u0, false), snap(v0, false), snap(u1, true), snap(v1, true)];
  }

  // The part of the picture command c asks for, and the key it is made under.
  function sizeOf(c) {
    const part = c[2] * c[3] > partPixels ? partInView(c) : [0, 0, 1, 1];
    return { part, key: `${c[2]}x${c[3]}:${part.join(',')}` };
  }
  // Whether command c would show its picture as it is to stay: decoded (or failed, which
  // is final) and made at the size asked.
  function pictureFinal(id, c) {
    const p = pictures[id];
    return !p || p.failed || ((p.image || p.emoji) && p.made.has(sizeOf(c).key));
  }

  // The picture made at w x h pixels (only the part in view when that is big), or a
  // stand-in of another size while a big one settles; null while it is being decoded.
  function madeFor(p, c) {
    const w = c[2], h = c[3];
    const { part, key } = sizeOf(c);
    let made = p.made.get(key);
    if (made) {
      remember(made);
      return made;
    }
    if (!p.image && !p.emoji) return null;
    if (part[2] <= part[0] || part[3] <= part[1]) return null;
    const cols = Math.max(1, Math.round((part[2] - part[0]) * w)), rows = Math.max(1, Math.round((part[3] - part[1]) * h));
    // A zoom passes through many sizes: a big one is made once it is asked for a few
    // frames in a row, the nearest made size standing in meanwhile.
    if (!forcing && cols * rows > partPixels / 4 && p.made.size) {
      const asked = p.asked.get(key);
      const streak = asked && asked.frame === frame - 1 ? asked.streak + 1 : 1;
      p.asked.set(key, { frame, streak });
      if (p.asked.size > 8) p.asked.delete(p.asked.keys().next().value);
      if (streak < settleFrames) return standIn(p, w);
    }
    // The whole picture is w x h; what is made is its part, about one pixel a pixel.
    const sx = cols / ((part[2] - part[0]) * w), sy = rows / ((part[3] - part[1]) * h);
    const pic = newCanvas(cols, rows);
    const g = pic.getContext('2d');
    g.setTransform(sx, 0, 0, sy, -part[0] * w * sx, -part[1] * h * sy);
    if (p.emoji) drawEmoji(g, p.emoji, w, h);
    else g.drawImage(p.image, 0, 0, w, h);
    made = { canvas: pic, part, w: cols, h: rows, bytes: cols * rows * 4, tinted: new Map() };
    keep(p.made, key, made);
    return made;
  }

  function standIn(p, w) {
    let best = null;
    for (const m of p.made.values()) {
      const mw = m.w / (m.part[2] - m.part[0]);
      if (!best || Math.abs(mw - w) < Math.abs(best.whole - w)) best = { made: m, whole: mw };
    }
    if (best) remember(best.made);
    return best && best.made;
  }

  // A colour other than white multiplies the picture: made once per picture and colour.
  function tinted(made, r, g, b) {
    if (r === 1 && g === 1 && b === 1) return made.canvas;
    const colour = `rgb(${Math.round(r * 255)},${Math.round(g * 255)},${Math.round(b * 255)})`;
    let t = made.tinted.get(colour);
    if (t) return t.canvas;
    const pic = newCanvas(made.w, made.h);
    const x = pic.getContext('2d');
    x.drawImage(made.canvas, 0, 0);
    x.globalCompositeOperation = 'multiply';
    x.fillStyle = colour;
    x.fillRect(0, 0, made.w, made.h);
    x.globalCompositeOperation = 'destination-in';  // the picture's own alpha back
    x.drawImage(made.canvas, 0, 0);
    if (made.tinted.size >= 8) {  // a colour being chosen: keep the latest few
      const [oldest, old] = made.tinted.entries().next().value;
      made.tinted.delete(oldest);
      bytesMade -= old.bytes;
    }
    made.tinted.set(colour, (t = { canvas: pic, bytes: made.bytes }));
    bytesMade += t.bytes;
    return pic;
  }

  // A text in the game's style, as the desktop's: wrapped at its box's width by words
  // (a word too long by characters), each line aligned, the whole centred vertically in
  // a picture at least the box's height.
  function defineText(id, text, font, pixelSize, boxW, boxH, align, r, g, b) {
    texts.set(id, { text, font: `${pixelSize}px "${font}", ${emojiFonts}`, boxW, boxH, align,
      colour: `rgb(${r},${g},${b})`, made: null });
  }
  function forgetText(id) { texts.delete(id); }

  function wrapped(g, text, width) {
    const lines = [];
    for (const paragraph of text.split('\n')) {
      let line = '';
      for (const word of paragraph.split(/(?<= )/)) {
        if (!line || g.measureText(line + word).width <= width) {
          line += word;
          continue;
        }
        lines.push(line.trimEnd());
        line = word;
      }
      // A line still too wide breaks between characters.
      while (line && g.measureText(line.trimEnd()).width > width && [...line].length > 1) {
        const chars = [...line];
        let n = chars.length - 1;
        while (n > 1 && g.measureText(chars.slice(0, n).join('')).width > width) n--;
        lines.push(chars.slice(0, n).join(''));
        line = chars.slice(n).join('');
      }
      lines.push(line.trimEnd());
    }
    return lines;
  }

  function madeText(t) {
    if (t.made) return t.made;
    if (!fontReady) return null;
    const measure = newCanvas(1, 1).getContext('2d');
    measure.font = t.font;
    const lines = wrapped(measure, t.text, t.boxW);
    const m = measure.measureText('Ag');
    const ascent = m.fontBoundingBoxAscent ?? m.actualBoundingBoxAscent;
    const lineH = ascent + (m.fontBoundingBoxDescent ?? m.actualBoundingBoxDescent);
    const textH = Math.round(lines.length * lineH);
    const h = Math.min(4096, Math.max(1, t.boxH, textH));
    const pic = newCanvas(t.boxW, h);
    const g = pic.getContext('2d');
    g.font = t.font;
    g.fillStyle = t.colour;
    g.textAlign = ['left', 'center', 'right'][t.align] ?? 'center';
    const x = g.textAlign === 'left' ? 0 : g.textAlign === 'right' ? t.boxW : t.boxW / 2;
    const top = (h - textH) / 2;
    lines.forEach((line, i) => g.fillText(line, x, top + i * lineH + ascent));
    return (t.made = { canvas: pic, h });
  }

  // The pixels of the canvas that quad command c may touch: x0, y0, x1, y1, with a pixel
  // more each way for what filtering may reach.
  function quadBox(c) {
    const xs = [c[8], c[8] + c[4], c[8] + c[6], c[8] + c[4] + c[6]];
    const ys = [c[9], c[9] + c[5], c[9] + c[7], c[9] + c[5] + c[7]];
    return [Math.floor(Math.min(...xs)) - 1, Math.floor(Math.min(...ys)) - 1, Math.ceil(Math.max(...xs)) + 1,
      Math.ceil(Math.max(...ys)) + 1];
  }
  const meet = (a, b) => [Math.max(a[0], b[0]), Math.max(a[1], b[1]), Math.min(a[2], b[2]), Math.min(a[3], b[3])];
  const join = (a, b) => [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];
  const empty = (b) => !(b[2] > b[0] && b[3] > b[1]);
  const area = (b) => (empty(b) ? 0 : (b[2] - b[0]) * (b[3] - b[1]));
  const wholeCanvas = () => [0, 0, canvas.width, canvas.height];

  // Text taller than its box spills over both edges evenly: the quad it is drawn on.
  function textQuad(c, t, made) {
    const grow = (made.h / t.boxH - 1) / 2;
    const tall = c.slice();
    tall[8] -= c[6] * grow;
    tall[9] -= c[7] * grow;
    tall[6] *= made.h / t.boxH;
    tall[7] *= made.h / t.boxH;
    return tall;
  }

  // A frame's list as units: one drawing (with the clip before it), or a masked group with
  // units of its own. Each has the box of the canvas it may change, and `final` when what
  // it shows cannot change by itself (no picture of it still being decoded or made), so
  // that the same unit in the next frame may be left as it is on the canvas.
  function unitsOf(list, stride) {
    const top = [];
    let units = top, group = null, clipAt = -1;
    for (let i = 0; i < list.length; i += stride) {
      const c = list.subarray(i, i + stride);
      if (c[0] === Clip) {
        clipAt = i;
        continue;
      }
      const start = clipAt >= 0 ? clipAt : i;
      clipAt = -1;
      if (c[0] === MaskBegin) {
        group = { start, end: i + stride, box: quadBox(c), inside: c[14] === 1, final: c[1] < 0 || pictureFinal(c[1], c),
          kids: [] };
        units = group.kids;
      } else if (c[0] === MaskEnd) {
        if (!group) continue;
        // What is inside a mask lies within its box; what is outside one, within its units'.
        if (!group.inside) group.box = group.kids.reduce((b, u) => join(b, u.box), [Infinity, Infinity, -Infinity, -Infinity]);
        top.push(group);
        units = top;
        group = null;
      } else if (c[0] === View) {
        units.push({ start, end: i + stride, box: [c[1], c[2], c[1] + c[3], c[2] + c[4]], final: true });
      } else if (c[0] === Text) {
        const t = texts.get(c[1]);
        const made = t && madeText(t);
        units.push({ start, end: i + stride, box: quadBox(made ? textQuad(c, t, made) : c), final: !t || !!made });
      } else {
        units.push({ start, end: i + stride, box: quadBox(c), final: c[0] !== Sprite || pictureFinal(c[1], c) });
      }
    }
    return top;  // a group never ended shows nothing
  }

  function sameFloats(a, aList, b, bList, count) {
    for (let k = 0; k < count; k++) if (aList[a + k] !== bList[b + k]) return false;
    return true;
  }
  const lookAhead = 16;  // units looked past for the next match, each way

  // Adds to `dirty` the boxes (within `within`) of the units of two frames that an in-order
  // matching of equal final units leaves out; matched groups (the same mask) are compared
  // by their units in turn. A pixel outside every box is covered by the same drawings in
  // the same order in both frames, so it is as it was.
  function differences(olds, oldList, news, newList, stride, within, dirty) {
    const matches = (a, b) => a.final && b.final && !a.kids === !b.kids &&
      (a.kids ? sameFloats(a.start, oldList, b.start, newList, stride)
        : a.end - a.start === b.end - b.start && sameFloats(a.start, oldList, b.start, newList, a.end - a.start));
    const add = (u) => {
      const b = meet(u.box, within);
      if (!empty(b)) dirty.push(b);
    };
    let i = 0, j = 0;
    while (i < olds.length && j < news.length) {
      if (matches(olds[i], news[j])) {
        const o = olds[i], n = news[j];
        if (o.kids) differences(o.kids, oldList, n.kids, newList, stride, o.inside ? meet(within, o.box) : within, dirty);
        i++;
        j++;
        continue;
      }
      // The nearest match again: units added before olds[i], or units gone before news[j].
      let added = 1, gone = 1;
      while (added <= lookAhead && j + added < news.length && !matches(olds[i], news[j + added])) added++;
      while (gone <= lookAhead && i + gone < olds.length && !matches(olds[i + gone], news[j])) gone++;
      const addedFound = added <= lookAhead && j + added < news.length;
      const goneFound = gone <= lookAhead && i + gone < olds.length;
      if (addedFound && (!goneFound || added <= gone)) {
        for (; added > 0; added--) add(news[j++]);
      } else if (goneFound) {
        for (; gone > 0; gone--) add(olds[i++]);
      } else {
        add(olds[i++]);
        add(news[j++]);
      }
    }
    for (; i < olds.length; i++) add(olds[i]);
    for (; j < news.length; j++) add(news[j]);
  }

  // The part of the canvas a frame paints: its boxes, one box round them when there are
  // many; null (all of it) when that would be most of the canvas anyway.
  const mostBoxes = 32, mostOfCanvas = 0.6;
  function regionOf(dirty) {
    if (!dirty.length) return { boxes: [], bound: [0, 0, 0, 0] };
    const bound = dirty.reduce(join);
    const boxes = dirty.length > mostBoxes ? [bound] : dirty;
    const painted = boxes.reduce((sum, b) => sum + area(b), 0);
    return painted >= mostOfCanvas * area(wholeCanvas()) ? null : { boxes, bound };
  }
  const touches = (box, region) => !region || region.boxes.some((b) => !empty(meet(box, b)));

  function draw(list, stride) {
    const units = unitsOf(list, stride);
    let region = null;
    if (lastUnits && lastStride === stride && paintedSize[0] === canvas.width && paintedSize[1] === canvas.height) {
      const dirty = [];
      differences(lastUnits, last, units, list, stride, wholeCanvas(), dirty);
      region = regionOf(dirty);
    }
    if (last.length < list.length) last = new Float32Array(list.length * 2);
    last.set(list);
    lastLength = list.length;
    lastStride = stride;
    lastUnits = units;
    paintUnits(last.subarray(0, lastLength), stride, units, region);
  }

  // The scratch canvas, where a group is drawn: cleared in `box` (x0, y0, x1, y1), and
  // worked on only in `region`'s boxes (null: all), until restored.
  function scratchFor(box, region) {
    const w = canvas.width, h = canvas.height;
    if (!scratch || scratch.width !== w || scratch.height !== h) scratch = newCanvas(w, h);
    const g = scratch.getContext('2d');
    g.save();
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.globalCompositeOperation = 'source-over';
    g.globalAlpha = 1;
    if (region) clipTo(g, region);
    g.clearRect(box[0], box[1], box[2] - box[0], box[3] - box[1]);
    return g;
  }
  function clipTo(g, region) {
    g.beginPath();
    for (const b of region.boxes) g.rect(b[0], b[1], b[2] - b[0], b[3] - b[1]);
    g.clip();
  }

  // The unit square through command c's affine map, cut to the clip polygon if one is set.
  function onQuad(g, c, alpha, body) {
    g.setTransform(c[4], c[5], c[6], c[7], c[8], c[9]);
    g.globalAlpha = alpha;
    if (clip) {
      g.save();
      g.beginPath();
      for (let i = 0; i < clip.length; i += 2) g.lineTo(clip[i], clip[i + 1]);
      g.closePath();
      g.clip();
      body();
      g.restore();
      clip = null;
    } else {
      body();
    }
  }
  function picture(g, made, image, alpha, c) {
    onQuad(g, c, alpha, () => {
      const [u0, v0, u1, v1] = made.part;
      g.drawImage(image, u0, v0, u1 - u0, v1 - v0);
    });
  }
  function box(g, c, r, gg, b) {
    g.fillStyle = `rgb(${r * 255},${gg * 255},${b * 255})`;
    g.fillRect(0, 0, 1, 1);
  }

  // One command that draws, on g.
  function paintCommand(g, c) {
    switch (c[0]) {
      case View: {
        g.setTransform(1, 0, 0, 1, 0, 0);
        g.globalAlpha = 1;
        g.fillStyle = `rgb(${c[5] * 255},${c[6] * 255},${c[7] * 255})`;
        g.fillRect(c[1], c[2], c[3], c[4]);
        break;
      }
      case Sprite: {
        const p = pictures[c[1]];
        const made = p && madeFor(p, c);
        if (made && c[14] === 1) picture(g, made, made.canvas, 1, c);
        else if (made) picture(g, made, tinted(made, c[10], c[11], c[12]), c[13], c);
        else if (c[14] === 1 && (!p || p.failed)) onQuad(g, c, c[13], () => box(g, c, c[10], c[11], c[12]));
        else clip = null;
        break;
      }
      case Box:
        onQuad(g, c, c[13], () => box(g, c, c[10], c[11], c[12]));
        break;
      case Clip:
        clip = Array.from(c.subarray(2, 2 + 2 * c[1]));
        break;
      case Text: {
        const t = texts.get(c[1]);
        const made = t && madeText(t);
        if (made) onQuad(g, textQuad(c, t, made), c[13], () => g.drawImage(made.canvas, 0, 0, 1, 1));
        break;
      }
    }
  }

  // A masked group: its units drawn on the scratch canvas within `box`, cut there by the
  // mask (inside: what it covers is kept; outside: what it does not), and laid over g.
  function paintGroup(g, list, stride, group, box, region) {
    const s = scratchFor(box, region);
    for (const u of group.kids) {
      if (!touches(u.box, region) || empty(meet(u.box, box))) continue;
      clip = null;
      for (let i = u.start; i < u.end; i += stride) paintCommand(s, list.subarray(i, i + stride));
    }
    const mask = list.subarray(group.start, group.start + stride);
    // The cut works on the box only (a composite works on all of what it may reach).
    s.save();
    s.setTransform(1, 0, 0, 1, 0, 0);
    s.beginPath();
    s.rect(box[0], box[1], box[2] - box[0], box[3] - box[1]);
    s.clip();
    s.globalCompositeOperation = group.inside ? 'destination-in' : 'destination-out';
    const p = mask[1] >= 0 ? pictures[mask[1]] : null;
    const shape = p ? madeFor(p, mask) : null;
    if (shape) {
      picture(s, shape, shape.canvas, 1, mask);
    } else if (!p) {  // no picture: the mask's whole box
      onQuad(s, mask, 1, () => { s.fillStyle = '#fff'; s.fillRect(0, 0, 1, 1); });
    } else if (group.inside) {  // still being decoded: it covers nothing yet
      s.setTransform(1, 0, 0, 1, 0, 0);
      s.clearRect(box[0], box[1], box[2] - box[0], box[3] - box[1]);
    }
    s.restore();  // the cut's clip
    s.restore();  // the region's, from scratchFor
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.globalAlpha = 1;
    const [x, y, w, h] = [box[0], box[1], box[2] - box[0], box[3] - box[1]];
    g.drawImage(scratch, x, y, w, h, x, y, w, h);
  }

  // The units of a frame that touch `region` (null: all), within it: the canvas keeps
  // the rest from the frame before.
  function paintUnits(list, stride, units, region) {
    if (!ctx) ctx = canvas.getContext('2d', { alpha: false });
    frame++;
    paintedSize = [canvas.width, canvas.height];
    const whole = wholeCanvas();
    const within = region ? meet(region.bound, whole) : whole;
    paintedPixels += region ? region.boxes.reduce((sum, b) => sum + area(meet(b, whole)), 0) : area(whole);
    paintedFrames++;
    if (region && !region.boxes.length) return;
    ctx.save();
    if (region) clipTo(ctx, region);
    for (const u of units) {
      if (!touches(u.box, region)) continue;
      clip = null;
      if (u.kids) {
        const box = meet(meet(u.box, within), whole);
        if (!empty(box)) paintGroup(ctx, list, stride, u, box, region);
      } else {
        for (let i = u.start; i < u.end; i += stride) paintCommand(ctx, list.subarray(i, i + stride));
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
    ctx.restore();
  }

  // Resolves once every picture named so far is decoded, and the font is there.
  async function settled() {
    while (decoding.size) await Promise.allSettled([...decoding]);
  }
  // The last frame again, every picture at the size it asks for (a screenshot).
  function repaint() {
    if (!lastLength) return;
    forcing = true;
    try {
      const list = last.subarray(0, lastLength);
      paintUnits(list, lastStride, unitsOf(list, lastStride), null);
    } finally {
      forcing = false;
      lastUnits = null;  // the next frame is painted whole
    }
  }
  // What is kept, and how much frames painted (tests and figures).
  function stats() {
    return { bytesMade, made: madeInOrder.size, texts: texts.size, paintedPixels, paintedFrames };
  }

  // How many pixels of the canvas differ by more than `tolerance` (of 255) from the last
  // frame painted whole, and by how much at most any does; null while a picture of that
  // frame is still being decoded or made (tests: what is painted by the differences is
  // what would be painted whole; a scaled picture drawn from another pixel's edge of a
  // clip is filtered a little differently, a few levels at most).
  function differsFromWhole(tolerance) {
    if (!lastLength || !ctx) return null;
    const list = last.subarray(0, lastLength);
    const units = unitsOf(list, lastStride);
    const final = (u) => u.final && (!u.kids || u.kids.every(final));
    if (!units.every(final)) return null;
    const w = canvas.width, h = canvas.height;
    const shown = ctx.getImageData(0, 0, w, h).data;
    paintUnits(list, lastStride, units, null);
    const whole = ctx.getImageData(0, 0, w, h).data;
    let pixels = 0, most = 0;
    for (let i = 0; i < shown.length; i += 4) {
      const d = Math.max(Math.abs(shown[i] - whole[i]), Math.abs(shown[i + 1] - whole[i + 1]), Math.abs(shown[i + 2] - whole[i + 2]));
      if (d > tolerance) pixels++;
      most = Math.max(most, d);
    }
    return { pixels, most };
  }

  window.salonDraw = { definePicture, defineText, forgetText, draw, settled, repaint, stats, differsFromWhole };
})();
