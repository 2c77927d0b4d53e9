// A 6 MB picture added to a question in the real studio window (WebKitGTK
// through WebKitWebDriver): timed in the page from the file input's change to
// the picture shown in the statement (its element loaded from the program's
// address), beside the page reading the same picked file alone; with the peak
// memory of the program and of its web process. Prints its figures; exits
// non-zero when it cannot open a window or the picture never shows.
//
//   KIV_STUDIO_TEST=build/default/apps/kiv-studio/kiv-studio-test \
//   xvfb-run -a -s "-noreset -screen 0 1280x900x24" node bench/kiv-studio/window_media.mjs
import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { runWindowBench } from '../common/window.mjs';

const MEGABYTES = 6;
const ROUNDS = 3;
// A 1x1 PNG; a picture decodes whatever follows its end.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
const picker = '.statement .toolbar label.file input[type=file]';

// Notes the change of the picker and the load of the picture it adds.
const watchScript = `
window.__kivAdded = null;
const before = document.querySelectorAll('.media-block img.thumb').length;
let t0 = 0;
document.addEventListener('change', (e) => { if (e.target.matches && e.target.matches('input[type=file]')) t0 = performance.now(); }, true);
document.addEventListener('load', (e) => {
  const imgs = document.querySelectorAll('.media-block img.thumb');
  if (window.__kivAdded === null && t0 && imgs.length > before && e.target === imgs[imgs.length - 1] && e.target.naturalWidth > 0)
    window.__kivAdded = performance.now() - t0;
}, true);
return true;`;

const readScript = `
const f = document.querySelector(arguments[0]).files[0];
const t0 = performance.now();
return f.arrayBuffer().then((b) => ({ ms: performance.now() - t0, bytes: b.byteLength }));`;

runWindowBench('kiv-window-media-', ['KIV_STUDIO_TEST'], async (run) => {
  const env = { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: '1', XDG_DATA_HOME: join(run.dir, 'data'),
    XDG_CACHE_HOME: join(run.dir, 'cache'), XDG_CONFIG_HOME: join(run.dir, 'config') };
  const session = await run.open(env, run.programs.KIV_STUDIO_TEST);
  await session.waitFor("return !!document.querySelector('.studio-main')", 'the studio window', 30000);
  await session.execute("const b = document.querySelector('.welcome-studio button'); if (b) b.click(); return true");
  await session.waitFor(`return !!document.querySelector('${picker}')`, 'the statement');
  const load = loadavg()[0].toFixed(1);
  const added = [];
  const reads = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const file = join(run.dir, `picture-${round}.png`);
    const bytes = Buffer.alloc(MEGABYTES * 1000 * 1000, round + 1);
    PNG.copy(bytes);
    writeFileSync(file, bytes);
    await session.execute(watchScript);
    // The driver adds a typed path to a multiple picker's earlier choice:
    // emptied first, each round adds its one picture, not every one so far.
    await session.execute(`document.querySelector('${picker}').value = ''; return true`);
    await session.type(picker, file);
    await session.waitFor('return window.__kivAdded !== null', 'the picture shown', 60000);
    added.push(await session.execute('return window.__kivAdded'));
    const r = await session.execute(readScript, [picker]);
    if (r.bytes !== bytes.length) throw new Error(`the page read ${r.bytes} bytes`);
    reads.push(r.ms);
  }
  const mem = run.memory('kiv-studio-test');
  const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
  console.log(`a ${MEGABYTES} MB picture added (${ROUNDS} times): ${median(added).toFixed(0)} ms from the pick to the picture shown `
    + `(each: ${added.map((v) => v.toFixed(0)).join(', ')}), the page reading the file alone ${median(reads).toFixed(1)} ms: `
    + `${(median(added) / median(reads)).toFixed(1)}x; peak memory program ${mem.program.toFixed(0)} MB + web process `
    + `${mem.web.toFixed(0)} MB; load ${load}`);
});
