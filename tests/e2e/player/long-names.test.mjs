// Candidates' names of any length are kept: a name of 1 to 1,000 letters,
// Latin or Cyrillic, is answered under, the program is killed, and the start
// on the same data folder resumes the copy with its answer (the session's
// key holds the name, so a long one passes a file name's 255 bytes).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { dirname } from 'node:path';
import { launch, startHost } from '../lib/host.mjs';
import { T, fixtures, openForm, pick, player, ready, textIs, tick } from './player.mjs';

const letters = { latin: 'abcdefghij', cyrillic: 'абвгдежзий' };
const nameOf = (script, n) => Array.from({ length: n }, (_, i) => letters[script][i % 10]).join('');

async function onHost(browser, host, body) {
  const context = await browser.newContext({ locale: 'en-US' });
  try {
    const page = await context.newPage();
    await page.goto(host.url);
    await page.waitForSelector(ready);
    await body(page);
  } finally {
    await context.close();
  }
}

test('names of any length: answered, killed, resumed', async () => {
  const fx = fixtures();
  const browser = await launch();
  try {
    for (const script of Object.keys(letters)) {
      for (const n of [1, 100, 200, 1000]) {
        const name = nameOf(script, n);
        const what = `${n} ${script} letters`;
        const first = await startHost(player());
        const storeDir = first.storeDir;
        try {
          await onHost(browser, first, async (page) => {
            await pick(page, 'exam-code.kivpack');
            await openForm(page, { name, code: fx.manifest.openingCode });
            await page.waitForSelector('section.intro');
            await page.click('section.intro button.primary');
            await page.waitForSelector('#q-title');
            await tick(page, 0);
            await page.waitForSelector('label.option.checked');
            // A tick of the clock, which stores the session too, passes
            // without a word.
            const at = await page.textContent('[role=timer] .clock-value');
            await page.waitForFunction((t) => document.querySelector('[role=timer] .clock-value').textContent !== t, at);
            assert.equal(await page.locator('.live p.notice').count(), 0, 'no notice');
            await first.crash();
          });
          const again = await startHost(player(), { storeDir });
          try {
            await onHost(browser, again, async (page) => {
              await textIs(page, 'section.welcome p.notice', T.en.unfinished(fx.manifest.title));
              await pick(page, 'exam-code.kivpack');
              await openForm(page, { name: name.toUpperCase(), code: fx.manifest.openingCode });
              await page.waitForSelector('section.intro');
              await textIs(page, 'section.intro button.primary', T.en.resume);
              await page.click('section.intro button.primary');
              await page.waitForSelector('label.option.checked input:checked', { timeout: 15000 });
            });
          } finally {
            await again.stop();
          }
        } catch (e) {
          throw new Error(`${what}: ${e.message}`);
        } finally {
          await first.stop();
          rmSync(dirname(storeDir), { recursive: true, force: true, maxRetries: 10 });
        }
      }
    }
  } finally {
    await browser.close();
  }
});
