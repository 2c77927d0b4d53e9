// What the real-window benchmarks share: the peak and present memory of the
// program a WebKitWebDriver started and of the web processes below it, read
// from /proc, and the frame of a run (a folder of its own, the window opened
// through the driver, everything closed and removed at the end, a non-zero
// exit when the run failed).
import { accessSync, constants, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { Session, startDriver } from '../../tests/e2e/lib/webdriver.mjs';

export const XVFB_RUN = 'xvfb-run -a -s "-noreset -screen 0 1280x900x24"';

// The driver's session request waits as long as the program takes to show its
// window; on a display that answers, a minute is a failed start.
export const SESSION_TIMEOUT_MS = 60000;

// The programs of the build a benchmark starts, by the variable that names
// each: what each one is, for the line that says it is missing.
export const PROGRAMS = {
  KIV_STUDIO_TEST: "the studio's test program (build/default/apps/kiv-studio/kiv-studio-test)",
  KIV_PLAYER_TEST: "the player's test program (build/default/apps/kiv-player/kiv-player-test)",
  KIV_CORRECT_FIXTURES: 'the sealed class fixtures (build/default/tests/e2e/studio/kiv-correct-fixtures)',
  KIV_PLAYER_FIXTURES: "the player's package fixtures (build/default/tests/e2e/player/kiv-player-fixtures)",
};

// The program named by `variable`, or an error that says which program of
// the build to name with it.
export function program(variable) {
  const path = process.env[variable];
  if (!path) throw new Error(`${variable} is not set: it names ${PROGRAMS[variable]}`);
  try {
    accessSync(path, constants.X_OK);
  } catch {
    throw new Error(`${variable}=${path} is not a program: it names ${PROGRAMS[variable]} (build it first)`);
  }
  return path;
}

// Resolves once the X server of DISPLAY takes a connection. The probe sends
// nothing, so it is never a client of the server (a server that resets does
// not reset over it).
function displayAnswers() {
  const display = process.env.DISPLAY;
  if (!display) return Promise.reject(new Error(`no X display (DISPLAY is not set): run under ${XVFB_RUN}`));
  const m = /^([^:]*):(\d+)(\.\d+)?$/.exec(display);
  if (!m) return Promise.reject(new Error(`DISPLAY=${display} names no X display`));
  const [, host, number] = m;
  const target = host && host !== 'unix' ? { host, port: 6000 + Number(number) } : { path: `/tmp/.X11-unix/X${number}` };
  return new Promise((resolve, reject) => {
    const socket = connect(target);
    const fail = (why) => {
      socket.destroy();
      reject(new Error(`no X server answers on DISPLAY=${display} (${why}): run under ${XVFB_RUN}`));
    };
    const timer = setTimeout(() => fail('no answer in 5 s'), 5000);
    socket.once('connect', () => {
      clearTimeout(timer);
      socket.end();
      resolve();
    });
    socket.once('error', (e) => {
      clearTimeout(timer);
      fail(e.code || e.message);
    });
  });
}

// What a window benchmark checks before it starts anything: the programs it
// names (variables of PROGRAMS) and a display whose X server answers. Gives
// the programs' paths by variable; prints the first thing missing as one
// line and exits non-zero.
export async function prepare(variables) {
  try {
    const found = Object.fromEntries(variables.map((v) => [v, program(v)]));
    await displayAnswers();
    return found;
  } catch (e) {
    console.error(`${basename(process.argv[1])}: ${e.message}`);
    process.exit(1);
  }
}

// A driver and a session of `binary`'s real window, bounded in time.
export async function openWindow(env, binary) {
  const driver = await startDriver(env);
  try {
    return { driver, session: await Session.create(driver.base, binary, ['--desktop', '--automation'], { timeout: SESSION_TIMEOUT_MS }) };
  } catch (e) {
    driver.stop();
    throw e;
  }
}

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

// Runs body(run) once prepare(variables) has passed: run.programs are the
// programs' paths by variable, run.dir is the run's folder; run.open(env,
// binary) starts a driver and the program's real window (ending any earlier
// one) and gives the session; run.memory(name) is memoryOf for the program
// opened last, and fails the run when it is not found. Prints a failure and
// exits non-zero.
export async function runWindowBench(prefix, variables, body) {
  const programs = await prepare(variables);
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
    programs,
    dir,
    async open(env, binary) {
      await close();
      ({ driver, session } = await openWindow(env, binary));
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
