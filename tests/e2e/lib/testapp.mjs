// Starts the kiv-ui test application behind its test host and opens it in
// Debian's Chromium through playwright-core.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const CHROMIUM_ARGS = [
  '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

export function appBinary() {
  const bin = process.env.KIV_UI_TESTAPP;
  if (!bin) throw new Error('KIV_UI_TESTAPP is not set (run through ctest)');
  return bin;
}

// Runs the test host; resolves once it has printed its address.
export function startHost() {
  const saveDir = mkdtempSync(join(tmpdir(), 'kiv-ui-save-'));
  const child = spawn(appBinary(), ['--test-host', saveDir], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the test host did not start')), 10000);
    child.on('exit', (code) => reject(new Error(`the test host ended (${code})`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = /KIV_URL (\S+)/.exec(out);
      if (!m) return;
      clearTimeout(timer);
      resolve({
        url: m[1],
        saveDir,
        stop() {
          child.kill('SIGTERM');
          rmSync(saveDir, { recursive: true, force: true });
        },
      });
    });
  });
}

export async function launch() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
}

// Runs body({ page, host, context }) against a fresh host and browser; keeps a
// screenshot of the page when the body fails.
export async function withApp(name, body, { permissions = [] } = {}) {
  const host = await startHost();
  const browser = await launch();
  try {
    const context = await browser.newContext();
    if (permissions.length) await context.grantPermissions(permissions, { origin: new URL(host.url).origin });
    const page = await context.newPage();
    page.on('pageerror', (e) => console.error('page error:', e.message));
    await page.goto(host.url);
    await page.waitForSelector('#clicks');
    try {
      await body({ page, host, context });
    } catch (err) {
      const dir = process.env.KIV_E2E_OUT || join(tmpdir(), 'kiv-e2e-failures');
      mkdirSync(dir, { recursive: true });
      const file = join(dir, `${name.replace(/[^a-z0-9]+/gi, '-')}.png`);
      await page.screenshot({ path: file, fullPage: true }).catch(() => {});
      console.error(`screenshot kept: ${file}`);
      throw err;
    }
  } finally {
    await browser.close();
    host.stop();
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
