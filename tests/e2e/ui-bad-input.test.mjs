// Malformed and stale messages from the page are dropped without ending the
// program or a listener; the host refuses pages without its token or Origin.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { withApp, startHost, textIs } from './lib/testapp.mjs';

test('malformed and stale messages are dropped; the program and its listeners go on', () =>
  withApp('bad-input', async ({ page }) => {
    await page.click('#click');
    await textIs(page, '#clicks', '1');
    const clickId = await page.evaluate(() => document.querySelector('#click').__kivId);
    const bad = [
      'not json', '[]', '{}', '{"t":5}', '{"t":"unknown"}', '{"t":"event"}',
      '{"t":"event","id":999999,"type":"click","gen":1}',
      `{"t":"event","id":${clickId},"type":"click","gen":99999}`,
      `{"t":"event","id":${clickId},"type":7,"gen":1}`,
      `{"t":"event","id":${clickId},"type":"change","gen":1,"files":[{"name":1}]}`,
      `{"t":"event","id":${clickId},"type":"change","gen":1,"files":[{"name":"a","type":"","data":"%%%"}]}`,
      '{"t":"msg","id":123456,"value":1}', '{"t":"done","id":"x","ok":true}', '{"t":"ready","v":"x"',
    ];
    // A long-lived script is listening while the junk arrives.
    await page.click('#stream-start');
    // Values nested too deep to copy safely, sent to every script id the
    // listening one may have: dropped, the listener hears nothing of them.
    await page.evaluate(() => {
      const deep = '['.repeat(300000) + ']'.repeat(300000);
      for (let id = 1; id <= 20; id++) window.__kivSendRaw(`{"t":"msg","id":${id},"value":${deep}}`);
    });
    for (const m of bad) await page.evaluate((t) => window.__kivSendRaw(t), m);
    // Hand-over requests of many files whose bodies do not say what they
    // carry are refused whole; the program goes on.
    const refused = await page.evaluate(async () => {
      const t = new URLSearchParams(location.search).get('t');
      const bodies = [['2', '3\nabcd'], ['1', '3\nab'], ['1', 'x\nabc'], ['0', ''], ['1', '-1\na'],
        ['3', '1\n'], ['1', '99999999999999999999999\na'], ['nine', '1\na']];
      return Promise.all(bodies.map(([n, body]) => fetch(`/hand-over?t=${t}&files=${n}`, { method: 'POST', body })
        .then((r) => r.ok)));
    });
    assert.deepEqual(refused, refused.map(() => false));
    // The same for bodies whose files are told apart by a mark: marks not
    // one fewer than the files, or a mark of another form.
    const mark = '0123456789abcdef0123456789abcdef';
    const refusedMarked = await page.evaluate(async (m) => {
      const t = new URLSearchParams(location.search).get('t');
      const bodies = [['3', `a${m}b`, m], ['1', `a${m}b`, m], ['2', 'ab', m], ['2', 'a--b', '--'],
        ['2', `a${m.toUpperCase()}b`, m.toUpperCase()], ['2', `a${m}b`, ''], ['0', '', m]];
      return Promise.all(bodies.map(([n, body, cut]) => fetch(`/hand-over?t=${t}&files=${n}&cut=${cut}`,
        { method: 'POST', body }).then((r) => r.ok)));
    }, mark);
    assert.deepEqual(refusedMarked, refusedMarked.map(() => false));
    await textIs(page, '#stream', 'stream:1,2,3,4,5,6,7,8,9,10:end');
    // An event for a node that is gone: the child is removed, then clicked by id.
    await page.click('#show-child');
    await page.waitForSelector('#late-child');
    const goneId = await page.evaluate(() => document.querySelector('#late-child').__kivId);
    await page.click('#hide-child');
    await page.waitForSelector('#late-child', { state: 'detached' });
    await page.evaluate((id) => window.__kivSendRaw(JSON.stringify({ t: 'event', id, type: 'click', gen: 1 })), goneId);
    await page.click('#click');
    await textIs(page, '#clicks', '2');
    await textIs(page, '#late', 'done');  // the child's task outlived it
  }));

function request(url, headers) {
  return new Promise((resolve, reject) => {
    const req = http.get(url, { headers });
    req.on('response', (res) => { res.resume(); resolve(res.statusCode); });
    req.on('upgrade', (res, socket) => { socket.destroy(); resolve(res.statusCode); });
    req.on('error', reject);
  });
}

test('the page needs the token; the socket needs the token and the Origin', async () => {
  const host = await startHost();
  try {
    const u = new URL(host.url);
    const token = u.searchParams.get('t');
    const upgrade = { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
      'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==' };
    assert.equal(await request(host.url, {}), 200);
    assert.equal(await request(`${u.origin}/`, {}), 403);
    assert.equal(await request(`${u.origin}/?t=${token}x`, {}), 403);
    assert.equal(await request(`${u.origin}/ws?t=${token}`, { ...upgrade, Origin: 'http://evil.example' }), 403);
    assert.equal(await request(`${u.origin}/ws?t=wrong`, { ...upgrade, Origin: u.origin }), 403);
    assert.equal(await request(`${u.origin}/ws?t=${token}`, { ...upgrade, Origin: u.origin }), 101);
  } finally {
    await host.stop();
  }
});
