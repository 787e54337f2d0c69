// A scenario script played in the page by real touches (?script=FILE&touch): the page asks
// for each touch as the canvas's data-touch ("n:x,y,held" in CSS pixels) and its script
// waits until the touch comes through the page's pointer path. Shared by the page's test
// and its bench.

// What the page asks for next, as the canvas's data says it: a picture taken (shot), the
// script's outcome, or a touch other than the one last made (watched as it changes, not
// polled: a visit asks for thousands of touches).
export function nextAsk(page, lastTouch, timeout = 120000) {
  return page.evaluate(([lastTouch, timeout]) => new Promise((resolve, reject) => {
    const canvas = document.getElementById('canvas');
    const asked = () => {
      const d = canvas.dataset;
      return d.shot || d.script || (d.touch && d.touch !== lastTouch) ? { shot: d.shot, script: d.script, touch: d.touch } : null;
    };
    const now = asked();
    if (now) return resolve(now);
    const watch = new MutationObserver(() => {
      const a = asked();
      if (!a) return;
      watch.disconnect();
      clearTimeout(timer);
      resolve(a);
    });
    const timer = setTimeout(() => { watch.disconnect(); reject(new Error('nothing asked')); }, timeout);
    watch.observe(canvas, { attributes: true });
  }), [lastTouch, timeout]);
}

// One finger (id 1) down, moved or lifted where the page asks, through the DevTools
// protocol session `cdp`; `finger` keeps whether it is down and where.
export async function touchAsked(cdp, touch, finger) {
  const [x, y, held] = touch.split(':')[1].split(',').map(Number);
  const type = !held ? 'touchEnd' : finger.down ? 'touchMove' : 'touchStart';
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: held ? [{ x, y, id: 1 }] : [] });
  finger.down = held === 1;
  finger.x = x;
  finger.y = y;
}
