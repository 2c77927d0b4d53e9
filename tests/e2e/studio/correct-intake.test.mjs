// The Correct view given a class in one drop, in English and French: the
// package and 150 copies dropped together (and one copy of another paper of
// the same teacher) are counted on the status line while they open, then
// join the correction at once; the copies line says how many were left out;
// the marks table is drawn a hundred rows at a time and walked with its
// buttons (which keep the focus); the all-clear line of shared confusions
// agrees with a class where a wrong option drew a quarter of the answers by
// chance; axe finds nothing serious on the view. A class of copies all
// alike dropped before the identity is unlocked: the unlock opens it as a
// drop (counted on the status line), and its pairs of identical copies are
// listed a hundred at a time.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram, expectAccessible, textIs } from '../lib/host.mjs';
import { REPORT_PAPER, TEXTS as VIEW_TEXTS, makeFixtures, showView, studio, unlockWith } from './correct-helpers.mjs';
import { dropFiles } from './studio.mjs';

const TEXTS = {
  en: {
    opening: /^Opening copies: (\d+) of (\d+)$/,
    leftOut: (n, left) => `${n} copies opened, ${left} of another paper left out of the marks.`,
    range: (from, to, n) => `Candidates ${from} to ${to} of ${n}`,
    previous: 'Previous candidates',
    next: 'Next candidates',
    noConfusion: 'No wrong option drew a quarter of the answers or more, well beyond what chance would give it.',
    anomalies: (from, to, n) => `Anomalies ${from} to ${to} of ${n}`,
    nextAnomalies: 'Next anomalies',
    previousAnomalies: 'Previous anomalies',
    identical: (a, b) => `${a} and ${b}: the same answers, 4 identical mistakes among them`,
  },
  fr: {
    opening: /^Ouverture des copies : (\d+) sur (\d+)$/,
    leftOut: (n, left) => `${n} copies ouvertes, dont ${left} d'un autre sujet, hors des notes.`,
    range: (from, to, n) => `Candidats ${from} à ${to} sur ${n}`,
    previous: 'Candidats précédents',
    next: 'Candidats suivants',
    noConfusion:
      "Aucune mauvaise réponse n'a attiré le quart des réponses ou plus, bien au-delà de ce que le hasard lui donnerait.",
    anomalies: (from, to, n) => `Anomalies ${from} à ${to} sur ${n}`,
    nextAnomalies: 'Anomalies suivantes',
    previousAnomalies: 'Anomalies précédentes',
    identical: (a, b) => `${a} et ${b} : mêmes réponses, dont 4 erreurs identiques`,
  },
};

const COPIES = 150;

// Everyone right but on q1, where a quarter pick each of the two wrong
// options: a quarter of the answers, spread as chance would spread them.
function classCopies() {
  const copies = [];
  for (let i = 0; i < COPIES; i += 1) {
    const first = ['q1-o1', 'q1-o2', 'q1-o3', 'q1-o1'][i % 4];
    const answers = [{ q: 'q1', o: [first], s: 20 }];
    for (const q of ['q2', 'q3', 'q4', 'q5']) answers.push({ q, o: [`${q}-o1`], s: 20 });
    copies.push({ file: `s${i}.kivres`, name: `Student ${String(i).padStart(3, '0')}`, elapsed: 200 + i, answers });
  }
  copies.push({ file: 'stray.kivres', name: 'Stray', sibling: true, answers: [{ q: 'q1', o: ['q1-o1'] }] });
  return copies;
}

// Copies all alike, four wrong answers each: every two make a pair.
function alikeCopies(n) {
  const copies = [];
  for (let i = 0; i < n; i += 1) {
    const answers = ['q1', 'q2', 'q3', 'q4'].map((q) => ({ q, o: [`${q}-o2`], s: 20 }));
    answers.push({ q: 'q5', o: ['q5-o1'], s: 20 });
    copies.push({ file: `a${i}.kivres`, name: `Alike ${String(i).padStart(2, '0')}`, elapsed: 600, answers });
  }
  return copies;
}

// Every text the status line shows from now on.
async function watchStatus(page) {
  await page.evaluate(() => {
    window.__status = [];
    const line = document.querySelector('.status-line [role="status"]');
    new MutationObserver(() => {
      const s = line.querySelector(':scope > span');
      if (s && window.__status[window.__status.length - 1] !== s.textContent) window.__status.push(s.textContent);
    }).observe(line, { subtree: true, childList: true, characterData: true });
  });
}

// The status line counted the opening up to its total, and is clear again.
async function countedUp(page, t, total) {
  await page.waitForFunction(() => !document.querySelector('.status-line [role="status"] > span'));
  const seen = await page.evaluate(() => window.__status);
  assert.ok(seen.length >= 1, 'the status line counted the opening');
  let last = 0;
  for (const s of seen) {
    const m = t.opening.exec(s);
    assert.ok(m, `status line: ${s}`);
    assert.equal(Number(m[2]), total);
    assert.ok(Number(m[1]) >= last, `counts up: ${seen.join(' | ')}`);
    last = Number(m[1]);
  }
}

const rowNames = (page) => page.$$eval('table.marks tbody tr th', (th) => th.map((h) => h.textContent));

for (const lang of ['en', 'fr']) {
  const t = TEXTS[lang];

  test(`a class dropped at once, the copies line and the marks table's pages (${lang})`, async () => {
    const f = makeFixtures(REPORT_PAPER, classCopies());
    await withProgram(studio(), `correct-intake-${lang}`, async ({ page }) => {
      await showView(page, 'correct');
      await unlockWith(page, f['teacher.kivid']);
      await page.waitForSelector('.identity form.unlock', { state: 'detached' });

      await watchStatus(page);
      const names = ['paper.kivpack', ...classCopies().map((c) => c.file)];
      await dropFiles(page, names.map((name) => ({ name, bytes: f[name] })));
      await textIs(page, '.intake .copies-line', t.leftOut(COPIES + 1, 1));
      await countedUp(page, t, names.length);

      // The report: one table, a hundred rows, the range and the buttons after it.
      assert.equal(await page.locator('table.marks').count(), 1);
      let rows = await rowNames(page);
      // Every copy whole and in the order dropped, though handed over many to a request.
      const named = (from, to) => Array.from({ length: to - from }, (_, i) => `Student ${String(from + i).padStart(3, '0')}`);
      assert.deepEqual(rows, named(0, 100));
      await textIs(page, '.marks-pages [role="status"]', t.range(1, 100, COPIES));
      assert.ok((await page.textContent('.studio-main')).includes(t.noConfusion));
      await expectAccessible(page, `correct view with a paged class (${lang})`);

      // Walked with the keyboard: the focus stays on the button pressed, at the end too.
      const next = page.locator('.marks-pages button', { hasText: t.next });
      await next.focus();
      await page.keyboard.press('Enter');
      await textIs(page, '.marks-pages [role="status"]', t.range(101, COPIES, COPIES));
      rows = await rowNames(page);
      assert.deepEqual(rows, named(100, COPIES));
      assert.equal(await next.getAttribute('aria-disabled'), 'true');
      await page.keyboard.press('Enter');  // at the end: nothing more
      await textIs(page, '.marks-pages [role="status"]', t.range(101, COPIES, COPIES));
      assert.equal(await page.evaluate(() => document.activeElement.textContent), t.next);
      await page.locator('.marks-pages button', { hasText: t.previous }).click();
      await textIs(page, '.marks-pages [role="status"]', t.range(1, 100, COPIES));
      await expectAccessible(page, `marks table back on its first page (${lang})`);
    }, { query: { lang } });
  });

  test(`the marks table keeps its page when the anomalies come (${lang})`, async () => {
    const f = makeFixtures(REPORT_PAPER, classCopies());
    await withProgram(studio(), `correct-page-kept-${lang}`, async ({ page }) => {
      await showView(page, 'correct');
      await unlockWith(page, f['teacher.kivid']);
      await page.waitForSelector('.identity form.unlock', { state: 'detached' });
      const names = ['paper.kivpack', ...classCopies().filter((c) => !c.sibling).map((c) => c.file)];
      await dropFiles(page, names.map((name) => ({ name, bytes: f[name] })));
      await textIs(page, '.marks-pages [role="status"]', t.range(1, 100, COPIES));
      const groups = await page.locator('.correct section.finding-group').count();
      await page.locator('.marks-pages button', { hasText: t.next }).click();
      await textIs(page, '.marks-pages [role="status"]', t.range(101, COPIES, COPIES));

      // A copy of another paper: the anomalies come above the marks, which stay on their page.
      await dropFiles(page, [{ name: 'stray.kivres', bytes: f['stray.kivres'] }]);
      await textIs(page, '.intake .copies-line', t.leftOut(COPIES + 1, 1));
      await page.waitForFunction((n) => document.querySelectorAll('.correct section.finding-group').length === n + 1, groups);
      await textIs(page, '.marks-pages [role="status"]', t.range(101, COPIES, COPIES));
    }, { query: { lang } });
  });

  test(`copies all alike, given before the unlock, and their pairs listed a page at a time (${lang})`, async () => {
    const ALIKE = 16;
    const pairs = (ALIKE * (ALIKE - 1)) / 2;
    const f = makeFixtures(REPORT_PAPER, alikeCopies(ALIKE));
    const v = VIEW_TEXTS[lang];
    await withProgram(studio(), `correct-alike-${lang}`, async ({ page }) => {
      await showView(page, 'correct');
      const names = ['paper.kivpack', ...alikeCopies(ALIKE).map((c) => c.file)];
      await dropFiles(page, names.map((name) => ({ name, bytes: f[name] })));
      await textIs(page, '.intake .notice.warn', v.waiting(names.length));

      await watchStatus(page);
      await unlockWith(page, f['teacher.kivid']);
      await textIs(page, '.intake .copies-line', v.copies(ALIKE));
      await countedUp(page, t, names.length);
      assert.equal(await page.locator('.intake .notice.warn').count(), 0);

      const lines = () => page.$$eval('.anomaly-pages', (nav) => [...nav[0].previousElementSibling.children].map((li) => li.textContent));
      await textIs(page, '.anomaly-pages [role="status"]', t.anomalies(1, 100, pairs));
      let shown = await lines();
      assert.equal(shown.length, 100);
      assert.equal(shown[0], t.identical('Alike 00', 'Alike 01'));
      await expectAccessible(page, `report with a paged anomaly list (${lang})`);

      const next = page.locator('.anomaly-pages button', { hasText: t.nextAnomalies });
      await next.focus();
      await page.keyboard.press('Enter');
      await textIs(page, '.anomaly-pages [role="status"]', t.anomalies(101, pairs, pairs));
      shown = await lines();
      assert.equal(shown.length, pairs - 100);
      assert.equal(shown[shown.length - 1], t.identical('Alike 14', 'Alike 15'));
      assert.equal(await next.getAttribute('aria-disabled'), 'true');
      assert.equal(await page.evaluate(() => document.activeElement.textContent), t.nextAnomalies);
      const previous = page.locator('.anomaly-pages button', { hasText: t.previousAnomalies });
      await previous.click();
      await textIs(page, '.anomaly-pages [role="status"]', t.anomalies(1, 100, pairs));
      assert.equal(await previous.getAttribute('aria-disabled'), 'true');
      assert.equal(await page.locator('.marks-pages').count(), 0, 'sixteen candidates fit on one page');
      await expectAccessible(page, `anomaly list back on its first page (${lang})`);
    }, { query: { lang } });
  });
}
