// The editor card's fields: the id field's refusals, typing code with Enter,
// answers added, moved and removed, and the list and the card from the keyboard.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram } from '../lib/host.mjs';
import { settled, studio, TEXTS, writeView } from './write-helpers.mjs';

for (const lang of ['en', 'fr']) {
  const t = TEXTS[lang];

  test(`the id field refuses and explains (${lang})`, async () => {
    await withProgram(studio(), `write-id-${lang}`, async ({ page }) => {
      await page.click('.welcome-studio button.primary');
      await writeView(page);
      await page.click('.theme-head button');  // a second question to collide with
      await page.waitForSelector('#editor-title:text("2")');
      await page.click('details.advanced summary');
      const original = await page.inputValue('#q-id');
      const tries = [['', t.emptyId], ['a b', t.badId], ['x|y', t.badId], ['theme-1-1', t.takenId]];
      for (const [typed, message] of tries) {
        await page.fill('#q-id', typed);
        await page.press('#q-id', 'Tab');
        await page.waitForSelector(`#q-id-error:text-is("${message}")`);
        // The refused text leaves the field: the old id is written back.
        await page.waitForFunction((o) => document.getElementById('q-id').value === o, original);
        assert.equal(await page.getAttribute('#q-id', 'aria-invalid'), 'true');
      }
      await page.fill('#q-id', '  intro  ');
      await page.press('#q-id', 'Enter');
      await page.waitForFunction(() => document.getElementById('q-id').value === 'intro');
      assert.equal(await page.locator('#q-id-error').count(), 0);
      assert.equal(await page.getAttribute('.q-item.current', 'data-kiv-drag-data'), 'intro');
    }, { query: { lang } });
  });

  test(`code typed with Enter, answers added, moved and removed (${lang})`, async () => {
    await withProgram(studio(), `write-code-${lang}`, async ({ page }) => {
      await page.click('.welcome-studio button.primary');
      await writeView(page);
      await page.locator('.statement .toolbar button').nth(1).click();  // Code
      await page.waitForSelector('.code-text');
      await page.click('.code-meta input >> nth=0');
      await page.keyboard.type('objective c');
      await page.click('.code-text');
      await page.keyboard.type('x = 1');
      await page.keyboard.press('Enter');
      await page.keyboard.type('y = 2');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      assert.equal(await page.inputValue('.code-text'), 'x = 1\ny = 2\n\n');
      assert.equal(await page.inputValue('.code-meta input >> nth=0'), 'objective c');
      await page.click('#b-0');  // leaving the code tidies it
      await page.waitForFunction(() => document.querySelector('.code-text').value === 'x = 1\ny = 2');
      await page.fill('.code-meta input >> nth=1', '2,1-1');
      await page.press('.code-meta input >> nth=1', 'Tab');
      await page.waitForFunction(() => document.querySelectorAll('.code-meta input')[1].value === '1,2');

      // Answers: name them, add one, move the first down, remove the second.
      for (const [i, text] of ['A1', 'B1', 'C1', 'D1'].entries())
        await page.locator('.answer-text').nth(i).fill(text);
      await page.locator('.answers > button').click();
      await page.waitForFunction(() => document.querySelectorAll('.answers .answer').length === 5);
      await page.locator('.answer-text').nth(4).fill('E1');
      await page.locator('.answers .answer').nth(0).locator('.block-actions button').nth(1).click();
      await page.waitForFunction(() => document.querySelectorAll('.answer-text')[0].value === 'B1');
      await page.locator('.answers .answer').nth(1).locator('.block-actions button').nth(2).click();
      await page.waitForFunction(() => document.querySelectorAll('.answers .answer').length === 4);
      const texts = await page.$$eval('.answer-text', (n) => n.map((e) => e.value));
      assert.deepEqual(texts, ['B1', 'C1', 'D1', 'E1']);
      // The first answer's up button and the last one's down button change nothing.
      await page.locator('.answers .answer').nth(0).locator('.block-actions button').nth(0).click();
      await page.locator('.answers .answer').nth(3).locator('.block-actions button').nth(1).click();
      await settled(page);
      assert.deepEqual(await page.$$eval('.answer-text', (n) => n.map((e) => e.value)), texts);
    }, { query: { lang } });
  });

  test(`the list and the card work from the keyboard (${lang})`, async () => {
    await withProgram(studio(), `write-keys-${lang}`, async ({ page }) => {
      await page.click('.welcome-studio button.primary');
      await writeView(page);
      await page.fill('#b-0', 'First question?');
      await page.click('.theme-head button');
      await page.waitForSelector('#editor-title:text("2")');
      // Back to the first question with Tab and Enter only.
      await page.focus('.theme-head button');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#editor-title:text("1")');
      assert.equal(await page.inputValue('#b-0'), 'First question?');
      // The kind buttons and the answer marks answer to the keyboard.
      await page.focus('.segmented.kinds button:nth-child(2)');
      await page.keyboard.press('Space');
      await page.waitForSelector('.answers .answer input[type=checkbox]');
      await page.focus('.answers .answer input');
      await page.keyboard.press('Space');
      await page.waitForSelector('.answers .answer.correct');
    }, { query: { lang } });
  });
}
