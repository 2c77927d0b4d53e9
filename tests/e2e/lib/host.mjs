// Starts a program's test executable behind its test host and opens it in
// Debian's Chromium through playwright-core. Shared by the browser tests of
// every program.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { chromium } from 'playwright-core';
import AxeBuilder from '@axe-core/playwright';
import { storeListing } from './store.mjs';

export const CHROMIUM_ARGS = [
  '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

// The test executable named by an environment variable that ctest sets.
export function programBinary(variable) {
  const bin = process.env[variable];
  if (!bin) throw new Error(`${variable} is not set (run through ctest)`);
  return bin;
}

// Runs `binary --test-host <save folder> [<files folder>] --store <folder>`;
// resolves once it has printed its address. `files` maps fixture names to
// bytes served under /files/ to the page's own fetches. The program's store
// is a fresh folder, or `storeDir` (a program started again on it), which
// is then left in place.
export function startHost(binary, { files, storeDir } = {}) {
  const saveDir = mkdtempSync(join(tmpdir(), 'kiv-save-'));
  const args = ['--test-host', saveDir];
  let filesDir = null;
  if (files) {
    filesDir = mkdtempSync(join(tmpdir(), 'kiv-files-'));
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(filesDir, name), bytes);
    args.push(filesDir);
  }
  const ownStore = !storeDir;
  const store = storeDir || join(mkdtempSync(join(tmpdir(), 'kiv-store-')), 'store');
  args.push('--store', store);
  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the test host did not start')), 20000);
    child.on('exit', (code) => reject(new Error(`the test host ended (${code})`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = /KIV_URL (\S+)/.exec(out);
      if (!m) return;
      clearTimeout(timer);
      resolve({
        url: m[1],
        saveDir,
        filesDir,
        storeDir: store,
        pid: child.pid,
        // Still running (no signal or exit ended it).
        alive() { return child.exitCode === null && child.signalCode === null; },
        // Ends the program at once, as a crash would; resolves once it ended.
        crash() {
          return new Promise((done) => { child.once('exit', done); child.kill('SIGKILL'); });
        },
        // The next save dialog answers 'cancelled' or 'failed' instead of writing.
        nextSave(answer) { writeFileSync(join(saveDir, '.next-save'), answer); },
        // The page address with extra query keys (the token is kept).
        urlWith(query) {
          const u = new URL(m[1]);
          for (const [k, v] of Object.entries(query)) u.searchParams.set(k, v);
          return u.toString();
        },
        // Ends the program; resolves once it has ended and its folders are
        // gone. A program started again on the same store must wait for
        // this: until the first has ended it holds the store's folder, and
        // the second would find it in use. One that does not end on SIGTERM
        // is killed after a while.
        stop() {
          const ended = child.exitCode !== null || child.signalCode !== null
            ? Promise.resolve()
            : new Promise((done) => {
              const kill = setTimeout(() => child.kill('SIGKILL'), 20000);
              child.once('exit', () => { clearTimeout(kill); done(); });
              child.kill('SIGTERM');
            });
          return ended.then(() => {
            rmSync(saveDir, { recursive: true, force: true, maxRetries: 10 });
            if (ownStore) rmSync(dirname(store), { recursive: true, force: true, maxRetries: 10 });
            if (filesDir) rmSync(filesDir, { recursive: true, force: true, maxRetries: 10 });
          });
        },
      });
    });
  });
}

// Sets the running program's file-size limit (bytes; 'unlimited'), as a
// quota or `ulimit -f` would meet it: the soft limit, so that it can be
// lifted again.
export function limitFileSize(pid, bytes) {
  execFileSync('prlimit', ['--pid', String(pid), `--fsize=${bytes}:`]);
}

export async function launch(extraArgs = []) {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: [...CHROMIUM_ARGS, ...extraArgs] });
}

// Keeps a full-page screenshot of a failing test under KIV_E2E_OUT.
export async function keepScreenshot(page, name) {
  const dir = process.env.KIV_E2E_OUT || join(tmpdir(), 'kiv-e2e-failures');
  mkdirSync(dir, { recursive: true });
  const file = join(dir, `${name.replace(/[^a-z0-9]+/gi, '-')}.png`);
  await page.screenshot({ path: file, fullPage: true }).catch(() => {});
  console.error(`screenshot kept: ${file}`);
}

// Runs body({ page, host, context, browser }) against a fresh host and browser.
// `ready` is a selector waited for after the first load; `query` adds keys to
// the page address; `locale` sets the browser language; `browserArgs` are
// added to Chromium's command line; `storeDir` is the store folder of a
// program started again on it (left in place).
export async function withProgram(binary, name, body,
  { permissions = [], ready = 'body', query = {}, files, locale = 'en-US', browserArgs = [], storeDir } = {}) {
  const host = await startHost(binary, { files, storeDir });
  const browser = await launch(browserArgs);
  try {
    const context = await browser.newContext({ locale });
    if (permissions.length) await context.grantPermissions(permissions, { origin: new URL(host.url).origin });
    const page = await context.newPage();
    page.on('pageerror', (e) => console.error('page error:', e.message));
    await page.goto(host.urlWith(query));
    await page.waitForSelector(ready);
    try {
      await body({ page, host, context, browser });
    } catch (err) {
      await keepScreenshot(page, name);
      throw err;
    }
  } finally {
    await browser.close();
    await host.stop();
  }
}

// Fails with the findings when axe-core finds anything serious or critical on
// the page as it is now.
export async function expectAccessible(page, label) {
  const result = await new AxeBuilder({ page }).analyze();
  const bad = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  if (bad.length) {
    const lines = bad.map((v) => `${v.impact} ${v.id}: ${v.help} — ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
    throw new Error(`${label}: accessibility findings\n${lines.join('\n')}`);
  }
}

// Waits until the element's text is exactly `want`.
export async function textIs(page, selector, want) {
  await page.waitForFunction(
    ([s, w]) => document.querySelector(s) && document.querySelector(s).textContent === w,
    [selector, want], { timeout: 15000 },
  ).catch(async () => {
    const got = await page.textContent(selector).catch(() => '(missing)');
    throw new Error(`${selector}: wanted ${JSON.stringify(want)}, got ${JSON.stringify(got)}`);
  });
}

// A second start of the program on the store of one that runs: the page of
// the second says, in both languages, that the program is already open
// (`texts`: { en, fr }), passes the accessibility check and writes nothing;
// the first goes on serving its page.
export async function expectSecondStartRefused(binary, name, texts, ready) {
  const first = await startHost(binary);
  const browser = await launch();
  let second = null;
  try {
    const context = await browser.newContext({ locale: 'fr-FR' });
    const page = await context.newPage();
    await page.goto(first.url);
    await page.waitForSelector(ready);
    const before = storeListing(first.storeDir);
    second = await startHost(binary, { storeDir: first.storeDir });
    const other = await context.newPage();
    await other.goto(second.url);
    await other.waitForSelector('section.already-open');
    try {
      const lines = await other.$$eval('section.already-open p', (ps) => ps.map((p) => [p.lang, p.textContent]));
      if (JSON.stringify(lines) !== JSON.stringify([['en', texts.en], ['fr', texts.fr]]))
        throw new Error(`the second start says ${JSON.stringify(lines)}`);
      await expectAccessible(other, `${name}: already open`);
      if (JSON.stringify(storeListing(first.storeDir)) !== JSON.stringify(before))
        throw new Error('the second start wrote in the store');
      // The first still answers: its page loads again.
      await page.reload();
      await page.waitForSelector(ready);
    } catch (err) {
      await keepScreenshot(other, `${name}-already-open`);
      throw err;
    }
  } finally {
    await browser.close();
    if (second) second.stop();
    first.stop();
  }
}
