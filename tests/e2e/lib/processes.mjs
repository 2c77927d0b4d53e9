// The processes a window test started, found by the data folder in their
// environment so that nothing else on the machine is touched.
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { programsOn, startDriver, Session } from './webdriver.mjs';

// The web view's own process of the window started on this data folder
// (each window test has one view), once there is exactly one.
export async function webProcessOn(dataHome) {
  for (let i = 0; i < 400; i += 1) {
    const found = programsOn(dataHome, 'WebKitWebProcess');
    if (found.length === 1) return found[0];
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
  throw new Error(`no single web process on ${dataHome}: ${programsOn(dataHome, 'WebKitWebProcess')}`);
}

// The test's folder goes once nothing started on it runs: a closed window's
// processes may still write their data on the way out, slowly on a busy
// machine, and would refill the folder while it is removed.
export async function removeHome(home) {
  // Every program: the web view's processes too.
  for (let i = 0; i < 600 && programsOn(join(home, 'data'), '').length; i += 1) {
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
