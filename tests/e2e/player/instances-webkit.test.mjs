// Two starts of the player on one data folder, in the real window: the
// second finds the folder held, says so in both languages and writes
// nothing; the first goes on, and what it wrote comes back after it is
// killed, in a start that takes the folder again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { endProgramsOn, ended, holdStill, programsOn, startDriver, Session } from '../lib/webdriver.mjs';
import { storeListing } from '../lib/store.mjs';
import { fixtures, player } from './player.mjs';

const welcome = "return document.readyState === 'complete' && !!document.querySelector('section.welcome')";
const alreadyOpen = "return document.readyState === 'complete' && !!document.querySelector('section.already-open')";
const TEXTS = {
  en: 'Kivalde is already open on this computer. Go on in the window that is open; you can close this one.',
  fr: 'Kivalde est déjà ouvert sur cet ordinateur. Continuez dans la fenêtre ouverte ; vous pouvez fermer celle-ci.',
};

function environment(home) {
  return { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
    WEBKIT_DISABLE_COMPOSITING_MODE: '1', LANG: 'en_US.UTF-8' };
}

async function openPaper(session, fx, name) {
  await session.type('section.welcome input[type=file]', fx.path('exam-code.kivpack'));
  await session.waitFor("return !!document.querySelector('form.identify')", 'the open form');
  await session.type('#name', name);
  await session.type('#code', fx.manifest.openingCode);
  await session.click('form.identify button[type=submit]');
  await session.waitFor("return !!document.querySelector('section.intro')", 'the intro');
}

const ticked = "return document.querySelectorAll('label.option.checked input:checked').length";
const onSecond = "document.querySelector('#q-title').textContent.includes('2')";

test('a second player on one data folder writes nothing and says so; the first goes on', async () => {
  const fx = fixtures();
  const home = mkdtempSync(join(tmpdir(), 'kiv-player-twice-'));
  const dataHome = join(home, 'data');
  const storeDir = join(dataHome, 'kiv-player');
  const first = await startDriver(environment(home));
  let second = null;
  let a; let b;
  try {
    a = await Session.create(first.base, player(), ['--desktop', '--automation']);
    await a.waitFor(welcome, 'the first window');
    await openPaper(a, fx, 'Ana Lima');
    await a.click('section.intro button.primary');
    await a.waitFor("return !!document.querySelector('#q-title')", 'the question');
    await a.click('fieldset.options label.option');
    await a.waitFor(`${ticked} === 1`, 'the first tick');
    const [holder] = programsOn(dataHome, 'kiv-player-test');
    assert.ok(holder, 'the first player runs');

    // The second start, as a second click on the launcher would make it.
    // Held still meanwhile, so that any write in the store is the second's.
    const goOn = holdStill(holder);
    const before = storeListing(storeDir);
    second = await startDriver(environment(home));
    b = await Session.create(second.base, player(), ['--desktop', '--automation']);
    await b.waitFor(alreadyOpen, 'the second window');
    assert.equal(await b.execute('return document.title'), 'Kivalde');
    assert.deepEqual(await b.execute("return [...document.querySelectorAll('section.already-open p')].map((p) => [p.lang, p.textContent])"),
      [['en', TEXTS.en], ['fr', TEXTS.fr]]);
    assert.equal(await b.execute("return !!document.querySelector('section.welcome, input[type=file]')"), false);
    await b.close();
    b = null;
    second.stop();
    second = null;
    assert.deepEqual(storeListing(storeDir), before, 'the second start wrote nothing');
    await goOn();

    // The first goes on writing: a second answer, on the next question.
    await a.click('button.next');
    await a.waitFor(`return ${onSecond} && document.querySelectorAll('label.option.checked').length === 0`, 'the next question');
    await a.click('fieldset.options label.option');
    await a.waitFor(`${ticked} === 1`, 'the second tick');
    assert.notDeepEqual(storeListing(storeDir), before, 'the first keeps writing');

    // Killed, then started again: the new start takes the folder and the
    // session comes back with both answers.
    process.kill(holder, 'SIGKILL');
    await ended(holder, 'the killed player');
    a = null;
    first.stop();
    const third = await startDriver(environment(home));
    try {
      a = await Session.create(third.base, player(), ['--desktop', '--automation']);
      await a.waitFor(welcome, 'the window of the new start');
      await openPaper(a, fx, 'ana lima');
      await a.textIs('section.intro button.primary', 'Resume');
      await a.click('section.intro button.primary');
      await a.waitFor("return !!document.querySelector('#q-title')", 'the question');
      if (!await a.execute(`return ${onSecond}`)) await a.click('button.next');
      await a.waitFor(`return ${onSecond} && ${ticked.slice(7)} === 1`, 'the answer written after the second start');
    } finally {
      if (a) await a.close().catch(() => {});
      third.stop();
    }
  } finally {
    await endProgramsOn(dataHome, 'kiv-player-test');
    if (b) await b.close().catch(() => {});
    if (a) await a.close().catch(() => {});
    if (second) second.stop();
    first.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  }
});
