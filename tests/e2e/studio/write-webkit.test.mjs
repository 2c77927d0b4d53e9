// One writing road in the real studio window, driven by WebKitWebDriver
// (run under xvfb-run): a question written from the welcome card to ready.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDriver, Session } from '../lib/webdriver.mjs';
import { studio } from './write-helpers.mjs';

test('a question written in the real window', async () => {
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
  } finally {
    if (session) await session.close().catch(() => {});
    driver.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  }
});
