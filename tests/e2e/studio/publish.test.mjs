// The Publish view: the identity created (its file saved, or not yet), kept in
// the browser, unlocked again after a reload with a wrong then the right pass
// phrase, and forgotten; publishing refused while the paper has an error,
// allowed with warnings, in each mode, with its result card and room sheet;
// the view's accessibility in both themes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram, expectAccessible, textIs } from '../lib/host.mjs';
import { TWO_THEMES } from './write-helpers.mjs';
import { PHRASE, TEXTS, showView, savedFiles, savedFile, studio } from './correct-helpers.mjs';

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

  test(`publishing refused while the paper has an error (${lang})`, async () => {
    const broken = TWO_THEMES.replace('- [x] a\n', '- [ ] a\n');  // b1 has no right answer
    await withProgram(studio(), `publish-refused-${lang}`, async ({ page }) => {
      await showView(page, 'publish', broken);
      await textIs(page, '.publish > p.notice.warn[role=alert]', t.errors);
      await page.fill('#new-pass', PHRASE);
      await page.fill('#new-pass-2', PHRASE);
      await page.click('form.create button[type=submit]');
      await page.waitForSelector('.identity .notice strong.mono', { timeout: 30000 });
      assert.equal(await page.locator(publishButton).isDisabled(), true);
      assert.equal(await page.locator('.publish .publish-options > p.muted:not(.indent)').count(), 0);  // no warning line
    }, { query: { lang, open: '/files/paper.zuv.md' }, files: { 'paper.zuv.md': broken } });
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
