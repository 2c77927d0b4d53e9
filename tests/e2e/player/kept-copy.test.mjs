// What the store keeps of a session and its sealed copy across a restart of
// the program: a damaged stamp, a kept copy that is no whole copy, and a
// store that takes no write at the hand-in. Each run is a program of its
// own on the same store folder, as after the window was closed or killed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expectAccessible, withProgram } from '../lib/host.mjs';
import { breakStore, readText, writeEntry } from '../lib/store.mjs';
import {
  T, atRest, fixtures, handIn, openCopy, openForm, pick, player, ready, savedFiles, startExam, textIs, tick,
} from './player.mjs';

const locale = (lang) => (lang === 'fr' ? 'fr-FR' : 'en-US');

// One start of the program on `storeDir`, then its end; the store folder stays.
function run(storeDir, name, lang, body) {
  return withProgram(player(), name, body, { ready, locale: locale(lang), storeDir });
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

async function openExam(page, name) {
  await pick(page, 'open-exam.kivpack');
  await openForm(page, { name });
  await startExam(page);
}

async function handInCopy(page, t) {
  await handIn(page, t);
  await page.waitForSelector('section.submitted');
}

// Opens the paper again under the name: its stored session comes back, with
// the option at `position` ticked.
async function resumeExam(page, t, name, position) {
  await pick(page, 'open-exam.kivpack');
  await openForm(page, { name });
  await page.waitForSelector('section.intro');
  await textIs(page, 'section.intro button.primary', t.resume);
  assert.ok((await page.textContent('section.intro')).includes(t.restored));
  await page.click('section.intro button.primary');
  await page.waitForSelector('label.option.checked');
  assert.equal(await page.locator('fieldset.options input').nth(position).isChecked(), true);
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
      await openExam(page, 'Ana');
      await tick(page, 1);
      await page.waitForSelector('label.option.checked');
    });
    const key = sessionKey(storeDir);
    // Above the largest 64-bit number, just above it, and far above it.
    for (const stamp of ['9999999999999999999', '9223372036854775808', '99999999999999999999999999']) {
      writeEntry(storeDir, `${key}-at`, stamp);
      await run(storeDir, `stamp-again-${stamp.length}`, 'fr', async ({ page }) => {
        await resumeExam(page, t, 'ana', 1);
      });
      assert.match(readText(storeDir, `${key}-at`), /^[1-9][0-9]{9}$/, 'the stamp is written again');
    }
  });
});

test('a kept copy that is no whole copy is sealed again from the finished session', async () => {
  const t = T.en;
  await withStore(async (storeDir) => {
    await run(storeDir, 'damaged-copy-first', 'en', async ({ page }) => {
      await openExam(page, 'Noé');
      await tick(page, 1);
      await page.waitForSelector('label.option.checked');
      await handInCopy(page, t);
    });
    const key = sessionKey(storeDir);
    const whole = Buffer.from(readText(storeDir, `${key}-copy`), 'base64');
    assert.ok(whole.length > 200);
    let seed = 7;
    const noise = Buffer.alloc(200);
    for (let i = 0; i < noise.length; i++) noise[i] = (seed = (seed * 48271) % 2147483647) & 0xff;
    for (const [what, bytes] of [['200 bytes of the copy', whole.subarray(0, 200)], ['200 random bytes', noise]]) {
      writeEntry(storeDir, `${key}-copy`, bytes.toString('base64'));
      await run(storeDir, 'damaged-copy-again', 'en', async ({ page, host }) => {
        await pick(page, 'open-exam.kivpack');
        await openForm(page, { name: 'Noé' });
        await page.waitForSelector('section.submitted');
        const { record } = await saveCopy(page, host, t, 'Noe.kivres');
        assert.equal(record.name, 'Noé', what);
        assert.deepEqual(record.answers[0].options, ['q1-o2'], what);
      });
      // The copy sealed again is the one kept from now on.
      const kept = Buffer.from(readText(storeDir, `${key}-copy`), 'base64');
      assert.notDeepEqual(kept, bytes, what);
      assert.ok(kept.length > 200, what);
    }
  });
});

for (const lang of ['en', 'fr']) {
  const t = T[lang];

  test(`a store that cannot keep the copy: the copy screen asks for the save, the session stays (${lang})`, async () => {
    const fx = fixtures();
    await withStore(async (storeDir) => {
      let broken;
      await run(storeDir, `unkept-${lang}`, lang, async ({ page, host }) => {
        await openExam(page, 'Zoé');
        await tick(page, 0);
        await page.waitForSelector('label.option.checked');
        broken = breakStore(storeDir);
        await handInCopy(page, t);
        await textIs(page, 'section.submitted p.notice.warn', t.notKept);
        // The save is what the candidate must do now: it has the focus, and
        // says why.
        await page.waitForFunction((want) => document.activeElement
          && document.activeElement.tagName === 'BUTTON' && document.activeElement.textContent === want, t.saveCopy);
        assert.equal(await page.getAttribute('#copy-unkept', 'class'), 'notice warn');
        assert.equal(await page.locator('button[aria-describedby=copy-unkept]').textContent(), t.saveCopy);
        await atRest(page);
        await expectAccessible(page, `copy not kept ${lang}`);
        // Saved in a file, the copy is in the candidate's hands: the warning goes.
        const { record } = await saveCopy(page, host, t, 'Zoe.kivres');
        assert.deepEqual(record.answers[0].options, ['q1-o1']);
        assert.equal(await page.locator('section.submitted p.notice.warn').count(), 0);
      });
      broken?.mend();
      // The store never took the hand-in: the next start offers the session
      // as it was stored, unfinished, with its answer.
      await run(storeDir, `unkept-again-${lang}`, lang, async ({ page }) => {
        await textIs(page, 'section.welcome p.notice', t.unfinished(fx.manifest.title));
        await resumeExam(page, t, 'Zoé', 0);
      });
    });
  });
}

test('a copy saved while the store could not keep it ends the session once the store takes writes', async () => {
  const t = T.en;
  await withStore(async (storeDir) => {
    let saved;
    await run(storeDir, 'unkept-saved', 'en', async ({ page, host }) => {
      await openExam(page, 'Zoé');
      await tick(page, 0);
      await page.waitForSelector('label.option.checked');
      const broken = breakStore(storeDir);
      await handInCopy(page, t);
      await textIs(page, 'section.submitted p.notice.warn', t.notKept);
      broken.mend();
      saved = (await saveCopy(page, host, t, 'Zoe.kivres')).bytes;
    });
    // Handed in and saved: nothing is in progress here any more, and the
    // copy kept beside the session is the one the candidate saved.
    assert.equal(readText(storeDir, 'kiv-in-progress'), null);
    const key = sessionKey(storeDir);
    assert.deepEqual(Buffer.from(readText(storeDir, `${key}-copy`), 'base64'), saved);
    await run(storeDir, 'unkept-saved-again', 'en', async ({ page }) => {
      await pick(page, 'open-exam.kivpack');
      await openForm(page, { name: 'Zoé' });
      await page.waitForSelector('#end');
      await textIs(page, 'section.submitted p.notice[role=status]', t.savedAs('Zoe.kivres'));
    });
  });
});
