// axe-core on every screen of the player, in both themes and both languages
// (no serious or critical finding), and the exam road done with the keyboard
// alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram, expectAccessible, expectSecondStartRefused } from '../lib/host.mjs';
import { join } from 'node:path';
import { T, atRest, fixtures, openCopy, pick, player, ready } from './player.mjs';

// Both themes of the screen shown now.
async function checkBoth(page, label) {
  for (let i = 0; i < 2; i++) {
    const theme = await page.getAttribute('.app', 'data-theme');
    // The page at rest: no tip opened by the pointer left on the last button clicked.
    await atRest(page);
    await expectAccessible(page, `${label}, ${theme}`);
    await page.click('.theme-switch');
    await page.waitForFunction((was) => document.querySelector('.app').getAttribute('data-theme') !== was, theme);
  }
}

// Presses Tab until the focused element satisfies `is` (given as a function
// of the element, run in the page).
async function tabTo(page, is) {
  for (let i = 0; i < 80; i++) {
    if (await page.evaluate(`(${is})(document.activeElement || document.body)`)) return;
    await page.keyboard.press('Tab');
  }
  throw new Error(`no focusable element matches ${is}`);
}

for (const lang of ['en', 'fr']) {
  const t = T[lang];
  test(`every screen in both themes (${lang})`, async () => {
    const fx = fixtures();
    await withProgram(player(), `a11y-${lang}`, async ({ page }) => {
      await checkBoth(page, `welcome ${lang}`);
      await pick(page, 'notes.kivpack');
      await page.waitForSelector('p.error');
      await checkBoth(page, `welcome with an error ${lang}`);
      await pick(page, 'exam-code.kivpack');
      await page.waitForSelector('form.identify');
      await checkBoth(page, `open form ${lang}`);
      await page.fill('#name', 'Ana');
      await page.fill('#code', fx.manifest.openingCode);
      await page.click('form.identify button[type=submit]');
      await page.waitForSelector('section.intro');
      await checkBoth(page, `intro ${lang}`);
      await page.click('section.intro button.primary');
      await page.waitForSelector('#q-title');
      await checkBoth(page, `exam ${lang}`);
      await page.click('#finish');
      await page.waitForSelector('.confirm');
      await checkBoth(page, `hand-in ${lang}`);
      await page.getByRole('button', { name: t.handIn, exact: true }).click();
      await page.waitForSelector('section.submitted');
      await checkBoth(page, `copy finished ${lang}`);
      await page.getByRole('button', { name: t.saveCopy, exact: true }).click();
      await page.waitForSelector('#end');
      await page.fill('#end', fx.manifest.endCode);
      await page.click('section.submitted form button[type=submit]');
      await page.waitForSelector('section.review');
      await checkBoth(page, `review ${lang}`);
    }, { ready, locale: lang === 'fr' ? 'fr-FR' : 'en-US' });
  });
}

test('the exam road with the keyboard alone', async () => {
  const fx = fixtures();
  const t = T.en;
  await withProgram(player(), 'keyboard', async ({ page, host }) => {
    // The file is picked through the focused input (a file chooser cannot be
    // typed into); everything after it is keys.
    await pick(page, 'exam-code.kivpack');
    await page.waitForSelector('form.identify');
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'name');
    await page.keyboard.type('Kim Lee');
    await page.keyboard.press('Tab');
    await page.keyboard.type(fx.manifest.openingCode);
    await page.keyboard.press('Enter');
    await page.waitForSelector('section.intro');
    await tabTo(page, (el) => el.textContent === 'Start');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#q-title');
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'q-title');
    await page.keyboard.press('a');                       // ticks A
    await page.waitForSelector('label.option.checked');
    await page.keyboard.press('ArrowRight');              // next question
    await page.waitForFunction(() => document.querySelector('#q-title').textContent.startsWith('Question 2'));
    await page.keyboard.press('1');
    await page.keyboard.press('2');                       // both primes
    await page.waitForFunction(() => document.querySelectorAll('label.option.checked').length === 2);
    await page.keyboard.press('m');                       // flagged
    await page.waitForSelector('.flag.on');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#q-title').textContent.startsWith('Question 3'));
    await page.keyboard.press('b');
    await page.waitForSelector('label.option.checked');
    // To the Finish button with Tab, then the dialog with Escape and back.
    await tabTo(page, (el) => el.id === 'finish');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.confirm');
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'confirm-title');
    await page.keyboard.press('Escape');
    await page.waitForSelector('.confirm', { state: 'detached' });
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'finish');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.confirm');
    await tabTo(page, (el) => el.textContent === 'Hand in');
    await page.keyboard.press('Enter');
    await page.waitForSelector('section.submitted');
    await tabTo(page, (el) => el.textContent === 'Save my copy');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#end');
    const copy = openCopy(join(host.saveDir, 'Kim_Lee.kivres'));
    assert.deepEqual(copy.answers.map((a) => a.options), [['q1-o1'], ['q2-o1', 'q2-o2'], ['q3-o2']]);
  }, { ready });
});

// An option that is only a formula still names its control: MathML gives no
// name, so its source is read instead, the formula shown unchanged.
for (const lang of ['en', 'fr']) {
  test(`formula-only options have names (${lang})`, async () => {
    await withProgram(player(), `a11y-formulas-${lang}`, async ({ page }) => {
      await pick(page, 'formulas.kivpack');
      await page.waitForSelector('form.identify');
      await page.fill('#name', 'Ana');
      await page.click('form.identify button[type=submit]');
      await page.waitForSelector('section.intro');
      await page.click('section.intro button.primary');
      await page.waitForSelector('#q-title');
      const options = page.locator('fieldset.options label.option');
      assert.equal(await options.count(), 2);
      assert.equal(await options.nth(0).locator('math mfrac').count(), 2);  // still drawn as MathML
      assert.equal(await options.nth(1).locator('code.formula-source').textContent(), '$2^{10}$');
      assert.equal(await page.getByRole('radio', { name: '\\frac{1}{2} + \\frac{1}{2}', exact: true }).count(), 1);
      assert.equal(await page.getByRole('radio', { name: '$2^{10}$', exact: true }).count(), 1);
      await checkBoth(page, `exam with formula-only options ${lang}`);
    }, { ready, locale: lang === 'fr' ? 'fr-FR' : 'en-US' });
  });
}

test('a second start on the data folder of a running player: its screen, in both languages', async () => {
  await expectSecondStartRefused(player(), 'player', {
    en: 'Kivalde is already open on this computer. Go on in the window that is open; you can close this one.',
    fr: 'Kivalde est déjà ouvert sur cet ordinateur. Continuez dans la fenêtre ouverte ; vous pouvez fermer celle-ci.',
  }, ready);
});
