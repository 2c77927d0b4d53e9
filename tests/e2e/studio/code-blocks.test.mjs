// A code line too long for its block scrolls the block sideways, in the
// student preview and on a revision sheet: the block takes the focus (the
// arrow keys then scroll it) and is named in the language of the texts
// around it; axe-core's check of scrollable regions passes, with nothing
// else serious or critical, in both languages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import AxeBuilder from '@axe-core/playwright';
import { expectAccessible, withProgram } from '../lib/host.mjs';
import { asFiles, makeFixtures, showView, studio, unlockWith } from './correct-helpers.mjs';
import { importFile, paperIn } from './studio.mjs';

const NAMES = { en: 'Code block in py', fr: 'Bloc de code en py' };

const paper = (lang) => `---
title: Code
lang: ${lang}
---

# THEME names | Names
COURSE: Chapter 1

## Q q1 | level 1
Which name does this line give?

\`\`\`py
a_rather_long_variable_name = 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'
\`\`\`

- [x] a_rather_long_variable_name
  > It is on the left.
- [ ] aaaa
  > That is its value.

RULE: A name is on the left.
`;

// The one code block of the part of the page given: scrolled by its line,
// named, reached by the keyboard and scrolled by the arrow keys.
async function checkCodeBlock(page, within, name, label) {
  const figure = page.locator(within).getByRole('figure', { name, exact: true });
  assert.equal(await figure.count(), 1, `${label}: the code block named "${name}"`);
  const [scroll, client] = await figure.evaluate((f) => [f.scrollWidth, f.clientWidth]);
  assert.ok(scroll > client, `${label}: the code line is longer than its block (${scroll}, ${client})`);
  await page.mouse.move(0, 0);
  const reach = await new AxeBuilder({ page }).include(within).withRules(['scrollable-region-focusable']).analyze();
  assert.deepEqual(reach.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [],
    `${label}: a region that scrolls cannot be reached by keyboard`);
  await expectAccessible(page, label);
  assert.equal(await figure.getAttribute('tabindex'), '0');
  await figure.focus();
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction((f) => f.scrollLeft > 0, await figure.elementHandle());
}

for (const lang of ['en', 'fr']) {
  test(`the preview's code block (${lang})`, async () => {
    await withProgram(studio(), `code-preview-${lang}`, async ({ page }) => {
      await importFile(page, 'code.zuv.md', Buffer.from(paper(lang)));
      // The new paper has a row too: the imported one is told by its title.
      await paperIn(page, paper(lang));
      await page.locator('.question-list .q-item').first().click();
      await page.waitForSelector('.preview figure.code');
      await checkCodeBlock(page, '.preview', NAMES[lang], `preview ${lang}`);
    }, { ready: '.studio-main', locale: lang === 'fr' ? 'fr-FR' : 'en-US', query: { lang } });
  });

  test(`a revision sheet's code block (${lang})`, async () => {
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
      await checkCodeBlock(page, '.revision-sheet', NAMES[lang], `revision sheet ${lang}`);
    }, { locale: lang === 'fr' ? 'fr-FR' : 'en-US', query: { lang } });
  });
}
