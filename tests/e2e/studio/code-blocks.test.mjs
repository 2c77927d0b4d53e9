// A code line too long for its block scrolls the block sideways, in the
// student preview and on a revision sheet: the block takes the focus (the
// arrow keys then scroll it) and is named in the language of the texts
// around it; so do a display formula wider than the page and fenced code in
// a text. axe-core's check of scrollable regions passes, with nothing else
// serious or critical, in both languages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import AxeBuilder from '@axe-core/playwright';
import { expectAccessible, withProgram } from '../lib/host.mjs';
import { asFiles, makeFixtures, showView, studio, unlockWith } from './correct-helpers.mjs';
import { importFile, paperIn } from './studio.mjs';

// What scrolls sideways: the question's code block and display formula, and
// the fenced code of a text (typed in the statement, or in an explanation).
const NAMES = {
  en: { code: 'Code block in py', formula: 'Formula', fenced: 'Code block' },
  fr: { code: 'Bloc de code en py', formula: 'Formule', fenced: 'Bloc de code' },
};
const boxes = (n) => [
  { what: 'code block', role: 'figure', name: n.code },
  { what: 'formula', role: 'group', name: n.formula },
  { what: 'fenced code', role: 'figure', name: n.fenced },
];

const wideSum = Array(50).fill('x').join('+');
const fenced = `\`\`\`\nprint('${'b'.repeat(150)}')\n\`\`\``;

const paper = (lang) => `---
title: Code
lang: ${lang}
---

# THEME names | Names
COURSE: Chapter 1

## Q q1 | level 1
Which name does this line give?
$$${wideSum}$$

\`\`\`py
a_rather_long_variable_name = 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'
\`\`\`

- [x] a_rather_long_variable_name
  > It is on the left.
${fenced.split('\n').map((l) => `  >\n  > ${l}\n`).join('')}- [ ] aaaa
  > That is its value.

RULE: A name is on the left.
`;

// Each box that scrolls in the part of the page given: wider than it shows,
// named, reached by the keyboard and scrolled by the arrow keys.
async function checkScrollers(page, within, n, label) {
  const found = boxes(n).map((b) => ({ ...b, box: page.locator(within).getByRole(b.role, { name: b.name, exact: true }) }));
  for (const b of found) {
    assert.equal(await b.box.count(), 1, `${label}: the ${b.what} named "${b.name}"`);
    const [scroll, client] = await b.box.evaluate((f) => [f.scrollWidth, f.clientWidth]);
    assert.ok(scroll > client, `${label}: the ${b.what} is wider than its box (${scroll}, ${client})`);
  }
  await page.mouse.move(0, 0);
  const reach = await new AxeBuilder({ page }).include(within).withRules(['scrollable-region-focusable']).analyze();
  assert.deepEqual(reach.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [],
    `${label}: a region that scrolls cannot be reached by keyboard`);
  await expectAccessible(page, label);
  for (const b of found) {
    assert.equal(await b.box.getAttribute('tabindex'), '0', `${label}: the ${b.what} takes the focus`);
    await b.box.focus();
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction((f) => f.scrollLeft > 0, await b.box.elementHandle());
  }
}

for (const lang of ['en', 'fr']) {
  test(`the preview's code block, formula and fenced code (${lang})`, async () => {
    await withProgram(studio(), `code-preview-${lang}`, async ({ page }) => {
      await importFile(page, 'code.zuv.md', Buffer.from(paper(lang)));
      // The new paper has a row too: the imported one is told by its title.
      await paperIn(page, paper(lang));
      await page.locator('.question-list .q-item').first().click();
      // Fenced code typed in the statement stays in its text.
      await page.fill('#b-0', `Which name does this line give?\n$$${wideSum}$$\n\n${fenced}`);
      await page.waitForSelector('.preview figure.code.fenced');
      await page.waitForSelector('.preview .formula-block math');
      await checkScrollers(page, '.preview', NAMES[lang], `preview ${lang}`);
    }, { ready: '.studio-main', locale: lang === 'fr' ? 'fr-FR' : 'en-US', query: { lang } });
  });

  test(`a revision sheet's code block, formula and fenced code (${lang})`, async () => {
    const f = makeFixtures(paper(lang), [
      { file: 'ana.kivres', name: 'Ana', elapsed: 300, answers: [{ q: 'q1', o: ['q1-o2'], s: 20 }],
        events: [{ t: 10, k: 0, q: 'q1', o: 'q1-o2' }] },
    ]);
    await withProgram(studio(), `code-sheet-${lang}`, async ({ page }) => {
      await showView(page, 'correct');
      await unlockWith(page, f['teacher.kivid']);
      await page.waitForSelector('.intake input[accept=".kivpack"]');
      await page.setInputFiles('.intake input[accept=".kivpack"]', asFiles(f, ['paper.kivpack']));
      await page.setInputFiles('.intake input[accept=".kivres"]', asFiles(f, ['ana.kivres']));
      await page.waitForSelector('.report-head');
      await page.locator('table.marks tbody tr').first().locator('td.row-actions button').nth(0).click();
      await page.waitForSelector('.revision-sheet figure.code');
      await checkScrollers(page, '.revision-sheet', NAMES[lang], `revision sheet ${lang}`);
    }, { locale: lang === 'fr' ? 'fr-FR' : 'en-US', query: { lang } });
  });
}
