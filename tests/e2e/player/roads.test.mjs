// The other roads of the player in Chromium, each in English and French:
// resume after a reload, practice, an open exam, a pass phrase, erasing the
// answers, a copy handed in but not saved that is offered again, and a saved
// copy that, reopened, is still known as saved.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { readFileSync } from 'node:fs';
import { withProgram } from '../lib/host.mjs';
import {
  T, fixtures, handIn, openCopy, openForm, pick, player, ready, savedFiles, startExam, textIs, tick,
} from './player.mjs';

const locale = (lang) => (lang === 'fr' ? 'fr-FR' : 'en-US');

for (const lang of ['en', 'fr']) {
  const t = T[lang];

  test(`resume after a reload, with a pass phrase (${lang})`, async () => {
    const fx = fixtures();
    await withProgram(player(), `resume-${lang}`, async ({ page }) => {
      await pick(page, 'exam-phrase.kivpack');
      await page.waitForSelector('form.identify');
      assert.equal(await page.locator('#code.mono').count(), 0);
      assert.equal(await page.getAttribute('#code', 'placeholder'), '');
      await openForm(page, { name: 'Zoé Martin', code: 'not the phrase' });
      await textIs(page, 'p.error', t.wrongCode);
      await openForm(page, { name: 'Zoé Martin', code: `  ${fx.manifest.openingPhrase} ` });
      await startExam(page, t);
      await tick(page, 0);
      // Stored in the turn that takes the answer, before the tick is drawn:
      // once it shows, a reload (the program started anew) finds it.
      await page.waitForSelector('label.option.checked');
      page.on('dialog', (d) => d.accept());
      await page.reload();
      await page.waitForSelector('section.welcome');
      await textIs(page, 'section.welcome p.notice', t.unfinished(fx.manifest.title));
      await pick(page, 'exam-phrase.kivpack');
      await textIs(page, 'p.notice.resume', t.resumeCode);
      await openForm(page, { name: 'ZOÉ   MARTIN', code: fx.manifest.openingPhrase });
      await page.waitForSelector('section.intro');
      await textIs(page, 'section.intro button.primary', t.resume);
      assert.ok((await page.textContent('section.intro')).includes(t.restored));
      await page.click('section.intro button.primary');
      await page.waitForSelector('label.option.checked');
      assert.equal(await page.locator('fieldset.options input').nth(0).isChecked(), true);
    }, { ready, locale: locale(lang) });
  });

  test(`practice goes straight to the review; the copy can still be saved (${lang})`, async () => {
    await withProgram(player(), `practice-${lang}`, async ({ page, host }) => {
      await pick(page, 'practice.kivpack');
      await page.waitForSelector('form.identify');
      assert.equal(await page.locator('#code').count(), 0);
      await openForm(page, { name: 'Léa' });
      await startExam(page, t);
      await tick(page, 0);
      await handIn(page, t);
      await page.waitForSelector('section.review');
      await page.getByRole('button', { name: t.saveResult, exact: true }).click();
      for (let i = 0; i < 50 && !savedFiles(host).includes('Lea.kivres'); i++) await page.waitForTimeout(100);
      assert.equal(openCopy(join(host.saveDir, 'Lea.kivres')).name, 'Léa');
    }, { ready, locale: locale(lang) });
  });

  test(`open exam: erase, and a handed-in copy offered again unchanged (${lang})`, async () => {
    const fx = fixtures();
    await withProgram(player(), `open-exam-${lang}`, async ({ page, host }) => {
      await pick(page, 'open-exam.kivpack');
      await openForm(page, { name: 'Noé' });
      await startExam(page, t);
      await tick(page, 1);
      await handIn(page, t);
      await page.waitForSelector('section.submitted');
      // Handed in, never saved: the next start offers the same file again.
      page.on('dialog', (d) => d.accept());
      await page.reload();
      await page.waitForSelector('section.welcome');
      await textIs(page, 'section.welcome p.notice', t.unfinished(fx.manifest.title));
      await pick(page, 'open-exam.kivpack');
      await openForm(page, { name: 'noé' });
      await page.waitForSelector('section.submitted');
      await page.getByRole('button', { name: t.saveCopy, exact: true }).click();
      await page.waitForSelector('#end');
      const first = readFileSync(join(host.saveDir, 'Noe.kivres'));
      assert.deepEqual(openCopy(join(host.saveDir, 'Noe.kivres')).answers[0].options, ['q1-o2']);
      await page.reload();
      await page.waitForSelector('section.welcome');
      // Saved: no more unfinished copy announced.
      assert.equal(await page.locator('section.welcome p.notice').count(), 0);
      await pick(page, 'open-exam.kivpack');
      await openForm(page, { name: 'Noé' });
      await page.waitForSelector('section.submitted');
      // Saved before: the reopened copy says the teacher has it and offers
      // the end code at once, with no warning to save it.
      await page.waitForSelector('#end');
      await textIs(page, 'section.submitted p.notice[role=status]', t.savedAs('Noe.kivres'));
      assert.equal(await page.locator('section.submitted p.notice.warn').count(), 0);
      // A failed save of it again takes nothing back.
      host.nextSave('failed');
      await page.getByRole('button', { name: t.saveCopy, exact: true }).click();
      await page.waitForTimeout(300);
      assert.equal(await page.locator('#end').count(), 1);
      await page.getByRole('button', { name: t.saveCopy, exact: true }).click();
      await page.waitForTimeout(300);
      assert.deepEqual(readFileSync(join(host.saveDir, 'Noe.kivres')), first);
      await page.getByRole('button', { name: t.erase, exact: true }).click();
      await textIs(page, 'section.submitted p.notice[role=status]:last-of-type', t.erased);
      assert.equal(await page.locator('#end').count(), 0);
      await page.reload();
      await page.waitForSelector('section.welcome');
      await pick(page, 'open-exam.kivpack');
      await openForm(page, { name: 'Noé' });
      await page.waitForSelector('section.intro');  // a fresh session
      await textIs(page, 'section.intro button.primary', t.start);
    }, { ready, locale: locale(lang) });
  });
}
