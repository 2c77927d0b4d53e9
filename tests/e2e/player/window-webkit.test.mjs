// The player in its real WebKitGTK window, driven by WebKitWebDriver under
// Xvfb: the main road from the package to the correction, then a crash: the
// process killed during the exam and started again on the same data folder
// resumes with the answers (every answer is saved at once, the clock every
// 5 seconds).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDriver, Session } from '../lib/webdriver.mjs';
import { fixtures, player } from './player.mjs';
import { readEntry } from '../lib/store.mjs';

const ready = "return document.readyState === 'complete' && !!document.querySelector('section.welcome')";

function environment(home) {
  return { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
    WEBKIT_DISABLE_COMPOSITING_MODE: '1', LANG: 'en_US.UTF-8' };
}

// The player processes started on this data folder (found by their
// environment, so that nothing else is touched).
function programProcesses(dataHome) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const cmd = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (!cmd.split('\0')[0].endsWith('kiv-player-test')) continue;
      const env = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (env.includes(`XDG_DATA_HOME=${dataHome}`)) out.push(Number(entry));
    } catch {}
  }
  return out;
}

async function openPaper(session, fx, name) {
  await session.type('section.welcome input[type=file]', fx.path('exam-code.kivpack'));
  await session.waitFor("return !!document.querySelector('form.identify')", 'the open form');
  await session.type('#name', name);
  await session.type('#code', fx.manifest.openingCode);
  await session.click('form.identify button[type=submit]');
  await session.waitFor("return !!document.querySelector('section.intro')", 'the intro');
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
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  }
});

test('killed during the exam, started again: the answers are back', async () => {
  const fx = fixtures();
  const home = mkdtempSync(join(tmpdir(), 'kiv-player-crash-'));
  const driver = await startDriver(environment(home));
  let session;
  try {
    session = await Session.create(driver.base, player(), ['--desktop', '--automation']);
    await session.waitFor(ready, 'the welcome screen');
    await openPaper(session, fx, 'Ana Lima');
    await session.click('section.intro button.primary');
    await session.waitFor("return !!document.querySelector('#q-title')", 'the question');
    await session.click('fieldset.options label.option');
    await session.waitFor("return !!document.querySelector('label.option.checked')", 'the tick');
    // Let the clock cross a multiple of 5 seconds, then kill the window's process.
    await new Promise((r) => setTimeout(r, 6500));
    const storeDir = join(home, 'data', 'kiv-player');
    const keys = readdirSync(storeDir).filter((k) => k.startsWith('kiv-session-') && !k.endsWith('-at'));
    assert.equal(keys.length, 1, 'a stored session');
    assert.ok(readEntry(storeDir, keys[0]), 'a stored session that reads whole');
    const pids = programProcesses(join(home, 'data'));
    assert.equal(pids.length, 1);
    process.kill(pids[0], 'SIGKILL');
    session = null;
  } catch (e) {
    if (session) await session.close().catch(() => {});
    driver.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
    throw e;
  }
  driver.stop();
  const again = await startDriver(environment(home));
  try {
    session = await Session.create(again.base, player(), ['--desktop', '--automation']);
    await session.waitFor(ready, 'the welcome screen again');
    await session.waitFor("return !!document.querySelector('section.welcome p.notice')", 'the unfinished copy notice');
    await openPaper(session, fx, 'ana lima');
    await session.textIs('section.intro button.primary', 'Resume');
    await session.click('section.intro button.primary');
    await session.waitFor("return !!document.querySelector('label.option.checked input:checked')", 'the answer back');
  } finally {
    if (session) await session.close().catch(() => {});
    again.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  }
});
