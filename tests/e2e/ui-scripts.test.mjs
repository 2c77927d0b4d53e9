// Scripts evaluated in the page and the page services they reach.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withApp, textIs } from './lib/testapp.mjs';

test('the four kinds of scripts', () => withApp('scripts', async ({ page }) => {
  await page.click('#run-ordered');
  await textIs(page, '#script-out', 'order:1,2,3');
  await page.click('#ask');
  await textIs(page, '#script-out', 'answer:42');
  await page.click('#sum');
  await textIs(page, '#script-out', 'sum:6');
  await page.click('#throw');
  await textIs(page, '#script-out', 'error:boom');
  await page.click('#stream-start');
  await textIs(page, '#stream', 'stream:1,2,3,4,5,6,7,8,9,10:end');
}));

test('page services: clipboard, confirm, modal dialog, print, focus and scrolling, document language', () =>
  withApp('services', async ({ page }) => {
    await page.fill('#typed', 'copied text');
    await textIs(page, '#typed-echo', 'copied text');
    await page.click('#clip');
    await textIs(page, '#script-out', 'clip:copied text');

    page.once('dialog', (d) => d.accept());
    await page.click('#confirm');
    await textIs(page, '#script-out', 'confirm:yes');
    page.once('dialog', (d) => d.dismiss());
    await page.click('#confirm');
    await textIs(page, '#script-out', 'confirm:no');

    await page.click('#open-dialog');
    await page.waitForFunction(() => document.querySelector('#dlg').open);
    await page.click('#close-dialog');
    await textIs(page, '#script-out', 'close-dialog:closed');
    assert.equal(await page.evaluate(() => document.querySelector('#dlg').open), false);

    await page.click('#print');
    await textIs(page, '#script-out', 'print:printed');

    await page.click('#focus-typed');
    await textIs(page, '#script-out', 'focus:typed:scrolled');

    assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
    await page.click('#lang-toggle');
    await page.waitForFunction(() => document.documentElement.lang === 'fr');
  }, { permissions: ['clipboard-read', 'clipboard-write'] }));

test('localStorage and IndexedDB values survive a reload, which starts the program anew', () =>
  withApp('storage', async ({ page }) => {
    await page.fill('#typed', 'kept value');
    await textIs(page, '#typed-echo', 'kept value');
    await page.click('#ls-save');
    await textIs(page, '#stored', 'ls-saved');
    await page.click('#idb-save');
    await textIs(page, '#stored', 'idb-saved');
    await page.click('#click');
    await textIs(page, '#clicks', '1');

    await page.reload();
    await page.waitForSelector('#clicks');
    await textIs(page, '#clicks', '0');
    await page.click('#ls-load');
    await textIs(page, '#stored', 'ls:kept value');
    await page.click('#idb-load');
    await textIs(page, '#stored', 'idb:kept value');
  }));
