// The Correct view in English and French: copies sealed as the player seals
// them given before the identity is unlocked wait, and are opened or refused
// with their reason once it is (a text file, a 3-byte file, the same copy
// twice, another teacher's copy, a truncated and an altered copy); the
// package; the report's sections, Neutralize and Undo, Accept; a revision
// sheet and a timeline printed, where a forged option id that is markup shows
// as text; the three CSV exports; the view's accessibility in both themes;
// the sample class's public identity refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram, expectAccessible, textIs } from '../lib/host.mjs';
import {
  REPORT_PAPER, TEXTS, asFiles, makeFixtures, reportCopies, savedFile, showView, studio, unlockWith,
} from './correct-helpers.mjs';

const FORGED = '<img src=x onerror="window.__forged=1">';

function fixtures() {
  const copies = reportCopies();
  copies.push({
    file: 'mallory.kivres', name: 'Mallory', elapsed: 200,
    answers: [{ q: 'q1', o: [FORGED], s: 5 }],
    events: [{ t: 4, k: 0, q: 'q1', o: FORGED }],
  });
  copies.push({ file: 'stranger.kivres', name: 'Stranger', other: true, answers: [{ q: 'q1', o: ['q1-o1'] }] });
  const f = makeFixtures(REPORT_PAPER, copies);
  const good = f['c0.kivres'];
  f['truncated.kivres'] = good.subarray(0, good.length - 7);
  const altered = Buffer.from(f['c1.kivres']);
  altered[altered.length - 20] ^= 0x5a;
  f['altered.kivres'] = altered;
  f['notes.kivres'] = Buffer.from('just some notes, not a copy\n');
  f['tiny.kivres'] = Buffer.from('KIV');
  return f;
}

const copiesInput = '.intake input[accept=".kivres"]';
const packageInput = '.intake input[accept=".kivpack"]';
const marks = (page) => page.$$eval('table.marks tbody tr', (rows) => rows.map((r) => r.querySelector('td.num').textContent));

for (const lang of ['en', 'fr']) {
  const t = TEXTS[lang];

  test(`intake, report, decisions, sheet, timeline and exports (${lang})`, async () => {
    const f = fixtures();
    await withProgram(studio(), `correct-${lang}`, async ({ page, host }) => {
      await page.evaluate(() => { window.__prints = 0; window.print = () => { window.__prints += 1; }; });
      await showView(page, 'correct');
      await textIs(page, '.intake .copies-line', t.copies(0));

      // Before the identity: sealed files wait, the others are refused at once.
      const first = ['c0.kivres', 'notes.kivres', 'tiny.kivres', 'c1.kivres', 'c0.kivres', 'stranger.kivres',
        'truncated.kivres', 'altered.kivres'];
      await page.setInputFiles(copiesInput, asFiles(f, first));
      await textIs(page, '.intake .notice.warn', t.waiting(6));
      assert.deepEqual(await page.$$eval('.intake ul.refused li', (li) => li.map((l) => l.textContent)),
        [`notes.kivres (${t.reasons[0]})`, `tiny.kivres (${t.reasons[0]})`]);

      // Unlocked: opened in the order given, the bad ones refused each with its reason.
      await unlockWith(page, f['teacher.kivid']);
      await page.waitForFunction(() => !document.querySelector('.intake .notice.warn'), null, { timeout: 20000 });
      await textIs(page, '.intake .copies-line', t.copies(2));
      assert.deepEqual(await page.$$eval('.intake ul.refused li', (li) => li.map((l) => l.textContent)), [
        `notes.kivres (${t.reasons[0]})`, `tiny.kivres (${t.reasons[0]})`, `c0.kivres (${t.reasons[2]})`,
        `stranger.kivres (${t.reasons[1]})`, `truncated.kivres (${t.reasons[3]})`, `altered.kivres (${t.reasons[3]})`,
      ]);
      assert.equal(await page.locator('.report-head').count(), 0);  // no package yet

      // The package and the rest of the class.
      await page.setInputFiles(packageInput, asFiles(f, ['paper.kivpack']));
      await textIs(page, '.intake p strong', t.paper('Optics'));
      await page.setInputFiles(copiesInput, asFiles(f, ['c2.kivres', 'c3.kivres', 'c4.kivres', 'c5.kivres',
        'c6.kivres', 'c7.kivres', 'c8.kivres', 'c9.kivres', 'mallory.kivres']));
      await textIs(page, '.intake .copies-line', t.copies(11));
      await page.waitForSelector('.report-head');
      const headings = await page.$$eval('.finding-group h2, section.card > h2', (h) => h.map((e) => e.textContent));
      for (const s of t.sections) assert.ok(headings.includes(s), `${s} in ${headings}`);
      assert.equal(await page.locator('table.marks tbody tr').count(), 11);
      await expectAccessible(page, `correct report dark ${lang}`);
      await page.click('button.theme-switch');
      await expectAccessible(page, `correct report light ${lang}`);

      // Neutralize, then Undo: the marks come back.
      const before = await marks(page);
      await page.waitForSelector('.key-choices');
      await page.locator('.key-choices button', { hasText: t.neutralize }).first().click();
      await page.waitForSelector('.decisions li.decision');
      assert.equal(await page.textContent('.decisions h3'), t.decisions);
      assert.notDeepEqual(await marks(page), before);
      await page.click('.decisions li.decision button');
      await page.waitForFunction(() => !document.querySelector('.decisions'));
      assert.deepEqual(await marks(page), before);
      // Accept the rival: one decision line naming it.
      await page.locator('.key-choices .actions button').nth(1).click();
      await page.waitForSelector('.decisions li.decision .quoted');
      assert.notDeepEqual(await marks(page), before);

      // The exports of the report on screen.
      for (const [n, name] of [[0, 'notes.csv'], [1, 'themes.csv'], [2, 'questions.csv']]) {
        await page.click('.correct > .actions .icon-menu > button');
        await page.locator('.correct > .actions .menu-list button').nth(n).click();
        await waitForFile(host, name);
      }
      const notes = savedFile(host, 'notes.csv').toString('utf8');
      assert.ok(notes.split(/\r?\n/)[0].replace(/^\uFEFF/, '').startsWith(t.csvName), notes.slice(0, 80));
      assert.equal(notes.split(/\r?\n/).filter((l) => l.trim()).length, 12);
      assert.ok(savedFile(host, 'themes.csv').toString('utf8').replace(/^\uFEFF/, '').startsWith(t.csvTheme));
      assert.ok(savedFile(host, 'questions.csv').toString('utf8').replace(/^\uFEFF/, '').startsWith(t.csvType));

      // A sheet, printed, then closed.
      await page.locator('table.marks tbody tr').first().locator('td.row-actions button').nth(0).click();
      await page.waitForSelector('.revision-sheet');
      assert.equal(await page.textContent('.revision-sheet h2'), t.sheet);
      assert.equal(await page.locator('.report-head').count(), 0);
      await page.click('.correct > .actions button.primary');
      // The click reaches the program, which then asks the page to print.
      await page.waitForFunction(() => window.__prints === 1, null, { timeout: 15000 });
      assert.equal(await page.evaluate(() => window.__prints), 1);
      await expectAccessible(page, `revision sheet ${lang}`);
      await page.locator('.correct > .actions button').nth(1).click();
      await page.waitForSelector('.report-head');

      // Mallory's timeline names a forged option: shown as text, never run.
      const row = page.locator('table.marks tbody tr', { hasText: 'Mallory' });
      await row.locator('td.row-actions button').nth(1).click();
      await page.waitForSelector('.printable.timeline');
      assert.ok((await page.textContent('.printable.timeline')).includes(FORGED));
      assert.equal(await page.locator('.printable.timeline img').count(), 0);
      assert.equal(await page.evaluate(() => window.__forged), undefined);
      await page.locator('.correct > .actions button').nth(1).click();
      await page.waitForSelector('.report-head');

      // Start again: nothing is left.
      await page.locator('.intake .actions button', { hasText: lang === 'en' ? 'Start again' : 'Recommencer' }).click();
      await textIs(page, '.intake .copies-line', t.copies(0));
      assert.equal(await page.locator('.intake ul.refused').count(), 0);
      assert.equal(await page.locator('.report-head').count(), 0);
    }, { query: { lang } });
  });

  test(`the sample class's identity is refused (${lang})`, async () => {
    const f = makeFixtures(REPORT_PAPER, []);
    await withProgram(studio(), `correct-demo-${lang}`, async ({ page }) => {
      await showView(page, 'correct');
      await unlockWith(page, f['demo.kivid']);
      await page.waitForFunction((w) => document.querySelector('.identity p.error')?.textContent.startsWith(w), t.demo, { timeout: 20000 });
      assert.equal(await page.locator('.identity .notice strong.mono').count(), 0);
    }, { query: { lang } });
  });
}

async function waitForFile(host, name) {
  const { existsSync, statSync } = await import('node:fs');
  const { join } = await import('node:path');
  for (let i = 0; i < 100; i += 1) {
    const p = join(host.saveDir, name);
    if (existsSync(p) && statSync(p).size > 0) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${name} was not saved`);
}
