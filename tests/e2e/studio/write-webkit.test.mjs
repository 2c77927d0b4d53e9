// Writing in the real studio window, driven by WebKitWebDriver (run under
// xvfb-run): a question written from the welcome card to ready, and files
// dropped on it, an empty one among them, that reach the program through the
// window's own scheme.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDriver, Session } from '../lib/webdriver.mjs';
import { T } from './studio.mjs';
import { studio } from './write-helpers.mjs';

// A fresh window past its welcome card, with a question to write.
async function inTheWindow(body) {
  const home = mkdtempSync(join(tmpdir(), 'kiv-studio-webkit-'));
  const env = { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
    WEBKIT_DISABLE_COMPOSITING_MODE: '1', LANG: 'en_US.UTF-8' };
  const driver = await startDriver(env);
  let session;
  try {
    session = await Session.create(driver.base, studio(), ['--desktop', '--automation']);
    await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('.welcome-studio')",
      'the welcome card', 30000);
    await session.click('.welcome-studio button.primary');
    await body(session);
  } finally {
    if (session) await session.close().catch(() => {});
    driver.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  }
}

test('a question written in the real window', () => inTheWindow(async (session) => {
  await session.waitFor("return !document.querySelector('.welcome-studio') && !!document.getElementById('b-0')",
    'the editor card');
  await session.type('#b-0', 'Which planet is the largest?');
  await session.waitFor("return document.querySelector('.q-item.current .q-text').textContent === 'Which planet is the largest?'",
    'the summary in the list');
  const answers = [['Jupiter', 'Most of the mass.'], ['Mars', 'Small.'], ['Venus', 'Like Earth.'], ['Saturn', 'Second.']];
  for (const [i, [text, why]] of answers.entries()) {
    await session.type(`.answers .answer:nth-of-type(${i + 1}) .answer-text`, text);
    await session.type(`.answers .answer:nth-of-type(${i + 1}) .explanation-text`, why);
  }
  await session.click('.answers .answer:nth-of-type(1) input[type=radio]');
  await session.waitFor("return document.querySelector('.answers .answer').classList.contains('correct')", 'the mark');
  await session.execute(
    "const s = document.getElementById('q-level'); s.value = '1'; s.dispatchEvent(new Event('change', { bubbles: true }));");
  await session.type('#q-rule', 'Jupiter is the largest.');
  await session.type('#q-review', 'Chapter 3');
  await session.waitFor("return document.querySelector('.q-item.current .dot .sr-only').textContent === 'ready'",
    'the question ready');
  // What was typed is what the fields show: nothing was eaten on the way.
  assert.equal(await session.execute("return document.getElementById('q-rule').value"), 'Jupiter is the largest.');
  assert.equal(await session.execute("return document.querySelectorAll('.answer-text')[3].value"), 'Saturn');
}));

const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==';

// One drop event holding the files, each given as [name, Base64 bytes].
const drop = `
const dt = new DataTransfer();
for (const [name, b64] of arguments[0]) dt.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name));
document.body.dispatchEvent(new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true }));
document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));`;
const mediaBlocks = "return document.querySelectorAll('.statement .media-block').length";

test('an empty file dropped on the real window stops no later drop', () => inTheWindow(async (session) => {
  await session.waitFor("return !!document.getElementById('b-0')", 'the editor card');
  await session.type('#b-0', 'Which planet is the largest?');
  await session.execute(drop, [[['empty.zuv.md', '']]]);
  await session.waitFor(`const s = document.querySelector('.status-line [role="status"] > span');
    return !!s && s.textContent.startsWith(${JSON.stringify(T.en.notFile)});`, "the importer's word on the empty file");
  // Empty or not, files dropped together, and the drop after them.
  await session.execute(drop, [[['empty.gift', ''], ['photo.png', PNG]]]);
  await session.waitFor(`${mediaBlocks} === 1`, 'the picture of the second drop');
  await session.execute(drop, [[['photo-2.png', PNG]]]);
  await session.waitFor(`${mediaBlocks} === 2`, 'the picture of the third drop');
}));
