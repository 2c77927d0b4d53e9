// The studio in its real window (WebKitGTK through WebKitWebDriver, under
// xvfb-run): start, import a file through the Import input, export through the
// native save dialog (answered with xdotool), and a crash: the process killed
// right after typing loses only the edits made after the last stored draft.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createServer } from 'node:net';
import { Session } from '../lib/webdriver.mjs';
import { here, studio } from './studio.mjs';
import { readEntry } from '../lib/store.mjs';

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
    await sleep(300);  // the dialog's name field takes the focus once shown
    execFileSync('xdotool', ['windowfocus', dialog, 'key', 'ctrl+a', 'type', '--delay', '5', target], { env: h.env });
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

test('killed right after typing, the studio comes back with everything stored before', async () => {
  const h = home();
  const d = await driver(h.env);
  let session;
  try {
    session = await openStudio(d);
    const storeDir = join(h.dir, 'data', 'kiv-studio');
    // One edit holding the whole first sentence, then its store.
    await session.execute("const t = document.querySelector('.statement textarea'); t.value = 'Which gas do plants give off';"
      + " t.dispatchEvent(new Event('input', { bubbles: true }));");
    let first = null;
    for (let i = 0; i < 300 && !first; i++) {
      first = readEntry(storeDir, 'current');
      if (!first) await sleep(100);
    }
    assert.ok(first, 'the first stored draft');
    // More typing, then the process is killed before the next store can run.
    await session.type('.statement textarea', ' in daylight?');
    for (const pid of childrenOf(d.proc.pid)) process.kill(pid, 'SIGKILL');
    await sleep(300);
    await session.close().catch(() => {});

    session = await openStudio(d);
    await session.textIs('.status-line [role="status"] > span', 'Your draft was restored from this computer.');
    // Everything stored before the last typing is back; of that typing, what
    // a store running meanwhile took, from its start.
    const restored = await session.execute(statement);
    assert.ok(restored.startsWith('Which gas do plants give off') && 'Which gas do plants give off in daylight?'.startsWith(restored),
      `restored: ${JSON.stringify(restored)}`);
    assert.ok(first.length > 0);
  } finally {
    if (session) await session.close().catch(() => {});
    d.proc.kill('SIGTERM');
    rmSync(h.dir, { recursive: true, force: true, maxRetries: 10 });
  }
});
