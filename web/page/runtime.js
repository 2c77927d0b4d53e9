// The page side of kiv-ui: applies the program's patches to the document,
// delegates events back to the program, and runs evaluated scripts.
// Messages travel as JSON texts over one ordered channel: the web view's
// script message handler in the desktop window, a WebSocket in the test host.

const PROTOCOL = 1;
const SVG_NS = 'http://www.w3.org/2000/svg';
const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor;

const nodes = new Map();
let generation = 0;
// Events are numbered; a patch says up to which one the program had read
// when it drew. A text field typed into since then keeps its value: the
// program answers the later events with a patch of its own.
let sequence = 0;
let seen = 0;
let post = () => {};

// --- transport --------------------------------------------------------------

function connect() {
  nodes.set(0, document.querySelector('[data-kiv-mount]') || document.body);
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kiv;
  if (handler) {
    post = (m) => handler.postMessage(JSON.stringify(m));
    window.__kivReceive = (m) => receive(m);
    // The window runs the program's scripts as functions it made itself:
    // the page's policy allows no function constructor.
    window.__kivEvaluate = (id, fn) => runEval({ id, fn });
    post({ t: 'ready', v: PROTOCOL });
    return;
  }
  const token = new URLSearchParams(location.search).get('t') || '';
  handOverAddress = `/hand-over?t=${encodeURIComponent(token)}`;
  const ws = new WebSocket(`ws://${location.host}/ws?t=${encodeURIComponent(token)}`);
  const early = [];
  post = (m) => early.push(JSON.stringify(m));
  ws.onopen = () => {
    post = (m) => ws.send(JSON.stringify(m));
    // Tests send malformed messages through this; any page script could
    // post them anyway.
    window.__kivSendRaw = (text) => ws.send(String(text));
    ws.send(JSON.stringify({ t: 'ready', v: PROTOCOL }));
    for (const m of early.splice(0)) ws.send(m);
  };
  ws.onmessage = (e) => {
    let m;
    try { m = JSON.parse(e.data); } catch { return; }
    receive(m);
  };
  ws.onclose = () => { window.kivClosed = true; };
}

function receive(m) {
  if (!m || typeof m !== 'object') return;
  if (m.t === 'patch') applyPatch(m);
  else if (m.t === 'eval') runEval(m);
  else if (m.t === 'send') deliver(m);
}

// --- patches ----------------------------------------------------------------

function forget(node) {
  if (node.__kivId !== undefined) nodes.delete(node.__kivId);
  for (let c = node.firstChild; c; c = c.nextSibling) forget(c);
}

function setProperty(el, name, value) {
  if (name === 'value') {
    if (el.value === value || (el.__kivSeq || 0) > seen) return;
    const focused = document.activeElement === el && typeof el.selectionStart === 'number';
    const start = focused ? el.selectionStart : 0;
    const end = focused ? el.selectionEnd : 0;
    el.value = value;
    if (focused) {
      try { el.setSelectionRange(Math.min(start, value.length), Math.min(end, value.length)); } catch {}
    }
    return;
  }
  el[name] = value;
}

function applyPatch(m) {
  if (m.v !== PROTOCOL || !Array.isArray(m.ops)) return;
  seen = typeof m.seen === 'number' ? m.seen : 0;
  for (const op of m.ops) {
    const k = op[0];
    try {
      switch (k) {
        case 'c': case 'cs': {
          const el = k === 'cs' ? document.createElementNS(SVG_NS, op[2]) : document.createElement(op[2]);
          el.__kivId = op[1];
          nodes.set(op[1], el);
          break;
        }
        case 't': {
          const t = document.createTextNode(op[2]);
          t.__kivId = op[1];
          nodes.set(op[1], t);
          break;
        }
        case 'i': case 'm': {
          const parent = nodes.get(op[1]);
          const node = nodes.get(op[2]);
          const before = op[3] ? nodes.get(op[3]) : null;
          parent.insertBefore(node, before || null);
          break;
        }
        case 'r': {
          const node = nodes.get(op[1]);
          if (node) { node.remove(); forget(node); }
          break;
        }
        case 'a': nodes.get(op[1]).setAttribute(op[2], op[3]); break;
        case 'ra': nodes.get(op[1]).removeAttribute(op[2]); break;
        case 'x': nodes.get(op[1]).data = op[2]; break;
        case 'p': setProperty(nodes.get(op[1]), op[2], op[3]); break;
        case 'h': nodes.get(op[1]).innerHTML = op[2]; break;
        case 'e': nodes.get(op[1]).__kivOn = new Set(op[2] ? op[2].split(' ') : []); break;
      }
    } catch (err) {
      console.error('kiv: patch operation failed', op, err);
    }
  }
  generation = m.gen;
  // For tests and measurements; an attribute on the document element would
  // make the engine recompute styles at every patch.
  window.kivGeneration = generation;
}

// --- events -----------------------------------------------------------------

// Events leave in the order they happened, also when one waits for the bytes
// of its files.
let outbound = Promise.resolve();
let pending = 0;

function listener(target, type) {
  for (let n = target; n; n = n.parentNode) {
    if (n.__kivOn && n.__kivOn.has(type)) return n;
  }
  return null;
}

// A picked or dropped file goes to the host by a request of the page's own,
// its bytes as they are; the event names it by the id the host answered.
// Unread or refused: the file comes with no bytes.
let handOverAddress = '/hand-over';

// In parts, so that the page never holds a large file whole: the first
// part gets the id, each later one names it.
const PART = 8 << 20;

async function handOver(file) {
  try {
    let id = '';
    for (let at = 0; at === 0 || at < file.size; at += PART) {
      // The bytes themselves: the window's web view cannot hand a request
      // body that names a file on to the program.
      const body = await file.slice(at, at + PART).arrayBuffer();
      const join = handOverAddress.includes('?') ? '&' : '?';
      const address = `${handOverAddress}${join}${id ? `id=${id}` : `size=${file.size}`}`;
      const r = await fetch(address, { method: 'POST', body, cache: 'no-store' });
      if (!r.ok) return null;
      id = await r.text();
      if (!id) return null;
    }
    return id;
  } catch {
    return null;
  }
}
// For the program's own scripts that read dropped or pasted files.
window.kivHandOver = handOver;

// Small files go many to a request: a drop of hundreds of copies is then a
// few requests, not hundreds (each request costs the web view more than a
// small file's bytes do). The body is their bytes with a mark between each
// two; the host answers their ids one a line, in the same order. A batch is
// read from the files in one go, so it stays within a part's size.
const SMALL = 1 << 20;
const BATCH_FILES = 256;
// The first batches are short so that the program starts opening files
// while the later ones travel; at most this many requests are out at once,
// so that a large drop is never held in the page whole.
const FIRST_BATCH = 16;
const IN_FLIGHT = 3;

// The mark: 16 random bytes in hexadecimal, drawn for the batch, which no
// file holds but by a chance that never comes. Telling them apart by their sizes would ask
// the web view's own process for each file's size, one question at a time
// (0.1 ms each), where the bytes of the whole batch come in one read.
function cutMark() {
  const b = new Uint8Array(16);
  crypto.getRandomValues(b);
  return Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
}

// `sent` is called once the request is out, so that the next batch is put
// together while this one travels. The host keeps the files under ids of the
// mark and their places ("<mark>.<place>"): given `named`, the page calls it
// with those ids as soon as the request is out, without waiting for the
// answer (the program waits for them to come, and learns of a refusal from
// the host), and settles with null once answered.
async function handOverBatch(files, sent, named) {
  let cut = '';
  let out = false;
  try {
    cut = cutMark();
    const parts = [];
    files.forEach((f, i) => { if (i) parts.push(cut); parts.push(f); });
    const body = await new Blob(parts).arrayBuffer();
    const join = handOverAddress.includes('?') ? '&' : '?';
    const answer = fetch(`${handOverAddress}${join}files=${files.length}&cut=${cut}`,
      { method: 'POST', body, cache: 'no-store' });
    out = true;
    sent();
    if (named) named(files.map((_, i) => `${cut}.${i}`));
    const r = await answer;
    if (named) return null;
    if (!r.ok) return files.map(() => null);
    const ids = (await r.text()).split('\n');
    return files.map((_, i) => ids[i] || null);
  } catch {
    sent();
    if (out && named) {
      // Named, but the request failed on its way: the host is told that the
      // mark has come (an empty batch, refused), so that the program waits
      // for those files no more; they come with no bytes.
      const join = handOverAddress.includes('?') ? '&' : '?';
      fetch(`${handOverAddress}${join}files=0&cut=${cut}`, { method: 'POST', cache: 'no-store' }).catch(() => {});
      return null;
    }
    // A file that cannot be read any more (moved away since the drop)
    // fails the batch's read: each goes on its own, so the others arrive.
    return Promise.all(files.map(handOver));
  }
}

// Hands the files over, and gives their ids (null: not read, or refused) to
// `deliver(from, ids)` batch by batch in the files' order, `from` the place
// of the batch's first file; settles once every batch is delivered. With
// `early`, a batch's ids are delivered as soon as it is sent, before the
// host has answered (whoever takes them must wait for them to come). The
// batches are put together as they go: a file's size is a question to the
// web view's own process, so asking all of them first would hold the first
// request back.
function handOverInOrder(files, deliver, early = false) {
  let next = 0;
  let limit = FIRST_BATCH;
  let out = 0;
  let delivered = Promise.resolve();
  let finish;
  const all = new Promise((resolve) => { finish = resolve; });
  // The next files, as many as `limit`, go together when they weigh no more
  // than a small file does together (one question for their whole size);
  // else half as many are weighed, and a few are weighed one by one: a
  // large file goes alone, the small ones before it together.
  const group = () => {
    const from = next;
    let count = Math.min(limit, files.length - from);
    while (count > 1 && new Blob(files.slice(from, from + count)).size > SMALL) {
      if (count <= FIRST_BATCH) return walk(from, count);
      count = Math.ceil(count / 2);
    }
    if (count === 1 && files[from].size > SMALL) return walk(from, 1);
    next = from + count;
    limit = Math.min(count * 2, BATCH_FILES);
    return { from, files: files.slice(from, next), alone: false };
  };
  const walk = (from, count) => {
    if (files[next].size > SMALL) {
      next += 1;
      return { from, files: [files[from]], alone: true };
    }
    let bytes = 0;
    while (next < from + count && files[next].size <= SMALL && bytes + files[next].size <= PART) {
      bytes += files[next].size;
      next += 1;
    }
    return { from, files: files.slice(from, next), alone: false };
  };
  // One more request goes out when there is room and files are left.
  const more = () => {
    if (out >= IN_FLIGHT || next >= files.length) return;
    const g = group();
    out += 1;
    let room = false;
    const sent = () => {
      if (room) return;
      room = true;
      more();
    };
    let name = null;
    const named = early && !g.alone ? new Promise((resolve) => { name = resolve; }) : null;
    const done = g.alone ? handOver(g.files[0]).then((id) => [id]) : handOverBatch(g.files, sent, name);
    done.then(() => {
      out -= 1;
      more();
    });
    // Named at once unless the batch could not be read (its files then go
    // one by one, named once answered).
    const ids = named ? Promise.race([named, done]) : done;
    // Chained before the next request is put together: the last one settles
    // the whole, so every earlier one must already be in the chain.
    delivered = delivered.then(() => ids).then((list) => deliver(g.from, list));
    if (next >= files.length) finish(delivered);
    if (g.alone) sent();
  };
  if (!files.length) finish();
  more();
  return all;
}
window.kivHandOverInOrder = handOverInOrder;

async function readFiles(files) {
  const ids = [];
  await handOverInOrder(files, (from, list) => { list.forEach((id, i) => { ids[from + i] = id; }); });
  return files.map((file, i) => (ids[i] ? { name: file.name, type: file.type, upload: ids[i] }
    : { name: file.name, type: file.type }));
}

function controlData(el) {
  const data = {};
  if (el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) {
    data.value = el.value;
    if (el instanceof HTMLInputElement && (el.type === 'checkbox' || el.type === 'radio')) data.checked = el.checked;
  }
  return data;
}

function dispatch(type, e, extra) {
  const node = listener(e.target, type);
  if (!node) return;
  const data = Object.assign(controlData(node), extra || {});
  const files = node instanceof HTMLInputElement && node.type === 'file' && (type === 'change' || type === 'input')
    ? Array.from(node.files || []) : (extra && extra.__files) || null;
  delete data.__files;
  const msg = Object.assign({ t: 'event', id: node.__kivId, type, gen: generation, seq: ++sequence }, data);
  if (type === 'input' || type === 'change') node.__kivSeq = sequence;
  if (!files && pending === 0) {
    post(msg);
    return;
  }
  // The files take a while to hand over: a control that asks is told their
  // size at once ("handover", its value the bytes), so it can say it is busy.
  if (files && files.length && listener(node, 'handover')) {
    // One question for the whole size, not one per file.
    const size = new Blob(files).size;
    const notice = { t: 'event', id: listener(node, 'handover').__kivId, type: 'handover', gen: generation,
      seq: ++sequence, value: String(size) };
    if (pending === 0) post(notice);
    else outbound = outbound.then(() => post(notice));
  }
  pending++;
  outbound = outbound.then(async () => {
    if (files) msg.files = await readFiles(files);
    post(msg);
    pending--;
  });
}

function dropDeclaration(target) {
  for (let n = target; n && n.getAttribute; n = n.parentNode) {
    const d = n.getAttribute('data-kiv-drop');
    if (d) {
      const [type, effect] = d.split(' ');
      return { node: n, type, effect: effect || 'move' };
    }
  }
  return null;
}

function carries(dt, type) {
  return !!dt && Array.from(dt.types || []).includes(type);
}

function install() {
  document.addEventListener('click', (e) => dispatch('click', e));
  document.addEventListener('input', (e) => dispatch('input', e));
  document.addEventListener('change', (e) => dispatch('change', e));
  document.addEventListener('submit', (e) => { e.preventDefault(); dispatch('submit', e); });
  document.addEventListener('focusin', (e) => dispatch('focus', e));
  document.addEventListener('keydown', (e) => dispatch('keydown', e, {
    key: e.key, ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey, meta: e.metaKey,
  }));
  document.addEventListener('dragstart', (e) => {
    const src = e.target && e.target.closest && e.target.closest('[data-kiv-drag-type]');
    if (!src) return;
    e.dataTransfer.setData(src.getAttribute('data-kiv-drag-type'), src.getAttribute('data-kiv-drag-data') || '');
    e.dataTransfer.effectAllowed = src.getAttribute('data-kiv-drag-effect') || 'move';
    dispatch('dragstart', e);
  });
  document.addEventListener('dragover', (e) => {
    const d = dropDeclaration(e.target);
    if (!d || !carries(e.dataTransfer, d.type)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = d.effect;
    if (listener(e.target, 'dragover')) dispatch('dragover', e);
  });
  document.addEventListener('dragend', (e) => dispatch('dragend', e));
  document.addEventListener('drop', (e) => {
    const d = dropDeclaration(e.target);
    if (!d || !carries(e.dataTransfer, d.type)) {
      if (e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files.length) e.preventDefault();
      else return;
    }
    e.preventDefault();
    const dt = e.dataTransfer;
    dispatch('drop', e, {
      data: d && carries(dt, d.type) ? dt.getData(d.type) : '',
      __files: dt.files && dt.files.length ? Array.from(dt.files) : null,
    });
  });
}

// --- evaluation channel -----------------------------------------------------

const channels = new Map();

function runEval(m) {
  const id = m.id;
  const quiet = !id;
  const inbox = [];
  const waiting = [];
  const kiv = {
    recv() {
      if (inbox.length) return Promise.resolve(inbox.shift());
      return new Promise((resolve) => waiting.push(resolve));
    },
    send(v) {
      if (!quiet) post({ t: 'msg', id, value: v === undefined ? null : v });
    },
  };
  if (!quiet) channels.set(id, { inbox, waiting });
  let fn = m.fn;
  try {
    if (typeof fn !== 'function') fn = new AsyncFunction('kiv', String(m.src));
  } catch (err) {
    if (!quiet) { channels.delete(id); post({ t: 'done', id, ok: false, error: String(err) }); }
    return;
  }
  fn(kiv).then(
    (v) => {
      if (quiet) return;
      channels.delete(id);
      let value = v === undefined ? null : v;
      try { JSON.stringify(value); } catch { value = null; }
      post({ t: 'done', id, ok: true, value });
    },
    (err) => {
      if (quiet) { console.error('kiv: script failed', err); return; }
      channels.delete(id);
      post({ t: 'done', id, ok: false, error: String(err && err.message !== undefined ? err.message : err) });
    },
  );
}

function deliver(m) {
  const c = channels.get(m.id);
  if (!c) return;
  if (c.waiting.length) c.waiting.shift()(m.value);
  else c.inbox.push(m.value);
}

install();
connect();
