// The studio in its real window (WebKitGTK through WebKitWebDriver, under
// xvfb-run): start, import a file through the Import input, export through the
// native save dialog (answered with xdotool), and a table of crashes: the
// process killed right after typing or while a 20 MB-media draft is being
// stored comes back with the draft of the last store that completed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createServer } from 'node:net';
import { ended, Session } from '../lib/webdriver.mjs';
import { here, studio } from './studio.mjs';
import { paperOf, readEntry, unzip, zipStored } from '../lib/store.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

// The driver, kept as a process so that the program it starts can be found.
async function driver(env) {
  const port = await freePort();
  const proc = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', 'ignore', 'inherit'], env });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try { if ((await fetch(`${base}/status`)).ok) break; } catch {}
    await sleep(100);
  }
  return { base, proc };
}

// The program the driver started: a child of the driver's process.
function childrenOf(pid) {
  const out = [];
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    const list = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
    if (list) out.push(...list.split(/\s+/).map(Number));
  }
  return out;
}

// The top-level windows on the X display.
function visibleWindows(env) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '.'], { env }).toString().trim().split('\n');
  } catch { return []; }
}

async function openStudio(d) {
  const session = await Session.create(d.base, studio(), ['--desktop', '--automation']);
  await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('.studio-main')",
    'the studio', 30000);
  return session;
}

function home() {
  const dir = mkdtempSync(join(tmpdir(), 'kiv-studio-window-'));
  return {
    dir,
    env: { ...process.env, XDG_DATA_HOME: join(dir, 'data'), XDG_CACHE_HOME: join(dir, 'cache'),
      XDG_CONFIG_HOME: join(dir, 'config'), WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
  };
}

const statement = "const t = document.querySelector('.statement textarea'); return t ? t.value : null;";

test('start, import and export in the real window', async () => {
  const h = home();
  const d = await driver(h.env);
  let session;
  try {
    session = await openStudio(d);
    assert.equal(await session.execute('return document.title'), 'Kivalde Studio');
    assert.equal(await session.execute("return document.querySelector('.welcome-studio') !== null"), true);

    await session.type('.studio-top label.file input[type="file"]', join(here, 'fixtures', 'lesson.zuv.md'));
    await session.waitFor("return document.querySelectorAll('.question-list .q-item').length === 2", 'the import');
    await session.textIs('.status-line [role="status"] > span', 'Paper imported.');

    // Export .zuv.md: the native save dialog, given a path in the export folder.
    const target = join(h.dir, 'exported.zuv.md');
    await session.execute("[...document.querySelectorAll('.studio-top .icon-menu > button')].find((b) => b.textContent.includes('Export')).click();");
    await session.waitFor("return !!document.querySelector('.studio-top .menu-list')", 'the export menu');
    const before = visibleWindows(h.env);
    await session.execute("[...document.querySelectorAll('.studio-top .menu-list button')].find((b) => b.textContent === 'Export .zuv.md').click();");
    let dialog;
    for (let i = 0; i < 300 && !dialog; i++) {
      dialog = visibleWindows(h.env).find((w) => !before.includes(w));
      if (!dialog) await sleep(100);
    }
    assert.ok(dialog, 'the save dialog opened');
    // Typed once the dialog holds the focus (its name field takes it as it is shown).
    execFileSync('xdotool', ['windowfocus', '--sync', dialog, 'key', 'ctrl+a', 'type', '--delay', '5', target],
      { env: h.env, timeout: 30000 });
    execFileSync('xdotool', ['key', 'Return'], { env: h.env });
    for (let i = 0; i < 200 && !existsSync(target); i++) await sleep(50);
    const text = readFileSync(target, 'utf8');
    assert.match(text, /^---\ntitle: Electric circuits\n/);
    assert.match(text, /## Q series-1/);
  } finally {
    if (session) await session.close().catch(() => {});
    d.proc.kill('SIGTERM');
    rmSync(h.dir, { recursive: true, force: true, maxRetries: 10 });
  }
});

// A paper with one 20 MB clip, as a bundle the Import input takes.
function mediaBundle(dir) {
  const paper = readFileSync(join(here, 'fixtures', 'lesson.zuv.md'), 'utf8')
    .replace('In a series circuit, how does the current compare between two lamps?\n',
      'In a series circuit, how does the current compare between two lamps?\n\n![A clip](media/clip.mp4)\n');
  const clip = Buffer.alloc(20 * 1000 * 1000);
  for (let i = 0; i < clip.length; i++) clip[i] = (i * 2654435761) >>> 13 & 255;
  const file = join(dir, 'heavy.zuvz');
  writeFileSync(file, zipStored({ 'electric-circuits.zuv.md': paper, 'media/clip.mp4': clip }));
  return file;
}

async function until(check, what, tries = 600) {
  for (let i = 0; i < tries; i++) {
    const v = check();
    if (v) return v;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

const setStatement = (text) => "const t = document.querySelector('.statement textarea');"
  + ` t.value = ${JSON.stringify(text)}; t.dispatchEvent(new Event('input', { bubbles: true }));`;

// The moments of the crash table: `act` brings the studio to the moment,
// from a first draft already stored, and the kill follows at once.
const moments = [
  {
    name: 'right after typing',
    prepare: async () => {},
    act: async (session) => { await session.type('.statement textarea', ' in daylight?'); },
  },
  {
    // The bundle of a draft with 20 MB of media is on its way to the disk:
    // its temporary file is there, the rename not yet done.
    name: 'during the store of a 20 MB-media draft',
    prepare: async (session, h) => {
      await session.type('.studio-top label.file input[type="file"]', mediaBundle(h.dir));
      await session.waitFor("return !!document.querySelector('dialog.choice-dialog') || document.querySelectorAll('.question-list .q-item').length > 1",
        'the imported paper', 60000);
      if (await session.execute("return !!document.querySelector('dialog.choice-dialog')"))
        await session.click('dialog.choice-dialog button.primary');
      await until(() => { const b = readEntry(h.storeDir, 'current'); return b && b.length > 20e6 && paperOf(b).includes('media/clip.mp4'); },
        'the stored media draft');
      await session.execute("document.querySelector('.question-list .q-item').click();");
    },
    act: async (session, h) => {
      // The temporary file lives only while its bytes reach the disk: watched
      // closely, and the edit made again until a round is caught in the act.
      const storing = () => readdirSync(h.storeDir).some((n) => n.startsWith('.tmp-'));
      for (let round = 1; round <= 20; round++) {
        await session.execute(setStatement(`Which gas do plants give off at night? (${round})`));
        const end = Date.now() + 4000;
        while (Date.now() < end) if (storing()) return;
      }
      throw new Error('no store was caught in progress');
    },
  },
];

for (const moment of moments) {
  test(`killed ${moment.name}, the studio comes back with the draft of the last store`, async () => {
    const h = home();
    h.storeDir = join(h.dir, 'data', 'kiv-studio');
    const d = await driver(h.env);
    let session;
    try {
      session = await openStudio(d);
      await moment.prepare(session, h);
      // One edit holding the whole first sentence, then its store.
      await session.execute(setStatement('Which gas do plants give off'));
      await until(() => { const b = readEntry(h.storeDir, 'current'); return b && paperOf(b).includes('Which gas do plants give off\n'); },
        'the first stored draft');
      await moment.act(session, h);
      const killed = childrenOf(d.proc.pid);
      for (const pid of killed) process.kill(pid, 'SIGKILL');
      // The next start takes the data folder once this one has let it go.
      for (const pid of killed) await ended(pid, 'the killed studio');
      await sleep(300);
      await session.close().catch(() => {});

      // What the store holds after the kill is a whole draft: the last store
      // that completed.
      const kept = readEntry(h.storeDir, 'current');
      assert.ok(kept, 'the stored draft reads whole');
      const keptPaper = paperOf(kept);
      const statementLine = keptPaper.split('\n').find((l) => l.startsWith('Which gas do plants give off'));
      assert.ok(statementLine, 'the stored statement');

      session = await openStudio(d);
      await session.textIs('.status-line [role="status"] > span', 'Your draft was restored from this computer.');
      await session.waitFor("return !!document.querySelector('.statement textarea')", 'the editor');
      assert.equal(await session.execute(statement), statementLine);
      if (keptPaper.includes('media/clip.mp4'))
        assert.equal(Object.keys(unzip(kept)).filter((n) => n === 'media/clip.mp4').length, 1, 'the media kept');
    } finally {
      if (session) await session.close().catch(() => {});
      d.proc.kill('SIGTERM');
      rmSync(h.dir, { recursive: true, force: true, maxRetries: 10 });
    }
  });
}
