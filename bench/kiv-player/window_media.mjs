// A package with 200 MB of media (20 questions, each with a 10 MB picture)
// in the real player window (WebKitGTK through WebKitWebDriver): the peak
// memory of the program and of its web process above the idle window's, as a
// multiple of the package, and Next to a media question timed in the page
// from the key to the patch that shows the next picture (the median and the
// slowest of the 19 moves). Prints its figures; exits non-zero when it cannot
// open a window or a step does not end.
//
//   KIV_PLAYER_TEST=build/default/apps/kiv-player/kiv-player-test \
//   KIV_PLAYER_FIXTURES=build/default/tests/e2e/player/kiv-player-fixtures \
//   xvfb-run -a -s "-noreset -screen 0 1280x900x24" node bench/kiv-player/window_media.mjs
import { execFileSync } from 'node:child_process';
import { statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { runWindowBench } from '../common/window.mjs';

const QUESTIONS = 20;
const MEGABYTES_EACH = 10;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Presses the key that moves to the next question and resolves once the
// page shows the next question's picture (its element in the page).
const nextScript = `
const want = arguments[0];
return new Promise((resolve) => {
  const shown = () => [...document.querySelectorAll('img[src]')].some((i) => i.alt === want);
  const t0 = performance.now();
  new MutationObserver((_, obs) => {
    if (!shown()) return;
    obs.disconnect();
    resolve(performance.now() - t0);
  }).observe(document.body, { subtree: true, childList: true, attributes: true });
  document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
});`;

runWindowBench('kiv-window-media-', ['KIV_PLAYER_TEST', 'KIV_PLAYER_FIXTURES'], async (run) => {
  const pkg = join(run.dir, 'pictures.kivpack');
  execFileSync(run.programs.KIV_PLAYER_FIXTURES, ['media-package', pkg, String(QUESTIONS), String(MEGABYTES_EACH)]);
  const packageMb = statSync(pkg).size / 1024 / 1024;
  const env = { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1', XDG_DATA_HOME: join(run.dir, 'data'),
    XDG_CACHE_HOME: join(run.dir, 'cache'), XDG_CONFIG_HOME: join(run.dir, 'config') };
  const session = await run.open(env, run.programs.KIV_PLAYER_TEST);
  await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('section.welcome')",
    'the welcome screen', 30000);
  await sleep(1000);
  const idle = run.memory('kiv-player-test');
  const load = loadavg()[0].toFixed(1);
  await session.type('section.welcome input[type=file]', pkg);
  await session.waitFor("return !!document.querySelector('form.identify')", 'the open form', 120000);
  await session.type('#name', 'Ana');
  await session.execute("document.querySelector('form.identify button[type=submit]').click(); return true");
  await session.waitFor("return !!document.querySelector('section.intro')", 'the intro', 120000);
  await session.execute("document.querySelector('section.intro button.primary').click(); return true");
  await session.waitFor("const i = document.querySelector('img[src]'); return !!i && i.complete && i.naturalWidth > 0",
    'the first picture', 60000);
  const times = [];
  for (let q = 2; q <= QUESTIONS; q += 1) times.push(await session.execute(nextScript, [`Picture ${q}`]));
  const mem = run.memory('kiv-player-test');
  times.sort((a, b) => a - b);
  const idleMb = idle.programNow + idle.webNow;
  const above = mem.program + mem.web - idleMb;
  console.log(`package of ${packageMb.toFixed(0)} MB (${QUESTIONS} pictures): peak memory program ${mem.program.toFixed(0)} MB `
    + `+ web process ${mem.web.toFixed(0)} MB, idle window ${idle.programNow.toFixed(0)} + ${idle.webNow.toFixed(0)} MB: `
    + `${above.toFixed(0)} MB above idle = ${(above / packageMb).toFixed(2)}x the package; `
    + `Next to a media question: median ${times[times.length >> 1].toFixed(1)} ms, slowest ${times[times.length - 1].toFixed(1)} ms `
    + `(key to the picture's question patched); load ${load}`);
});
