// The exam road end to end in Chromium over the test host, in English and in
// French: opening code, fingerprint, wrong code, answers, hand-in, the saved
// copy opened with the teacher's identity, end code, results, review, sheet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { readFileSync } from 'node:fs';
import { withProgram, expectAccessible } from '../lib/host.mjs';
import { T, atRest, fixtures, openCopy, openForm, pick, player, ready, savedFiles, textIs, tick, alertText } from './player.mjs';

for (const lang of ['en', 'fr']) {
  test(`exam with opening and end codes (${lang})`, async () => {
    const fx = fixtures();
    const t = T[lang];
    await withProgram(player(), `exam-road-${lang}`, async ({ page, host }) => {
      await page.waitForFunction((want) => document.querySelector('section.welcome label.file')?.textContent === want, t.open);
      assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
      // Bad files first: each one leaves the welcome screen with its line (an
      // empty file is said to be empty).
      for (const bad of ['notes.kivpack', 'empty.kivpack', 'altered.kivpack', 'truncated.kivpack']) {
        await pick(page, bad);
        const want = bad === 'empty.kivpack' ? t.pickedEmpty : t.notPaper;
        await page.waitForFunction((w) => document.querySelector('p.error[role=alert]')?.textContent === w, want);
        assert.equal(await alertText(page), want, bad);
        assert.equal(await page.locator('section.welcome').count(), 1);
      }
      await pick(page, 'exam-code.kivpack');
      await page.waitForSelector('form.identify');
      assert.equal(await page.textContent('.fingerprint strong'), fx.manifest.fingerprint);
      assert.equal(await page.textContent('.fingerprint span'), t.fingerprint);
      // An empty name, then a wrong code: the form stays with its fields.
      await openForm(page, { name: '   ', code: fx.manifest.openingCode });
      await textIs(page, 'p.error', t.enterName);
      await openForm(page, { name: 'Éva Noël', code: 'AAAA-BBBB-CCCC' });
      await textIs(page, 'p.error', t.wrongCode);
      assert.equal(await page.inputValue('#name'), 'Éva Noël');
      await openForm(page, { name: '  Éva   Noël ', code: fx.manifest.openingCode.toLowerCase() });
      await page.waitForSelector('section.intro');
      assert.equal(await page.locator('#name').count(), 0);
      await textIs(page, 'section.intro button.primary', t.start);
      await page.click('section.intro button.primary');
      await page.waitForSelector('#q-title');
      await tick(page, 0);                            // q1: the right answer
      await page.waitForSelector('label.option.checked');
      await page.click('button.next');
      await page.waitForFunction(() => document.querySelector('#q-title').textContent.includes('2'));
      await tick(page, 0);                            // q2: half of the right answers
      await page.click('#finish');
      await textIs(page, '#confirm-title', t.handInTitle);
      await page.getByRole('button', { name: t.keepWorking, exact: true }).click();
      await page.waitForSelector('.confirm', { state: 'detached' });
      await page.click('#finish');
      await page.getByRole('button', { name: t.handIn, exact: true }).click();
      await page.waitForSelector('section.submitted');
      await textIs(page, 'section.submitted h1', t.copyFinished);
      // No end code before the copy is saved.
      assert.equal(await page.locator('#end').count(), 0);
      // A cancelled dialog saves nothing and changes nothing.
      host.nextSave('cancelled');
      await page.getByRole('button', { name: t.saveCopy, exact: true }).click();
      await page.waitForTimeout(300);
      assert.equal(await page.locator('#end').count(), 0);
      assert.deepEqual(savedFiles(host), []);
      await page.getByRole('button', { name: t.saveCopy, exact: true }).click();
      await page.waitForSelector('#end');
      await textIs(page, 'section.submitted p.notice[role=status]', t.savedAs('Eva_Noel.kivres'));
      assert.deepEqual(savedFiles(host), ['Eva_Noel.kivres']);
      const copy = openCopy(join(host.saveDir, 'Eva_Noel.kivres'));
      assert.equal(copy.name, 'Éva Noël');
      assert.equal(copy.packageId, fx.manifest.packages['exam-code.kivpack']);
      assert.deepEqual(copy.answers.map((a) => [a.question, a.options]),
        [['q1', ['q1-o1']], ['q2', ['q2-o1']], ['q3', []]]);
      await atRest(page);
      await expectAccessible(page, `copy finished (${lang})`);
      // A wrong end code, then the right one typed loosely.
      await page.fill('#end', 'ZZZZ-ZZZZ-ZZZZ');
      await page.click('section.submitted form button[type=submit]');
      await textIs(page, 'p.error', t.wrongCode);
      await page.fill('#end', ` ${fx.manifest.endCode.replaceAll('-', ' ').toLowerCase()} `);
      await page.click('section.submitted form button[type=submit]');
      await page.waitForSelector('section.review');
      // 1 right, 1 wrong (all or nothing), 1 blank out of 3: 6.7 / 20.
      await textIs(page, '.score-mark', lang === 'fr' ? '6,7 / 20' : '6.7 / 20');
      await atRest(page);
      await expectAccessible(page, `review (${lang})`);
      // The review starts on the mistakes: q2 then q3.
      await page.waitForSelector('.review-item');
      const before = await page.textContent('.review-item h2');
      await page.getByRole('button', { name: t.gotIt, exact: true }).click();
      await page.waitForFunction((b) => document.querySelector('.review-item h2').textContent !== b, before);
      // The revision sheet.
      await page.click('.actions button[data-icon]');
      const sheetName = `Eva_Noel_-_${t.sheetName.replaceAll(' ', '_').replace('é', 'e')}.md`;
      await page.waitForFunction(() => true);
      for (let i = 0; i < 50 && !savedFiles(host).includes(sheetName); i++) await page.waitForTimeout(100);
      assert.ok(savedFiles(host).includes(sheetName), savedFiles(host).join(','));
      const sheet = readFileSync(join(host.saveDir, sheetName), 'utf8');
      assert.ok(sheet.startsWith(`# ${t.sheetName} : ${fx.manifest.title}\n\n`), sheet);
    }, { ready, locale: lang === 'fr' ? 'fr-FR' : 'en-US' });
  });
}
