// The test application's events through the test host in headless Chromium.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { withApp, startHost, textIs } from './lib/testapp.mjs';

test('clicks while the timer redraws every 100 ms are never lost', () => withApp('clicks', async ({ page }) => {
  const before = Number(await page.textContent('#ticks'));
  for (let i = 0; i < 40; i++) await page.click('#click');
  await textIs(page, '#clicks', '40');
  assert.ok(Number(await page.textContent('#ticks')) > before, 'the timer kept redrawing');
  await page.waitForFunction(() => document.querySelector('#effect').textContent.startsWith('seen 40 '));
}));

test('fast typing is never eaten, and a refused change is set back', () => withApp('typing', async ({ page }) => {
  const words = 'the quick brown fox jumps over the lazy dog';
  await page.locator('#typed').pressSequentially(words, { delay: 0 });
  await textIs(page, '#typed-echo', words);
  assert.equal(await page.inputValue('#typed'), words);
  await textIs(page, '#words', '9');
  await page.locator('#nodigits').pressSequentially('a1b2c3', { delay: 0 });
  await page.waitForFunction(() => document.querySelector('#nodigits').value === 'abc');
}));

test('a refused checkbox click leaves the box unticked; radios and selects follow the program', () =>
  withApp('controls', async ({ page }) => {
    await page.click('#refuse');
    await textIs(page, '#refusals', '1');
    await page.waitForFunction(() => !document.querySelector('#refuse').checked);
    await page.click('#refuse');
    await textIs(page, '#refusals', '2');
    await page.waitForFunction(() => !document.querySelector('#refuse').checked);

    await page.click('#accept');
    await page.waitForFunction(() => document.querySelector('#accept').checked);

    await page.click('#color-green');
    await textIs(page, '#color', 'green');
    await page.click('#color-blue');  // refused by the program
    await page.waitForFunction(() => document.querySelector('#color-green').checked
      && !document.querySelector('#color-blue').checked);

    await page.selectOption('#size', 'l');
    await textIs(page, '#size-out', 'l');
  }));

test('submit is prevented, focus and keys arrive with their modifiers', () => withApp('form', async ({ page }) => {
  const url = page.url();
  await page.fill('#form-field', 'x');
  await page.press('#form-field', 'Enter');
  await page.click('#form-submit');
  await textIs(page, '#submits', '2');
  assert.equal(page.url(), url, 'the page did not navigate');
  await page.focus('#focus-me');
  await textIs(page, '#focused', 'focus-me');
  await page.keyboard.press('Control+Shift+KeyK');
  await textIs(page, '#key', 'K+ctrl+shift');
  await page.keyboard.press('ArrowLeft');
  await textIs(page, '#key', 'ArrowLeft');
}));

test('drag and drop of keyed items keeps their nodes', () => withApp('drag', async ({ page }) => {
  await page.evaluate(() => { document.querySelector('#item-c').kivMark = 'same node'; });
  await page.dragAndDrop('#item-c', '#item-a');
  await page.waitForFunction(() => [...document.querySelectorAll('#items li')].map((l) => l.dataset.key).join('') === 'cabd');
  assert.equal(await page.evaluate(() => document.querySelector('#item-c').kivMark), 'same node');
  await textIs(page, '#drag-log', 'start:c end');
  await page.click('#reverse');
  await page.waitForFunction(() => [...document.querySelectorAll('#items li')].map((l) => l.dataset.key).join('') === 'dbac');
  assert.equal(await page.evaluate(() => document.querySelector('#item-c').kivMark), 'same node');
  await page.click('#add');
  await page.click('#remove-first');
  await page.waitForFunction(() => [...document.querySelectorAll('#items li')].map((l) => l.dataset.key).join('') === 'n4bac');
}));

test("a file input's bytes reach the program, handed over apart from the messages", () => withApp('file', async ({ page }) => {
  // Every message the page sends, to see that none carries the bytes, and
  // every hand-over request, to see that small files share them.
  const sent = [];
  page.on('websocket', (ws) => ws.on('framesent', (f) => sent.push(String(f.payload))));
  let requests = 0;
  page.on('request', (r) => { if (new URL(r.url()).pathname === '/hand-over') requests += 1; });
  await page.reload();
  await page.waitForSelector('#file');
  // Every question for a size: in the window each is a round trip to the
  // web view's own process, so a batch is weighed whole, not file by file.
  await page.evaluate(() => {
    const size = Object.getOwnPropertyDescriptor(Blob.prototype, 'size');
    window.sizesAsked = 0;
    Object.defineProperty(Blob.prototype, 'size', {
      configurable: true,
      get() { window.sizesAsked += 1; return size.get.call(this); },
    });
  });
  const big = Buffer.alloc(3 << 20);
  for (let i = 0; i < big.length; i++) big[i] = (i * 7919) & 255;
  // Many small files of sizes that differ (a newline and digits among their
  // bytes, as a size line has), with an empty one and a large one among them.
  const many = Array.from({ length: 60 }, (_, k) => ({
    name: `copy-${k}.bin`, buffer: Buffer.from(Array.from({ length: (k * 37) % 500 }, (_, i) => (i % 3 ? 10 : 48 + (i + k) % 10))),
  }));
  many.splice(30, 0, { name: 'big-in-the-middle.bin', buffer: big });
  // A large file right after the first batch: the requests after it are put
  // together while it travels, and it must still be waited for.
  const early = [...many.slice(0, 16), { name: 'big-after-one-batch.bin', buffer: big }, ...many.slice(16, 26)];
  const cases = [
    { files: [{ name: 'data.bin', buffer: Buffer.from([0, 1, 2, 250, 255, 10, 13]) }], most: 1 },
    { files: [{ name: 'empty.bin', buffer: Buffer.alloc(0) }], most: 1 },
    { files: [{ name: 'big.bin', buffer: big }], most: 1 },
    // Sixty small files: a few requests (the first ones short), not sixty.
    { files: many, most: 5 },
    { files: early, most: 3 },
    // Two hundred small files: weighed a batch at a time.
    { files: Array.from({ length: 200 }, (_, k) => ({ name: `c${k}.bin`, buffer: Buffer.from(`copy ${k}`) })),
      most: 5, sizes: 8 },
  ];
  for (const { files, most, sizes } of cases) {
    requests = 0;
    await page.evaluate(() => { window.sizesAsked = 0; });
    await page.setInputFiles('#file', files.map((f) => ({ ...f, mimeType: 'application/octet-stream' })));
    const want = files.map((f) => `${f.name}:${f.buffer.length}:${f.buffer.reduce((a, b) => a + b, 0)};`).join('');
    await textIs(page, '#file-info', want);
    assert.ok(requests <= most, `${files.length} files took ${requests} requests`);
    if (sizes) {
      const asked = await page.evaluate(() => window.sizesAsked);
      assert.ok(asked <= sizes, `${files.length} files took ${asked} questions for a size`);
    }
  }
  // A file named in a message takes its name and id, under a hundred characters.
  const longest = Math.max(...sent.map((m) => m.length - 100 * (JSON.parse(m).files || []).length));
  assert.ok(longest < 4096, `a message of ${longest} characters beside its files' names left the page`);
}));

test('markup: inline SVG, static style, custom properties, raw and escaped text', () => withApp('markup', async ({ page }) => {
  assert.equal(await page.evaluate(() => document.querySelector('#logo').namespaceURI), 'http://www.w3.org/2000/svg');
  // A registered sound plays from the test host's address for it.
  await page.waitForFunction(() => document.querySelector('#sound').readyState >= 1);
  assert.equal(await page.evaluate(() => document.querySelector('#sound').duration), 1);
  assert.match(await page.getAttribute('#sound', 'src'), /^\/media\/[0-9a-f]{32}\/silence\.wav$/);
  assert.equal(await page.evaluate(() => document.querySelector('#logo circle') instanceof SVGCircleElement), true);
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#swatch')).color), 'rgb(204, 0, 0)');
  assert.ok(await page.evaluate(() => document.querySelector('style').textContent.length > 5000));
  assert.equal(await page.textContent('#raw-em'), 'raw');
  assert.equal(await page.evaluate(() => document.querySelector('#escaped b')), null);
  assert.equal(await page.textContent('#escaped'), '<b>not bold</b>');
  const draws = await page.textContent('#child-draws');
  await page.click('#click');
  await textIs(page, '#clicks', '1');
  assert.equal(await page.textContent('#child-draws'), draws, 'a component with equal props is not drawn again');
}));

test('saving writes into the folder the test named; a name outside it fails', () => withApp('save', async ({ page, host }) => {
  await page.fill('#typed', 'file body');
  await textIs(page, '#typed-echo', 'file body');
  await page.click('#save');
  await textIs(page, '#save-status', 'saved');
  assert.equal(readFileSync(join(host.saveDir, 'saved.txt'), 'utf8'), 'file body');
  await page.click('#save-bad');
  await textIs(page, '#save-status', 'failed');
  // A test can make the next dialog answer as a user or a full disk would.
  for (const answer of ['cancelled', 'failed']) {
    await page.fill('#typed', `not ${answer}`);
    await textIs(page, '#typed-echo', `not ${answer}`);
    host.nextSave(answer);
    await page.click('#save');
    await textIs(page, '#save-status', answer);
    assert.equal(readFileSync(join(host.saveDir, 'saved.txt'), 'utf8'), 'file body', 'nothing written');
  }
  await page.click('#save');
  await textIs(page, '#save-status', 'saved');
  assert.equal(readFileSync(join(host.saveDir, 'saved.txt'), 'utf8'), 'not failed', 'only the next save answered so');
}));

test('fixture files are served to the page under /files/, plain names only', async () => {
  const host = await startHost({ files: { 'paper.bin': Buffer.from([0, 1, 2, 255]) } });
  try {
    const origin = new URL(host.url).origin;
    const ok = await fetch(`${origin}/files/paper.bin`);
    assert.equal(ok.status, 200);
    assert.deepEqual([...new Uint8Array(await ok.arrayBuffer())], [0, 1, 2, 255]);
    // Refused one way or another (libsoup answers some of them itself).
    for (const bad of ['/files/missing.bin', '/files/..%2F..%2Fetc%2Fpasswd', '/files/', '/files/%2Fetc%2Fpasswd'])
      assert.notEqual((await fetch(`${origin}${bad}`)).status, 200, bad);
  } finally {
    await host.stop();
  }
});

test('signals of any type: enums, optionals, shared records; children props', () => withApp('values', async ({ page }) => {
  await page.click('#mode');
  await textIs(page, '#mode-out', 'fancy');
  await page.click('#maybe');
  await textIs(page, '#maybe-out', '7');
  await page.click('#maybe');
  await textIs(page, '#maybe-out', 'none');
  await page.click('#record');
  await page.click('#record');
  await textIs(page, '#record-out', 'record v3');
  assert.equal(await page.textContent('#panel h3'), 'Panel');
  assert.equal(await page.textContent('#panel-child'), 'given as a child');
}));
