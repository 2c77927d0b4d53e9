// The processes a window test started, found by the data folder in their
// environment so that nothing else on the machine is touched.
import { readdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { startDriver, Session } from './webdriver.mjs';

// The processes started on this data folder whose program's name ends with
// `program`; with `program` null every one, the web view's processes too.
export function processesOn(dataHome, program) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const cmd = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (program && !cmd.split('\0')[0].endsWith(program)) continue;
      const env = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (env.includes(`XDG_DATA_HOME=${dataHome}`)) out.push(Number(entry));
    } catch {}
  }
  return out;
}

// The web view's own process of the window started on this data folder
// (each window test has one view), once there is exactly one.
export async function webProcessOn(dataHome) {
  for (let i = 0; i < 400; i += 1) {
    const found = processesOn(dataHome, 'WebKitWebProcess');
    if (found.length === 1) return found[0];
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
  throw new Error(`no single web process on ${dataHome}: ${processesOn(dataHome, 'WebKitWebProcess')}`);
}

// The test's folder goes once nothing started on it runs: a closed window's
// processes may still write their data on the way out, slowly on a busy
// machine, and would refill the folder while it is removed.
export async function removeHome(home) {
  for (let i = 0; i < 600 && processesOn(join(home, 'data'), null).length; i += 1) {
    await new Promise((resolve) => { setTimeout(resolve, 100); });
  }
  rmSync(home, { recursive: true, force: true, maxRetries: 10 });
}

// Kills the web view's process of the window started on `data` (a program
// the test started itself, at `target`) and waits for the page that comes
// back, on which the script `back` returns true. WebDriver ends its session
// with the process: a new driver's session drives the same window.
export async function killWebProcess(session, driver, { env, target, data, back }) {
  // The old page is marked: only a new page lacks the mark.
  await session.execute('window.kivOldPage = true;');
  process.kill(await webProcessOn(data), 'SIGKILL');
  driver.stop();
  const next = { driver: await startDriver(env, target) };
  next.session = await Session.attach(next.driver.base);
  await next.session.waitFor(`if (document.readyState !== 'complete' || window.kivOldPage) return false; ${back}`,
    'the page back', 30000);
  return next;
}
