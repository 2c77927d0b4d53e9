// Writing from the welcome card: a question of each kind to "ready", typing
// under the welcome card, and the accessibility of the Write view in both themes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram, expectAccessible } from '../lib/host.mjs';
import { studio, TEXTS, writeView, waitStatus, fillAnswers, settle } from './write-helpers.mjs';

for (const lang of ['en', 'fr']) {
  const t = TEXTS[lang];

  test(`a question of each kind written to ready (${lang})`, async () => {
    await withProgram(studio(), `write-kinds-${lang}`, async ({ page }) => {
      await page.click('.welcome-studio button.primary');
      await writeView(page);
      // Single answer.
      await page.fill('#b-0', 'Which planet is the largest?');
      await fillAnswers(page, [
        { text: 'Jupiter', why: 'It holds most of the mass.', right: true },
        { text: 'Mars', why: 'It is small.' },
        { text: 'Venus', why: 'Close to Earth in size.' },
        { text: 'Saturn', why: 'Second largest.' },
      ]);
      await page.selectOption('#q-level', '1');
      await page.fill('#q-rule', 'Jupiter is the largest planet.');
      await page.fill('#q-review', 'Chapter 3');
      await waitStatus(page, t.ready);
      assert.equal(await page.textContent('.advice [role=status]'), t.counts0);
      assert.equal(await page.textContent('.advice .ok-note'), t.nothingToFix);

      // Multiple answers: a new question, then two marks.
      await page.click('.theme-head button');
      await page.waitForSelector('#editor-title:text("2")');
      await page.locator('.segmented.kinds button').nth(1).click();
      await page.waitForSelector('.answers .answer input[type=checkbox]');
      await page.fill('#b-0', 'Which numbers are even?');
      await fillAnswers(page, [
        { text: '2', why: 'Divisible by two.', right: true },
        { text: '3', why: 'Odd.' },
        { text: '4', why: 'Divisible by two.', right: true },
        { text: '5', why: 'Odd.' },
      ]);
      await page.selectOption('#q-level', '2');
      await page.fill('#q-rule', 'Even numbers divide by two.');
      await page.fill('#q-review', 'Chapter 1');
      await waitStatus(page, t.ready);
      assert.equal(await page.locator('.answers .answer.correct').count(), 2);

      // True or false: the options become the pair of the paper's language.
      await page.click('.theme-head button');
      await page.waitForSelector('#editor-title:text("3")');
      await page.locator('.segmented.kinds button').nth(2).click();
      await page.waitForFunction(() => document.querySelectorAll('.answers .answer').length === 2);
      assert.equal(await page.locator('.answers > button').count(), 0);  // no Add answer
      await page.fill('#b-0', 'Is the Sun a star?');
      await fillAnswers(page, [{ why: 'It is one.', right: true }, { why: 'It is one.' }]);
      await page.selectOption('#q-level', '1');
      await page.fill('#q-rule', 'The Sun is a star.');
      await page.fill('#q-review', 'Chapter 2');
      await waitStatus(page, t.ready);
      assert.equal(await page.locator('.segmented.kinds button[aria-pressed=true]').count(), 1);
      assert.equal(await page.getAttribute('.segmented.kinds button:nth-child(3)', 'aria-pressed'), 'true');

      // The list shows the three questions, numbered, the last one current.
      const nums = await page.$$eval('.q-item .q-num', (n) => n.map((e) => e.textContent));
      assert.deepEqual(nums, ['1', '2', '3']);
      assert.equal(await page.textContent('.q-item.current .q-text'), 'Is the Sun a star?');
      await settle(page);
      await expectAccessible(page, `write view, dark, ${lang}`);
      await page.click('.theme-switch');
      await page.waitForSelector('.app.studio[data-theme=light]');
      await settle(page);
      await expectAccessible(page, `write view, light, ${lang}`);
    }, { query: { lang } });
  });

  test(`typing under the welcome card keeps every character and the focus (${lang})`, async () => {
    await withProgram(studio(), `write-welcome-${lang}`, async ({ page }) => {
      await page.waitForSelector('.welcome-studio');
      await page.click('#b-0');
      // The first character gives the paper content and the welcome card goes.
      await page.keyboard.type('Which gas?');
      await page.waitForFunction(() => document.getElementById('b-0').value === 'Which gas?');
      // The field holds what was typed before the program has answered the
      // first character: the card goes with that answer.
      await page.waitForSelector('.welcome-studio', { state: 'detached' });
      assert.equal(await page.evaluate(() => document.activeElement.id), 'b-0');
      await page.waitForSelector('.q-item.current .q-text:text-is("Which gas?")');
    }, { query: { lang } });
  });
}
