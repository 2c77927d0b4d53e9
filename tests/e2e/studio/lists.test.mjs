// Lists the teacher grows and shrinks by hand: two clicks sent within one
// drawing (the page has not yet shown the first one's result) count twice on
// an add button, a row's remove button clicked twice so removes that row
// only, never the one that takes its place, and clicks on two rows act on
// both rows, wherever the first click has put them; so does typing in a row.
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

// Rows with a text field each, so that what is left can be read.
const ROWS = [
  { name: 'answers', view: 0, add: '.answers > button', rows: '.answers .answer', field: '.answer-text' },
  { name: 'blocks', view: 0, add: '.statement .toolbar > button:first-child', rows: '.statement .block', field: 'textarea' },
  // The first theme holds the question, so it cannot be removed.
  { name: 'themes', view: 1, add: 'fieldset.card:has(.theme-row) > button', rows: '.theme-row', field: 'label:first-child input', from: 1 },
];
const UP = 0;
const DOWN = 1;
const REMOVE = 2;

// Clicks, all in one page task, the action buttons named by [row, action]
// (their places as drawn before the first click); an action given as a text
// is typed into the row's field instead.
async function clickRowsInOneDrawing(page, c, clicks) {
  await page.$eval('body', (body, [rows, field, list]) => {
    const all = Array.from(body.querySelectorAll(rows));
    const steps = list.map(([row, action]) => {
      if (typeof action === 'number') {
        const b = all[row].querySelectorAll('.block-actions button')[action];
        return () => b.click();
      }
      const f = all[row].querySelector(field);
      return () => { f.value = action; f.dispatchEvent(new Event('input', { bubbles: true })); };
    });
    for (const step of steps) step();
  }, [c.rows, c.field, clicks]);
}

// Four rows whose fields read "<name> 0" to "<name> 3" (the rows before
// `from` keep their own texts).
async function fourRows(page, c) {
  await page.locator('.spaces button').nth(c.view).click();
  await page.waitForSelector(c.add);
  while (await count(page, c.rows) < 4) {
    const n = await count(page, c.rows);
    await page.click(c.add);
    await countIs(page, c.rows, n + 1);
  }
  for (let i = c.from ?? 0; i < 4; ++i) {
    const field = page.locator(`${c.rows} ${c.field}`).nth(i);
    await field.fill(`${c.name} ${i}`);
  }
  await page.waitForFunction(([s, want]) => document.querySelectorAll(s)[3]?.value === want,
    [`${c.rows} ${c.field}`, `${c.name} 3`]);
}

const fieldTexts = (page, c) => page.$$eval(`${c.rows} ${c.field}`, (a) => a.map((f) => f.value));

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

    test(`row actions within one drawing act on the rows they were drawn for (${lang})`, async () => {
      await withStudio(`lists-rows-${lang}`, lang, async ({ page }) => {
        await typeStatement(page, 'blocks 0');
        for (const c of ROWS) {
          const from = c.from ?? 0;
          const name = (i) => `${c.name} ${i}`;
          await fourRows(page, c);
          const kept = (await fieldTexts(page, c)).slice(0, from);
          // The same row moved down twice goes down two places.
          await clickRowsInOneDrawing(page, c, [[from, DOWN], [from, DOWN]]);
          await page.waitForFunction(([s, at, want]) => document.querySelectorAll(s)[at]?.value === want,
            [`${c.rows} ${c.field}`, from + 2, name(from)]);
          await settled(page);
          assert.deepEqual((await fieldTexts(page, c)).slice(from),
            [name(from + 1), name(from + 2), name(from), name(from + 3)].slice(0, 4 - from), c.name);
          // Back up twice, then two rows removed: both go.
          await clickRowsInOneDrawing(page, c, [[from + 2, UP], [from + 2, UP]]);
          await page.waitForFunction(([s, at, want]) => document.querySelectorAll(s)[at]?.value === want,
            [`${c.rows} ${c.field}`, from, name(from)]);
          await settled(page);
          assert.deepEqual((await fieldTexts(page, c)).slice(from),
            [name(from), name(from + 1), name(from + 2), name(from + 3)].slice(0, 4 - from), c.name);
          // Two rows removed and the one between them edited: both go, the edit lands on its row.
          const edited = `${name(from + 1)} edited`;
          await clickRowsInOneDrawing(page, c, [[from, REMOVE], [from + 2, REMOVE], [from + 1, edited]]);
          await countIs(page, c.rows, 2);
          await settled(page);
          await countIs(page, c.rows, 2);
          assert.deepEqual(await fieldTexts(page, c), [...kept, edited, name(from + 3)].slice(0, 2), c.name);
        }
      });
    });
  }
});
