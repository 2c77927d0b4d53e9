// A class dropped on the Correct view of the real studio window (WebKitGTK
// through WebKitWebDriver): the package and 300, then 2,000 copies of a
// 100-question paper in one drop, timed in the page from the drop event to
// the patch that shows the report (the copies line counting every copy and
// the marks table drawn), with the peak memory of the program and of its web
// process and the styles and layout the engine then computes before its first
// paint (forced right after the patch, each timed alone). Then the same 300 copies dropped while the identity is locked and
// opened at its unlock, timed from the identity unlocked to the report, with
// the longest gap between two frames of the page meanwhile (how long the
// window stood still); and 2,000 copies all alike (two million pairs of
// identical copies), with the elements the page holds once the report is in.
// Prints its figures; exits non-zero when it cannot open a window or a road
// does not end with the report.
//
//   KIV_STUDIO_TEST=build/default/apps/kiv-studio/kiv-studio-test \
//   KIV_CORRECT_FIXTURES=build/default/tests/e2e/studio/kiv-correct-fixtures \
//   xvfb-run -a -s "-noreset -screen 0 1280x900x24" node bench/kiv-studio/window_drop.mjs [runs]
//
// With a number of runs, each size is dropped that many times (each in a
// program of its own) and the median is printed after them.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir, loadavg } from 'node:os';
import { join } from 'node:path';
import { memoryOf, openWindow, prepare } from '../common/window.mjs';
import { PHRASE, makeFixtures } from '../../tests/e2e/studio/correct-helpers.mjs';

const QUESTIONS = 100;
const SIZES = [300, 2000];
const RUNS = Math.max(1, Number(process.argv[2]) || 1);

function paper() {
  let text = '---\ntitle: A hundred questions\nlang: en\n---\n';
  for (let t = 0; t < 10; t += 1) {
    text += `\n# THEME t${t} | Theme ${t}\n`;
    for (let i = t; i < QUESTIONS; i += 10) {
      text += `\n## Q q${i + 1}\nWhich value makes statement ${i} true?\n\n`;
      for (let o = 1; o <= 4; o += 1) text += `- [${o === 1 ? 'x' : ' '}] value ${i + o}\n`;
    }
  }
  return text;
}

// Alike: every copy gives the same answers (wrong on every fourth question).
function copies(n, alike = false) {
  const out = [];
  for (let c = 0; c < n; c += 1) {
    const answers = [];
    // Right three times in four, else one of the wrong options: a pseudo-random
    // draw per candidate and question, so that no two copies agree by design.
    for (let i = 1; i <= QUESTIONS; i += 1) {
      const draw = alike ? i : Math.imul(c * 131 + i * 7919 + 17, 2654435761) >>> 16;
      answers.push({ q: `q${i}`, o: [`q${i}-o${draw % 4 === 0 ? 2 + (draw >> 2) % 3 : 1}`], s: 20 });
    }
    out.push({ file: `s${c}.kivres`, name: `Student ${10000 + c}`, elapsed: 1200 + c, answers });
  }
  return out;
}

// The page's drop of the files given as the script's first argument.
const makeDrop = `
const dt = new DataTransfer();
for (const f of arguments[0]) dt.items.add(new File([Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))], f.name));`;
const dispatchDrop = `
  document.body.dispatchEvent(new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true }));
  document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));`;

const dropScript = `
const want = arguments[1];
${makeDrop}
return new Promise((resolve) => {
  let t0 = 0;
  let firstCount = 0;
  let lastCount = 0;
  const done = () => {
    const line = document.querySelector('.intake .copies-line');
    return line && line.textContent === want && document.querySelector('table.marks tbody tr');
  };
  new MutationObserver((_, obs) => {
    const status = document.querySelector('.status-line [role="status"] > span');
    if (status && /[0-9]/.test(status.textContent)) {
      if (!firstCount) firstCount = performance.now() - t0;
      lastCount = performance.now() - t0;
    }
    if (!done()) return;
    obs.disconnect();
    const ms = performance.now() - t0;
    // What the engine does before the first paint of the report, forced
    // here: the styles of the new elements (asked of the last one drawn),
    // then the layout of the page.
    const s0 = performance.now();
    void getComputedStyle(document.querySelector('table.marks tbody tr:last-child > :last-child')).color;
    const s1 = performance.now();
    void document.body.offsetHeight;
    const s2 = performance.now();
    resolve({ ms, firstCount, lastCount, style: s1 - s0, layout: s2 - s1,
      elements: document.querySelectorAll('*').length });
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
  t0 = performance.now();${dispatchDrop}
});`;

// A drop that returns at once.
const lockedDropScript = `${makeDrop}${dispatchDrop}`;

// From the identity unlocked (the form gone) to the report patched, with the
// longest time between two animation frames meanwhile.
const unlockScript = `
const [want] = arguments;
return new Promise((resolve) => {
  let t0 = 0;
  let last = 0;
  let longest = 0;
  let done = false;
  const frame = (t) => {
    if (t0 && last) longest = Math.max(longest, t - last);
    last = t;
    if (!done) requestAnimationFrame(frame);
  };
  new MutationObserver((_, obs) => {
    if (!t0 && !document.querySelector('.identity form.unlock')) t0 = performance.now();
    const line = document.querySelector('.intake .copies-line');
    if (!t0 || !line || line.textContent !== want || !document.querySelector('table.marks tbody tr')) return;
    obs.disconnect();
    done = true;
    resolve({ ms: performance.now() - t0, longestFrame: longest, elements: document.querySelectorAll('*').length });
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
  requestAnimationFrame(frame);
  document.querySelector('form.unlock button[type=submit]').click();
});`;

async function main() {
  // The fixtures are made by KIV_CORRECT_FIXTURES (through makeFixtures).
  const { KIV_STUDIO_TEST: studio } = await prepare(['KIV_STUDIO_TEST', 'KIV_CORRECT_FIXTURES']);
  const dir = mkdtempSync(join(tmpdir(), 'kiv-window-drop-'));
  const env = { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
  // Each size in a program of its own, on a data folder of its own.
  const folders = (n) => ({ XDG_DATA_HOME: join(dir, `data-${n}`), XDG_CACHE_HOME: join(dir, `cache-${n}`),
    XDG_CONFIG_HOME: join(dir, `config-${n}`) });
  let driver;
  let session;
  let failed = false;
  // The studio open on its Correct view, with the identity file given and its
  // pass phrase typed; unlocked unless asked not to.
  const open = async (n, unlock = true) => {
    rmSync(join(dir, `data-${n}`), { recursive: true, force: true });
    if (driver) driver.stop();
    driver = undefined;
    ({ driver, session } = await openWindow({ ...env, ...folders(n) }, studio));
    await session.waitFor("return !!document.querySelector('.studio-main')", 'the studio window', 30000);
    await session.execute("document.querySelectorAll('.spaces button')[3].click();");
    await session.waitFor("return !!document.querySelector('.correct')", 'the Correct view');
    await session.type('.identity input[accept=".kivid"]', join(dir, 'teacher.kivid'));
    await session.waitFor("return !!document.querySelector('#id-pass')", 'the pass phrase field');
    await session.type('#id-pass', PHRASE);
    if (!unlock) return;
    await session.execute("document.querySelector('form.unlock button[type=submit]').click();");
    await session.waitFor("return !document.querySelector('.identity form.unlock')", 'the unlocked identity');
  };
  const memory = () => {
    const mem = memoryOf(driver.pid, 'kiv-studio-test');
    if (!(mem.program > 0 && mem.web > 0)) throw new Error('the program or its web process was not found');
    return `peak memory program ${mem.program.toFixed(0)} MB + web process ${mem.web.toFixed(0)} MB`;
  };
  const closeSession = async () => {
    await session.close().catch(() => {});
    session = undefined;
  };
  const filesOf = (f, n) => ['paper.kivpack', ...Array.from({ length: n }, (_, i) => `s${i}.kivres`)]
    .map((name) => ({ name, b64: f[name].toString('base64') }));
  try {
    for (const n of SIZES) {
      const f = makeFixtures(paper(), copies(n));
      writeFileSync(join(dir, 'teacher.kivid'), f['teacher.kivid']);
      const times = [];
      const styles = [];
      const layouts = [];
      for (let run = 0; run < RUNS; run += 1) {
        await open(n);
        const files = filesOf(f, n);
        const load = loadavg()[0].toFixed(1);
        const r = await session.execute(dropScript, [files, `${n} copies opened.`]);
        console.log(`drop of ${n} copies x ${QUESTIONS} questions: ${r.ms.toFixed(0)} ms from the drop to the report patched, `
          + `(status line counting from ${r.firstCount.toFixed(0)} to ${r.lastCount.toFixed(0)} ms), `
          + `style and layout after the patch ${r.style.toFixed(0)} + ${r.layout.toFixed(0)} ms, `
          + `${r.elements} elements in the page, ${memory()}, load ${load}`);
        await closeSession();
        times.push(r.ms);
        styles.push(r.style);
        layouts.push(r.layout);
      }
      if (RUNS > 1) {
        const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(RUNS / 2)].toFixed(0);
        const all = (v) => v.map((t) => t.toFixed(0)).join(', ');
        console.log(`drop of ${n} copies: median ${median(times)} ms of ${RUNS} runs (${all(times)}); `
          + `style after the patch median ${median(styles)} ms (${all(styles)}), `
          + `layout median ${median(layouts)} ms (${all(layouts)})`);
      }
      if (n !== SIZES[0]) continue;
      // The same class given while the identity is locked, opened at its unlock.
      for (let run = 0; run < RUNS; run += 1) {
        await open(n, false);
        const names = filesOf(f, n);
        await session.execute(lockedDropScript, [names]);
        await session.waitFor(`return document.querySelector('.intake .notice.warn')?.textContent.startsWith('${n + 1} ')`,
          'the files waiting for the identity', 60000);
        const load = loadavg()[0].toFixed(1);
        const r = await session.execute(unlockScript, [`${n} copies opened.`]);
        console.log(`unlock with ${n} copies x ${QUESTIONS} questions waiting: ${r.ms.toFixed(0)} ms from the identity `
          + `unlocked to the report patched, longest frame ${r.longestFrame.toFixed(0)} ms, ${memory()}, load ${load}`);
        await closeSession();
      }
    }
    // Copies all alike: every two of them a pair.
    const alike = SIZES[SIZES.length - 1];
    const f = makeFixtures(paper(), copies(alike, true));
    writeFileSync(join(dir, 'teacher.kivid'), f['teacher.kivid']);
    await open(alike);
    const load = loadavg()[0].toFixed(1);
    const r = await session.execute(dropScript, [filesOf(f, alike), `${alike} copies opened.`]);
    await session.waitFor("return !!document.querySelector('.anomaly-pages')", 'the anomaly list', 60000);
    const lines = await session.execute(
      "return [document.querySelector('.anomaly-pages [role=status]').textContent, document.querySelectorAll('*').length];");
    console.log(`drop of ${alike} copies all alike: ${r.ms.toFixed(0)} ms from the drop to the report patched, `
      + `${lines[1]} elements in the page (${lines[0]}), ${memory()}, load ${load}`);
    await closeSession();
  } catch (e) {
    console.error(String(e));
    failed = true;
  } finally {
    if (session) await session.close().catch(() => {});
    if (driver) driver.stop();
    rmSync(dir, { recursive: true, force: true, maxRetries: 10 });
  }
  process.exit(failed ? 1 : 0);
}

main();
