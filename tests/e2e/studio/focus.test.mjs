// Keyboard users keep their place: after creating or unlocking an identity and
// after publishing, the focus lands on the new content's heading or next
// action, never on the page's body; Escape in a tool bar menu gives it back
// to the menu's button. Every view holds its content in one main with one h1,
// and axe-core finds no landmark fault and nothing serious or critical.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import AxeBuilder from '@axe-core/playwright';
import { withProgram } from '../lib/host.mjs';
import { TWO_THEMES } from './write-helpers.mjs';
import { PHRASE, showView, studio } from './correct-helpers.mjs';
import { LANGS, T, paperIn } from './studio.mjs';

const LANDMARK_RULES = new Set([
  'landmark-one-main', 'page-has-heading-one', 'region', 'landmark-no-duplicate-main', 'landmark-unique',
  'landmark-main-is-top-level', 'landmark-banner-is-top-level', 'landmark-no-duplicate-banner',
]);

async function expectLandmarks(page, label) {
  const result = await new AxeBuilder({ page }).analyze();
  const bad = result.violations.filter((v) => LANDMARK_RULES.has(v.id) || v.impact === 'serious' || v.impact === 'critical');
  if (bad.length) {
    const lines = bad.map((v) => `${v.impact} ${v.id}: ${v.help} — ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
    throw new Error(`${label}: findings\n${lines.join('\n')}`);
  }
  assert.equal(await page.locator('main').count(), 1, `${label}: one main`);
  assert.equal(await page.locator('h1').count(), 1, `${label}: one h1`);
  assert.equal(await page.locator('main h1').count(), 1, `${label}: the h1 in main`);
}

async function focusIs(page, id) {
  await page.waitForFunction((want) => document.activeElement && document.activeElement.id === want, id,
    { timeout: 30000 }).catch(async () => {
    const got = await page.evaluate(() => document.activeElement && document.activeElement.outerHTML.slice(0, 80));
    throw new Error(`focus: wanted #${id}, got ${got}`);
  });
}

const options = (lang) => ({ query: { lang, open: '/files/paper.zuv.md' }, files: { 'paper.zuv.md': TWO_THEMES } });

describe('focus and landmarks', { concurrency: 2 }, () => {
  for (const lang of LANGS) {
    test(`identity, publishing and unlocking by keyboard (${lang})`, async () => {
      await withProgram(studio(), `focus-${lang}`, async ({ page, host }) => {
        await paperIn(page, TWO_THEMES);
        await page.waitForSelector('.editor');
        await expectLandmarks(page, 'write');
        await page.locator('.spaces button').nth(1).click();
        await page.waitForSelector('.settings');
        await expectLandmarks(page, 'settings');
        assert.equal(await page.textContent('main h1'), T[lang].tabs[1]);

        await showView(page, 'publish');
        await expectLandmarks(page, 'publish');
        assert.equal(await page.textContent('main h1'), T[lang].tabs[2]);
        await page.fill('#new-pass', PHRASE);
        await page.fill('#new-pass-2', PHRASE);
        host.nextSave('cancelled');
        await page.press('#new-pass-2', 'Enter');
        await page.waitForSelector('.identity .notice strong.mono', { timeout: 30000 });
        await focusIs(page, 'identity-title');

        await page.focus('#publish-button');
        await page.keyboard.press('Enter');
        await page.waitForSelector('.room-sheet', { timeout: 30000 });
        await focusIs(page, 'print-sheet');
        await expectLandmarks(page, 'publish with its room sheet');

        // The identity was kept: unlocked again after a reload, by keyboard.
        await page.reload();
        await showView(page, 'correct', TWO_THEMES);
        await expectLandmarks(page, 'correct');
        assert.equal(await page.textContent('main h1'), T[lang].tabs[3]);
        await page.fill('#id-pass', PHRASE);
        await page.press('#id-pass', 'Enter');
        await page.waitForSelector('.identity .notice strong.mono', { timeout: 30000 });
        await focusIs(page, 'identity-title');
      }, options(lang));
    });

    test(`Escape in the Export and Help menus (${lang})`, async () => {
      await withProgram(studio(), `menus-${lang}`, async ({ page }) => {
        // Both menus drawn and ready, whichever comes first.
        await page.waitForFunction(() =>
          document.querySelectorAll('.studio-top .icon-menu > button:not([disabled])').length === 2);
        const menus = page.locator('.studio-top .icon-menu');
        assert.equal(await menus.count(), 2);
        // The paper named by the address replaces the new paper: its first
        // row tells its own statement, not the one the new paper's row had.
        await page.waitForFunction(() =>
          document.querySelector('.question-list .q-item .q-text')?.textContent === 'Which one is first?');
        for (let i = 0; i < 2; i++) {
          const menu = menus.nth(i);
          const button = menu.locator(':scope > button');
          await button.focus();
          await page.keyboard.press('Enter');
          await menu.locator('.menu-list').waitFor();
          // Into the list, then out with Escape.
          await page.keyboard.press('Tab');
          await page.waitForFunction((n) => document.activeElement.closest('.menu-list')
            && document.activeElement.closest('.icon-menu') === document.querySelectorAll('.studio-top .icon-menu')[n], i);
          await page.keyboard.press('Escape');
          await menu.locator('.menu-list').waitFor({ state: 'detached' });
          await page.waitForFunction((n) => document.activeElement
            === document.querySelectorAll('.studio-top .icon-menu')[n].querySelector(':scope > button'), i);
          assert.equal(await button.getAttribute('aria-expanded'), 'false');
        }
      }, options(lang));
    });
  }
});
