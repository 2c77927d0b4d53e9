// What the browser tests of every program check about the page's policy and
// its media: a server on another port of the loopback that counts whatever
// reaches it, the page's own attempts to reach it, and the page's media
// addresses.
import { createServer } from 'node:http';
import assert from 'node:assert/strict';

// A server on 127.0.0.1 that answers anything (a picture, a stylesheet, a
// font, a WebSocket handshake) and counts every request that came.
export async function outsideServer() {
  const hits = [];
  const server = createServer((req, res) => {
    hits.push(`${req.method} ${req.url}`);
    res.setHeader('Access-Control-Allow-Origin', '*');
    res.end('x');
  });
  server.on('upgrade', (req, socket) => { hits.push(`upgrade ${req.url}`); socket.destroy(); });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, port, hits, close: () => new Promise((r) => { server.close(r); server.closeAllConnections(); }) };
}

// Runs in the page (it is passed to the page as its source): one attempt of each kind to reach `origin`;
// resolves with the kinds the page's policy refused (each refusal is a
// violation event naming the directive). Every attempt is either refused or
// let through, so once all are refused nothing else is on its way.
export async function reachOutside(o) {
  {
    const kinds = {
      img: 'img-src', style: 'style-src', fetch: 'connect-src', socket: 'connect-src', font: 'font-src',
      media: 'media-src', frame: 'frame-src', script: 'script-src', inline: 'script-src', beacon: 'connect-src',
    };
    const expected = Object.keys(kinds).length;
    const seen = [];
    const done = new Promise((resolve) => {
      document.addEventListener('securitypolicyviolation', (e) => {
        seen.push(`${e.effectiveDirective} ${e.blockedURI}`);
        if (seen.length >= expected) resolve();
      });
    });
    const box = document.createElement('div');
    box.hidden = true;
    document.body.append(box);
    const img = new Image();
    img.src = `${o}/picture.png`;
    box.append(img);
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = `${o}/sheet.css`;
    document.head.append(link);
    fetch(`${o}/data.json`).catch(() => {});
    try { new WebSocket(`${o.replace('http', 'ws')}/socket`); } catch {}
    try { new FontFace('Outside', `url(${o}/font.woff2)`).load().catch(() => {}); } catch {}
    const audio = document.createElement('audio');
    audio.src = `${o}/sound.ogg`;
    box.append(audio);
    const frame = document.createElement('iframe');
    frame.src = `${o}/frame.html`;
    box.append(frame);
    const script = document.createElement('script');
    script.src = `${o}/code.js`;
    document.head.append(script);
    // An inline handler and an inline script written into the page.
    window.__kivInlineRan = false;
    box.insertAdjacentHTML('beforeend', '<img src="/nothing" onerror="window.__kivInlineRan = true">');
    navigator.sendBeacon(`${o}/beacon`, 'x');
    await Promise.race([done, new Promise((r) => setTimeout(r, 10000))]);
    return { seen, inlineRan: window.__kivInlineRan };
  }
}

export function tryToReachOutside(page, origin) {
  return page.evaluate(reachOutside, origin);
}

// The full check: every attempt refused, nothing reached the server.
export async function expectNothingLeaves(page) {
  await expectRefused((origin) => tryToReachOutside(page, origin));
}

// The same check through any way of running the attempts in a page.
export async function expectRefused(attempt) {
  const outside = await outsideServer();
  try {
    const { seen, inlineRan } = await attempt(outside.origin);
    for (const d of ['img-src', 'style-src', 'connect-src', 'font-src', 'media-src', 'frame-src', 'script-src'])
      assert.ok(seen.some((s) => s.startsWith(d)), `no refusal under ${d}: ${seen.join(', ')}`);
    assert.equal(inlineRan, false, 'an inline handler ran');
    assert.deepEqual(outside.hits, [], 'requests reached the outside server');
  } finally {
    await outside.close();
  }
}

// Every media address in the page: none is a data address, each is the
// program's own.
export async function mediaSources(page) {
  return page.$$eval('img, audio, video, source', (els) => els.map((e) => e.getAttribute('src') || ''));
}

export async function expectNoDataMedia(page) {
  const html = await page.content();
  assert.equal(/data:(image|audio|video)\//.test(html), false, 'a media data address is in the page');
  for (const s of await mediaSources(page)) assert.match(s, /^(\/media\/[0-9a-f]{32}\/[\w.-]+)?$/);
}

// How many media files the test host has registered now.
export async function registeredMedia(host) {
  const u = new URL(host.url);
  u.pathname = '/registered-media';
  const res = await fetch(u);
  return Number(await res.text());
}
