// Lists the teacher grows and shrinks by hand: two clicks sent within one
// drawing (the page has not yet shown the first one's result) count twice on
// an add button, and a row's remove button clicked twice so removes that row
// only, never the one that takes its place.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { LANGS, typeStatement, withStudio } from './studio.mjs';
import { settled } from './write-helpers.mjs';

// Both clicks are dispatched in one page task: no patch can come between.
async function clickTwiceInOneDrawing(page, selector) {
  await page.$eval(selector, (b) => { b.click(); b.click(); });
}

const count = (page, rows) => page.locator(rows).count();

async function countIs(page, rows, n) {
  await page.waitForFunction(([s, want]) => document.querySelectorAll(s).length === want, [rows, n], { timeout: 15000 })
    .catch(async () => { throw new Error(`${rows}: wanted ${n}, got ${await count(page, rows)}`); });
}

const ADDS = [
  { name: 'answers', view: 0, button: '.answers > button', rows: '.answers .answer' },
  { name: 'blocks', view: 0, button: '.statement .toolbar > button:first-child', rows: '.statement .block' },
  { name: 'questions', view: 0, button: '.theme-group .theme-head button', rows: '.question-list .q-item' },
  { name: 'themes', view: 1, button: 'fieldset.card:has(.theme-row) > button', rows: '.theme-row' },
];

describe('lists changed by hand', { concurrency: 2 }, () => {
  for (const lang of LANGS) {
    test(`two clicks within one drawing add two (${lang})`, async () => {
      await withStudio(`lists-add-${lang}`, lang, async ({ page }) => {
        await typeStatement(page, 'A question of my own');
        for (const c of ADDS) {
          await page.locator('.spaces button').nth(c.view).click();
          await page.waitForSelector(c.button);
          const before = await count(page, c.rows);
          await clickTwiceInOneDrawing(page, c.button);
          await countIs(page, c.rows, before + 2);
        }
      });
    });

    test(`a row removed twice within one drawing takes only itself (${lang})`, async () => {
      await withStudio(`lists-remove-${lang}`, lang, async ({ page }) => {
        await typeStatement(page, 'First paragraph');
        // Three text blocks: the first typed, two more with their own words.
        await page.click('.statement .toolbar > button:first-child');
        await page.click('.statement .toolbar > button:first-child');
        await countIs(page, '.statement .block', 3);
        await page.fill('#b-1', 'Second paragraph');
        await page.fill('#b-2', 'Third paragraph');
        await page.waitForFunction(() => document.getElementById('b-2').value === 'Third paragraph');
        const removeFirst = '.statement .block .block-actions button:last-child';  // the first block's
        await clickTwiceInOneDrawing(page, removeFirst);
        await countIs(page, '.statement .block', 2);
        await settled(page);
        await countIs(page, '.statement .block', 2);
        const texts = await page.$$eval('.statement .block textarea', (a) => a.map((t) => t.value));
        assert.deepEqual(texts, ['Second paragraph', 'Third paragraph']);

        // The same for answers.
        const answers = '.answers .answer .answer-text';
        const before = await page.$$eval(answers, (a) => a.map((t) => t.value));
        await page.fill('.answers .answer:nth-of-type(1) .answer-text', 'Alpha');
        await page.fill('.answers .answer:nth-of-type(2) .answer-text', 'Beta');
        await page.waitForFunction(() => document.querySelectorAll('.answers .answer-text')[1].value === 'Beta');
        await clickTwiceInOneDrawing(page, '.answers .answer:nth-of-type(1) .block-actions button:last-child');
        await countIs(page, '.answers .answer', before.length - 1);
        await settled(page);
        await countIs(page, '.answers .answer', before.length - 1);
        assert.equal(await page.inputValue('.answers .answer:nth-of-type(1) .answer-text'), 'Beta');
      });
    });
  }
});
