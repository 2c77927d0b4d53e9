// The player's page: media by the program's own addresses, released with
// the opened paper, and a page policy under which nothing reaches another host.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram } from '../lib/host.mjs';
import { expectNoDataMedia, expectNothingLeaves, registeredMedia } from '../lib/policy.mjs';
import { fixtures, openForm, pick, player, ready } from './player.mjs';

const locale = (lang) => (lang === 'fr' ? 'fr-FR' : 'en-US');

// Moves on with Next until the current question shows a picture: each
// question looked at once it is drawn (its title is no longer the last one's).
async function questionWithPicture(page) {
  for (let i = 0; i < 6; i++) {
    if (await page.locator('img[src]').count()) return;
    const title = await page.textContent('#q-title');
    await page.click('#next');
    await page.waitForFunction((was) => document.querySelector('#q-title')?.textContent !== was, title);
  }
  throw new Error('no question shows a picture');
}

for (const lang of ['en', 'fr']) {
  test(`a paper's picture comes by address and goes with the paper (${lang})`, async () => {
    await withProgram(player(), `media-${lang}`, async ({ page, host }) => {
      assert.equal(await registeredMedia(host), 0);
      await pick(page, 'exam-large.kivpack');
      await openForm(page, { name: 'Ana', code: fixtures().manifest.openingCode });
      await page.waitForSelector('section.intro');
      // Both files of the package are registered once it is open.
      assert.equal(await registeredMedia(host), 2);
      await page.click('section.intro button.primary');
      await page.waitForSelector('#q-title');
      await questionWithPicture(page);
      await page.waitForFunction(() => [...document.querySelectorAll('img[src]')]
        .every((e) => e.complete && e.naturalWidth > 0));
      await expectNoDataMedia(page);
      // The registered bytes are served as they are, with their type.
      const src = await page.getAttribute('img[src]', 'src');
      const res = await page.evaluate(async (s) => {
        const r = await fetch(s);
        return { type: r.headers.get('content-type'), size: (await r.arrayBuffer()).byteLength };
      }, src);
      assert.equal(res.type, 'image/png');
      assert.ok(res.size > 0);
      // A new page load ends the opened paper: its files are released.
      page.on('dialog', (d) => d.accept());
      await page.reload();
      await page.waitForSelector(ready);
      for (let i = 0; i < 50 && (await registeredMedia(host)) !== 0; i++) await page.waitForTimeout(100);
      assert.equal(await registeredMedia(host), 0);
      const gone = await page.evaluate(async (s) => (await fetch(s)).status, src);
      assert.equal(gone, 404);
    }, { ready, locale: locale(lang) });
  });
}

test('the page reaches no other host, on the welcome screen and in an exam', async () => {
  await withProgram(player(), 'policy', async ({ page }) => {
    await expectNothingLeaves(page);
    await pick(page, 'open-exam.kivpack');
    await openForm(page, { name: 'Noé' });
    await page.waitForSelector('section.intro');
    await page.click('section.intro button.primary');
    await page.waitForSelector('#q-title');
    await expectNothingLeaves(page);
  }, { ready });
});
