// Start-up and autosave in the browser: the first start, the draft stored and
// restored after a reload, the theme kept, a store that fails and comes back,
// a stored draft that cannot be read, and the paper named by the page address.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import AxeBuilder from '@axe-core/playwright';
import { limitFileSize } from '../lib/host.mjs';
import { breakStore, readEntry, readText, removeEntry, writeEntry, zipStored } from '../lib/store.mjs';
import { LANGS, T, fixture, noticeIs, noticeStarts, questionsAre, typeStatement, waitSaved, withStudio } from './studio.mjs';

describe('start-up and autosave', { concurrency: 4 }, () => {
  for (const lang of LANGS) {
    const t = T[lang];

    test(`${lang}: first start, autosave and restore after a reload`, async () => {
      await withStudio('first-start', lang, async ({ page }) => {
        await page.waitForSelector('.welcome-studio');
        assert.equal(await page.textContent('#welcome-title'), t.welcome);
        assert.equal(await page.getAttribute('html', 'lang'), lang);
        assert.match(await page.textContent('.studio-top .brand'), new RegExp(`· ${t.newPaper}$`));
        // Nothing is stored before the first edit.
        await page.waitForTimeout(1800);
        assert.equal(await page.locator('.status-line .saved').count(), 0);

        await typeStatement(page, 'Which gas do plants release?');
        await waitSaved(page, lang);
        assert.equal(await page.locator('.welcome-studio').count(), 0);

        await page.reload();
        await page.waitForSelector('.studio-main');
        await noticeIs(page, t.restored);
        assert.equal(await page.inputValue('.statement textarea'), 'Which gas do plants release?');
        assert.equal(await page.locator('.welcome-studio').count(), 0);
        // A restored draft is not written back unchanged.
        await page.waitForTimeout(1800);
        assert.equal(await page.locator('.status-line .saved').count(), 0);
      });
    });

    test(`${lang}: the theme is kept across a reload`, async () => {
      await withStudio('theme', lang, async ({ page }) => {
        assert.equal(await page.getAttribute('.app.studio', 'data-theme'), 'dark');
        await page.click('.studio-top .theme-switch');
        await page.waitForFunction(() => document.querySelector('.app.studio').dataset.theme === 'light');
        await page.reload();
        await page.waitForSelector('.studio-main');
        await page.waitForFunction(() => document.querySelector('.app.studio').dataset.theme === 'light');
        // In the light theme the switch offers the dark one.
        assert.equal((await page.textContent('.studio-top .theme-switch')).includes(lang === 'fr' ? 'Sombre' : 'Dark'), true);
      });
    });
  }

  test('a large stored draft: the status line says it is being restored, then that it was', async () => {
    const busy = { en: 'Restoring your draft from this computer…', fr: 'Restauration de votre brouillon depuis cet ordinateur…' };
    const paper = fixture('lesson.zuv.md').toString('utf8')
      .replace('In a series circuit, how does the current compare between two lamps?\n',
        'In a series circuit, how does the current compare between two lamps?\n\n![A clip](media/clip.mp4)\n');
    // Above the size from which a restore is announced.
    const clip = Buffer.alloc(34 * 1024 * 1024);
    for (let i = 0; i < clip.length; i += 4096) clip[i] = i & 255;
    const bundle = zipStored({ 'electric-circuits.zuv.md': paper, 'media/clip.mp4': clip });
    for (const lang of LANGS) {
      await withStudio('large-draft', lang, async ({ page, host }) => {
        writeEntry(host.storeDir, 'current', bundle);
        // Every text the status line shows from the very start of the next load.
        await page.addInitScript(() => {
          window.kivSeen = [];
          new MutationObserver(() => {
            const s = document.querySelector('.status-line [role="status"] > span');
            const text = s ? s.textContent : '';
            if (text && window.kivSeen[window.kivSeen.length - 1] !== text) window.kivSeen.push(text);
          }).observe(document, { subtree: true, childList: true, characterData: true });
        });
        await page.reload();
        await page.waitForSelector('.studio-main');
        await noticeIs(page, T[lang].restored);
        const seen = await page.evaluate(() => window.kivSeen);
        assert.deepEqual(seen.slice(-2), [busy[lang], T[lang].restored]);
        assert.equal(await page.inputValue('.statement textarea'), 'In a series circuit, how does the current compare between two lamps?');
      });
    }
  });

  for (const lang of LANGS) {
    test(`${lang}: while the store fails the status line says the draft is not saved, until a store succeeds`, async () => {
      await withStudio('store-fails', lang, async ({ page, host }) => {
        await typeStatement(page, 'First');
        await waitSaved(page, lang);
        const broken = breakStore(host.storeDir);
        await typeStatement(page, 'Second');
        await page.waitForSelector('.status-line .unsaved', { timeout: 15000 });
        assert.equal(await page.textContent('.status-line .unsaved'), T[lang].notSaved);
        assert.equal(await page.locator('.status-line .saved').count(), 0);
        const axe = await new AxeBuilder({ page }).include('.status-line').analyze();
        assert.deepEqual(axe.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical').map((v) => v.id), []);
        // The store that succeeds again keeps the latest edit.
        await typeStatement(page, 'Third');
        broken.mend();
        await waitSaved(page, lang);
        assert.equal(await page.locator('.status-line .unsaved').count(), 0);
        await page.reload();
        await page.waitForSelector('.studio-main');
        await page.waitForFunction(() => document.querySelector('.statement textarea')?.value === 'Third');
      });
    });
  }

  test('under a file-size limit the store fails as a write: the draft is said not saved, the studio goes on', async () => {
    await withStudio('file-size-limit', 'en', async ({ page, host }) => {
      await typeStatement(page, 'First');
      await waitSaved(page, 'en');
      limitFileSize(host.pid, 1);
      await typeStatement(page, 'Second');
      await page.waitForSelector('.status-line .unsaved', { timeout: 15000 });
      assert.equal(await page.textContent('.status-line .unsaved'), T.en.notSaved);
      assert.ok(host.alive(), 'the studio runs');
      limitFileSize(host.pid, 'unlimited');
      await typeStatement(page, 'Third');
      await waitSaved(page, 'en');
      await page.reload();
      await page.waitForSelector('.studio-main');
      await page.waitForFunction(() => document.querySelector('.statement textarea')?.value === 'Third');
    });
  });

  test('a stored draft that cannot be read is kept and offered as a file, never overwritten', async () => {
    await withStudio('unreadable', 'en', async ({ page, host }) => {
      writeEntry(host.storeDir, 'current', 'PK\x03\x04broken');
      await page.reload();
      await page.waitForSelector('.studio-main');
      await noticeStarts(page, T.en.unreadable);
      await typeStatement(page, 'New work');
      await waitSaved(page, 'en');
      assert.equal(readText(host.storeDir, 'unreadable'), 'PK\x03\x04broken');
      assert.notEqual(readText(host.storeDir, 'current'), 'PK\x03\x04broken');
      assert.equal(readText(host.storeDir, 'current').slice(0, 2), 'PK');
      await page.click('.status-line button.small');
      for (let i = 0; i < 100 && await page.locator('.status-line button.small').count(); i++) await page.waitForTimeout(50);
      assert.equal(await page.locator('.status-line button.small').count(), 0);
    });
});

test('a draft left aside by a run closed during the tour reopens the sample class, and comes back on leaving', async () => {
  await withStudio('aside', 'en', async ({ page, host }) => {
    await typeStatement(page, 'My own question');
    await waitSaved(page, 'en');
    // Move the stored draft aside, as entering the sample class does.
    writeEntry(host.storeDir, 'aside', readEntry(host.storeDir, 'current'));
    removeEntry(host.storeDir, 'current');
    await page.reload();
    await page.waitForSelector('.card.tour');
    await noticeIs(page, T.en.sampleReady);
    await page.click('.card.tour .leave-tour');
    await page.waitForSelector('.card.tour', { state: 'detached' });
    await page.waitForFunction(() => document.querySelector('.statement textarea')?.value === 'My own question');
  });
});

test('the paper named by the page address is imported; a path from elsewhere is refused', async () => {
  await withStudio('open', 'en', async ({ page }) => {
    await questionsAre(page, 2);
    await noticeIs(page, T.en.imported);
    assert.equal(new URL(page.url()).searchParams.has('open'), false);
  }, { query: { open: '/files/lesson.zuv.md' }, files: { 'lesson.zuv.md': fixture('lesson.zuv.md') } });
  for (const open of ['/files/../x.zuv.md', '//elsewhere.example/a.zuv.md', '/files/missing.zuv.md']) {
    await withStudio('open-refused', 'en', async ({ page }) => {
      await noticeIs(page, 'The paper named by the link could not be loaded.');
    }, { query: { open } });
  }
});
});
