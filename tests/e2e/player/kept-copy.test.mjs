// What the store keeps of a session and its sealed copy across a restart of
// the program: a damaged stamp, a kept copy that is no whole copy, and a
// store that takes no write at the hand-in. Each run is a program of its
// own on the same store folder, as after the window was closed or killed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expectAccessible, keepScreenshot, launch, startHost } from '../lib/host.mjs';
import { breakStore, readText, writeEntry } from '../lib/store.mjs';
import {
  T, atRest, fixtures, openCopy, openForm, pick, player, ready, savedFiles, textIs, tick,
} from './player.mjs';

const locale = (lang) => (lang === 'fr' ? 'fr-FR' : 'en-US');

// One start of the program on `storeDir`, driven by body({ page, host }),
// then its end; the store folder stays.
async function run(storeDir, name, lang, body) {
  const host = await startHost(player(), { storeDir });
  const browser = await launch();
  try {
    const page = await (await browser.newContext({ locale: locale(lang) })).newPage();
    page.on('pageerror', (e) => console.error('page error:', e.message));
    await page.goto(host.url);
    await page.waitForSelector(ready);
    try {
      await body({ page, host });
    } catch (err) {
      await keepScreenshot(page, name);
      throw err;
    }
  } finally {
    await browser.close();
    host.stop();
  }
}

function withStore(body) {
  const dir = mkdtempSync(join(tmpdir(), 'kiv-kept-'));
  return body(join(dir, 'store')).finally(() => rmSync(dir, { recursive: true, force: true }));
}

// The session's own key in the store (not its stamp, copy or mark).
function sessionKey(storeDir) {
  const keys = readdirSync(storeDir).filter((k) => k.startsWith('kiv-session-') && !/-(at|copy|saved)$/.test(k));
  assert.equal(keys.length, 1, `session keys: ${keys}`);
  return keys[0];
}

async function startExam(page, paper, name) {
  await pick(page, paper);
  await openForm(page, { name });
  await page.waitForSelector('section.intro');
  await page.click('section.intro button.primary');
  await page.waitForSelector('#q-title');
}

async function handIn(page, t) {
  await page.click('#finish');
  await page.getByRole('button', { name: t.handIn, exact: true }).click();
  await page.waitForSelector('section.submitted');
}

// Saves the copy, not saved before, through the dialog and waits for the
// screen to say so; the file's bytes and its record as the teacher opens it.
async function saveCopy(page, host, t, file) {
  await page.getByRole('button', { name: t.saveCopy, exact: true }).click();
  await textIs(page, 'section.submitted p.notice[role=status]', t.savedAs(file));
  assert.ok(savedFiles(host).includes(file));
  const path = join(host.saveDir, file);
  return { bytes: readFileSync(path), record: openCopy(path) };
}

test('a stamp out of range reads as no stamp: the paper opens on its stored answers', async () => {
  const t = T.fr;
  await withStore(async (storeDir) => {
    await run(storeDir, 'stamp-first', 'fr', async ({ page }) => {
      await startExam(page, 'open-exam.kivpack', 'Ana');
      await tick(page, 1);
      await page.waitForSelector('label.option.checked');
    });
    const key = sessionKey(storeDir);
    // Above the largest 64-bit number, just above it, and far above it.
    for (const stamp of ['9999999999999999999', '9223372036854775808', '99999999999999999999999999']) {
      writeEntry(storeDir, `${key}-at`, stamp);
      await run(storeDir, 'stamp-again', 'fr', async ({ page }) => {
        await pick(page, 'open-exam.kivpack');
        await openForm(page, { name: 'ana' });
        await page.waitForSelector('section.intro');
        await textIs(page, 'section.intro button.primary', t.resume);
        assert.ok((await page.textContent('section.intro')).includes(t.restored), stamp);
        await page.click('section.intro button.primary');
        await page.waitForSelector('label.option.checked');
        assert.equal(await page.locator('fieldset.options input').nth(1).isChecked(), true, stamp);
      });
      assert.match(readText(storeDir, `${key}-at`), /^[1-9][0-9]{9}$/, 'the stamp is written again');
    }
  });
});
