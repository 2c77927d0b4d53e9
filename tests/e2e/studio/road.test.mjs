// The whole road across both programs in Chromium: a paper written in the
// studio is published with an opening code and an end code; the player opens
// the package with the opening code, a candidate answers, hands in and saves
// the copy; the studio opens the copy with its identity and shows the mark;
// the end code opens the correction in the player, which shows the same mark.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { withProgram, textIs } from '../lib/host.mjs';
import { TWO_THEMES } from './write-helpers.mjs';
import { PHRASE, TEXTS, showView, savedFiles, studio } from './correct-helpers.mjs';
import { openForm, player, ready, tick } from '../player/player.mjs';

for (const lang of ['en', 'fr']) {
  test(`studio publishes, player takes, studio corrects (${lang})`, async () => {
    await withProgram(studio(), `road-studio-${lang}`, async ({ page: teacher, host: studioHost }) => {
      // Publishing.
      await showView(teacher, 'publish', TWO_THEMES);
      await teacher.fill('#new-pass', PHRASE);
      await teacher.fill('#new-pass-2', PHRASE);
      await teacher.click('form.create button[type=submit]');
      await teacher.waitForSelector('.identity .notice strong.mono', { timeout: 30000 });
      const fingerprint = await teacher.textContent('.identity .notice strong.mono');
      await teacher.locator('.publish label.check.indent input').nth(0).check();
      await teacher.locator('.publish label.check.indent input').nth(1).check();
      await teacher.waitForFunction(() => [...document.querySelectorAll('.publish label.check.indent input')].every((i) => i.checked));
      await teacher.click('.publish button.primary[data-icon=text]');
      await teacher.waitForSelector('.room-sheet dd.room-code', { timeout: 30000 });
      const openingCode = await teacher.textContent('.room-sheet dd.room-code');
      const endCode = await teacher.textContent('.result .end-code');
      assert.ok(savedFiles(studioHost).includes('fixture.kivpack'));
      const pack = readFileSync(join(studioHost.saveDir, 'fixture.kivpack'));

      // Taking the paper.
      let copy = null;
      let playerMark = null;
      await withProgram(player(), `road-player-${lang}`, async ({ page, host }) => {
        await page.setInputFiles('section.welcome input[type=file]', { name: 'fixture.kivpack', mimeType: 'application/octet-stream', buffer: pack });
        await page.waitForSelector('form.identify');
        assert.equal(await page.textContent('.fingerprint strong'), fingerprint);
        await openForm(page, { name: 'Ada Lovelace', code: openingCode });
        await page.waitForSelector('section.intro');
        await page.click('section.intro button.primary');
        await page.waitForSelector('#q-title');
        await tick(page, 0);
        await page.waitForSelector('label.option.checked');
        await page.click('button.next');
        await page.waitForFunction(() => document.querySelector('#q-title').textContent.includes('2'));
        await tick(page, 1);
        await page.waitForSelector('label.option.checked');
        await page.click('#finish');
        await page.locator('.confirm button.primary').click();
        await page.waitForSelector('section.submitted');
        await page.locator('section.submitted button.primary').first().click();
        await page.waitForSelector('#end');
        const name = savedFiles(host).find((f) => f.endsWith('.kivres'));
        copy = { name, bytes: readFileSync(join(host.saveDir, name)) };

        // The studio opens the copy with its identity and marks it.
        await showView(teacher, 'correct');
        await textIs(teacher, '.intake p strong', TEXTS[lang].paper('Fixture'));
        await teacher.setInputFiles('.intake input[accept=".kivres"]', { name: copy.name, mimeType: 'application/octet-stream', buffer: copy.bytes });
        await teacher.waitForSelector('table.marks tbody tr');
        assert.equal(await teacher.textContent('table.marks tbody th'), 'Ada Lovelace');
        const studioMark = await teacher.textContent('table.marks tbody td.num');

        // The end code opens the correction, with the same mark.
        await page.fill('#end', endCode);
        await page.click('section.submitted form button[type=submit]');
        await page.waitForSelector('section.review .score-mark');
        playerMark = await page.textContent('.score-mark');
        // The player speaks the paper's language, the studio the teacher's.
        assert.equal(playerMark.replace(',', '.'), `${studioMark.replace(',', '.')} / 20`);
      }, { ready, locale: lang === 'fr' ? 'fr-FR' : 'en-US' });
      assert.ok(copy && playerMark);
    }, { query: { lang, open: '/files/paper.zuv.md' }, files: { 'paper.zuv.md': TWO_THEMES } });
  });
}
