// The class's results beside the edited question, from the sample class (the
// analysis library's synthetic copies): figures that follow the answers'
// texts, and "new answer, no figure" once an answer is reworded.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { expectAccessible, withProgram } from '../lib/host.mjs';
import { studio, TEXTS, settle } from './write-helpers.mjs';

const SUMMARY = { en: 'Got right by ', fr: 'Réussie par ' };
const KEY = { en: 'correct in the key', fr: 'juste dans le corrigé' };

const rows = (page) => page.$$eval('.class-answers li', (items) => items.map((li) => ({
  letter: li.querySelector('.class-letter').textContent,
  figure: li.querySelector('.class-figure').textContent,
  right: !!li.querySelector('.class-bar.correct'),
})));

for (const lang of ['en', 'fr']) {
  const t = TEXTS[lang];
  test(`the class's results beside a question (${lang})`, async () => {
    await withProgram(studio(), `write-class-${lang}`, async ({ page }) => {
      await page.waitForSelector('.class-results', { timeout: 60000 });
      const summary = await page.textContent('.class-results p.muted');
      assert.ok(summary.startsWith(SUMMARY[lang]), summary);
      const before = await rows(page);
      assert.equal(before.length, await page.locator('.answers .answer').count());
      assert.deepEqual(before.map((r) => r.letter), before.map((_, i) => String.fromCharCode(65 + i)));
      const right = before.findIndex((r) => r.right);
      assert.ok(right >= 0);
      assert.equal(await page.locator('.class-answers li .sr-only').first().textContent(), KEY[lang]);

      // Moving the right answer to the end: its figure and its bar follow it.
      const last = before.length - 1;
      for (let i = right; i < last; i++)
        await page.locator('.answers .answer').nth(i).locator('.block-actions button').nth(1).click();
      await page.waitForFunction((n) => document.querySelectorAll('.class-answers li')[n]
        .querySelector('.class-bar.correct'), last);
      const moved = await rows(page);
      assert.equal(moved[last].figure, before[right].figure);

      // A reworded answer has no figure; given its words back, it has again.
      const first = page.locator('.answers .answer-text').first();
      const words = await first.inputValue();
      await first.fill(`${words} (reworded)`);
      await page.waitForSelector(`.class-answers li:first-child .class-figure:text-is("${t.newAnswer}")`);
      await first.fill(`  ${words}  `);
      await page.waitForFunction((f) => document.querySelector('.class-answers li .class-figure').textContent === f,
        moved[0].figure);
      // The whole page: the editor card with its class results, and the
      // preview of this paper's formula-only answers.
      await settle(page);
      await expectAccessible(page, `class results ${lang}`);
    }, { query: { lang, demo: 'teacher' } });
  });
}
