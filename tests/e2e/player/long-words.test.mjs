// Long unbroken text (a web address, identifiers, long words) stays inside
// its box on every screen, 800 px wide at the largest text size: no sideways
// scroll, no box past the window, no run of text past its block. Code blocks
// scroll inside their own box.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram, expectAccessible } from '../lib/host.mjs';
import { overflowFindings } from '../lib/layout.mjs';
import { T, fixtures, openForm, pick, player, ready, tick } from './player.mjs';

async function fits(page, screen) {
  await page.mouse.move(1, 1);
  const found = await overflowFindings(page);
  assert.deepEqual(found, [], `${screen}: ${found.join('\n')}`);
}

for (const lang of ['en', 'fr']) {
  const t = T[lang];
  test(`long words stay inside their boxes at 800 px and 160 % (${lang})`, async () => {
    const fx = fixtures();
    await withProgram(player(), `long-words-${lang}`, async ({ page }) => {
      await page.setViewportSize({ width: 800, height: 900 });
      for (let i = 0; i < 6; i++) await page.getByRole('button', { name: t.larger, exact: true }).click();
      await page.waitForFunction(() => document.querySelector('.app').style.fontSize === '160%');
      await fits(page, 'welcome');
      await pick(page, 'long-words.kivpack');
      await page.waitForSelector('form.identify');
      await page.fill('#name', 'Maximilianus_Aurelius_Wolfeschlegelsteinhausenbergerdorff_Junior');
      await fits(page, 'open form');
      await page.click('form.identify button[type=submit]');
      await page.waitForSelector('section.intro');
      await fits(page, 'intro');
      await page.click('section.intro button.primary');
      await page.waitForSelector('#q-title');
      await tick(page, 1);
      await page.waitForSelector('label.option.checked');
      await fits(page, 'exam, question 1');
      // The code line is long: its block scrolls, the page does not.
      const code = await page.evaluate(() => { const f = document.querySelector('figure.code'); return [f.scrollWidth, f.clientWidth]; });
      assert.ok(code[0] > code[1], `the code block holds its long line (${code})`);
      await page.click('.exam-nav button.next');
      await page.waitForFunction(() => document.querySelector('#q-title').textContent.includes('2'));
      await tick(page, 0);
      await fits(page, 'exam, question 2');
      await page.click('#finish');
      await page.waitForSelector('.confirm');
      await fits(page, 'hand-in');
      await page.getByRole('button', { name: t.handIn, exact: true }).click();
      await page.waitForSelector('section.submitted');
      await fits(page, 'copy finished');
      await page.getByRole('button', { name: t.saveCopy, exact: true }).click();
      await page.waitForSelector('#end');
      await fits(page, 'copy finished, saved');
      await page.fill('#end', fx.manifest.endCode);
      await page.click('section.submitted form button[type=submit]');
      await page.waitForSelector('section.review');
      await page.getByRole('button', { name: t.all, exact: true }).click();
      await page.waitForSelector('ul.theme-bars li');
      for (const n of [1, 2]) {
        await page.locator('nav.segments button.segment').nth(n - 1).click();
        await page.waitForSelector(`nav.segments button.segment:nth-child(${n}).current`);
        await fits(page, `review, question ${n}`);
      }
      await expectAccessible(page, `review with long words ${lang}`);
    }, { ready, locale: lang === 'fr' ? 'fr-FR' : 'en-US' });
  });
}
