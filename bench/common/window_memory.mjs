// What the real-window benchmarks measure from outside the program: the peak
// and present memory of the program a WebKitWebDriver started and of the web
// processes below it, read from /proc.
import { readFileSync, readdirSync } from 'node:fs';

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
