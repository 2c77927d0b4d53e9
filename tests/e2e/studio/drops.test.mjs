// Files dropped on the window: each view says what it takes of a file it
// does not, a new import clears the last file's refusal, and no file, an
// empty one or one whose hand-over failed, stops the drops after it.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import AxeBuilder from '@axe-core/playwright';
import {
  LANGS, T, choose, dropFiles, fixture, importFile, noticeIs, noticeStarts, noticeText, typeStatement, withStudio,
} from './studio.mjs';

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==', 'base64');

const TEXTS = {
  en: {
    publish: 'Publish takes no such file: images, sounds and videos go to a statement in Write; an identity (.kivid) '
      + 'is loaded with «Load my identity (.kivid)».',
    correct: 'Correct takes a package (.kivpack) and its copies (.kivres); an identity (.kivid) is loaded with '
      + '«Load my identity (.kivid)».',
    lost: (name) => `«${name}» did not reach the Studio: drop or paste it again.`,
  },
  fr: {
    publish: 'Publier ne prend pas ce fichier : images, sons et vidéos vont dans un énoncé, sous Écrire ; une '
      + 'identité (.kivid) se charge avec «Charger mon identité (.kivid)».',
    correct: 'Corriger prend un paquet (.kivpack) et ses copies (.kivres) ; une identité (.kivid) se charge avec '
      + '«Charger mon identité (.kivid)».',
    lost: (name) => `«${name}» n'est pas parvenu au Studio : déposez-le ou collez-le à nouveau.`,
  },
};

async function expectAccessible(page, label, parts) {
  let axe = new AxeBuilder({ page });
  for (const part of parts) axe = axe.include(part);
  const result = await axe.analyze();
  const bad = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  assert.deepEqual(bad.map((v) => `${v.impact} ${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [], label);
}

async function showTab(page, i) {
  await page.locator('.studio-top nav button').nth(i).click();
  await page.waitForSelector(`.studio-top nav button:nth-child(${i + 1})[aria-pressed="true"]`);
}

const mediaBlocks = (page) => page.locator('.statement .media-block').count();

describe('dropped files', { concurrency: 4 }, () => {
  for (const lang of LANGS) {
    const t = { ...T[lang], ...TEXTS[lang] };

    test(`${lang}: each view names what it takes`, async () => {
      await withStudio('drop-views', lang, async ({ page }) => {
        await typeStatement(page, 'A question of my own');
        // Write and Settings add media to the selected question, and refuse the rest so.
        // No two notices in a row are the same: each one seen is its drop's.
        const cases = [
          [0, 'notes.pdf', t.onlyMedia], [2, 'teacher.kivid', t.publish], [1, 'teacher.kivid', t.onlyMedia],
          [3, 'teacher.kivid', t.correct], [2, 'photo.png', t.publish], [3, 'notes.pdf', t.correct],
          [1, 'notes.pdf', t.onlyMedia], [3, 'photo.png', t.correct],
        ];
        for (const [tab, name, want] of cases) {
          await showTab(page, tab);
          await dropFiles(page, [{ name, bytes: name.endsWith('.png') ? PNG : Buffer.from('%PDF-1.4') }]);
          await noticeIs(page, want);
        }
        await expectAccessible(page, `${lang}: what Correct takes`, ['.studio-bar', '.correct']);
        // Nothing was slipped into the statement from Publish or Correct.
        await showTab(page, 0);
        assert.equal(await mediaBlocks(page), 0);
      });
    });

    test(`${lang}: a new import clears the last file's refusal`, async () => {
      await withStudio('drop-stale', lang, async ({ page }) => {
        await typeStatement(page, 'A question of my own');
        await importFile(page, 'notes.txt', Buffer.from('nothing a bank is made of'));
        await noticeStarts(page, t.notFile);
        // The next file asks whether to add or replace: no word of the last one beside the question.
        await dropFiles(page, [{ name: 'lesson.zuv.md', bytes: fixture('lesson.zuv.md') }]);
        await page.waitForSelector('dialog.choice-dialog');
        assert.equal(await noticeText(page), null);
        await expectAccessible(page, `${lang}: import question`, ['.studio-bar', 'dialog.choice-dialog']);
        await choose(page, t.cancel);
      });
    });

    test(`${lang}: an empty file, or one whose hand-over failed, stops no later drop`, async () => {
      await withStudio('drop-empty', lang, async ({ page }) => {
        await typeStatement(page, 'A question of my own');
        await dropFiles(page, [{ name: 'empty.zuv.md', bytes: Buffer.alloc(0) }]);
        await noticeStarts(page, t.notFile);
        await dropFiles(page, [{ name: 'photo.png', bytes: PNG }]);
        await page.waitForFunction(() => document.querySelectorAll('.statement .media-block').length === 1);
        // The request of the next batch fails on its way; the page's word that
        // it did reaches the host, which ends the wait.
        let failed = 0;
        await page.route((url) => url.pathname === '/hand-over' && url.searchParams.get('files') !== '0', (route) => {
          failed += 1;
          return route.abort();
        }, { times: 1 });
        await dropFiles(page, [{ name: 'lost.png', bytes: PNG }]);
        await noticeIs(page, t.lost('lost.png'));
        assert.equal(failed, 1);
        await expectAccessible(page, `${lang}: a file lost`, ['.studio-bar']);
        await dropFiles(page, [{ name: 'photo-2.png', bytes: PNG }]);
        await page.waitForFunction(() => document.querySelectorAll('.statement .media-block').length === 2);
      });
    });
  }
});
