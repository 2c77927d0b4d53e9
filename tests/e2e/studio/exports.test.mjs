// Files going out: each export written by the save dialog and read back
// equal, New with its confirmation, and the AI prompt copied or, when the
// clipboard is refused, saved as a file.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { LANGS, T, fixture, importFile, menuItem, noticeIs, paperIn, questionsAre, waitForSave, withStudio } from './studio.mjs';

describe('export, New and the AI prompt', { concurrency: 4 }, () => {
  for (const lang of LANGS) {
    const t = T[lang];

    test(`${lang}: each export is written and reads back as the paper`, async () => {
      await withStudio('exports', lang, async ({ page, host }) => {
        await importFile(page, 'lesson.zuv.md', fixture('lesson.zuv.md'));
        await questionsAre(page, 2);
        const [zuvz, source, handout, moodle] = t.exports;

        await menuItem(page, t.exportMenu, source);
        const text = (await waitForSave(host, 'electric-circuits.zuv.md')).toString();
        assert.match(text, /^---\ntitle: Electric circuits\n/);
        assert.match(text, /## Q series-2/);

        await menuItem(page, t.exportMenu, zuvz);
        const bundle = await waitForSave(host, 'electric-circuits.zuvz');
        assert.equal(bundle.subarray(0, 2).toString(), 'PK');

        await menuItem(page, t.exportMenu, handout);
        const sheet = (await waitForSave(host, 'electric-circuits-handout.md')).toString();
        assert.match(sheet, /series circuit/);
        assert.doesNotMatch(sheet, /There is only one path/);  // no explanations

        await menuItem(page, t.exportMenu, moodle);
        const xml = (await waitForSave(host, 'electric-circuits.xml')).toString();
        assert.match(xml, /<quiz>/);
        assert.match(xml, /multichoice/);

        // Read back: the bundle and the text import as the same paper.
        page.on('dialog', (d) => d.accept());
        await page.locator('.studio-top .prefs > button').first().click();  // New
        await questionsAre(page, 1);
        await importFile(page, 'electric-circuits.zuvz', bundle);
        await questionsAre(page, 2);
        await noticeIs(page, t.imported);
        rmSync(join(host.saveDir, 'electric-circuits.zuv.md'));
        await menuItem(page, t.exportMenu, source);
        const again = await waitForSave(host, 'electric-circuits.zuv.md');
        assert.equal(again.toString(), text);
      });
    });

    // Markup in the paper's titles stays text in the files other programs open.
    test(`${lang}: hostile titles go out escaped through both exports`, async () => {
      const paper = '---\ntitle: <svg onload=alert(1)>\nlang: en\n---\n\n# THEME t | <img src=x onerror=alert(2)>\n\n'
        + '## Q q1\nPick one.\n- [x] yes\n- [ ] no\n';
      await withStudio('exports-hostile', lang, async ({ page, host }) => {
        await importFile(page, 'hostile.zuv.md', Buffer.from(paper));
        // One question, as the new paper has: the title tells the imported one.
        await paperIn(page, paper);
        await questionsAre(page, 1);
        const saved = async (suffix) => {
          for (let i = 0; i < 100; i++) {
            const name = readdirSync(host.saveDir).find((n) => n.endsWith(suffix));
            if (name) return (await waitForSave(host, name)).toString();
            await new Promise((r) => setTimeout(r, 100));
          }
          throw new Error(`no ${suffix} saved`);
        };
        const [, , handout, moodle] = t.exports;
        await menuItem(page, t.exportMenu, handout);
        const sheet = await saved('-handout.md');
        assert.match(sheet, /\n# \\<svg onload=alert\(1\)>\n/);
        assert.match(sheet, /\n## \\<img src=x onerror=alert\(2\)>\n/);
        assert.doesNotMatch(sheet, /[^\\]<(svg|img)/);
        await menuItem(page, t.exportMenu, moodle);
        const xml = await saved('.xml');
        assert.match(xml, /\$course\$\/top\/&lt;svg onload=alert\(1\)&gt;\/&lt;img src=x onerror=alert\(2\)&gt;/);
        assert.doesNotMatch(xml, /<(svg|img)/);
      });
    });

    test(`${lang}: New asks first when the paper has content`, async () => {
      await withStudio('new', lang, async ({ page }) => {
        await importFile(page, 'geography-aiken.txt', fixture('geography-aiken.txt'));
        await questionsAre(page, 2);
        page.once('dialog', (d) => d.dismiss());
        await page.locator('.studio-top .prefs > button').first().click();
        await page.waitForTimeout(300);
        await questionsAre(page, 2);
        page.once('dialog', (d) => {
          assert.equal(d.message(), lang === 'fr' ? "Remplacer le sujet en cours ? Exportez-le d'abord pour le garder."
            : 'Replace the current paper? Export it first to keep it.');
          d.accept();
        });
        await page.locator('.studio-top .prefs > button').first().click();
        await questionsAre(page, 1);
        assert.match(await page.textContent('.studio-top .brand'), new RegExp(`· ${t.newPaper}$`));
      });
    });

    test(`${lang}: the AI prompt is copied, or saved when the clipboard is refused`, async () => {
      await withStudio('prompt', lang, async ({ page }) => {
        await page.locator('.welcome-studio .way button').nth(1).click();
        await noticeIs(page, t.promptCopied);
        const copied = await page.evaluate(() => navigator.clipboard.readText());
        assert.match(copied, lang === 'fr' ? /^Tu es un enseignant/ : /^You are an experienced teacher/);
        assert.match(copied, lang === 'fr' ? /\[colle ton cours ici\]\n$/ : /\[paste your course here\]\n$/);
      }, { permissions: ['clipboard-read', 'clipboard-write'] });
      await withStudio('prompt-file', lang, async ({ page, host }) => {
        await page.evaluate(() => {
          navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));
        });
        await page.locator('.studio-top .icon-menu > button', { hasText: lang === 'fr' ? 'Aide' : 'Help' }).click();
        await page.locator('.studio-top .menu-list button').click();
        const saved = (await waitForSave(host, t.promptFile)).toString();
        assert.match(saved, lang === 'fr' ? /\nCOURS :\n/ : /\nCOURSE:\n/);
        await noticeIs(page, t.promptSaved);
        // Cancelled, the notice still tells where the prompt went.
        await page.click('.status-line button.link');
        host.nextSave('cancelled');
        await page.locator('.studio-top .icon-menu > button', { hasText: lang === 'fr' ? 'Aide' : 'Help' }).click();
        await page.locator('.studio-top .menu-list button').click();
        await noticeIs(page, t.promptSaved);
      });
    });
  }

  // A file name holds 255 bytes: a longer title is cut in the name, never refused.
  test('a 310-character title exports under a name cut to 255 bytes, extension kept', async () => {
    const title = 'Lampes en série '.repeat(20).slice(0, 310);
    const paper = `---\ntitle: ${title}\nlang: fr\n---\n\n## Q q1\nPick one.\n- [x] yes\n- [ ] no\n`;
    await withStudio('exports-long-title', 'en', async ({ page, host }) => {
      const alerts = [];
      page.on('dialog', (d) => { alerts.push(d.message()); d.dismiss(); });
      await importFile(page, 'long.zuv.md', Buffer.from(paper));
      // One question, as the new paper has: the title tells the imported one.
      await paperIn(page, paper);
      await questionsAre(page, 1);
      await menuItem(page, 'Export', 'Export .zuvz');
      const slug = 'lampes-en-serie-'.repeat(19) + 'lampes';
      const name = `${slug.slice(0, 250)}.zuvz`;
      assert.equal(Buffer.byteLength(name), 255);
      const bundle = await waitForSave(host, name);
      assert.equal(bundle.subarray(0, 2).toString(), 'PK');
      assert.deepEqual(alerts, []);
    });
  });

  test('a save that fails tells so; a cancelled one changes nothing', async () => {
    await withStudio('save-outcomes', 'en', async ({ page, host }) => {
      const alerts = [];
      page.on('dialog', (d) => { alerts.push(d.message()); d.dismiss(); });
      host.nextSave('failed');
      await menuItem(page, 'Export', 'Export .zuv.md');
      for (let i = 0; i < 100 && !alerts.length; i++) await page.waitForTimeout(50);
      assert.deepEqual(alerts, ['The file could not be written there.']);
      host.nextSave('cancelled');
      await menuItem(page, 'Export', 'Export .zuv.md');
      await page.waitForTimeout(500);
      assert.deepEqual(alerts, ['The file could not be written there.']);
    });
  });
});
