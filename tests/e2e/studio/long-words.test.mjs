// Long unbroken text (a web address, identifiers, long words) stays inside
// its box in every main view, 800 px wide with the text at 160 %: no
// sideways scroll, no box past the window, no run of text past its block.
// Code and the code field scroll inside their own box.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { overflowFindings } from '../lib/layout.mjs';
import { LANGS, fixture, importFile, questionsAre, withStudio } from './studio.mjs';

async function fits(page, view) {
  await page.mouse.move(1, 1);
  const found = await overflowFindings(page);
  assert.deepEqual(found, [], `${view}: ${found.join('\n')}`);
}

for (const lang of LANGS) {
  test(`long words stay inside their boxes at 800 px and 160 % (${lang})`, async () => {
    await withStudio('long-words', lang, async ({ page }) => {
      await page.setViewportSize({ width: 800, height: 900 });
      await page.evaluate(() => { document.documentElement.style.fontSize = '160%'; });
      await fits(page, 'welcome');
      await importFile(page, 'long-words.zuv.md', fixture('long-words.zuv.md'));
      await questionsAre(page, 2);
      await page.locator('.question-list .q-item').first().click();
      await page.waitForSelector('.preview .question');
      await fits(page, 'write, first question');
      const views = ['settings', 'publish', 'correct'];
      for (const [i, view] of views.entries()) {
        await page.click(`nav.spaces button:nth-child(${i + 2})`);
        await page.waitForSelector(`.studio-main .${view}`);
        await fits(page, view);
      }
    });
  });
}
