// The studio's page: media by the program's own addresses (also in a
// restored draft and in the preview), released with the draft, and a page
// policy under which nothing reaches another host.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { expectNoDataMedia, expectNothingLeaves, registeredMedia } from '../lib/policy.mjs';
import { LANGS, T, noticeIs, waitSaved, withStudio } from './studio.mjs';

// A 1x1 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
const picker = '.statement .toolbar label.file input[type=file]';

const picturesLoaded = (page) => page.waitForFunction(() => {
  const imgs = [...document.querySelectorAll('img[src]')];
  return imgs.length > 0 && imgs.every((e) => e.complete && e.naturalWidth > 0);
});

for (const lang of LANGS) {
  test(`${lang}: a picture added, the draft restored: shown by address, never as data`, async () => {
    await withStudio(`media-restore`, lang, async ({ page, host }) => {
      await page.waitForSelector('.welcome-studio, .statement');
      if (await page.locator('.welcome-studio').count()) await page.locator('.welcome-studio button').first().click();
      await page.setInputFiles(picker, [{ name: 'dot.png', mimeType: 'image/png', buffer: PNG }]);
      await page.waitForSelector('.media-block img.thumb');
      await picturesLoaded(page);
      await expectNoDataMedia(page);
      assert.equal(await registeredMedia(host), 1);
      await waitSaved(page, lang);

      page.on('dialog', (d) => d.accept());
      await page.reload();
      await page.waitForSelector('.studio-main');
      await noticeIs(page, T[lang].restored);
      await page.waitForSelector('.media-block img.thumb');
      await picturesLoaded(page);
      await expectNoDataMedia(page);
      // The draft of the page before is gone with it: one registration left.
      assert.equal(await registeredMedia(host), 1);

      // Removing the block releases its file.
      const before = await page.getAttribute('.media-block img.thumb', 'src');
      await page.locator('.statement .block:has(.media-block) .block-actions button').nth(2).click();
      await page.waitForFunction(() => document.querySelectorAll('.media-block').length === 0);
      assert.equal(await registeredMedia(host), 0);
      assert.equal(await page.evaluate(async (s) => (await fetch(s)).status, before), 404);
    });
  });
}

const ADDING = { en: 'Adding the media…', fr: 'Ajout du média…' };

for (const lang of LANGS) {
  test(`${lang}: large media say they are being added, small ones do not`, async () => {
    await withStudio('media-busy', lang, async ({ page }) => {
      await page.waitForSelector('.welcome-studio, .statement');
      if (await page.locator('.welcome-studio').count()) await page.locator('.welcome-studio button').first().click();
      await page.waitForSelector(picker);
      // Every text the status line shows, as it shows it.
      await page.evaluate(() => {
        window.kivNotices = [];
        new MutationObserver(() => {
          const s = document.querySelector('.status-line [role="status"] > span');
          const text = s ? s.textContent : '';
          if (window.kivNotices[window.kivNotices.length - 1] !== text) window.kivNotices.push(text);
        }).observe(document.body, { subtree: true, childList: true, characterData: true });
      });
      const sizes = [[PNG.length, false], [17 * 1000 * 1000, true]];
      for (const [size, busy] of sizes) {
        const buffer = Buffer.alloc(size);
        PNG.copy(buffer);
        const before = await page.locator('.media-block').count();
        await page.evaluate(() => { window.kivNotices = []; });
        await page.setInputFiles(picker, [{ name: `p${size}.png`, mimeType: 'image/png', buffer }]);
        await page.waitForFunction((n) => document.querySelectorAll('.media-block').length === n + 1, before);
        await picturesLoaded(page);
        const seen = await page.evaluate(() => window.kivNotices);
        assert.equal(seen.includes(ADDING[lang]), busy, `${size} bytes: ${JSON.stringify(seen)}`);
        assert.notEqual(await page.evaluate(() => {
          const s = document.querySelector('.status-line [role="status"] > span');
          return s ? s.textContent : '';
        }), ADDING[lang], 'the busy notice stayed');
      }
    });
  });
}

test('the page reaches no other host', async () => {
  await withStudio('policy', 'en', async ({ page }) => {
    await expectNothingLeaves(page);
  });
});
