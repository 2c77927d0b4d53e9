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

// The class report of the sample class (its tables, findings and buttons),
// a student's revision sheet and a copy's timeline, at the same size.
for (const lang of LANGS) {
  test(`the class report, a sheet and a timeline fit at 800 px and 160 % (${lang})`, async () => {
    await withStudio('long-words-report', lang, async ({ page }) => {
      await page.setViewportSize({ width: 800, height: 900 });
      await page.evaluate(() => { document.documentElement.style.fontSize = '160%'; });
      await page.waitForSelector('.card.tour', { timeout: 30000 });
      await page.click('nav.spaces button:nth-child(4)');
      await page.waitForFunction(() => document.querySelectorAll('.studio-main .marks tbody tr').length >= 32, null, { timeout: 15000 });
      await fits(page, 'class report');
      await page.locator('table.marks tbody tr').first().locator('td.row-actions button').nth(0).click();
      await page.waitForSelector('.revision-sheet');
      await fits(page, 'revision sheet');
      await page.locator('.correct > .actions button').nth(1).click();
      await page.waitForSelector('.report-head');
      await page.locator('table.marks tbody tr').first().locator('td.row-actions button').nth(1).click();
      await page.waitForSelector('.printable.timeline');
      await fits(page, 'timeline');
    }, { query: { lang, demo: 'teacher' } });
  });
}
