// Moving questions by drag and drop, and adding media to a statement.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgram } from '../lib/host.mjs';
import { studio, TEXTS, TWO_THEMES } from './write-helpers.mjs';

// A 1x1 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

const order = (page) => page.$$eval('.theme-group', (groups) => groups.map((g) =>
  `${g.querySelector('h2').textContent}:` + [...g.querySelectorAll('.q-item')].map((b) => b.dataset.kivDragData).join(',')));

for (const lang of ['en', 'fr']) {
  const t = TEXTS[lang];
  test(`questions dragged onto another theme (${lang})`, async () => {
    await withProgram(studio(), `write-drag-${lang}`, async ({ page }) => {
      await page.waitForSelector('.q-item[data-kiv-drag-data="b1"]', { timeout: 20000 });
      assert.deepEqual(await order(page), ['Alpha:a1,a2', 'Beta:b1']);
      // Onto a question of the other theme: just before it.
      await page.dragAndDrop('.q-item[data-kiv-drag-data="a2"]', '.q-item[data-kiv-drag-data="b1"]');
      await page.waitForFunction(() => document.querySelectorAll('.theme-group')[1].querySelectorAll('.q-item').length === 2);
      assert.deepEqual(await order(page), ['Alpha:a1', 'Beta:a2,b1']);
      assert.equal(await page.getAttribute('.q-item.current', 'data-kiv-drag-data'), 'a2');
      assert.equal(await page.inputValue('#q-theme'), 'beta');
      // Onto a group's head: at the end of that theme.
      await page.dragAndDrop('.q-item[data-kiv-drag-data="b1"]', '.theme-group:first-child h2');
      await page.waitForFunction(() => document.querySelectorAll('.theme-group')[0].querySelectorAll('.q-item').length === 2);
      assert.deepEqual(await order(page), ['Alpha:a1,b1', 'Beta:a2']);
      assert.equal(await page.locator('.drop-target').count(), 0);
      // The theme select moves it back to the end of Beta.
      await page.selectOption('#q-theme', 'beta');
      await page.waitForFunction(() => document.querySelectorAll('.theme-group')[1].querySelectorAll('.q-item').length === 2);
      assert.deepEqual(await order(page), ['Alpha:a1', 'Beta:a2,b1']);
      // Numbers are places in the paper.
      assert.deepEqual(await page.$$eval('.q-num', (n) => n.map((e) => e.textContent)), ['1', '2', '3']);
    }, { query: { lang, open: '/files/two.zuv.md' }, files: { 'two.zuv.md': TWO_THEMES } });
  });

  test(`media added to a statement, and a file that is none refused (${lang})`, async () => {
    await withProgram(studio(), `write-media-${lang}`, async ({ page }) => {
      await page.waitForSelector('.q-item[data-kiv-drag-data="b1"]', { timeout: 20000 });
      const picker = '.statement .toolbar label.file input[type=file]';
      await page.setInputFiles(picker, [{ name: 'dot.png', mimeType: 'image/png', buffer: PNG },
        { name: 'dot 2.png', mimeType: 'image/png', buffer: Buffer.concat([PNG, Buffer.from([0])]) }]);
      await page.waitForFunction(() => document.querySelectorAll('.media-block').length === 2);
      // Each file has an address of its own, and the picture loads from it.
      const srcs = await page.$$eval('.media-block img.thumb', (n) => n.map((e) => e.getAttribute('src')));
      assert.equal(new Set(srcs).size, 2);
      for (const s of srcs) assert.match(s, /^\/media\/[0-9a-f]{32}\/dot(-2)?\.png$/);
      await page.waitForFunction(() => [...document.querySelectorAll('.media-block img.thumb')]
        .every((e) => e.complete && e.naturalWidth > 0));
      const paths = await page.$$eval('.media-meta .mono', (n) => n.map((e) => e.textContent));
      assert.deepEqual(paths, ['media/dot.png', 'media/dot-2.png']);
      await page.fill('#alt-2', 'A dot');
      await page.setInputFiles(picker, [{ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hello') }]);
      await page.waitForSelector(`.status-line [role=status]:has-text("${t.onlyMedia}")`);
      assert.equal(await page.locator('.media-block').count(), 2);
      // Removing a block drops its file.
      await page.locator('.statement .block').nth(1).locator('.block-actions button').nth(2).click();
      await page.waitForFunction(() => document.querySelectorAll('.media-block').length === 1);
      assert.deepEqual(await page.$$eval('.media-meta .mono', (n) => n.map((e) => e.textContent)), ['media/dot-2.png']);
      assert.equal(await page.inputValue('#alt-1'), 'A dot');
    }, { query: { lang, open: '/files/two.zuv.md' }, files: { 'two.zuv.md': TWO_THEMES } });
  });
}
