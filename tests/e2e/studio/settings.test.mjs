// The paper's settings: the default title selected on focus, penalties typed
// with a comma, the duration as typed, new themes, a theme in use that cannot
// be deleted, offered languages, and the page's accessibility.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram, expectAccessible } from '../lib/host.mjs';
import { settle, settled, studio, TEXTS } from './write-helpers.mjs';

async function openSettings(page) {
  await page.waitForSelector('.studio-main .write', { timeout: 20000 });
  // A question of ten minutes, so that a shorter duration is reported.
  await page.click('details.advanced summary');
  await page.fill('#q-seconds', '600');
  await page.click('nav.spaces button:nth-child(2)');
  await page.waitForSelector('.settings #p-title');
}

for (const lang of ['en', 'fr']) {
  const t = TEXTS[lang];
  test(`settings of the paper (${lang})`, async () => {
    await withProgram(studio(), `settings-${lang}`, async ({ page }) => {
      await openSettings(page);
      assert.equal(await page.inputValue('#p-title'), t.newPaper);
      await page.focus('#p-title');
      await page.waitForFunction(() => {
        const i = document.getElementById('p-title');
        return i.selectionStart === 0 && i.selectionEnd === i.value.length;
      });
      await page.keyboard.type('Optics');
      await page.waitForFunction(() => document.querySelector('.brand').textContent.includes('Optics'));
      assert.equal(await page.inputValue('#p-title'), 'Optics');
      // Another title is not selected again.
      await page.click('#p-description');
      await page.focus('#p-title');
      await page.waitForTimeout(100);
      assert.equal(await page.evaluate(() => document.getElementById('p-title').selectionStart), 
                   await page.evaluate(() => document.getElementById('p-title').selectionEnd));

      // Penalties: a comma or a point, read when the field is left.
      await page.click('#p-penalty', { clickCount: 3 });
      await page.keyboard.type('0,5');
      assert.equal(await page.inputValue('#p-penalty'), '0,5');
      await page.press('#p-penalty', 'Tab');
      await page.waitForFunction(() => document.getElementById('p-penalty').value === '0.5');
      await page.fill('#p-blank', ' 0.25 ');
      await page.press('#p-blank', 'Tab');
      await page.waitForFunction(() => document.getElementById('p-blank').value === '0.25');
      await page.fill('#p-blank', '-1');
      await page.press('#p-blank', 'Tab');
      await page.waitForFunction(() => document.getElementById('p-blank').value === '0');

      // Duration: the header's minutes against the estimate; 1.5 stays as typed and means no limit.
      await page.fill('#p-duration', '1');
      await page.waitForSelector(`.settings .issues .issue:has-text("${t.announces}")`);
      await page.fill('#p-duration', '1.5');
      await page.waitForFunction((a) => ![...document.querySelectorAll('.settings .issue')]
        .some((e) => e.textContent.includes(a)), t.announces);
      assert.equal(await page.inputValue('#p-duration'), '1.5');

      // Themes: two new ones, the first in use cannot be deleted.
      const rows = page.locator('.theme-row');
      assert.equal(await rows.count(), 1);
      const add = page.locator('fieldset.card > button').last();
      await add.click();
      await add.click();
      await page.waitForFunction(() => document.querySelectorAll('.theme-row').length === 3);
      assert.equal(await rows.nth(1).locator('input').first().inputValue(), t.newTheme);
      assert.equal(await rows.nth(2).locator('input').first().inputValue(), t.newTheme);
      assert.equal(await rows.nth(0).locator('.block-actions button').nth(2).isDisabled(), true);
      assert.equal(await rows.nth(1).locator('.block-actions button').nth(2).isDisabled(), false);
      await rows.nth(1).locator('input').nth(1).fill('  Chapter 9  ');
      await rows.nth(1).locator('input').nth(1).press('Tab');
      await page.waitForFunction(() => document.querySelectorAll('.theme-row')[1].querySelectorAll('input')[1].value === 'Chapter 9');
      await rows.nth(2).locator('.block-actions button').nth(2).click();
      await page.waitForFunction(() => document.querySelectorAll('.theme-row').length === 2);
      // The empty theme is reported about the whole paper, with its place.
      await page.waitForSelector(`.settings .issues .issue:has-text("${t.emptyThemePlace}")`);

      // Language of the paper and the offered interface languages.
      await page.selectOption('#p-lang', 'de');
      assert.equal(await page.inputValue('#p-lang'), 'de');
      const boxes = page.locator('label.check[lang] input');
      await boxes.nth(1).check();
      await boxes.nth(0).check();
      await settled(page);
      assert.equal(await boxes.nth(0).isChecked(), true);
      assert.equal(await boxes.nth(1).isChecked(), true);
      await boxes.nth(1).uncheck();
      await settled(page);
      assert.equal(await boxes.nth(1).isChecked(), false);

      // Scoring: the pressed button follows.
      await page.click('.settings .segmented button:nth-child(2)');
      await page.waitForSelector('.settings .segmented button:nth-child(2)[aria-pressed=true]');

      await settle(page);

      await expectAccessible(page, `settings, dark, ${lang}`);
      await page.click('.theme-switch');
      await page.waitForSelector('.app.studio[data-theme=light]');
      await settle(page);
      await expectAccessible(page, `settings, light, ${lang}`);
    }, { query: { lang } });
  });
}
