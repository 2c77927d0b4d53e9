// One road of the test application in the real DesktopHost window, driven by
// WebKitWebDriver (run under xvfb-run).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { appBinary } from './lib/testapp.mjs';
import { startDriver, Session } from './lib/webdriver.mjs';

test('the road through the real window', async () => {
  const home = mkdtempSync(join(tmpdir(), 'kiv-ui-webkit-'));
  const env = { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
    WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
  const driver = await startDriver(env);
  let session;
  try {
    session = await Session.create(driver.base, appBinary(), ['--desktop', '--automation']);
    await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('#clicks')",
      'the page');
    assert.equal(await session.execute('return location.href'), 'kiv://app/');
    assert.equal(await session.execute('return window.isSecureContext'), true);

    for (let i = 0; i < 5; i++) await session.click('#click');
    await session.textIs('#clicks', '5');

    await session.type('#typed', 'typed in webkit');
    await session.textIs('#typed-echo', 'typed in webkit');

    await session.click('#refuse');
    await session.textIs('#refusals', '1');
    await session.waitFor("return !document.querySelector('#refuse').checked", 'the refused box unticked');

    await session.click('#color-green');
    await session.textIs('#color', 'green');

    // A registered sound, asked for in part as the web view's media player
    // asks: the byte range is answered as one, from the window's own address.
    const part = await session.execute(`return fetch(document.querySelector('#sound').src, { headers: { Range: 'bytes=0-3' } })
      .then(async (r) => [r.status, r.headers.get('content-range'), new TextDecoder().decode(await r.arrayBuffer())]);`);
    assert.deepEqual(part, [206, 'bytes 0-3/8044', 'RIFF']);

    // A picked file reaches the program, handed over by the page's own
    // request to the window.
    const picked = join(home, 'picked.bin');
    const bytes = Buffer.alloc(300000);
    for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31) & 255;
    writeFileSync(picked, bytes);
    await session.execute("document.querySelector('#file').scrollIntoView(); return true");
    await session.type('#file', picked);
    await session.textIs('#file-info', `picked.bin:${bytes.length}:${bytes.reduce((a, b) => a + b, 0)};`);

    // The clipboard is granted to the program's own page.
    await session.click('#clip');
    await session.textIs('#script-out', 'clip:typed in webkit');

    await session.click('#ask');
    await session.textIs('#script-out', 'answer:42');
    await session.click('#stream-start');
    await session.textIs('#stream', 'stream:1,2,3,4,5,6,7,8,9,10:end');

    await session.click('#ls-save');
    await session.textIs('#stored', 'ls-saved');
    await session.click('#idb-save');
    await session.textIs('#stored', 'idb-saved');
    await session.execute('location.reload()');
    await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('#clicks')"
      + " && document.querySelector('#clicks').textContent === '0'", 'the reloaded page');
    await session.click('#ls-load');
    await session.textIs('#stored', 'ls:typed in webkit');
    await session.click('#idb-load');
    await session.textIs('#stored', 'idb:typed in webkit');

    // window.confirm(): the page waits for the answer, the program does not.
    await session.click('#confirm');
    for (let i = 0; ; i++) {
      try { await session.acceptAlert(); break; } catch (e) { if (i > 100) throw e; }
      await new Promise((r) => setTimeout(r, 50));
    }
    await session.textIs('#script-out', 'confirm:yes');

    // window.print() opens the host's print dialog without blocking the page.
    await session.click('#print');
    await session.textIs('#script-out', 'print:printed');
    await session.click('#click');
    await session.textIs('#clicks', '1');

    // Navigation away is refused: the page stays.
    await session.execute("const a = document.createElement('a'); a.href = 'https://example.com/'; document.body.append(a); a.click();");
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await session.execute('return location.href'), 'kiv://app/');

    // Texts past ASCII reach the window's page as they are (the window's
    // messages travel in ASCII, those characters escaped).
    await session.type('#typed', ' d\u00e9j\u00e0 \u201c\u20ac\u201d \u00b7');
    await session.waitFor("return document.querySelector('#typed-echo').textContent.endsWith('d\u00e9j\u00e0 \u201c\u20ac\u201d \u00b7')",
      'the typed text past ASCII echoed');
  } finally {
    if (session) await session.close().catch(() => {});
    driver.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  }
});
