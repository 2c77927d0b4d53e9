// Start-up and autosave in the browser: the first start, the draft stored and
// restored after a reload, the theme kept, a stored draft that cannot be
// read, and the paper named by the page address.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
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

  test('the saved line goes off while the store fails and comes back with the next stored draft', async () => {
    await withStudio('store-fails', 'en', async ({ page }) => {
      await typeStatement(page, 'First');
      await waitSaved(page, 'en');
      await page.evaluate(() => {
        window.kivOpen = IDBFactory.prototype.open;
        IDBFactory.prototype.open = function () { throw new Error('quota'); };
      });
      await typeStatement(page, 'Second');
      await page.waitForSelector('.status-line .saved', { state: 'detached', timeout: 15000 });
      await page.evaluate(() => { IDBFactory.prototype.open = window.kivOpen; });
      await waitSaved(page, 'en');
      await page.reload();
      await page.waitForSelector('.studio-main');
      await page.waitForFunction(() => document.querySelector('.statement textarea')?.value === 'Second');
    });
  });

  test('a stored draft that cannot be read is kept and offered as a file, never overwritten', async () => {
    await withStudio('unreadable', 'en', async ({ page, host }) => {
      await page.evaluate(async () => {
        const db = await new Promise((res, rej) => {
          const r = indexedDB.open('kiv-studio', 1);
          r.onupgradeneeded = () => r.result.createObjectStore('drafts');
          r.onsuccess = () => res(r.result);
          r.onerror = () => rej(r.error);
        });
        await new Promise((res) => { const t = db.transaction('drafts', 'readwrite'); t.objectStore('drafts').put('UEsDBAo=broken', 'current'); t.oncomplete = res; });
        db.close();
      });
      await page.reload();
      await page.waitForSelector('.studio-main');
      await noticeStarts(page, T.en.unreadable);
      await typeStatement(page, 'New work');
      await waitSaved(page, 'en');
      const kept = await page.evaluate(async () => {
        const db = await new Promise((res) => { const r = indexedDB.open('kiv-studio', 1); r.onsuccess = () => res(r.result); });
        const get = (k) => new Promise((res) => { const q = db.transaction('drafts').objectStore('drafts').get(k); q.onsuccess = () => res(q.result); });
        const out = { unreadable: await get('unreadable'), current: await get('current') };
        db.close();
        return out;
      });
      assert.equal(kept.unreadable, 'UEsDBAo=broken');
      assert.notEqual(kept.current, 'UEsDBAo=broken');
      await page.click('.status-line button.small');
      for (let i = 0; i < 100 && await page.locator('.status-line button.small').count(); i++) await page.waitForTimeout(50);
      assert.equal(await page.locator('.status-line button.small').count(), 0);
    });
});

test('a draft left aside by a run closed during the tour reopens the sample class, and comes back on leaving', async () => {
  await withStudio('aside', 'en', async ({ page }) => {
    await typeStatement(page, 'My own question');
    await waitSaved(page, 'en');
    // Move the stored draft aside, as entering the sample class does.
    await page.evaluate(async () => {
      const db = await new Promise((res) => { const r = indexedDB.open('kiv-studio', 1); r.onsuccess = () => res(r.result); });
      const current = await new Promise((res) => { const q = db.transaction('drafts').objectStore('drafts').get('current'); q.onsuccess = () => res(q.result); });
      await new Promise((res) => { const t = db.transaction('drafts', 'readwrite'); const s = t.objectStore('drafts'); s.put(current, 'aside'); s.delete('current'); t.oncomplete = res; });
      db.close();
    });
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
