// What the real-window benchmarks share: the peak and present memory of the
// program a WebKitWebDriver started and of the web processes below it, read
// from /proc, and the frame of a run (a folder of its own, the window opened
// through the driver, everything closed and removed at the end, a non-zero
// exit when the run failed).
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Session, startDriver } from '../../tests/e2e/lib/webdriver.mjs';

function processes() {
  const found = {};
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      const name = /^Name:\s+(.*)$/m.exec(status)[1];
      const hwm = Number((/^VmHWM:\s+(\d+) kB$/m.exec(status) || [0, 0])[1]);
      const rss = Number((/^VmRSS:\s+(\d+) kB$/m.exec(status) || [0, 0])[1]);
      const ppid = Number(/^PPid:\s+(\d+)$/m.exec(status)[1]);
      found[pid] = { name, hwm, rss, ppid };
    } catch {}
  }
  return found;
}

// In MB: program and web are the peaks, programNow and webNow the present
// sizes. NaN when the program (named as in /proc, 15 characters at most) or
// its web process is not found.
export function memoryOf(driverPid, programName) {
  const all = processes();
  const below = (pid, root) => {
    for (let p = all[pid]; p && p.ppid; p = all[p.ppid]) if (p.ppid === root) return true;
    return false;
  };
  const program = Object.entries(all).find(([pid, p]) => p.name === programName && below(pid, driverPid));
  if (!program) return { program: NaN, web: NaN, programNow: NaN, webNow: NaN };
  const web = Object.entries(all).filter(([pid, p]) => p.name.startsWith('WebKitWebProces') && below(pid, Number(program[0])));
  if (!web.length) return { program: NaN, web: NaN, programNow: NaN, webNow: NaN };
  const sum = (k) => web.reduce((s, [, p]) => s + p[k], 0) / 1024;
  return { program: program[1].hwm / 1024, web: sum('hwm'), programNow: program[1].rss / 1024, webNow: sum('rss') };
}

// Runs body(run): run.dir is the run's folder; run.open(env, binary) starts a
// driver and the program's real window (ending any earlier one) and gives the
// session; run.memory(name) is memoryOf for the program opened last, and
// fails the run when it is not found. Prints a failure and exits non-zero.
export async function runWindowBench(prefix, body) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  let driver;
  let session;
  const close = async () => {
    if (session) await session.close().catch(() => {});
    if (driver) driver.stop();
    session = undefined;
    driver = undefined;
  };
  const run = {
    dir,
    async open(env, binary) {
      await close();
      driver = await startDriver(env);
      session = await Session.create(driver.base, binary, ['--desktop', '--automation']);
      return session;
    },
    memory(programName) {
      const m = memoryOf(driver.pid, programName);
      if (!(m.program > 0 && m.web > 0)) throw new Error('the program or its web process was not found');
      return m;
    },
  };
  let failed = false;
  try {
    await body(run);
  } catch (e) {
    console.error(String(e));
    failed = true;
  } finally {
    await close();
    rmSync(dir, { recursive: true, force: true, maxRetries: 10 });
  }
  process.exit(failed ? 1 : 0);
}
