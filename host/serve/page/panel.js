// The panel in a browser: one WebSocket to panelhost serve; a canvas per window shown, at the
// window's own size and scaled to the screen by the page's style; the mouse (or a finger) sent
// back in the window's units.
'use strict';

const DRAG_EVERY_MS = 30;   // a drag is sent at most this often (the latest point)
const MOVE_EVERY_MS = 60;   // and the pointer without a button, for the cursor and help text
const CURSORS = { arrow: 'default', up_down: 'ns-resize', left_right: 'ew-resize', hand: 'pointer' };

// What the page shows, also for tests: the frame each window's canvas shows.
const view = { windows: [], shown: [], frames: {}, pictures: 0, connected: false };
window.panelView = view;

const token = new URLSearchParams(location.search).get('token');
let socket = null;
let drawing = Promise.resolve();
const panes = new Map();  // window number -> {canvas, context}

function send(message) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
}

function chosenFromAddress() {
  const m = /(?:^#|&)w=([0-9,]*)/.exec(location.hash);
  if (!m) return null;
  return m[1].split(',').filter(s => s !== '').map(Number)
    .filter(n => view.windows.some(w => w.n === n));
}

function choose(list) {
  view.shown = [...new Set(list)].sort((a, b) => a - b);
  history.replaceState(null, '', '#w=' + view.shown.join(','));
  for (const b of document.querySelectorAll('nav button'))
    b.setAttribute('aria-pressed', String(view.shown.includes(Number(b.dataset.n))));
  makePanes();
  send({ t: 'show', windows: view.shown });
}

function listWindows() {
  const nav = document.getElementById('windows');
  nav.replaceChildren();
  for (const w of view.windows) {
    const b = document.createElement('button');
    b.textContent = w.title;
    b.dataset.n = String(w.n);
    b.title = 'Click: this window alone. Shift+click: add or remove it.';
    b.addEventListener('click', e => {
      if (e.shiftKey || e.ctrlKey || e.metaKey)
        choose(view.shown.includes(w.n) ? view.shown.filter(n => n !== w.n) : [...view.shown, w.n]);
      else choose([w.n]);
    });
    nav.appendChild(b);
  }
}

function makePanes() {
  const main = document.getElementById('panes');
  main.replaceChildren();
  panes.clear();
  view.frames = {};
  for (const n of view.shown) {
    const w = view.windows.find(v => v.n === n);
    const pane = document.createElement('div');
    pane.className = 'pane';
    const title = document.createElement('div');
    title.className = 'title';
    title.textContent = w.title;
    const canvas = document.createElement('canvas');
    canvas.width = w.width;
    canvas.height = w.height;
    canvas.dataset.n = String(n);
    const context = canvas.getContext('2d', { alpha: false });
    context.imageSmoothingEnabled = false;
    pointerOn(canvas, n);
    pane.append(title, canvas);
    main.appendChild(pane);
    panes.set(n, { canvas, context });
  }
  fit();
}

// The windows side by side, as large as the screen allows, each keeping its aspect.
function fit() {
  const main = document.getElementById('panes');
  const gap = 8, titles = 16;
  const shown = view.shown.map(n => view.windows.find(w => w.n === n));
  if (shown.length === 0) return;
  const width = shown.reduce((s, w) => s + w.width, 0) + gap * (shown.length - 1);
  const height = Math.max(...shown.map(w => w.height));
  const scale = Math.min((main.clientWidth - 8) / width, (main.clientHeight - titles - 8) / height);
  for (const w of shown) {
    const { canvas } = panes.get(w.n);
    canvas.style.width = Math.max(1, Math.floor(w.width * scale)) + 'px';
    canvas.style.height = Math.max(1, Math.floor(w.height * scale)) + 'px';
  }
}

// A point of the event in the window's own units.
function windowPoint(canvas, e) {
  const r = canvas.getBoundingClientRect();
  return { x: (e.clientX - r.left) * canvas.width / r.width, y: (e.clientY - r.top) * canvas.height / r.height };
}

function pointerOn(canvas, n) {
  let down = false, latest = null, timer = 0, lastSent = 0, lastMove = 0;
  const sendDrag = () => {
    timer = 0;
    if (latest) send({ t: 'drag', w: n, x: latest.x, y: latest.y });
    latest = null;
    lastSent = performance.now();
  };
  canvas.addEventListener('pointerdown', e => {
    if (e.button !== 0) return;
    e.preventDefault();
    canvas.setPointerCapture(e.pointerId);
    down = true;
    const p = windowPoint(canvas, e);
    send({ t: 'press', w: n, x: p.x, y: p.y });
    lastSent = performance.now();
  });
  canvas.addEventListener('pointermove', e => {
    const p = windowPoint(canvas, e);
    const now = performance.now();
    if (!down) {
      if (now - lastMove >= MOVE_EVERY_MS) {
        lastMove = now;
        send({ t: 'move', w: n, x: p.x, y: p.y });
      }
      return;
    }
    latest = p;
    if (!timer) timer = setTimeout(sendDrag, Math.max(0, DRAG_EVERY_MS - (now - lastSent)));
  });
  const release = e => {
    if (!down) return;
    down = false;
    if (timer) clearTimeout(timer);
    if (latest) sendDrag();
    const p = windowPoint(canvas, e);
    send({ t: 'release', w: n, x: p.x, y: p.y });
  };
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('contextmenu', e => e.preventDefault());
}

// A window's picture: its boxes decoded, then drawn together, then acknowledged.
async function drawPicture(data) {
  const d = new DataView(data);
  if (d.byteLength < 12 || d.getUint8(0) !== 1) throw new Error('not a picture');
  const n = d.getUint16(2, true), frame = d.getUint32(4, true), count = d.getUint16(8, true);
  let at = 12 + 12 * count;
  const boxes = [];
  for (let i = 0; i < count; i++) {
    const o = 12 + 12 * i, size = d.getUint32(o + 8, true);
    boxes.push({ x: d.getUint16(o, true), y: d.getUint16(o + 2, true), png: data.slice(at, at + size) });
    at += size;
  }
  const images = await Promise.all(boxes.map(b => createImageBitmap(new Blob([b.png], { type: 'image/png' }),
    { premultiplyAlpha: 'none', colorSpaceConversion: 'none' })));
  const pane = panes.get(n);
  if (pane) {
    images.forEach((img, i) => pane.context.drawImage(img, boxes[i].x, boxes[i].y));
    view.frames[n] = frame;
  }
  images.forEach(img => img.close());
  view.pictures++;
  send({ t: 'ack' });
}

function setState(text, lost) {
  const s = document.getElementById('state');
  s.textContent = text;
  s.classList.toggle('lost', lost);
}

function connect() {
  const address = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws' +
    (token ? '?token=' + encodeURIComponent(token) : '');
  socket = new WebSocket(address);
  socket.binaryType = 'arraybuffer';
  socket.onopen = () => { view.connected = true; setState('connected', false); };
  socket.onclose = () => {
    view.connected = false;
    setState('connection lost: trying again', true);
    setTimeout(connect, 2000);
  };
  socket.onmessage = e => {
    if (typeof e.data !== 'string') {
      const data = e.data;
      drawing = drawing.then(() => drawPicture(data)).catch(err => setState(String(err), true));
      return;
    }
    const m = JSON.parse(e.data);
    if (m.t === 'panel') {
      view.windows = m.windows;
      listWindows();
      const chosen = chosenFromAddress();
      choose(chosen && chosen.length ? chosen : view.windows.filter(w => w.visible).map(w => w.n));
    } else if (m.t === 'under') {
      for (const { canvas } of panes.values()) canvas.style.cursor = CURSORS[m.cursor] || 'default';
      document.getElementById('help').textContent = m.help;
    }
  };
}

window.addEventListener('resize', fit);
connect();
