// The player in its real WebKitGTK window, driven by WebKitWebDriver under
// Xvfb, when the web view's own process is killed during the exam: the page
// comes back on the question it showed, with the answer ticked, without the
// name asked again, and the clock and the keys go on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startDriver, startTarget, Session } from '../lib/webdriver.mjs';
import { killWebProcess, removeHome } from '../lib/processes.mjs';
import { fixtures, player } from './player.mjs';

const key = (name) => `document.body.dispatchEvent(new KeyboardEvent('keydown', { key: '${name}', bubbles: true }));`;

test('the web process killed during the exam: the window comes back to the same question', async () => {
  const fx = fixtures();
  const home = mkdtempSync(join(tmpdir(), 'kiv-player-web-process-'));
  const data = join(home, 'data');
  const env = { ...process.env, XDG_DATA_HOME: data, XDG_CACHE_HOME: join(home, 'cache'),
    WEBKIT_DISABLE_COMPOSITING_MODE: '1', LANG: 'en_US.UTF-8' };
  const program = await startTarget(player(), ['--desktop', '--automation'], env);
  let driver = await startDriver(env, program.target);
  let session;
  try {
    session = await Session.attach(driver.base);
    await session.waitFor("return document.readyState === 'complete' && !!document.querySelector('section.welcome')",
      'the welcome screen');
    await session.type('section.welcome input[type=file]', fx.path('exam-code.kivpack'));
    await session.waitFor("return !!document.querySelector('form.identify')", 'the open form');
    await session.type('#name', 'Ana Lima');
    await session.type('#code', fx.manifest.openingCode);
    await session.click('form.identify button[type=submit]');
    await session.waitFor("return !!document.querySelector('section.intro')", 'the intro');
    await session.click('section.intro button.primary');
    await session.waitFor("return !!document.querySelector('#q-title')", 'the first question');
    const first = await session.execute("return document.getElementById('q-title').textContent");
    await session.execute(key('ArrowRight'));
    await session.waitFor(`return document.getElementById('q-title')?.textContent !== ${JSON.stringify(first)}`,
      'the second question');
    const second = await session.execute("return document.getElementById('q-title').textContent");
    await session.click('fieldset.options label.option');
    await session.waitFor("return !!document.querySelector('label.option.checked input:checked')", 'the tick');

    ({ driver, session } = await killWebProcess(session, driver,
      { env, target: program.target, data, back: "return !!document.getElementById('q-title');" }));

    assert.equal(await session.execute("return document.getElementById('q-title').textContent"), second);
    assert.ok(await session.execute("return !!document.querySelector('label.option.checked input:checked')"));
    assert.equal(await session.execute("return !!document.querySelector('section.welcome, form.identify, #name')"),
      false, 'nothing to open or type again');
    assert.equal(await session.execute('return document.documentElement.lang'), 'en');
    // The clock goes on, beaten by the exam script started again.
    const clock = await session.execute("return document.querySelector('.clock-value').textContent");
    await session.waitFor(`return document.querySelector('.clock-value').textContent !== ${JSON.stringify(clock)}`,
      'the clock ticking');
    // Its keys too; the first question's picture is still served.
    await session.execute(key('ArrowLeft'));
    await session.waitFor(`return document.getElementById('q-title')?.textContent === ${JSON.stringify(first)}`,
      'the first question by its key');
    await session.waitFor("const i = document.querySelector('img[src]'); return !!i && i.complete && i.naturalWidth > 0",
      'the picture');
  } finally {
    if (session) await session.close().catch(() => {});
    driver.stop();
    program.stop();
    await removeHome(home);
  }
});
