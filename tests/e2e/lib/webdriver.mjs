// A few WebDriver commands against WebKitWebDriver driving the test
// application's real WebKitGTK window.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// With `target` ("127.0.0.1:<port>"), the driver drives a program already
// running with its inspector server there instead of starting one.
export async function startDriver(env, target) {
  const port = await freePort();
  const args = [`--port=${port}`, ...(target ? [`--target=${target}`] : [])];
  const proc = spawn('/usr/bin/WebKitWebDriver', args, { stdio: ['ignore', 'ignore', 'inherit'], env });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try {
      const r = await fetch(`${base}/status`);
      if (r.ok) break;
    } catch {}
    await sleep(100);
  }
  // pid: the driver, under which the programs it starts are found.
  return { base, pid: proc.pid, stop: () => proc.kill('SIGTERM') };
}

// A program the test starts itself, its inspector server on a free port, for
// a driver started with it as its target: a session then ends when the web
// view's process does, and the next one drives the same window.
export async function startTarget(binary, args, env) {
  const port = await freePort();
  const proc = spawn(binary, args, { stdio: ['ignore', 'ignore', 'inherit'],
    env: { ...env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port}` } });
  return { target: `127.0.0.1:${port}`, stop: () => { if (proc.exitCode === null) proc.kill('SIGTERM'); } };
}

export class Session {
  constructor(base, id) { this.base = base; this.id = id; }

  // The driver answers the session request only once the program's window is
  // up, and waits for ever on a program that could not open one: the request
  // gives up after `timeout` ms.
  static async create(base, binary, args, { timeout = 120000 } = {}) {
    let r;
    try {
      r = await fetch(`${base}/session`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } } }),
        signal: AbortSignal.timeout(timeout),
      });
    } catch (e) {
      if (e.name !== 'TimeoutError') throw e;
      throw new Error(`no session: ${binary} opened no window within ${timeout / 1000} s`);
    }
    const j = await r.json();
    if (!j.value || !j.value.sessionId) throw new Error(`no session: ${JSON.stringify(j)}`);
    return new Session(base, j.value.sessionId);
  }

  // A session on the program the driver was started with a target for;
  // again once the one before has ended.
  static async attach(base) {
    let last;
    for (let i = 0; i < 200; i++) {
      try {
        const r = await fetch(`${base}/session`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ capabilities: { alwaysMatch: {} } }),
        });
        const j = await r.json();
        if (j.value && j.value.sessionId) return new Session(base, j.value.sessionId);
        last = j;
      } catch (e) { last = e.message; }
      await sleep(100);
    }
    throw new Error(`no session: ${JSON.stringify(last)}`);
  }

  async cmd(method, path, body) {
    const r = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const j = await r.json();
    if (j.value && j.value.error) throw new Error(`${path}: ${j.value.error} ${j.value.message}`);
    return j.value;
  }

  execute(script, args = []) { return this.cmd('POST', '/execute/sync', { script, args }); }

  async find(css) {
    const v = await this.cmd('POST', '/element', { using: 'css selector', value: css });
    return v[ELEMENT];
  }

  // The element is brought to the middle of the view first: at an edge a sticky
  // bar or a notice that just appeared can lie over it and take the click.
  async click(css) {
    const el = await this.find(css);
    await this.execute("arguments[0].scrollIntoView({ block: 'center', inline: 'center' });", [{ [ELEMENT]: el }]);
    await this.cmd('POST', `/element/${el}/click`, {});
  }
  async type(css, text) { await this.cmd('POST', `/element/${await this.find(css)}/value`, { text }); }
  async text(css) { return this.cmd('GET', `/element/${await this.find(css)}/text`); }

  // The driver does not wait for a page the program loads itself.
  async waitFor(script, what, timeout = 20000) {
    const end = Date.now() + timeout;
    let last;
    while (Date.now() < end) {
      try {
        last = await this.execute(script);
        if (last) return last;
      } catch (e) { last = e.message; }
      await sleep(50);
    }
    throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
  }

  async textIs(css, want) {
    await this.waitFor(`const e = document.querySelector(${JSON.stringify(css)}); return !!e && e.textContent === ${JSON.stringify(want)};`,
      `${css} = ${JSON.stringify(want)}`).catch(async (e) => {
      throw new Error(`${e.message}; text is ${JSON.stringify(await this.text(css).catch(() => '?'))}`);
    });
  }

  acceptAlert() { return this.cmd('POST', '/alert/accept', {}); }
  dismissAlert() { return this.cmd('POST', '/alert/dismiss', {}); }

  close() { return this.cmd('DELETE', ''); }
}

// Resolves once the process has ended (gone, or a zombie whose files are
// closed): a program killed in the middle of a flush to disk ends only when
// the flush returns, and holds its data folder until then.
export async function ended(pid, what = `process ${pid}`) {
  for (let i = 0; i < 1200; i++) {
    let state;
    try { state = /^State:\s+(\S)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]; } catch { return; }
    if (state === 'Z' || state === 'X') return;
    await sleep(50);
  }
  throw new Error(`${what} did not end`);
}

// The processes of this program (its executable's name) started with this
// data folder, found by their environment so that nothing else is touched.
export function programsOn(dataHome, program) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0].endsWith(program)) continue;
      if (readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(`XDG_DATA_HOME=${dataHome}`))
        out.push(Number(entry));
    } catch {}
  }
  return out;
}

// Holds a program still (SIGSTOP) and gives back what lets it go on. It is let
// go only after some seconds at least, as a starved program on a loaded
// machine would be: its web view then finds its own timers long overdue, and
// a window must go on from that too.
export function holdStill(pid, { atLeast = 15000 } = {}) {
  const since = Date.now();
  process.kill(pid, 'SIGSTOP');
  return async () => {
    const left = atLeast - (Date.now() - since);
    if (left > 0) await sleep(left);
    process.kill(pid, 'SIGCONT');
  };
}

// Ends every process of the program on this data folder, stopped ones too,
// and waits until they have ended: a test leaves nothing running on it.
export async function endProgramsOn(dataHome, program) {
  const pids = programsOn(dataHome, program);
  for (const pid of pids) {
    process.kill(pid, 'SIGKILL');
    process.kill(pid, 'SIGCONT');
  }
  for (const pid of pids) await ended(pid);
}
