// The studio's store in its real window (WebKitGTK through WebKitWebDriver),
// with a stored draft of the lesson paper and a 20 MB clip: the start to the
// restored draft beside the start on an empty store and on the same paper
// without media; one autosave from the edit to the draft on disk (and the
// part from its temporary file to the rename); 200 keystrokes from the input
// event to the patch reaching the page, with and without the media, while
// the autosave runs. Prints its figures, three rounds; exits non-zero when it
// cannot open a window or a step does not end.
//
//   KIV_STUDIO_TEST=build/default/apps/kiv-studio/kiv-studio-test \
//   xvfb-run -a -s "-noreset -screen 0 1280x900x24" node bench/kiv-studio/window_store.mjs
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { paperOf, readEntry, writeEntry, zipStored } from '../../tests/e2e/lib/store.mjs';
import { startDriver, Session } from '../../tests/e2e/lib/webdriver.mjs';
import { SESSION_TIMEOUT_MS, prepare } from '../common/window.mjs';
const { KIV_STUDIO_TEST: studio } = await prepare(['KIV_STUDIO_TEST']);
const here = dirname(fileURLToPath(import.meta.url));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
function bundle(withClip = true) {
  const paper = readFileSync(join(here, '../../tests/e2e/studio/fixtures/lesson.zuv.md'), 'utf8')
    .replace('In a series circuit, how does the current compare between two lamps?\n',
      'In a series circuit, how does the current compare between two lamps?\n\n![A clip](media/clip.mp4)\n');
  if (!withClip) return zipStored({ 'electric-circuits.zuv.md': paper.replace('\n![A clip](media/clip.mp4)\n', '') });
  const clip = Buffer.alloc(20 * 1000 * 1000);
  for (let i = 0; i < clip.length; i++) clip[i] = (i * 2654435761) >>> 13 & 255;
  return zipStored({ 'electric-circuits.zuv.md': paper, 'media/clip.mp4': clip });
}
async function run(kind) {
  const withDraft = kind === 'media';
  const home = mkdtempSync(join(tmpdir(), 'kiv-win-measure-'));
  const store = join(home, 'data', 'kiv-studio');
  mkdirSync(store, { recursive: true, mode: 0o700 });
  if (kind !== 'empty') writeEntry(store, 'current', bundle(kind === 'media'));
  const env = { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'), WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
  const d = await startDriver(env);
  const t0 = performance.now();
  const s = await Session.create(d.base, studio, ['--desktop', '--automation'], { timeout: SESSION_TIMEOUT_MS });
  await s.waitFor("return document.readyState === 'complete' && !!document.querySelector('.studio-main')", 'main', 60000);
  const tReady = performance.now() - t0;
  let autosave = null, storeRun = null;
  if (withDraft) {
    await s.execute("document.querySelector('.question-list .q-item').click();");
    await sleep(500);
    const te = performance.now();
    await s.execute("const t = document.querySelector('.statement textarea'); t.value = 'Changed statement'; t.dispatchEvent(new Event('input', { bubbles: true }));");
    let tmpSeen = null;
    for (;;) {
      if (!tmpSeen && readdirSync(store).some((n) => n.startsWith('.tmp-'))) tmpSeen = performance.now();
      const b = readEntry(store, 'current');
      if (b && paperOf(b).includes('Changed statement')) break;
      await sleep(2);
    }
    const tDisk = performance.now();
    autosave = tDisk - te;
    storeRun = tmpSeen ? tDisk - tmpSeen : null;
  }
  const reloads = kind === 'empty' ? null : await restoreAgain(s);
  const keys = kind === 'empty' ? null : await typing(s);
  await s.close().catch(() => {});
  d.stop();
  rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  return { tReady, autosave, storeRun, keys, reloads };
}
// A reload starts the program's page anew, and with it the restore of the
// stored draft: the time from the new page's start to the restored draft
// drawn, measured in the page (median of three).
async function restoreAgain(s) {
  const times = [];
  for (let i = 0; i < 3; i++) {
    await s.execute('setTimeout(() => location.reload(), 0); return true;');
    await sleep(200);
    const t = await s.execute(`return await new Promise((r) => {
      const done = () => {
        const n = document.querySelector('.status-line [role="status"] > span');
        if (document.querySelector('.studio-main .statement textarea') && n && n.textContent.startsWith('Your draft was restored')) {
          r(performance.now()); return true;
        }
        return false;
      };
      if (!done()) new MutationObserver(() => done()).observe(document, { subtree: true, childList: true, characterData: true });
    });`);
    times.push(t);
  }
  times.sort((a, b) => a - b);
  return times[1].toFixed(0);
}

// 200 keystrokes into the statement, each from the input event to the next
// patch reaching the page; the autosave loop runs meanwhile.
async function typing(s) {
  await s.execute("document.querySelector('.question-list .q-item').click();");
  await sleep(300);
  await s.execute(`
    window.kivKeys = null;
    const orig = window.__kivReceive;
    let wake = null;
    window.__kivReceive = (m) => { orig(m); if (m && m.t === 'patch' && wake) { const w = wake; wake = null; w(); } };
    (async () => {
      const t = document.querySelector('.statement textarea');
      const out = [];
      for (let i = 0; i < 200; i++) {
        const got = new Promise((r) => { wake = r; setTimeout(r, 2000); });
        const t0 = performance.now();
        t.value += 'a';
        t.dispatchEvent(new Event('input', { bubbles: true }));
        await got;
        out.push(performance.now() - t0);
        await new Promise((r) => setTimeout(r, 40));
      }
      window.kivKeys = out;
    })();
    return true;`);
  await s.waitFor('return !!window.kivKeys', 'the typing', 120000);
  const k = (await s.execute('return window.kivKeys')).sort((a, b) => a - b);
  return { median: k[100].toFixed(1), p99: k[197].toFixed(1), worst: k[199].toFixed(1) };
}
const out = [];
for (let i = 0; i < 3; i++) {
  const empty = await run('empty');
  const plain = await run('plain');
  const full = await run('media');
  out.push({ emptyStart: empty.tReady.toFixed(0), draftStart: full.tReady.toFixed(0),
    restoreCost: (full.tReady - empty.tReady).toFixed(0), reloadPlain: plain.reloads, reloadMedia: full.reloads, eventToDisk: full.autosave.toFixed(0),
    tmpToRename: full.storeRun && full.storeRun.toFixed(0), plainStart: plain.tReady.toFixed(0), keysNoMedia: plain.keys, keysMedia: full.keys });
}
console.log(`load ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
for (const row of out) console.log(JSON.stringify(row));
