// Bringing papers and banks in: Import of each kind into a blank paper and
// into a paper with content (add, replace, cancel), files that cannot be
// imported, Paste from the clipboard and Ctrl+V, several files dropped at
// once, and media added to a question or refused.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import AxeBuilder from '@axe-core/playwright';
import {
  LANGS, T, choose, dropFiles, fixture, importFile, noticeIs, noticeStarts, noticeText, pasteText, questionsAre,
  typeStatement, withStudio,
} from './studio.mjs';

const KINDS = [
  ['lesson.zuv.md', 2, false],
  ['optics-moodle.xml', 3, true],
  ['chapitre_2-les-ondes.gift', 3, true],
  ['geography-aiken.txt', 2, true],
  ['vocabulary.csv', 2, true],
];

// The notice of a bank from which no question could be taken.
const EMPTY_BANK = {
  en: { emptyBank: (f) => `No question could be taken from this ${f} bank.`, moreNotes: (n) => `${n} more ${n === 1 ? 'note' : 'notes'}`, close: 'Close' },
  fr: { emptyBank: (f) => `Aucune question n'a pu être importée de cette banque ${f}.`, moreNotes: (n) => `${n} ${n === 1 ? 'autre remarque' : 'autres remarques'}`, close: 'Fermer' },
};

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==', 'base64');

describe('import, paste and drop', { concurrency: 4 }, () => {
  for (const lang of LANGS) {
    const t = T[lang];

    test(`${lang}: each kind replaces a blank paper without asking`, async () => {
      await withStudio('import-blank', lang, async ({ page }) => {
        for (const [name, questions, bank] of KINDS) {
          // Through Settings and back: a change of view clears the notice.
          await page.locator('.studio-top nav button').nth(1).click();
          await page.locator('.studio-top nav button').first().click();
          await page.waitForFunction(() => !document.querySelector('.status-line [role="status"] > span'));
          await importFile(page, name, fixture(name));
          await questionsAre(page, questions);
          await noticeStarts(page, t.imported);
          if (bank) assert.match(await page.textContent('.status-line [role="status"] > span'), lang === 'fr' ? /Thèmes? des questions importées/ : /Themes? of the imported questions/);
          // An imported paper has content: New asks before the next kind.
          page.once('dialog', (d) => d.accept());
          await page.locator('.studio-top .prefs > button').first().click();  // New, confirmed
          await questionsAre(page, 1);
        }
      });
    });

    test(`${lang}: into a paper with content: add, replace or cancel`, async () => {
      await withStudio('import-merge', lang, async ({ page }) => {
        await typeStatement(page, 'My question');
        await importFile(page, 'lesson.zuv.md', fixture('lesson.zuv.md'));
        await choose(page, t.cancel);
        await questionsAre(page, 1);
        assert.equal(await page.inputValue('.statement textarea'), 'My question');

        await importFile(page, 'geography-aiken.txt', fixture('geography-aiken.txt'));
        await choose(page, t.add);
        await questionsAre(page, 3);
        await noticeStarts(page, t.added(2));

        await importFile(page, 'lesson.zuv.md', fixture('lesson.zuv.md'));
        await page.waitForSelector('dialog.choice-dialog');
        const question = await page.textContent('dialog.choice-dialog p');
        assert.match(question, lang === 'fr' ? /^Votre sujet compte 3 questions ; le fichier en apporte 2\./ : /^Your paper has 3 questions; the file brings 2\./);
        await choose(page, t.replace);
        await questionsAre(page, 2);
        await noticeIs(page, t.imported);
      });
    });

    test(`${lang}: files that are no paper nor bank change nothing`, async () => {
      await withStudio('import-bad', lang, async ({ page }) => {
        await typeStatement(page, 'Kept');
        const cases = [
          ['truncated.zuvz', 'not a .zuvz or zip file'],
          ['latin1.gift', 'not UTF-8 text'],
          ['notes.txt', 'unknown format'],
        ];
        for (const [name, reason] of cases) {
          await importFile(page, name, fixture(name));
          await noticeIs(page, `${t.notFile}: ${reason}.`);
        }
        await importFile(page, 'broken.zuv.md', fixture('broken.zuv.md'));
        await noticeStarts(page, `${t.notFile}: ${lang === 'fr' ? 'ligne ' : 'line '}`);
        await questionsAre(page, 1);
        assert.equal(await page.inputValue('.statement textarea'), 'Kept');
      });
    });

    // A bank of each format from which no question could be taken: the
    // notice names the format and every reason, the first four in its line,
    // the others in a list under it; the live region reads the message alone.
    test(`${lang}: a bank that yields no question says which and why`, async () => {
      const EMPTY = [
        ['short-answers.gift', 'GIFT', lang === 'fr' ? '« Paris » est une question à réponse courte' : '“Paris” is a short answer question', 2],
        ['shortanswer-moodle.xml', 'Moodle XML', lang === 'fr' ? '« Boiling point » est une question à réponse courte' : '“Boiling point” is a short answer question', 0],
        ['one-option-aiken.txt', 'Aiken', lang === 'fr' ? 'La question de la ligne 1 a moins de deux réponses.' : 'The question of line 1 has fewer than two options.', 0],
        ['columns.csv', 'CSV', lang === 'fr' ? 'Pas de colonne « question »' : 'No “question” column', 0],
      ];
      const e = EMPTY_BANK[lang];
      await withStudio('import-empty-bank', lang, async ({ page }) => {
        await typeStatement(page, 'Kept');
        for (const [name, format, reason, more] of EMPTY) {
          await importFile(page, name, fixture(name));
          await noticeStarts(page, `${e.emptyBank(format)} ${reason}`);
          assert.doesNotMatch(await noticeText(page), lang === 'fr' ? / ni une banque/ : /neither a paper/);
          assert.equal(await page.locator('.status-line .notice-notes').count(), more ? 1 : 0, name);
          if (more) {
            const notes = page.locator('.status-line .notice-notes');
            assert.equal(await notes.locator('summary').textContent(), e.moreNotes(more));
            await notes.locator('summary').click();
            assert.deepEqual(await notes.locator('li').allTextContents(), lang === 'fr'
              ? ['« Berlin » est une question à réponse courte : seules les questions à choix unique, à choix multiples et vrai ou faux sont importées.',
                 '« Vienna » est une question à réponse courte : seules les questions à choix unique, à choix multiples et vrai ou faux sont importées.']
              : ['“Berlin” is a short answer question: only single, multiple and true or false questions come in.',
                 '“Vienna” is a short answer question: only single, multiple and true or false questions come in.']);
            const axe = await new AxeBuilder({ page }).include('.status-line').analyze();
            assert.deepEqual(axe.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical').map((v) => v.id), []);
          }
          // One Close, outside what the live region reads out.
          assert.doesNotMatch(await page.textContent('.status-line [role="status"]'), new RegExp(e.close));
          assert.equal(await page.getByRole('button', { name: e.close, exact: true }).count(), 1);
        }
        // Closed, the notice takes its notes with it.
        await importFile(page, 'short-answers.gift', fixture('short-answers.gift'));
        await page.waitForSelector('.status-line .notice-notes');
        await page.getByRole('button', { name: e.close, exact: true }).click();
        await page.waitForFunction(() => !document.querySelector('.status-line [role="status"] > span, .status-line .notice-notes'));
        await questionsAre(page, 1);
        assert.equal(await page.inputValue('.statement textarea'), 'Kept');
      });
    });

    test(`${lang}: Paste from the clipboard, and Ctrl+V on the page`, async () => {
      await withStudio('paste', lang, async ({ page }) => {
        await page.evaluate((text) => navigator.clipboard.writeText(text), fixture('geography-aiken.txt').toString());
        await page.locator('.studio-top .prefs > button').nth(1).click();  // Paste
        await questionsAre(page, 2);
        await noticeStarts(page, t.imported);

        await page.evaluate(() => navigator.clipboard.writeText('nothing to read here'));
        await page.locator('.studio-top .prefs > button').nth(1).click();
        await noticeStarts(page, t.noPaste);

        // Ctrl+V into a text field stays in the field; on the page it imports.
        await pasteText(page, fixture('lesson.zuv.md').toString(), '.statement textarea');
        await page.waitForTimeout(300);
        await questionsAre(page, 2);
        await pasteText(page, fixture('lesson.zuv.md').toString());
        await choose(page, t.add);
        await questionsAre(page, 4);
      }, { permissions: ['clipboard-read', 'clipboard-write'] });
    });
  }

  test('Paste without clipboard access says how to paste instead', async () => {
    await withStudio('paste-refused', 'en', async ({ page }) => {
      await page.locator('.studio-top .prefs > button').nth(1).click();
      await noticeIs(page, T.en.pasteRefused);
    });
  });

  test('several dropped files are handled in drop order, each to its end', async () => {
    await withStudio('drop', 'en', async ({ page }) => {
      // A paper, then a bank added to it, then an image for the selected question, then a file refused.
      await dropFiles(page, [
        { name: 'lesson.zuv.md', bytes: fixture('lesson.zuv.md') },
        { name: 'geography-aiken.txt', bytes: fixture('geography-aiken.txt') },
        { name: 'photo.PNG', bytes: PNG },
        { name: 'notes.pdf', bytes: Buffer.from('%PDF-1.4') },
      ]);
      await choose(page, T.en.add);  // the bank comes after the paper, into a paper with content
      await questionsAre(page, 4);
      await noticeIs(page, T.en.onlyMedia);
      // Shown by the program's own address, and loaded from it.
      await page.waitForSelector('.statement img[src^="/media/"]');
      await page.waitForFunction(() => document.querySelector('.statement img[src^="/media/"]').naturalWidth > 0);
      assert.equal(await page.evaluate(() => document.body.classList.contains('dropping')), false);
    });
  });

  test('media need a selected question; a copy file goes to Correct', async () => {
    await withStudio('drop-media', 'fr', async ({ page }) => {
      page.on('dialog', (d) => d.accept());
      // Delete the only question: nothing is selected.
      await page.locator('.editor-head button').last().click();
      await questionsAre(page, 0);
      await dropFiles(page, [{ name: 'photo.png', bytes: PNG }]);
      await noticeIs(page, T.fr.selectFirst);
      await dropFiles(page, [{ name: 'copie.KIVRES', bytes: Buffer.from('KIVR....') }]);
      await page.waitForSelector('.studio-top nav button[aria-pressed="true"]:has-text("Corriger")');
    });
  });
});
