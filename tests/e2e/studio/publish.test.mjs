// The Publish view: the identity created (its file saved, or not yet), kept in
// the browser, unlocked again after a reload with a wrong then the right pass
// phrase, and forgotten; a damaged kept identity named as such; publishing
// refused while the paper has an error Write shows, allowed with warnings, in
// each mode, with its result card and room sheet; the identity card's typing
// and files kept while papers come and go; the view's accessibility in both
// themes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram, expectAccessible, textIs } from '../lib/host.mjs';
import { readEntry, writeEntry } from '../lib/store.mjs';
import { TWO_THEMES } from './write-helpers.mjs';
import { T as STUDIO_TEXTS, choose, importFile } from './studio.mjs';
import { PHRASE, TEXTS, makeFixtures, showView, savedFiles, savedFile, studio } from './correct-helpers.mjs';

const DAMAGED = {
  en: 'The identity kept on this computer is damaged: it no longer reads as an identity file. Forget it, then load your identity file (.kivid) or create another identity.',
  fr: "L'identité gardée sur cet ordinateur est abîmée : elle ne se lit plus comme un fichier d'identité. Oubliez-la, puis chargez votre fichier d'identité (.kivid) ou créez une autre identité.",
};

// One error each: an answer list with no right answer, a picture the paper
// names but does not hold (the media check that Write shows too).
const NO_RIGHT_ANSWER = TWO_THEMES.replace('- [x] a\n', '- [ ] a\n');
const MISSING_PICTURE = TWO_THEMES.replace('Which one is first?\n', 'Which one is first?\n\n![A picture](media/missing.png)\n');

// Another view, then Publish again: the identity card is drawn anew and reads
// the kept identity again.
async function showPublishAgain(page) {
  await page.locator('.spaces button').nth(0).click();
  await page.waitForSelector('.publish', { state: 'detached' });
  await page.locator('.spaces button').nth(2).click();
  await page.waitForSelector('.publish');
}

const publishButton = '.publish button.primary[data-icon=text]';

async function createIdentity(page, t, host) {
  await page.fill('#new-pass', '   short     ');
  await page.fill('#new-pass-2', '   short     ');
  await page.click('form.create button[type=submit]');
  await textIs(page, '.identity p.error', t.short);
  await page.fill('#new-pass', PHRASE);
  await page.fill('#new-pass-2', `${PHRASE} `);
  await page.click('form.create button[type=submit]');
  await textIs(page, '.identity p.error', t.differ);
  await page.fill('#new-pass-2', PHRASE);
  host.nextSave('cancelled');
  await page.click('form.create button[type=submit]');
  await page.waitForSelector('.identity .notice strong.mono', { timeout: 30000 });
}

async function publishAndWait(page) {
  const before = await page.locator('.room-sheet h2').count();
  await page.click(publishButton);
  await page.waitForFunction(() => !document.querySelector('.publish [role=status]') && document.querySelector('.room-sheet'), null, { timeout: 30000 });
  return before;
}

const roomFacts = (page) => page.$$eval('.room-sheet dt', (dts) => dts.map((d) => d.textContent));

for (const lang of ['en', 'fr']) {
  const t = TEXTS[lang];

  test(`identity and publishing in each mode (${lang})`, async () => {
    await withProgram(studio(), `publish-${lang}`, async ({ page, host }) => {
      await showView(page, 'publish', TWO_THEMES);
      assert.equal(await page.locator(publishButton).isDisabled(), true);  // no identity
      await createIdentity(page, t, host);
      const fingerprint = await page.textContent('.identity .notice strong.mono');
      assert.match(fingerprint, /^[0-9A-Z]{4}(-[0-9A-Z]{4}){3}$/);
      // The save was cancelled: a warning instead of the saved notice, and the button.
      assert.match(await page.textContent('.identity .notice.warn'), new RegExp(t.notSaved));
      assert.deepEqual(savedFiles(host), []);
      await page.click('.identity .notice.warn button');
      await page.waitForFunction((w) => document.querySelector('.identity .notice.warn').textContent.includes(w), t.saved);
      assert.equal(savedFile(host, 'teacher.kivid').length, 205);

      // Warnings never block; the line uses the plural form for three.
      await textIs(page, '.publish .publish-options > p.muted:not(.indent)', t.warnings(3));
      assert.equal(await page.locator(publishButton).isDisabled(), false);

      // Exam with both codes.
      await page.locator('.publish label.check.indent input').nth(0).check();
      await page.locator('.publish label.check.indent input').nth(1).check();
      await page.waitForFunction(() => [...document.querySelectorAll('.publish label.check.indent input')].every((i) => i.checked));
      await publishAndWait(page);
      await textIs(page, '.result > p', `${t.downloaded}fixture.kivpack`);
      assert.match(await page.textContent('.result .end-code'), /^[0-9A-Z]{4}(-[0-9A-Z]{4}){2}$/);
      assert.equal((await roomFacts(page)).length, 4);
      assert.match(await page.textContent('.room-sheet dd.room-code'), /^[0-9A-Z]{4}(-[0-9A-Z]{4}){2}$/);
      assert.equal(await page.textContent('.room-sheet dd.mono:not(.room-code)'), fingerprint);
      // Both codes are written on the board: twice the size around them, spaced out.
      for (const code of ['.room-sheet dd.room-code', '.result .end-code']) {
        const drawn = await page.$eval(code, (el) => {
          const own = getComputedStyle(el);
          const body = parseFloat(getComputedStyle(el.parentElement).fontSize);
          return { ratio: parseFloat(own.fontSize) / body, spacing: parseFloat(own.letterSpacing) / parseFloat(own.fontSize) };
        });
        assert.ok(Math.abs(drawn.ratio - 2) < 0.05, `${code} at ${drawn.ratio} em`);
        assert.ok(Math.abs(drawn.spacing - 0.08) < 0.005, `${code} spaced ${drawn.spacing} em`);
      }
      assert.equal(await page.locator('.result ol li').count(), 4);
      assert.equal(await page.textContent('.room-sheet > p'), t.endLine);
      assert.equal(savedFile(host, 'fixture.kivpack').subarray(0, 4).toString(), 'KIVP');
      await expectAccessible(page, `publish dark ${lang}`);
      await page.click('button.theme-switch');
      await expectAccessible(page, `publish light ${lang}`);

      // Practice: the code boxes go, the package has no code.
      await page.locator('.publish input[type=radio]').nth(1).check();
      await page.waitForFunction(() => !document.querySelector('.publish label.check.indent'));
      await publishAndWait(page);
      await page.waitForFunction(() => document.querySelectorAll('.room-sheet dt').length === 3);
      assert.equal(await page.textContent('.room-sheet > p'), t.practiceLine);
      assert.equal(await page.locator('.result .end-code').count(), 0);
      assert.equal(await page.locator('.result ol li').count(), 3);
      assert.equal(await page.textContent('.room-sheet dd:nth-of-type(2)'), t.noLimit);

      // Back to exam: the boxes kept their ticks; untick both, and a failed save.
      await page.locator('.publish input[type=radio]').nth(0).check();
      await page.waitForSelector('.publish label.check.indent');
      assert.equal(await page.locator('.publish label.check.indent input').nth(0).isChecked(), true);
      await page.locator('.publish label.check.indent input').nth(0).uncheck();
      await page.locator('.publish label.check.indent input').nth(1).uncheck();
      host.nextSave('failed');
      page.once('dialog', (d) => d.accept());
      await page.click(publishButton);
      await page.waitForFunction((w) => document.querySelector('.result > p')?.textContent.startsWith(w), t.packageNotSaved, { timeout: 30000 });
      assert.equal(await page.locator('.room-sheet > p').count(), 0);  // no end code, no closing line
      await page.locator('.result .actions button').nth(1).click();  // Download again
      await textIs(page, '.result > p', `${t.downloaded}fixture.kivpack`);

      // After a reload the kept identity asks for its pass phrase.
      await page.reload();
      await showView(page, 'publish', TWO_THEMES);
      await textIs(page, '.identity p.notice', t.kept);
      await page.fill('#id-pass', 'not the phrase at all');
      await page.click('form.unlock button[type=submit]');
      await textIs(page, '.identity p.error', t.wrong);
      assert.equal(await page.inputValue('#id-pass'), '');
      await page.fill('#id-pass', `  ${PHRASE}  `);  // opening trims
      await page.click('form.unlock button[type=submit]');
      await textIs(page, '.identity .notice strong.mono', fingerprint);

      // Forgotten: gone after the next reload too.
      await page.reload();
      await showView(page, 'publish', TWO_THEMES);
      await page.waitForSelector('.identity button.link:not(.create-other)');
      await page.click('.identity button.link:not(.create-other)');
      await page.waitForSelector('form.create');
      await page.reload();
      await showView(page, 'publish', TWO_THEMES);
      await page.waitForSelector('form.create');
      assert.equal(await page.locator('.identity p.notice').count(), 0);
      assert.equal(await page.locator('form.unlock').count(), 0);
    }, { query: { lang, open: '/files/paper.zuv.md' }, files: { 'paper.zuv.md': TWO_THEMES } });
  });

  for (const [what, paper] of [['an answer list with no right answer', NO_RIGHT_ANSWER], ['a missing picture', MISSING_PICTURE]]) {
    test(`publishing refused while the paper has an error: ${what} (${lang})`, async () => {
      await withProgram(studio(), `publish-refused-${lang}`, async ({ page }) => {
        await showView(page, 'publish', paper);
        await textIs(page, '.publish > p.notice.warn[role=alert]', t.errors);
        await page.fill('#new-pass', PHRASE);
        await page.fill('#new-pass-2', PHRASE);
        await page.click('form.create button[type=submit]');
        await page.waitForSelector('.identity .notice strong.mono', { timeout: 30000 });
        assert.equal(await page.locator(publishButton).isDisabled(), true);
        assert.equal(await page.locator('.publish .publish-options > p.muted:not(.indent)').count(), 0);  // no warning line
        // Write shows the same error on the question.
        await page.locator('.spaces button').nth(0).click();
        await page.waitForSelector('.question-list .q-item');
        assert.equal(await page.locator('.question-list .dot.error').count(), 1);
      }, { query: { lang, open: '/files/paper.zuv.md' }, files: { 'paper.zuv.md': paper } });
    });
  }

  test(`the identity card keeps what was typed and loaded while the paper's errors come and go (${lang})`, async () => {
    const kivid = makeFixtures(TWO_THEMES, [])['teacher.kivid'];
    const s = STUDIO_TEXTS[lang];
    await withProgram(studio(), `publish-card-kept-${lang}`, async ({ page, host }) => {
      await showView(page, 'publish');
      await importFile(page, 'broken.zuv.md', Buffer.from(NO_RIGHT_ANSWER));
      await textIs(page, '.publish > p.notice.warn[role=alert]', t.errors);
      await page.setInputFiles('.identity input[accept=".kivid"]', { name: 'teacher.kivid', mimeType: 'application/octet-stream', buffer: kivid });
      await page.waitForSelector('#id-pass');
      await page.fill('#id-pass', 'a phrase typed to unlock');
      await page.fill('#new-pass', PHRASE);
      await page.fill('#new-pass-2', PHRASE);
      await page.focus('#new-pass-2');

      // A paper without the error: the notice goes, the card keeps everything.
      await importFile(page, 'paper.zuv.md', Buffer.from(TWO_THEMES));
      await choose(page, s.replace);
      await textIs(page, '.publish .publish-options > p.muted:not(.indent)', t.warnings(3));
      assert.equal(await page.locator('.publish > p.notice.warn').count(), 0);
      assert.equal(await page.inputValue('#id-pass'), 'a phrase typed to unlock');
      assert.equal(await page.inputValue('#new-pass'), PHRASE);
      assert.equal(await page.inputValue('#new-pass-2'), PHRASE);
      host.nextSave('cancelled');
      await page.click('form.create button[type=submit]');
      await page.waitForSelector('.identity .notice strong.mono', { timeout: 30000 });
      assert.match(await page.textContent('.identity .notice.warn'), new RegExp(t.notSaved));

      // The error comes back: the unsaved identity's warning and its button stay.
      await importFile(page, 'broken.zuv.md', Buffer.from(NO_RIGHT_ANSWER));
      await choose(page, s.replace);
      await textIs(page, '.publish > p.notice.warn[role=alert]', t.errors);
      assert.match(await page.textContent('.identity .notice.warn'), new RegExp(t.notSaved));
      await expectAccessible(page, `publish card kept ${lang}`);
      await page.click('.identity .notice.warn button');
      await page.waitForFunction((w) => document.querySelector('.identity .notice.warn').textContent.includes(w), t.saved);
      assert.equal(savedFile(host, 'teacher.kivid').length, 205);
    }, { query: { lang }, ready: '.studio-main' });
  });

  test(`a damaged kept identity is named damaged, never a wrong passphrase (${lang})`, async () => {
    const kivid = makeFixtures(TWO_THEMES, [])['teacher.kivid'];
    const otherKind = Buffer.from(kivid);
    otherKind.write('KIVP', 0, 'latin1');
    const newerVersion = Buffer.from(kivid);
    newerVersion[4] = 9;
    const cases = [
      ['cut short', kivid.subarray(0, 200).toString('base64')],
      ['another kind of file', otherKind.toString('base64')],
      ['a newer version', newerVersion.toString('base64')],
      ['trailing bytes', Buffer.concat([kivid, Buffer.from([0])]).toString('base64')],
      ['not Base64', '%%% not an identity %%%'],
    ];
    await withProgram(studio(), `publish-damaged-kept-${lang}`, async ({ page, host }) => {
      await showView(page, 'publish');
      await page.waitForSelector('form.create');
      for (const [what, stored] of cases) {
        writeEntry(host.storeDir, 'identity', stored);
        await showPublishAgain(page);
        await textIs(page, '.identity p.notice.warn[role=alert]', DAMAGED[lang]).catch((e) => { throw new Error(`${what}: ${e.message}`); });
        assert.equal(await page.locator('form.unlock').count(), 0, what);
        assert.equal(await page.locator('.identity p.error').count(), 0, what);
      }
      await expectAccessible(page, `publish damaged kept identity ${lang}`);
      // The existing way out: forget it, then create another.
      await page.click('.identity button.link:not(.create-other)');
      await page.waitForSelector('form.create');
      assert.equal(await page.locator('.identity p.notice').count(), 0);
      assert.equal(readEntry(host.storeDir, 'identity'), null);

      // A kept identity that reads, with a wrong phrase: a wrong phrase.
      writeEntry(host.storeDir, 'identity', kivid.toString('base64'));
      await showPublishAgain(page);
      await textIs(page, '.identity p.notice', t.kept);
      await page.fill('#id-pass', 'not the phrase at all');
      await page.click('form.unlock button[type=submit]');
      await textIs(page, '.identity p.error', t.wrong);
    }, { query: { lang }, ready: '.studio-main' });
  });
}

test('another identity takes the kept one\'s place only when the teacher says so', async () => {
  const { makeFixtures, REPORT_PAPER, unlockWith } = await import('./correct-helpers.mjs');
  const f = makeFixtures(REPORT_PAPER, []);
  await withProgram(studio(), 'publish-replace-kept', async ({ page }) => {
    await showView(page, 'publish');
    await page.fill('#new-pass', PHRASE);
    await page.fill('#new-pass-2', PHRASE);
    await page.click('form.create button[type=submit]');
    await page.waitForSelector('.identity .notice strong.mono', { timeout: 30000 });
    const kept = await page.textContent('.identity .notice strong.mono');

    // Declined: the other identity is unlocked, the kept one stays kept.
    await page.reload();
    await showView(page, 'publish');
    await page.waitForSelector('.identity p.notice');
    let asked = null;
    page.once('dialog', (d) => { asked = d.message(); d.dismiss(); });
    await unlockWith(page, f['teacher.kivid']);
    await page.waitForSelector('.identity .notice strong.mono', { timeout: 30000 });
    assert.match(asked, /Another identity is kept on this computer/);
    assert.notEqual(await page.textContent('.identity .notice strong.mono'), kept);
    await page.reload();
    await showView(page, 'publish');
    await page.waitForSelector('#id-pass');
    await page.fill('#id-pass', PHRASE);
    await page.click('form.unlock button[type=submit]');
    await textIs(page, '.identity .notice strong.mono', kept);

    // Accepted: the other one is kept from now on.
    await page.reload();
    await showView(page, 'publish');
    await page.waitForSelector('.identity p.notice');
    page.once('dialog', (d) => d.accept());
    await unlockWith(page, f['teacher.kivid']);
    await page.waitForSelector('.identity .notice strong.mono', { timeout: 30000 });
    const other = await page.textContent('.identity .notice strong.mono');
    await page.reload();
    await showView(page, 'publish');
    await page.waitForSelector('#id-pass');
    await page.fill('#id-pass', PHRASE);
    await page.click('form.unlock button[type=submit]');
    await textIs(page, '.identity .notice strong.mono', other);
  }, { query: { lang: 'en' } });
});
