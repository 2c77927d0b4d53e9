// Two starts of the studio on one data folder, in the real window: the
// second finds the folder held, says so in both languages and writes
// nothing; the first goes on, and its draft comes back after it is killed,
// in a start that takes the folder again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { endProgramsOn, ended, holdStill, programsOn, startDriver, Session } from '../lib/webdriver.mjs';
import { paperOf, readEntry, storeListing } from '../lib/store.mjs';
import { studio } from './studio.mjs';

const TEXTS = {
  en: 'Kivalde Studio is already open on this computer. Go on in the window that is open; you can close this one.',
  fr: 'Kivalde Studio est déjà ouvert sur cet ordinateur. Continuez dans la fenêtre ouverte ; vous pouvez fermer celle-ci.',
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const statement = "const t = document.querySelector('.statement textarea'); return t ? t.value : null;";
const setStatement = (text) => "const t = document.querySelector('.statement textarea');"
  + ` t.value = ${JSON.stringify(text)}; t.dispatchEvent(new Event('input', { bubbles: true }));`;

async function openStudio(driver, ready = '.studio-main .statement textarea') {
  const session = await Session.create(driver.base, studio(), ['--desktop', '--automation']);
  await session.waitFor(`return document.readyState === 'complete' && !!document.querySelector(${JSON.stringify(ready)})`,
    ready, 30000);
  return session;
}

async function stored(storeDir, words) {
  for (let i = 0; i < 600; i++) {
    const b = readEntry(storeDir, 'current');
    if (b && paperOf(b).includes(`${words}\n`)) return;
    await sleep(50);
  }
  throw new Error(`the draft with "${words}" was never stored`);
}

test('a second studio on one data folder writes nothing and says so; the first goes on', async () => {
  const home = mkdtempSync(join(tmpdir(), 'kiv-studio-twice-'));
  const dataHome = join(home, 'data');
  const storeDir = join(dataHome, 'kiv-studio');
  const env = { ...process.env, XDG_DATA_HOME: dataHome, XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'), WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
  const first = await startDriver(env);
  let second = null;
  let a; let b;
  try {
    a = await openStudio(first);
    await a.execute(setStatement('Which gas do plants give off'));
    await stored(storeDir, 'Which gas do plants give off');
    const [holder] = programsOn(dataHome, 'kiv-studio-test');
    assert.ok(holder, 'the first studio runs');

    // Held still meanwhile, so that any write in the store is the second's.
    const goOn = holdStill(holder);
    const before = storeListing(storeDir);
    second = await startDriver(env);
    b = await openStudio(second, 'section.already-open');
    assert.equal(await b.execute('return document.title'), 'Kivalde Studio');
    assert.deepEqual(await b.execute("return [...document.querySelectorAll('section.already-open p')].map((p) => [p.lang, p.textContent])"),
      [['en', TEXTS.en], ['fr', TEXTS.fr]]);
    assert.equal(await b.execute("return !!document.querySelector('.statement, .studio-top')"), false);
    await b.close();
    b = null;
    second.stop();
    second = null;
    assert.deepEqual(storeListing(storeDir), before, 'the second start wrote nothing');
    await goOn();

    // The first goes on, and is the one whose draft is kept.
    await a.execute(setStatement('Which gas do plants give off at night?'));
    await stored(storeDir, 'Which gas do plants give off at night?');
    process.kill(holder, 'SIGKILL');
    await ended(holder, 'the killed studio');
    a = null;
    first.stop();

    const third = await startDriver(env);
    try {
      a = await openStudio(third);
      await a.textIs('.status-line [role="status"] > span', 'Your draft was restored from this computer.');
      assert.equal(await a.execute(statement), 'Which gas do plants give off at night?');
    } finally {
      if (a) await a.close().catch(() => {});
      third.stop();
    }
  } finally {
    await endProgramsOn(dataHome, 'kiv-studio-test');
    if (b) await b.close().catch(() => {});
    if (a) await a.close().catch(() => {});
    if (second) second.stop();
    first.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  }
});
