// The whole road in the real WebKitGTK windows (WebKitWebDriver under
// xvfb-run, one session at a time): the studio publishes a paper with both
// codes through its native save dialog; the player opens the package with the
// opening code, a candidate answers, hands in and saves the copy through its
// dialog, and the end code opens the correction; the studio, started again on
// its data folder, unlocks the identity it kept, takes the package it
// remembered and the copy, and shows the same mark.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ended, programsOn, startDriver, Session } from '../lib/webdriver.mjs';
import { TWO_THEMES } from './write-helpers.mjs';
import { PHRASE, REPORT_PAPER, makeFixtures, studio } from './correct-helpers.mjs';
import { player } from '../player/player.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function home(dir, name) {
  return { ...process.env, XDG_DATA_HOME: join(dir, name, 'data'), XDG_CACHE_HOME: join(dir, name, 'cache'),
    XDG_CONFIG_HOME: join(dir, name, 'config'), WEBKIT_DISABLE_COMPOSITING_MODE: '1', LANG: 'en_US.UTF-8' };
}

function windows(env) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '.'], { env }).toString().trim().split('\n');
  } catch { return []; }
}

// Clicks through `click` (a script), then answers the native save dialog with `target`.
async function saveThroughDialog(session, env, click, target) {
  const before = windows(env);
  await session.execute(click);
  let dialog;
  for (let i = 0; i < 300 && !dialog; i++) {
    dialog = windows(env).find((w) => !before.includes(w));
    if (!dialog) await sleep(100);
  }
  assert.ok(dialog, `the save dialog for ${target}`);
  // Typed once the dialog holds the focus (its name field takes it as it is shown).
  execFileSync('xdotool', ['windowfocus', '--sync', dialog, 'key', 'ctrl+a', 'type', '--delay', '5', target], { env, timeout: 30000 });
  execFileSync('xdotool', ['key', 'Return'], { env });
  for (let i = 0; i < 200 && !existsSync(target); i++) await sleep(50);
  assert.ok(existsSync(target), `${target} written`);
}

const view = (n) => `document.querySelectorAll('.spaces button')[${n}].click();`;

test('studio publishes, player takes, studio corrects, in the real windows', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'kiv-road-webkit-'));
  const studioEnv = home(dir, 'studio');
  const playerEnv = home(dir, 'player');
  const fx = makeFixtures(REPORT_PAPER, []);
  writeFileSync(join(dir, 'teacher.kivid'), fx['teacher.kivid']);
  writeFileSync(join(dir, 'fixture.zuv.md'), TWO_THEMES);
  const pack = join(dir, 'fixture.kivpack');
  const copy = join(dir, 'ada.kivres');
  let session;
  let driver = await startDriver(studioEnv);
  try {
    // Publishing, with the identity file of the fixtures (kept in the window's storage).
    session = await Session.create(driver.base, studio(), ['--desktop', '--automation']);
    await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('.studio-main')", 'the studio', 30000);
    await session.type('.studio-top label.file input[type="file"]', join(dir, 'fixture.zuv.md'));
    await session.waitFor("return document.querySelectorAll('.question-list .q-item').length === 3", 'the paper');
    await session.execute(view(2));
    await session.waitFor("return !!document.querySelector('.publish')", 'the Publish view');
    await session.type('.identity input[accept=".kivid"]', join(dir, 'teacher.kivid'));
    await session.waitFor("return !!document.querySelector('#id-pass')", 'the unlock form');
    await session.type('#id-pass', PHRASE);
    await session.click('form.unlock button[type=submit]');
    await session.waitFor("return !!document.querySelector('.identity .notice strong.mono')", 'the identity', 30000);
    const fingerprint = await session.execute("return document.querySelector('.identity .notice strong.mono').textContent");
    await session.execute("document.querySelectorAll('.publish label.check.indent input')[0].click();");
    await session.waitFor("return document.querySelectorAll('.publish label.check.indent input')[0].checked", 'the opening code box');
    await session.execute("document.querySelectorAll('.publish label.check.indent input')[1].click();");
    await session.waitFor("return document.querySelectorAll('.publish label.check.indent input')[1].checked", 'the end code box');
    await saveThroughDialog(session, studioEnv, "document.querySelector('.publish button.primary[data-icon=text]').click();", pack);
    await session.waitFor("return !!document.querySelector('.room-sheet dd.room-code')", 'the room sheet');
    const openingCode = await session.execute("return document.querySelector('.room-sheet dd.room-code').textContent");
    const endCode = await session.execute("return document.querySelector('.result .end-code').textContent");
    await session.close();
    session = null;
    driver.stop();

    // Taking the paper.
    driver = await startDriver(playerEnv);
    session = await Session.create(driver.base, player(), ['--desktop', '--automation']);
    await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('section.welcome')", 'the player', 30000);
    await session.type('section.welcome input[type=file]', pack);
    await session.waitFor("return !!document.querySelector('form.identify')", 'the open form');
    assert.equal(await session.execute("return document.querySelector('.fingerprint strong').textContent"), fingerprint);
    await session.type('#name', 'Ada Lovelace');
    await session.type('#code', openingCode);
    await session.click('form.identify button[type=submit]');
    await session.waitFor("return !!document.querySelector('section.intro')", 'the intro', 30000);
    await session.click('section.intro button.primary');
    await session.waitFor("return !!document.querySelector('#q-title')", 'the question');
    await session.click('fieldset.options label.option');
    await session.waitFor("return !!document.querySelector('label.option.checked')", 'the tick');
    await session.click('#finish');
    await session.waitFor("return !!document.querySelector('.confirm')", 'the dialog');
    await session.click('.confirm button.primary');
    await session.waitFor("return !!document.querySelector('section.submitted')", 'the copy screen');
    await saveThroughDialog(session, playerEnv, "document.querySelector('section.submitted button.primary').click();", copy);
    await session.waitFor("return !!document.querySelector('#end')", 'the end code field');
    await session.type('#end', endCode);
    await session.click('section.submitted form button[type=submit]');
    await session.waitFor("return !!document.querySelector('section.review .score-mark')", 'the correction', 30000);
    const playerMark = await session.execute("return document.querySelector('.score-mark').textContent");
    await session.close();
    session = null;
    driver.stop();

    // Correcting, in the studio started again on its data folder, once the
    // first studio has ended: until then it holds the folder.
    for (const pid of programsOn(studioEnv.XDG_DATA_HOME, 'kiv-studio-test')) await ended(pid, 'the first studio');
    driver = await startDriver(studioEnv);
    session = await Session.create(driver.base, studio(), ['--desktop', '--automation']);
    await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('.studio-main')", 'the studio again', 30000);
    await session.execute(view(3));
    await session.waitFor("return !!document.querySelector('.correct #id-pass')", 'the kept identity');
    await session.waitFor("return !!document.querySelector('.intake .notice.warn')", 'the remembered package waiting');
    await session.type('#id-pass', PHRASE);
    await session.click('form.unlock button[type=submit]');
    await session.waitFor("return document.querySelector('.intake p strong')?.textContent === 'Paper: Fixture'", 'the package opened', 30000);
    await session.type('.intake input[accept=".kivres"]', copy);
    await session.waitFor("return !!document.querySelector('table.marks tbody tr')", 'the marks');
    assert.equal(await session.execute("return document.querySelector('table.marks tbody th').textContent"), 'Ada Lovelace');
    const studioMark = await session.execute("return document.querySelector('table.marks tbody td.num').textContent");
    assert.equal(playerMark.replace(',', '.'), `${studioMark.replace(',', '.')} / 20`);
  } finally {
    if (session) await session.close().catch(() => {});
    driver.stop();
    rmSync(dir, { recursive: true, force: true, maxRetries: 10 });
  }
});
