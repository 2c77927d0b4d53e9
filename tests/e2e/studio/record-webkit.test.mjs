// Recording in the real studio window, driven by WebKitWebDriver (run under
// xvfb-run) with WebKit's made-up capture devices: the window grants the
// microphone to the program's own page and refuses notifications and the
// position; the sound becomes a media block, or, in a web view that records in
// none of the formats, the microphone notice is shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDriver, Session } from '../lib/webdriver.mjs';
import { studio } from './write-helpers.mjs';

// Starts a page promise and keeps what it settles to in window.kivAsked[name].
const ask = (name, body) => `window.kivAsked = window.kivAsked || {};
  (async () => { ${body} })().then((v) => { window.kivAsked[${JSON.stringify(name)}] = String(v); },
    (e) => { window.kivAsked[${JSON.stringify(name)}] = 'refused ' + e.name; });`;
const answer = (name) => `return window.kivAsked && window.kivAsked[${JSON.stringify(name)}];`;

test('a sound recorded in the real window, every other permission refused', async () => {
  const home = mkdtempSync(join(tmpdir(), 'kiv-studio-record-webkit-'));
  const env = { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
    WEBKIT_DISABLE_COMPOSITING_MODE: '1', LANG: 'en_US.UTF-8' };
  const driver = await startDriver(env);
  let session;
  try {
    session = await Session.create(driver.base, studio(), ['--desktop', '--automation', '--mock-capture']);
    await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('.welcome-studio')",
      'the welcome card', 30000);
    await session.click('.welcome-studio button.primary');
    await session.waitFor("return !document.querySelector('.welcome-studio') && !!document.getElementById('b-0')",
      'the editor card');
    await session.type('#b-0', 'Listen to this.');

    // Requests that reach the window's permission handler are refused: it
    // grants the microphone to its own page and nothing else. (Under
    // automation WebKit answers capture requests itself.)
    await session.execute(ask('notifications', 'return await Notification.requestPermission();'));
    await session.execute(ask('position', "await new Promise((ok, no) => navigator.geolocation.getCurrentPosition(ok, (e) => no(Object.assign(new Error(), { name: 'code' + e.code })))); return 'granted';"));
    await session.execute(ask('microphone', "const s = await navigator.mediaDevices.getUserMedia({ audio: true }); s.getTracks().forEach((t) => t.stop()); return 'granted';"));
    for (const [name, want] of [['notifications', /^denied$/], ['position', /^refused code1$/], ['microphone', /^granted$/]]) {
      assert.match(await session.waitFor(answer(name), `the ${name} answer`), want, name);
    }

    const record = '.statement .toolbar > button:last-child:not(.recording)';
    const stop = '.statement .toolbar > button:last-child.recording';
    assert.equal(await session.execute(`return document.querySelector('${record} .label').textContent`), 'Record');
    // The formats this web view can record, in the program's order.
    const formats = await session.execute(
      "return ['audio/ogg;codecs=opus', 'audio/webm;codecs=opus', 'audio/webm', 'audio/mp4'].filter((m) => MediaRecorder.isTypeSupported(m));");
    // The recorder's start is marked, so that Stop comes once some sound is in.
    await session.execute(`const start = MediaRecorder.prototype.start;
      MediaRecorder.prototype.start = function (...a) { window.kivRecorderStarted = performance.now(); return start.apply(this, a); };`);
    await session.click(record);
    await session.waitFor(`return !!document.querySelector('${stop}') || !!document.querySelector('${record}')`, 'the control');
    const noticeText = "const s = document.querySelector('.status-line [role=status] > span'); return s ? s.textContent : '';";
    if (!formats.length) {
      // This web view records in none of the formats: the one notice, and
      // Record again.
      await session.waitFor(`return !!document.querySelector('${record}')`, 'Record again', 30000);
      await session.waitFor(`return (() => { ${noticeText} })() === 'The microphone is not available (refused or missing).'`,
        'the microphone notice');
      assert.equal(await session.execute("return document.querySelectorAll('.statement .media-block').length"), 0);
      console.log('# this web view records in none of the formats: the road ends with the microphone notice');
      return;
    }
    await session.waitFor('return window.kivRecorderStarted !== undefined && performance.now() - window.kivRecorderStarted > 300',
      'the recorder started', 30000);
    await session.click(stop);
    await session.waitFor(`return !!document.querySelector('${record}')`, 'Record again', 30000);
    assert.equal(await session.execute(noticeText), '');
    const paths = await session.waitFor(
      "const p = [...document.querySelectorAll('.statement .media-block .media-meta > span.mono')].map((e) => e.textContent); return p.length ? p : null;",
      'the media block', 30000);
    assert.equal(paths.length, 1);
    assert.match(paths[0], /^media\/recording\.(ogg|weba|m4a)$/);
    // Played back from the window's own address for it.
    assert.match(await session.execute("return document.querySelector('.statement .media-block audio').src"),
      /^kiv:\/\/app\/media\/[0-9a-f]{32}\/recording\.(ogg|weba|m4a)$/);
    // The web view's media player reads it from there (its length known).
    await session.execute("document.querySelector('.statement .media-block audio').load(); return true");
    await session.waitFor("return document.querySelector('.statement .media-block audio').readyState >= 1",
      'the recording loaded by the media player', 30000);
  } finally {
    if (session) await session.close().catch(() => {});
    driver.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  }
});
