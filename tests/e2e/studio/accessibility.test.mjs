// axe-core on the studio's shell, in both themes and both languages: the
// tool bar with its open menus, the status line with a notice, the welcome
// card and the choice dialog (no serious or critical finding).
import { describe, test } from 'node:test';
import AxeBuilder from '@axe-core/playwright';
import { LANGS, T, fixture, importFile, noticeIs, studio, typeStatement, withStudio } from './studio.mjs';
import { expectSecondStartRefused } from '../lib/host.mjs';

// The shell's own parts: the views drawn in the main area have tests of their own.
async function expectAccessible(page, label) {
  let axe = new AxeBuilder({ page }).include('.studio-bar');
  for (const part of ['.welcome-studio', 'dialog.choice-dialog']) {
    if (await page.locator(part).count()) axe = axe.include(part);
  }
  const result = await axe.analyze();
  const bad = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  if (bad.length) {
    const lines = bad.map((v) => `${v.impact} ${v.id}: ${v.help} — ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
    throw new Error(`${label}: accessibility findings\n${lines.join('\n')}`);
  }
}

describe('accessibility of the shell', { concurrency: 4 }, () => {
  for (const lang of LANGS) {
    for (const theme of ['dark', 'light']) {
      test(`${lang}, ${theme} theme`, async () => {
        await withStudio(`axe-${theme}`, lang, async ({ page }) => {
          if (theme === 'light') await page.click('.studio-top .theme-switch');
          await page.waitForFunction((th) => document.querySelector('.app.studio').dataset.theme === th, theme);
          await page.waitForSelector('.welcome-studio');
          await expectAccessible(page, `${lang} ${theme}: welcome`);

          await page.locator('.studio-top .icon-menu > button').first().click();
          await page.waitForSelector('.studio-top .menu-list');
          await expectAccessible(page, `${lang} ${theme}: export menu`);
          await page.keyboard.press('Escape');
          // Pointer and focus leave the menu button: a hovered or focused icon
          // button shows its tip beside its label.
          await page.evaluate(() => document.activeElement.blur());
          await page.mouse.move(5, 890);

          await importFile(page, 'notes.txt', fixture('notes.txt'));
          await noticeIs(page, `${T[lang].notFile}: unknown format.`);
          await typeStatement(page, 'A question of my own');
          await page.waitForSelector('.status-line .saved');
          await expectAccessible(page, `${lang} ${theme}: notice and saved line`);

          await importFile(page, 'geography-aiken.txt', fixture('geography-aiken.txt'));
          await page.waitForSelector('dialog.choice-dialog');
          await expectAccessible(page, `${lang} ${theme}: choice dialog`);
        });
      });
    }
  }
});

test('a second start on the data folder of a running studio: its screen, in both languages', async () => {
  await expectSecondStartRefused(studio(), 'studio', {
    en: 'Kivalde Studio is already open on this computer. Go on in the window that is open; you can close this one.',
    fr: 'Kivalde Studio est déjà ouvert sur cet ordinateur. Continuez dans la fenêtre ouverte ; vous pouvez fermer celle-ci.',
  }, '.studio-main');
});
