// The studio in its real WebKitGTK window, driven by WebKitWebDriver under
// Xvfb, when the web view's own process is killed while writing: the page
// comes back to the Write view with the same question selected and what was
// typed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDriver, startTarget, Session } from '../lib/webdriver.mjs';
import { removeHome, webProcessOn } from '../lib/processes.mjs';
import { studio } from './write-helpers.mjs';

const count = "return document.querySelectorAll('.question-list .q-item').length";

test('the web process killed while writing: the window comes back to the same question', async () => {
  const home = mkdtempSync(join(tmpdir(), 'kiv-studio-web-process-'));
  const data = join(home, 'data');
  const env = { ...process.env, XDG_DATA_HOME: data, XDG_CACHE_HOME: join(home, 'cache'),
    WEBKIT_DISABLE_COMPOSITING_MODE: '1', LANG: 'en_US.UTF-8' };
  const program = await startTarget(studio(), ['--desktop', '--automation'], env);
  let driver = await startDriver(env, program.target);
  let session;
  try {
    session = await Session.attach(driver.base);
    await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('.welcome-studio')",
      'the welcome card', 30000);
    await session.click('.welcome-studio button.primary');
    await session.waitFor("return !document.querySelector('.welcome-studio') && !!document.getElementById('b-0')",
      'the editor card');
    await session.type('#b-0', 'Which planet is the largest?');
    await session.waitFor("return document.querySelector('.q-item.current .q-text').textContent === 'Which planet is the largest?'",
      'the summary in the list');
    await session.click('.theme-group .theme-head button');
    await session.waitFor(`${count} === 2`, 'the second question');
    const questions = await session.execute(count);
    // The first question selected again, away from the new one.
    await session.click('.question-list .q-item');
    await session.waitFor("return document.querySelector('.statement textarea')?.value === 'Which planet is the largest?'",
      'the first question selected');

    await session.execute('window.kivOldPage = true;');
    process.kill(await webProcessOn(data), 'SIGKILL');
    // The driver's session ends with the process; a new driver's finds the
    // same window.
    driver.stop();
    driver = await startDriver(env, program.target);
    session = await Session.attach(driver.base);
    await session.waitFor("return document.readyState === 'complete' && !window.kivOldPage"
      + " && !!document.querySelector('.studio-main')", 'the page back', 30000);

    assert.equal(await session.execute("return !!document.querySelector('.welcome-studio')"), false);
    assert.equal(await session.execute(count), questions);
    assert.equal(await session.execute("return document.querySelector('.q-item.current .q-text').textContent"),
      'Which planet is the largest?');
    assert.equal(await session.execute("return document.querySelector('.statement textarea').value"),
      'Which planet is the largest?');
    assert.equal(await session.execute('return document.documentElement.lang'), 'en');
    // Typing goes on into the same question.
    await session.type('.statement textarea', ' Or Saturn?');
    await session.waitFor("return document.querySelector('.q-item.current .q-text').textContent"
      + " === 'Which planet is the largest? Or Saturn?'", 'the summary of the typing after');
  } finally {
    if (session) await session.close().catch(() => {});
    driver.stop();
    program.stop();
    await removeHome(home);
  }
});
