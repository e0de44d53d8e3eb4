// The page's script: the run's events from /events shown as they come, the
// keys pressed here sent to /key one after the other, in order.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  let viewOnly = true;

  // --- the screen: 25 rows of text runs in their colours -------------------
  const rows = [];
  const rowKeys = [];
  for (let r = 0; r < 25; r++) {
    const row = document.createElement('div');
    row.className = 'row';
    $('screen').appendChild(row);
    rows.push(row);
    rowKeys.push('');
  }

  function showScreen(screen) {
    screen.rows.forEach((runs, r) => {
      const key = JSON.stringify(runs);
      if (key === rowKeys[r]) return;
      rowKeys[r] = key;
      const parts = runs.map(([attr, text]) => {
        const span = document.createElement('span');
        span.className = `f${attr & 15} b${(attr >> 4) & 7}` + (attr & 128 ? ' blink' : '');
        span.textContent = text;
        return span;
      });
      rows[r].replaceChildren(...parts);
    });
  }

  // --- the status ----------------------------------------------------------
  const text = (id, value) => { $(id).textContent = value === '' || value === undefined ? '—' : value; };

  function showStatus(s) {
    $('status-line').textContent = s.line;
    text('st-link', s.link);
    text('st-job', s.job_sent < 0 ? '' : s.job_total < 0 ? `${s.job_sent} frames` : `${s.job_sent} of ${s.job_total} frames`);
    text('st-left', s.time_left);
    text('st-frames', String(s.frames));
    text('st-replies', String(s.replies));
    text('st-timeouts', String(s.timeouts));
    text('st-state', s.held ? 'held' : s.paused ? 'paused' : '');
    text('st-notice', s.notice);
    text('st-message', s.message);
    $('paused-badge').hidden = !s.paused;
    $('held-badge').hidden = !s.held;
    document.title = (s.paused ? 'paused · ' : s.held ? 'held · ' : '') + 'Plotter';
  }

  function showOffer(offer) {
    $('offer').hidden = !offer;
    if (!offer) return;
    $('offer-text').textContent = offer.text;
    $('offer-choices').replaceChildren(...offer.choices.map((choice) => {
      const button = document.createElement('button');
      button.dataset.key = choice.key;
      button.textContent = choice.label;
      return button;
    }));
  }

  // --- the picture: three canvases, each fed with the new strokes -----------
  const picture = { strokes: [], plan: [], pen: null, box: null, cut: false };
  const layers = { plan: $('plan-layer'), strokes: $('stroke-layer'), pen: $('pen-layer') };
  const colours = { done: '#ffd83a', travel: 'rgba(90, 140, 255, 0.45)', plan: 'rgba(200, 200, 200, 0.28)', pen: '#ff3b3b' };
  let view = null;  // the transform the canvases were drawn with
  let redrawAll = true;
  let drawnStrokes = 0;
  let drawnPlan = 0;
  let frameAsked = false;

  function takeIn(box, s) {
    const grown = box ? { ...box } : { x0: s[0], y0: s[1], x1: s[0], y1: s[1] };
    grown.x0 = Math.min(grown.x0, s[0], s[2]); grown.x1 = Math.max(grown.x1, s[0], s[2]);
    grown.y0 = Math.min(grown.y0, s[1], s[3]); grown.y1 = Math.max(grown.y1, s[1], s[3]);
    return grown;
  }

  function fitsView(s) {
    return view && s[0] >= view.box.x0 && s[2] >= view.box.x0 && s[0] <= view.box.x1 && s[2] <= view.box.x1 &&
      s[1] >= view.box.y0 && s[3] >= view.box.y0 && s[1] <= view.box.y1 && s[3] <= view.box.y1;
  }

  function addStrokes(list, into, from, reset) {
    if (reset) { into.length = 0; redrawAll = true; }
    into.length = Math.min(into.length, from);
    for (const s of list) {
      into.push(s);
      if (!fitsView(s)) redrawAll = true;
      picture.box = takeIn(picture.box, s);
    }
    askFrame();
  }

  function askFrame() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(draw);
  }

  // A view a little larger than the drawing, Y up, so that a growing job
  // rarely needs everything drawn again.
  function makeView() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(layers.plan.clientWidth * ratio));
    const height = Math.max(1, Math.round(layers.plan.clientHeight * ratio));
    const b = picture.box || { x0: 0, y0: 0, x1: 1, y1: 1 };
    const spanX = Math.max(1, b.x1 - b.x0), spanY = Math.max(1, b.y1 - b.y0);
    const box = { x0: b.x0 - spanX * 0.1, x1: b.x1 + spanX * 0.1, y0: b.y0 - spanY * 0.1, y1: b.y1 + spanY * 0.1 };
    const scale = Math.min(width / (box.x1 - box.x0), height / (box.y1 - box.y0));
    return { box, scale, width, height, ratio };
  }

  function point(x, y) {
    return [(x - view.box.x0) * view.scale, view.height - (y - view.box.y0) * view.scale];
  }

  function strokePath(ctx, list, from, test, colour) {
    ctx.beginPath();
    for (let i = from; i < list.length; i++) {
      const s = list[i];
      if (!test(s)) continue;
      const [ax, ay] = point(s[0], s[1]);
      const [bx, by] = point(s[2], s[3]);
      ctx.moveTo(ax, ay);
      ctx.lineTo(bx, by);
    }
    ctx.strokeStyle = colour;
    ctx.lineWidth = Math.max(1, view.ratio);
    ctx.stroke();
  }

  function draw() {
    frameAsked = false;
    const size = [layers.plan.clientWidth, layers.plan.clientHeight].join('x');
    if (redrawAll || !view || view.size !== size) {
      view = makeView();
      view.size = size;
      for (const canvas of Object.values(layers)) { canvas.width = view.width; canvas.height = view.height; }
      drawnStrokes = drawnPlan = 0;
      redrawAll = false;
    }
    strokePath(layers.plan.getContext('2d'), picture.plan, drawnPlan, () => true, colours.plan);
    drawnPlan = picture.plan.length;
    const ctx = layers.strokes.getContext('2d');
    strokePath(ctx, picture.strokes, drawnStrokes, (s) => s[4] === 1, colours.travel);
    strokePath(ctx, picture.strokes, drawnStrokes, (s) => s[4] === 0, colours.done);
    drawnStrokes = picture.strokes.length;
    const pen = layers.pen.getContext('2d');
    pen.clearRect(0, 0, view.width, view.height);
    if (picture.pen) {
      const [x, y] = point(picture.pen.x, picture.pen.y);
      pen.beginPath();
      pen.arc(x, y, 4 * view.ratio, 0, 2 * Math.PI);
      pen.fillStyle = colours.pen;
      picture.pen.down ? pen.fill() : (pen.strokeStyle = colours.pen, pen.stroke());
    }
    $('stroke-count').textContent = `${picture.strokes.length} strokes, ${picture.plan.length} planned`;
    $('picture-cut').hidden = !picture.cut;
  }
  window.addEventListener('resize', askFrame);

  function svgOfPicture() {
    const b = picture.box || { x0: 0, y0: 0, x1: 1, y1: 1 };
    const w = Math.max(1, b.x1 - b.x0), h = Math.max(1, b.y1 - b.y0);
    const path = (list, test) => list.filter(test).map((s) => `M${s[0]} ${s[1]}L${s[2]} ${s[3]}`).join('');
    const line = (d, colour, width) => d ? `<path d="${d}" fill="none" stroke="${colour}" stroke-width="${width}" stroke-linecap="round"/>` : '';
    const weight = Math.max(w, h) / 800;
    return `<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" viewBox="${b.x0} ${-b.y1} ${w} ${h}">` +
      `<g transform="scale(1,-1)">` +
      line(path(picture.plan, () => true), '#bbbbbb', weight) +
      line(path(picture.strokes, (s) => s[4] === 1), '#6c8cff', weight) +
      line(path(picture.strokes, (s) => s[4] === 0), '#000000', weight * 2) +
      `</g></svg>\n`;
  }

  $('save-svg').addEventListener('click', () => {
    const url = URL.createObjectURL(new Blob([svgOfPicture()], { type: 'image/svg+xml' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = 'plot.svg';
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  });

  // --- the events ----------------------------------------------------------
  function apply(update) {
    if ('view_only' in update) {
      viewOnly = update.view_only;
      document.body.classList.toggle('viewing', viewOnly);
    }
    if (update.screen) showScreen(update.screen);
    if (update.status) showStatus(update.status);
    if ('offer' in update) showOffer(update.offer);
    if ('pen' in update) { picture.pen = update.pen; askFrame(); }
    if (update.strokes) {
      picture.cut = update.strokes.cut;
      addStrokes(update.strokes.s, picture.strokes, update.strokes.from, update.strokes.reset);
    }
    if (update.plan) addStrokes(update.plan.s, picture.plan, update.plan.from, update.plan.reset);
  }

  // The browser reconnects by itself and names the last event it had; a
  // stream the server refused (a lost cookie, a restarted program) is
  // opened afresh a little later, and catches up whole.
  function connect() {
    const source = new EventSource('/events');
    source.addEventListener('update', (e) => apply(JSON.parse(e.data)));
    source.onopen = () => { $('connection').textContent = 'connected'; };
    source.onerror = () => {
      $('connection').textContent = 'reconnecting…';
      if (source.readyState === EventSource.CLOSED) setTimeout(connect, 3000);
    };
  }
  connect();

  // --- the keys ------------------------------------------------------------
  const queue = [];
  let sending = false;

  async function sendKeys() {
    if (sending) return;
    sending = true;
    while (queue.length) {
      const key = queue.shift();
      try {
        const reply = await fetch('/key', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Plotter-Key': '1' },
          body: JSON.stringify({ key }),
        });
        if (!reply.ok) $('connection').textContent = `key not taken: ${(await reply.text()).trim()}`;
      } catch (e) {
        $('connection').textContent = 'key not sent: no connection';
      }
    }
    sending = false;
  }

  function press(key) {
    if (viewOnly) return;
    queue.push(key);
    sendKeys();
  }

  const keyNames = { ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right',
                     Enter: 'enter', Escape: 'esc', ' ': 'space', o: 'o', O: 'o' };
  document.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const key = keyNames[e.key];
    if (!key) return;
    // A button of the page's own (saving the picture) keeps Enter and Space.
    const button = e.target.closest && e.target.closest('button');
    if (button && !button.dataset.key && (key === 'enter' || key === 'space')) return;
    e.preventDefault();
    press(key);
  });
  document.addEventListener('click', (e) => {
    const button = e.target.closest && e.target.closest('button[data-key]');
    if (button) press(button.dataset.key);
  });
})();
