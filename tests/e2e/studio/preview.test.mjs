// The student preview: the player's own question view on a computer or a
// phone frame, in both themes; its options tick nothing; a formula the
// converter refuses shows its source.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram, expectAccessible } from '../lib/host.mjs';
import { settle, settled, studio } from './write-helpers.mjs';

for (const lang of ['en', 'fr']) {
  test(`the student preview (${lang})`, async () => {
    await withProgram(studio(), `preview-${lang}`, async ({ page }) => {
      await page.click('.welcome-studio button.primary');
      await page.waitForSelector('#b-0');
      await page.fill('#b-0', 'Is $x^2 \\geq 0$ for every real $x$? See $\\frac{a}{$ too.');
      await page.locator('.answer-text').nth(0).fill('Yes, $x^2$ is a square');
      await page.locator('.answer-text').nth(1).fill('No');
      await page.locator('.answer-text').nth(2).fill('Only for positive $x$');
      await page.locator('.answer-text').nth(3).fill('Only for whole numbers');
      const frame = '.preview .preview-frame';
      await page.waitForSelector(`${frame} math`);
      // The refused formula is shown as its source, the rest rendered.
      await page.waitForFunction((f) => document.querySelector(f).textContent.includes('\\frac{a}{'), frame);
      assert.ok(await page.locator(`${frame} math`).count() >= 2);

      // Starts on the computer frame in the dark theme.
      assert.equal(await page.getAttribute(frame, 'class'), 'app preview-frame');
      assert.equal(await page.getAttribute(frame, 'data-theme'), 'dark');
      const [computer, phone] = [page.locator('.preview .segmented button').nth(0), page.locator('.preview .segmented button').nth(1)];
      assert.equal(await computer.getAttribute('aria-pressed'), 'true');
      await settle(page);
      await expectAccessible(page, `preview, computer, dark, ${lang}`);

      // Clicking an option in the preview ticks nothing and changes nothing.
      const option = page.locator(`${frame} input`).first();
      await option.click({ force: true });
      await settled(page);
      assert.equal(await option.isChecked(), false);

      await phone.click();
      await phone.click();
      await page.waitForSelector('.preview .preview-frame.phone');
      assert.equal(await phone.getAttribute('aria-pressed'), 'true');
      await page.click('.preview .theme-switch');
      await page.waitForSelector('.preview .preview-frame[data-theme=light]');
      await settle(page);
      await expectAccessible(page, `preview, phone, light, ${lang}`);
      await computer.click();
      await page.waitForFunction((f) => document.querySelector(f).className === 'app preview-frame', frame);
      // The studio's own theme did not follow the preview's.
      assert.equal(await page.getAttribute('.app.studio', 'data-theme'), 'dark');
    }, { query: { lang } });
  });
}
