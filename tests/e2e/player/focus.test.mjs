// Where the focus goes when the screen changes under the candidate's hand,
// the skip link out of sight at every text size until it has the focus, and
// a button that stays the same node when the screen around it changes, so
// that a second click on it is not lost.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { withProgram, expectAccessible } from '../lib/host.mjs';
import { T, openForm, pick, player, ready, tick } from './player.mjs';

const locale = (lang) => (lang === 'fr' ? 'fr-FR' : 'en-US');
const focusIs = (page, selector, what) =>
  page.waitForFunction((s) => document.activeElement && document.activeElement.matches(s), selector,
    { timeout: 15000 }).catch(async () => {
    const got = await page.evaluate(() => document.activeElement ? document.activeElement.outerHTML.slice(0, 120) : null);
    throw new Error(`${what}: focus on ${got}`);
  });

async function toExam(page) {
  await pick(page, 'open-exam.kivpack');
  await openForm(page, { name: 'Noé' });
  await page.waitForSelector('section.intro');
  await page.click('section.intro button.primary');
  await page.waitForSelector('#q-title');
}

async function waitFile(file) {
  for (let i = 0; i < 100 && !existsSync(file); i++) await new Promise((r) => setTimeout(r, 100));
  return existsSync(file);
}

for (const lang of ['en', 'fr']) {
  const t = T[lang];

  test(`the focus after Hand in and after Save my copy; a second click on Save is not lost (${lang})`, async () => {
    await withProgram(player(), `focus-${lang}`, async ({ page, host }) => {
      await toExam(page);
      await tick(page, 0);
      await page.click('#finish');
      await focusIs(page, '#confirm-title', 'the hand-in dialog');
      await page.getByRole('button', { name: t.handIn, exact: true }).click();
      // The button that had the focus is gone: the new screen's heading takes it.
      await page.waitForSelector('section.submitted');
      await focusIs(page, 'section.submitted h1', 'after Hand in');
      assert.equal(await page.textContent('section.submitted h1'), t.copyFinished);

      const save = await page.getByRole('button', { name: t.saveCopy, exact: true }).elementHandle();
      await save.click();
      await page.waitForSelector('#end');
      const file = join(host.saveDir, 'Noe.kivres');
      assert.ok(await waitFile(file), 'first save');
      // The screen changed around the button (the warning went, the notice and
      // the end-code form came): the node the candidate clicked is still the
      // button, with the focus on it, and a second click on it saves again.
      assert.equal(await save.evaluate((b) => b.isConnected && document.activeElement === b), true);
      rmSync(file);
      await save.evaluate((b) => b.click());
      assert.ok(await waitFile(file), 'second save');
      await expectAccessible(page, `copy finished, saved ${lang}`);
    }, { ready, locale: locale(lang) });
  });

  test(`the skip link stays out of sight at every text size until focused (${lang})`, async () => {
    await withProgram(player(), `skip-link-${lang}`, async ({ page }) => {
      await toExam(page);
      const box = () => page.evaluate(() => {
        const r = document.querySelector('.skip-link').getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height };
      });
      // The program's own sizes (its Larger button, up to 160 %), then larger
      // ones the reader's browser may add on top.
      for (let i = 0; i < 6; i++) await page.getByRole('button', { name: t.larger, exact: true }).click();
      await page.waitForFunction(() => document.querySelector('.app').style.fontSize === '160%');
      for (const size of [100, 120, 140, 160, 180, 200]) {
        await page.evaluate((s) => { document.documentElement.style.fontSize = `${s}%`; }, size);
        await page.evaluate(() => document.activeElement && document.activeElement.blur());
        const hidden = await box();
        assert.ok(hidden.bottom <= 0, `at ${size} %: the skip link shows (${JSON.stringify(hidden)})`);
        await page.focus('.skip-link');
        const shown = await box();
        assert.ok(shown.top >= 0 && shown.height > 0, `at ${size} %: the focused skip link is out of sight (${JSON.stringify(shown)})`);
      }
      await page.keyboard.press('Enter');
      await focusIs(page, '#q-title', 'after the skip link');
    }, { ready, locale: locale(lang) });
  });
}
