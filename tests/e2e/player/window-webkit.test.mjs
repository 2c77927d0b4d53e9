// The player in its real WebKitGTK window, driven by WebKitWebDriver under
// Xvfb: the main road from the package to the correction, then a table of
// crashes: the process killed at chosen moments of the exam and started again
// on the same data folder gets back every answer whose write had returned,
// and the sealed copy once "Copy finished" was drawn (each answer is written
// to disk before its handler returns, the clock every 5 seconds).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ended, programsOn, startDriver, Session } from '../lib/webdriver.mjs';
import { expectRefused, reachOutside } from '../lib/policy.mjs';
import { fixtures, openCopy, player } from './player.mjs';
import { readEntry } from '../lib/store.mjs';
import { removeHome } from '../lib/processes.mjs';

const ready = "return document.readyState === 'complete' && !!document.querySelector('section.welcome')";

function environment(home) {
  return { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
    WEBKIT_DISABLE_COMPOSITING_MODE: '1', LANG: 'en_US.UTF-8' };
}

// The player's own process on this data folder.
const playerOn = (dataHome) => programsOn(dataHome, 'kiv-player-test');

async function openPaper(session, fx, name, toIntro = true) {
  await session.type('section.welcome input[type=file]', fx.path('exam-code.kivpack'));
  await session.waitFor("return !!document.querySelector('form.identify')", 'the open form');
  await session.type('#name', name);
  await session.type('#code', fx.manifest.openingCode);
  await session.click('form.identify button[type=submit]');
  if (toIntro) await session.waitFor("return !!document.querySelector('section.intro')", 'the intro');
}

test('the main road in the real window', async () => {
  const fx = fixtures();
  const home = mkdtempSync(join(tmpdir(), 'kiv-player-webkit-'));
  const driver = await startDriver(environment(home));
  let session;
  try {
    session = await Session.create(driver.base, player(), ['--desktop', '--automation']);
    await session.waitFor(ready, 'the welcome screen');
    assert.equal(await session.execute('return document.title'), 'Kivalde');
    assert.equal(await session.execute("return document.querySelector('.fingerprint')"), null);
    await openPaper(session, fx, 'Ana Lima');
    assert.equal(await session.execute("return document.querySelector('header .brand').textContent"), fx.manifest.title);
    await session.click('section.intro button.primary');
    await session.waitFor("return !!document.querySelector('#q-title')", 'the question');
    // The question's picture comes from the program's own address, under
    // the page's policy, and nothing the page tries reaches another host.
    await session.waitFor("const i = document.querySelector('img[src]'); return !!i && i.complete && i.naturalWidth > 0",
      'the picture');
    assert.match(await session.execute("return document.querySelector('img[src]').src"),
      /^kiv:\/\/app\/media\/[0-9a-f]{32}\/half\.png$/);
    assert.equal(await session.execute("return /data:(image|audio|video)\\//.test(document.documentElement.outerHTML)"), false);
    await expectRefused(async (origin) => {
      await session.execute(`window.__kivProbe = null; (${reachOutside.toString()})(${JSON.stringify(origin)})
        .then((r) => { window.__kivProbe = r; }); return true;`);
      await session.waitFor('return !!window.__kivProbe', 'the attempts to reach outside');
      return session.execute('return window.__kivProbe');
    });
    await session.click('fieldset.options label.option');
    await session.waitFor("return !!document.querySelector('label.option.checked')", 'the tick');
    await session.click('#finish');
    await session.waitFor("return !!document.querySelector('.confirm')", 'the dialog');
    await session.click('.confirm button.primary');
    await session.waitFor("return !!document.querySelector('section.submitted')", 'the copy screen');
    await session.textIs('section.submitted h1', 'Copy finished');
  } finally {
    if (session) await session.close().catch(() => {});
    driver.stop();
    await removeHome(home);
  }
});

// The moments of the crash table. `act` runs from the first question with
// its first option ticked and returns once the moment is reached; the kill
// follows at once.
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function handIn(session) {
  await session.click('#finish');
  await session.waitFor("return !!document.querySelector('.confirm')", 'the dialog');
  await session.click('.confirm button.primary');
}

const moments = [
  { name: 'right after an answer', act: async () => {} },
  {
    // The clock's own save every 5 seconds: the kill comes as soon as the
    // stored session changes after the answer, while its stamp may still be
    // on its way.
    name: 'during an autosave',
    act: async (session, storeDir, key) => {
      const before = readEntry(storeDir, key);
      for (let i = 0; i < 4000; i++) {
        const now = readEntry(storeDir, key);
        if (now && before && !now.equals(before)) return;
        await sleep(5);
      }
      throw new Error('the clock never saved the session');
    },
  },
  ...[0, 50, 150, 250].map((ms) => ({
    name: `${ms} ms after Hand in`,
    act: async (session) => { await handIn(session); await sleep(ms); },
  })),
  {
    name: 'with the save dialog open',
    act: async (session) => {
      await handIn(session);
      await session.waitFor("return !!document.querySelector('section.submitted')", 'the copy screen');
      await session.click('section.submitted button.primary');
      await sleep(1500);
    },
  },
];

function sessionKey(storeDir) {
  const keys = readdirSync(storeDir).filter((k) => k.startsWith('kiv-session-') && !/-(at|copy|saved)$/.test(k));
  assert.equal(keys.length, 1, `one stored session: ${keys}`);
  return keys[0];
}

// The answers of the sealed copy kept in the store.
function storedCopyAnswers(storeDir, key, home) {
  const copy = readEntry(storeDir, `${key}-copy`);
  if (!copy) return null;
  const file = join(home, 'kept.kivres');
  writeFileSync(file, Buffer.from(copy.toString('latin1'), 'base64'));
  return openCopy(file).answers;
}

for (const moment of moments) {
  test(`killed ${moment.name}, started again: what was written comes back`, async () => {
    const fx = fixtures();
    const home = mkdtempSync(join(tmpdir(), 'kiv-player-crash-'));
    const storeDir = join(home, 'data', 'kiv-player');
    let driver = await startDriver(environment(home));
    let session;
    let copyDrawn = false;
    let key;
    try {
      session = await Session.create(driver.base, player(), ['--desktop', '--automation']);
      await session.waitFor(ready, 'the welcome screen');
      await openPaper(session, fx, 'Ana Lima');
      await session.click('section.intro button.primary');
      await session.waitFor("return !!document.querySelector('#q-title')", 'the question');
      await session.click('fieldset.options label.option');
      // Drawn once the handler ran, and the handler writes before it returns.
      await session.waitFor("return !!document.querySelector('label.option.checked')", 'the tick');
      key = sessionKey(storeDir);
      await moment.act(session, storeDir, key);
      copyDrawn = await session.execute("return !!document.querySelector('section.submitted h1')").catch(() => false);
      console.log(`${moment.name}: "Copy finished" drawn before the kill: ${copyDrawn}`);
      const pids = playerOn(join(home, 'data'));
      assert.equal(pids.length, 1);
      process.kill(pids[0], 'SIGKILL');
      // The next start takes the data folder once this one has let it go.
      await ended(pids[0], 'the killed player');
      session = null;
    } catch (e) {
      if (session) await session.close().catch(() => {});
      driver.stop();
      await removeHome(home);
      throw e;
    }
    driver.stop();

    try {
      // On disk, before the program runs again: the answer, and the sealed
      // copy once "Copy finished" was drawn.
      assert.ok(readEntry(storeDir, key), 'the session reads whole');
      const kept = storedCopyAnswers(storeDir, key, home);
      const answered = (answers) => !!answers && answers.some((a) => a.options.length === 1);
      if (copyDrawn) assert.ok(answered(kept), 'the sealed copy with the answer');
      assert.equal(readEntry(storeDir, `${key}-saved`), null, 'never saved');

      driver = await startDriver(environment(home));
      session = await Session.create(driver.base, player(), ['--desktop', '--automation']);
      await session.waitFor(ready, 'the welcome screen again');
      await openPaper(session, fx, 'ana lima', false);
      await session.waitFor("return !!document.querySelector('section.intro, section.submitted')", 'the screen of the copy');
      const finished = await session.execute("return !!document.querySelector('section.submitted')");
      if (copyDrawn) assert.ok(finished, 'the handed-in copy opens on its copy screen');
      if (finished) {
        // The same sealed copy, offered again, not yet saved.
        assert.ok(answered(storedCopyAnswers(storeDir, key, home)), 'the copy offered again holds the answer');
        await session.waitFor("return !!document.querySelector('section.submitted p.notice.warn')", 'the reminder to save');
      } else {
        await session.textIs('section.intro button.primary', 'Resume');
        await session.click('section.intro button.primary');
        await session.waitFor("return !!document.querySelector('label.option.checked input:checked')", 'the answer back');
      }
    } finally {
      if (session) await session.close().catch(() => {});
      driver.stop();
      await removeHome(home);
    }
  });
}
