// The player served as web pages: a paper named by the page address (query
// keys paper, name, lang, source), a bad paper there, and a storage that
// refuses the autosave.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { limitFileSize, withProgram } from '../lib/host.mjs';
import { T, fixtures, player, textIs, tick, openForm, startExam } from './player.mjs';
import { breakStore } from '../lib/store.mjs';

test('a paper from the page address (larger than one piece of its reading), in the language it asks for', async () => {
  const fx = fixtures();
  await withProgram(player(), 'address-paper', async ({ page }) => {
    await page.waitForSelector('form.identify');
    assert.equal(await page.inputValue('#name'), 'Ana');
    assert.equal(await page.textContent('.fingerprint span'), T.fr.fingerprint);
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr');
    await page.fill('#code', fx.manifest.openingCode);
    await page.click('form.identify button[type=submit]');
    await page.waitForSelector('section.intro');
    await textIs(page, 'section.intro button.primary', T.fr.start);
  }, {
    ready: 'main',
    files: { 'exam.kivpack': fx.bytes('exam-large.kivpack') },
    query: { paper: '/files/exam.kivpack', name: 'Ana', lang: 'fr-CA' },
  });
});

test('a bad paper from the page address leaves the welcome screen with its error', async () => {
  const fx = fixtures();
  await withProgram(player(), 'address-bad', async ({ page }) => {
    await textIs(page, 'p.error[role=alert]', T.en.notPaper);
    assert.equal(await page.locator('form.identify').count(), 0);
  }, { ready: 'section.welcome', files: { 'x.kivpack': fx.bytes('altered.kivpack') }, query: { paper: '/files/x.kivpack', lang: 'en' } });
});

// The ways a store refuses a write: its folder gone, or the program's
// file-size limit met (the write fails; no signal ends the program).
const refusals = {
  'folder gone': (host) => { const broken = breakStore(host.storeDir); return () => broken.mend(); },
  'file-size limit': (host) => { limitFileSize(host.pid, 1); return () => limitFileSize(host.pid, 'unlimited'); },
};

for (const lang of ['en', 'fr']) {
  for (const [way, refuse] of Object.entries(refusals)) {
    test(`a refused autosave shows the exam notice (${lang}, ${way})`, async () => {
      const want = lang === 'fr' ? "Vos réponses n'ont pas pu être enregistrées sur cet appareil."
        : 'Your answers could not be saved on this device.';
      await withProgram(player(), `quota-${lang}-${way}`, async ({ page, host }) => {
        await page.setInputFiles('section.welcome input[type=file]', fixtures().path('open-exam.kivpack'));
        await openForm(page, { name: 'Ana' });
        await startExam(page);
        // The store cannot take a file from now on.
        const mend = refuse(host);
        await tick(page, 0);
        await page.waitForSelector('.live p.notice');
        assert.ok((await page.textContent('.live p.notice')).startsWith(want));
        assert.equal(await page.locator('label.option.checked').count(), 1);  // the answer itself stays
        // The program goes on: the next question comes.
        await page.click('button.next');
        await page.waitForFunction(() => document.querySelector('#q-title').textContent.includes('2'));
        assert.ok(host.alive(), 'the program runs');
        mend();
      }, { ready: 'section.welcome', locale: lang === 'fr' ? 'fr-FR' : 'en-US' });
    });
  }
}

test('the page answers while a heavy key derivation opens the paper', async () => {
  const fx = fixtures();
  await withProgram(player(), 'heavy-kdf', async ({ page }) => {
    await page.setInputFiles('section.welcome input[type=file]', fx.path('exam-heavy.kivpack'));
    await page.waitForSelector('form.identify');
    await page.fill('#name', 'Ana');
    await page.fill('#code', fx.manifest.openingCode);
    await page.click('form.identify button[type=submit]');
    // Still opening: the window's thread draws a theme change meanwhile.
    const before = await page.getAttribute('.app', 'data-theme');
    await page.click('.theme-switch');
    // At the moment the change shows, the paper is not open yet: the
    // derivation did not hold the click back until it was done. The form
    // says it is opening, and its button is off meanwhile.
    const formWhenDrawn = await page.waitForFunction((b) => {
      if (document.querySelector('.app').getAttribute('data-theme') === b) return false;
      const form = document.querySelector('form.identify');
      if (!form) return 'other';
      const busy = form.querySelector('.busy[role=status]');
      return `form: ${busy ? busy.textContent : 'no notice'}, ${form.querySelector('button[type=submit]').getAttribute('aria-disabled')}`;
    }, before);
    assert.equal(await formWhenDrawn.jsonValue(), 'form: Opening the paper…, true');
    await page.waitForSelector('section.intro', { timeout: 60000 });
  }, { ready: 'section.welcome' });
});

test('sharing the copy: a cancelled share changes nothing, a sent one counts as saved', async () => {
  await withProgram(player(), 'share', async ({ page }) => {
    // The Web Share API, stubbed: the first share is cancelled, the next one sent.
    await page.addInitScript(() => {
      let calls = 0;
      navigator.canShare = (data) => !!(data && data.files && data.files.length === 1);
      navigator.share = async (data) => {
        window.kivShared = data.files[0].name;
        calls += 1;
        if (calls === 1) throw new DOMException('dismissed', 'AbortError');
      };
    });
    await page.reload();
    await page.waitForSelector('section.welcome');
    await page.setInputFiles('section.welcome input[type=file]', fixtures().path('open-exam.kivpack'));
    await openForm(page, { name: "Zoë O'Neil" });
    await startExam(page);
    await page.click('#finish');
    await page.getByRole('button', { name: T.en.handIn, exact: true }).click();
    await page.waitForSelector('section.submitted');
    const share = page.getByRole('button', { name: 'Share my copy', exact: true });
    await share.click();
    await page.waitForFunction(() => window.kivShared);
    await page.waitForTimeout(200);
    assert.equal(await page.locator('#end').count(), 0);
    await share.click();
    await page.waitForSelector('#end');
    assert.equal(await page.evaluate(() => window.kivShared), 'Zoe_O_Neil.kivres');
  }, { ready: 'section.welcome' });
});
