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
import { killWebProcess, removeHome } from '../lib/processes.mjs';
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
    // A second question, selected: a new start would select the first.
    await session.click('.theme-group .theme-head button');
    await session.waitFor(`${count} === 2 && document.querySelector('.statement textarea')?.value === ''`,
      'the second question');
    await session.type('.statement textarea', 'Which gas do plants release?');
    await session.waitFor("return document.querySelector('.q-item.current .q-text').textContent === 'Which gas do plants release?'",
      'its summary in the list');

    ({ driver, session } = await killWebProcess(session, driver,
      { env, target: program.target, data, back: "return !!document.querySelector('.studio-main');" }));

    assert.equal(await session.execute("return !!document.querySelector('.welcome-studio')"), false);
    assert.equal(await session.execute(count), 2);
    assert.equal(await session.execute("return document.querySelector('.q-item.current .q-text').textContent"),
      'Which gas do plants release?');
    assert.equal(await session.execute("return document.querySelector('.statement textarea').value"),
      'Which gas do plants release?');
    assert.equal(await session.execute('return document.documentElement.lang'), 'en');
    // Typing goes on into the same question.
    await session.type('.statement textarea', ' And at night?');
    await session.waitFor("return document.querySelector('.q-item.current .q-text').textContent"
      + " === 'Which gas do plants release? And at night?'", 'the summary of the typing after');
  } finally {
    if (session) await session.close().catch(() => {});
    driver.stop();
    program.stop();
    await removeHome(home);
  }
});
