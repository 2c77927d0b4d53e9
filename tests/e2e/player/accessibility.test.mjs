// axe-core on every screen of the player, in both themes and both languages
// (no serious or critical finding), and the exam road done with the keyboard
// alone; a long code line, a wide formula and the fenced code of a text
// scrolled by keyboard, the open form's heading, and the language button at
// 160 %.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import AxeBuilder from '@axe-core/playwright';
import { withProgram, expectAccessible, expectSecondStartRefused } from '../lib/host.mjs';
import { join } from 'node:path';
import { T, atRest, fixtures, openCopy, pick, player, ready, tick, openForm, startExam } from './player.mjs';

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
// of the element and of `arg`, run in the page).
async function tabTo(page, is, arg) {
  for (let i = 0; i < 80; i++) {
    if (await page.evaluate(`(${is})(document.activeElement || document.body, ${JSON.stringify(arg)})`)) return;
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
      await openForm(page, { name: 'Ana' });
      await startExam(page);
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

// What the code blocks, the formulas, the open form and the language button are named.
const NAMES = {
  en: { codeBlock: 'Code block in py', textCode: 'Code block', formula: 'Formula', openForm: 'Before you start',
    langButton: 'FR' },
  fr: { codeBlock: 'Bloc de code en py', textCode: 'Bloc de code', formula: 'Formule',
    openForm: 'Avant de commencer', langButton: 'EN' },
};

// What scrolls sideways in the long-words paper's first question: its code
// block and its display formula, and in the review the fenced code of the
// explanation of the answer ticked.
const scrollers = (n, review) => [
  { what: 'code block', role: 'figure', name: n.codeBlock },
  { what: 'formula', role: 'group', name: n.formula },
  ...(review ? [{ what: 'fenced code', role: 'figure', name: n.textCode }] : []),
];

// axe-core as everywhere, and its check that a region that scrolls can be
// reached by keyboard whatever impact it is given.
async function expectReachable(page, label) {
  const result = await new AxeBuilder({ page }).withRules(['scrollable-region-focusable']).analyze();
  assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [],
    `${label}: a region that scrolls cannot be reached by keyboard`);
  await expectAccessible(page, label);
}

// Each of the question's scrolling boxes: it holds more than it shows,
// takes the focus by Tab, carries its name, and the arrow keys scroll it
// without moving to another question (`current` reads which is shown).
async function checkScrollers(page, boxes, label, current) {
  for (const b of boxes) {
    b.box = page.getByRole(b.role, { name: b.name, exact: true });
    assert.equal(await b.box.count(), 1, `${label}: the ${b.what} named "${b.name}"`);
    const [scroll, client] = await b.box.evaluate((f) => [f.scrollWidth, f.clientWidth]);
    assert.ok(scroll > client, `${label}: the ${b.what} is wider than its box (${scroll}, ${client})`);
  }
  await atRest(page);
  await expectReachable(page, label);
  const shown = await current(page);
  for (const b of boxes) {
    await tabTo(page, (el, name) => el.getAttribute('aria-label') === name, b.name);
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction((f) => f.scrollLeft > 0, await b.box.elementHandle());
    // A change of theme goes to the program after the key: once it is drawn,
    // so is whatever the key did.
    const theme = await page.getAttribute('.app', 'data-theme');
    await page.click('.theme-switch');
    await page.waitForFunction((was) => document.querySelector('.app').getAttribute('data-theme') !== was, theme);
    assert.equal(await current(page), shown, `${label}: the arrow key scrolled the ${b.what}, not the paper`);
  }
}

for (const lang of ['en', 'fr']) {
  const t = T[lang];
  const n = NAMES[lang];
  test(`a long code line and a wide formula can be scrolled by keyboard, and the open form has a heading (${lang})`, async () => {
    const fx = fixtures();
    await withProgram(player(), `a11y-code-${lang}`, async ({ page }) => {
      await pick(page, 'long-words.kivpack');
      await page.waitForSelector('form.identify');
      const heading = page.locator('form.identify').getByRole('heading', { level: 1, name: n.openForm, exact: true });
      assert.equal(await heading.count(), 1, 'the open form names itself with a heading');
      await atRest(page);
      await expectAccessible(page, `open form ${lang}`);
      await page.fill('#name', 'Ana');
      await page.click('form.identify button[type=submit]');
      await page.waitForSelector('section.intro');
      await page.click('section.intro button.primary');
      await page.waitForSelector('#q-title');
      await checkScrollers(page, scrollers(n, false), `exam ${lang}`, (p) => p.textContent('#q-title'));

      // The review of the same question shows the same blocks, and the
      // explanation of the answer ticked.
      await tick(page, 1);
      await page.waitForSelector('label.option.checked');
      await page.click('#finish');
      await page.waitForSelector('.confirm');
      await page.getByRole('button', { name: t.handIn, exact: true }).click();
      await page.waitForSelector('section.submitted');
      await page.getByRole('button', { name: t.saveCopy, exact: true }).click();
      await page.waitForSelector('#end');
      await page.fill('#end', fx.manifest.endCode);
      await page.click('section.submitted form button[type=submit]');
      await page.waitForSelector('section.review');
      await page.getByRole('button', { name: t.all, exact: true }).click();
      await page.locator('nav.segments button.segment').first().click();
      await page.waitForSelector('nav.segments button.segment:first-child.current');
      await page.waitForSelector('section.review figure.code');
      await checkScrollers(page, scrollers(n, true), `review ${lang}`,
        (p) => p.locator('nav.segments button.segment.current').textContent());
    }, { ready, locale: lang === 'fr' ? 'fr-FR' : 'en-US' });
  });

  // A long paper title beside the header's buttons squeezes them: at 160 %
  // the language button's two letters still stand on one line, its box one
  // line box high.
  test(`the language button keeps its letters on one line at 160 % (${lang})`, async () => {
    const lines = (page) => page.evaluate(() => {
      const button = document.querySelector('header.top .prefs button[lang]');
      const style = getComputedStyle(button);
      const letters = document.createRange();
      letters.selectNodeContents(button.firstChild);
      return {
        text: button.firstChild.textContent,
        lines: new Set([...letters.getClientRects()].map((r) => Math.round(r.top))).size,
        height: button.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom),
        lineBox: parseFloat(style.lineHeight),
      };
    });
    const check = async (page, label) => {
      const got = await lines(page);
      assert.equal(got.text, n.langButton, label);
      assert.equal(got.lines, 1, `${label}: ${JSON.stringify(got)}`);
      assert.ok(Math.abs(got.height - got.lineBox) <= 1, `${label}: ${JSON.stringify(got)}`);
    };
    const cases = [
      // The browser's zoom on a 500 px window, then the program's own largest text in a 320 px one.
      { what: 'a 500 px window zoomed to 160 %', width: 500, zoom: '1.6', larger: 0 },
      { what: 'a 320 px window, the text at 160 %', width: 320, zoom: '', larger: 6 },
    ];
    await withProgram(player(), `lang-button-${lang}`, async ({ page }) => {
      await pick(page, 'long-words.kivpack');
      await page.fill('#name', 'Ana');
      await page.click('form.identify button[type=submit]');
      await page.waitForSelector('section.intro');
      for (const c of cases) {
        await page.setViewportSize({ width: c.width, height: 900 });
        await page.evaluate((z) => { document.documentElement.style.zoom = z; }, c.zoom);
        for (let i = 0; i < c.larger; i++) await page.getByRole('button', { name: t.larger, exact: true }).click();
        if (c.larger) await page.waitForFunction(() => document.querySelector('.app').style.fontSize === '160%');
        await check(page, `${c.what}, the intro of a long title`);
      }
    }, { ready, locale: lang === 'fr' ? 'fr-FR' : 'en-US' });
  });
}

test('a second start on the data folder of a running player: its screen, in both languages', async () => {
  await expectSecondStartRefused(player(), 'player', {
    en: 'Kivalde is already open on this computer. Go on in the window that is open; you can close this one.',
    fr: 'Kivalde est déjà ouvert sur cet ordinateur. Continuez dans la fenêtre ouverte ; vous pouvez fermer celle-ci.',
  }, ready);
});
