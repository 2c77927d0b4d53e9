// A file picked where a paper is expected, that is no paper: the candidate is
// told what it is (their own sealed copy, a teacher's identity, an empty
// file), and only a file of no known kind is "not a valid paper".
import { test } from 'node:test';
import { withProgram, expectAccessible } from '../lib/host.mjs';
import { T, alertText, pick, player, ready } from './player.mjs';
import assert from 'node:assert/strict';

const cases = [
  { file: 'Noe.kivres', text: (t) => t.pickedCopy },
  { file: 'teacher.kivid', text: (t) => t.pickedIdentity },
  { file: 'empty.kivpack', text: (t) => t.pickedEmpty },
  { file: 'notes.kivpack', text: (t) => t.notPaper },
  { file: 'truncated.kivpack', text: (t) => t.notPaper },
];

for (const lang of ['en', 'fr']) {
  const t = T[lang];
  test(`each refused file is named for what it is (${lang})`, async () => {
    await withProgram(player(), `picked-${lang}`, async ({ page }) => {
      for (const c of cases) {
        await pick(page, c.file);
        await page.waitForFunction((want) => {
          const e = document.querySelector('section.welcome p.error[role=alert]');
          return e && e.textContent === want;
        }, c.text(t), { timeout: 15000 }).catch(async () => {
          throw new Error(`${c.file}: wanted ${JSON.stringify(c.text(t))}, got ${JSON.stringify(await alertText(page))}`);
        });
      }
      await expectAccessible(page, `welcome with a refused file ${lang}`);
      // A real paper after them all still opens.
      await pick(page, 'open-exam.kivpack');
      await page.waitForSelector('form.identify');
      assert.equal(await page.locator('p.error').count(), 0);
    }, { ready, locale: lang === 'fr' ? 'fr-FR' : 'en-US' });
  });
}
