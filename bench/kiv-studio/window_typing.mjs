// Typing in the Write view of the real studio window (WebKitGTK through
// WebKitWebDriver): a 1,000- and a 5,000-question paper dropped on a fresh
// studio, then (three seconds later, as the paper has just been drawn) 300
// characters typed one after another into the first
// question's statement, each timed in the page from its input event to the
// patch that shows it in the student preview. Prints the median, the slowest
// hundredth and the worst of each size, their ratio, and the machine's load;
// exits non-zero when it cannot open a window or a keystroke never shows.
//
//   KIV_STUDIO_TEST=build/default/apps/kiv-studio/kiv-studio-test \
//   xvfb-run -a -s "-noreset -screen 0 1280x900x24" node bench/kiv-studio/window_typing.mjs
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir, loadavg } from 'node:os';
import { join } from 'node:path';
import { openWindow, prepare } from '../common/window.mjs';

const SIZES = [1000, 5000];
const KEYSTROKES = 300;
const SETTLE_MS = 3000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// As the write benchmark builds it: ten themes, four explained answers, a
// rule and a level per question, a formula in every tenth statement and a
// code block in every twentieth; the first statement short, so that each
// character shows in its summary in the list too.
function paper(n) {
  let text = '---\ntitle: Physics, term 2\nlang: en\n---\n';
  for (let t = 0; t < 10; t += 1) {
    text += `\n# THEME t${t} | Theme ${t}\nCOURSE: Chapter ${t}\n`;
    for (let i = (t * n) / 10; i < ((t + 1) * n) / 10; i += 1) {
      text += `\n## Q q${i + 1} | level ${1 + (i % 5)}\n`;
      if (i === 0) {
        text += 'Which speed?\n';
      } else {
        text += `A ball of mass ${(i % 7) + 1} kg falls from a height of 10 m. Which speed does it reach on the ground?`;
        text += i % 10 === 0 ? ' Use $v = \\sqrt{2gh}$.\n' : '\n';
      }
      if (i % 20 === 0) text += '\n```python\nv = (2 * g * h) ** 0.5\nprint(v)\n```\n';
      for (let k = 0; k < 4; k += 1) {
        text += `- [${k === 2 ? 'x' : ' '}] ${10 + k * 3 + (i % 5)} m/s\n  > Energy is conserved: option ${k + 1}.\n`;
      }
      text += 'RULE: Potential energy becomes kinetic energy.\nREVIEW: Chapter on energy\n';
    }
  }
  return text;
}

const dropScript = `
const [name, text, n] = arguments;
const dt = new DataTransfer();
dt.items.add(new File([text], name));
document.body.dispatchEvent(new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true }));
document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
`;

// Each character typed once the last one shows (paced: once it is painted
// too, as a typist's keys come; else at once, the fastest typing), timed from
// its input event to the patch that puts the typed text in the preview.
const typeScript = `
const [count, paced] = arguments;
const painted = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
return (async () => {
const field = document.getElementById('b-0');
field.focus();
const preview = document.querySelector('.preview-frame');
const times = [];
for (let k = 0; k < count; k += 1) {
  const value = field.value + 'a';
  const shown = () => preview.textContent.includes(value);
  const t = await new Promise((resolve) => {
    let t0 = 0;
    const obs = new MutationObserver(() => {
      if (!shown()) return;
      obs.disconnect();
      resolve(performance.now() - t0);
    });
    obs.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    t0 = performance.now();
    field.value = value;
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: 'a' }));
  });
  times.push(t);
  if (paced) await painted();
}
return times;
})();`;

function figures(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return {
    median: sorted[Math.floor(sorted.length / 2)],
    p99: sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * 99) / 100))],
    worst: sorted[sorted.length - 1],
  };
}

async function main() {
  const { KIV_STUDIO_TEST: studio } = await prepare(['KIV_STUDIO_TEST']);
  const dir = mkdtempSync(join(tmpdir(), 'kiv-window-typing-'));
  const env = { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
  const folders = (n) => ({ XDG_DATA_HOME: join(dir, `data-${n}`), XDG_CACHE_HOME: join(dir, `cache-${n}`),
    XDG_CONFIG_HOME: join(dir, `config-${n}`) });
  let driver;
  let session;
  let failed = false;
  const results = {};
  try {
    for (const n of SIZES) {
      if (driver) driver.stop();
      driver = undefined;
      ({ driver, session } = await openWindow({ ...env, ...folders(n) }, studio));
      await session.waitFor("return !!document.querySelector('.studio-main')", 'the studio window', 30000);
      await session.execute(dropScript, ['paper.zuv.md', paper(n), n]);
      await session.waitFor(`return document.querySelectorAll('.question-list .q-item').length === ${n}`
        + " && !!document.getElementById('b-0')", `the ${n} questions listed`, 120000);
      // A teacher starts typing once the paper is on screen: the first
      // layout of the long list and the autosave of the import go first.
      await sleep(SETTLE_MS);
      const load = loadavg()[0].toFixed(1);
      for (const paced of [true, false]) {
        const times = await session.execute(typeScript, [KEYSTROKES, paced]);
        if (!Array.isArray(times) || times.length !== KEYSTROKES) throw new Error('the keystrokes did not all show');
        const f = figures(times);
        const slowest = times.map((t, k) => [t, k]).sort((a, b) => b[0] - a[0]).slice(0, 5);
        if (paced) results[n] = f;
        console.log(`one keystroke on ${n} questions, ${paced ? 'each once the last is painted' : 'back to back'}, `
          + `input event to the preview patched, ${KEYSTROKES} keystrokes: median ${f.median.toFixed(1)} ms, `
          + `slowest hundredth ${f.p99.toFixed(1)} ms, worst ${f.worst.toFixed(1)} ms, load ${load} (slowest: `
          + `${slowest.map(([t, k]) => `#${k + 1} ${t.toFixed(0)} ms`).join(', ')})`);
      }
      await session.close().catch(() => {});
      session = undefined;
    }
    const [small, large] = SIZES.map((n) => results[n]);
    console.log(`${SIZES[1]} against ${SIZES[0]} questions, paced: median ${(large.median / small.median).toFixed(2)}x, `
      + `slowest hundredth ${(large.p99 / small.p99).toFixed(2)}x`);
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
