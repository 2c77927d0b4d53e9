// Recording a sound into a statement in Chromium, with its fake microphone:
// Record, then Stop (class "recording"), and the sound is a media block of the
// question selected when the recording started. A refused microphone, or a
// web view that records in no format, gives the one notice and Record again.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { LANGS, T, noticeIs, typeStatement, withStudio } from './studio.mjs';

const FAKE_MICROPHONE = ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'];

const WORDS = {
  en: { record: 'Record', stop: 'Stop', stopTip: 'Stop recording', remove: 'Delete this question', unavailable: 'The microphone is not available (refused or missing).' },
  fr: { record: 'Enregistrer', stop: 'Arrêter', stopTip: "Arrêter l'enregistrement", remove: 'Supprimer cette question', unavailable: "Le micro n'est pas disponible (refusé ou absent)." },
};

// The control is the last of the statement's tool row.
const recordButton = () => '.statement .toolbar > button:last-child:not(.recording)';
const stopButton = '.statement .toolbar > button:last-child.recording';

// The media paths of the current question's statement, in block order.
const mediaPaths = (page) => page.$$eval('.statement .media-block .media-meta > span.mono', (s) => s.map((e) => e.textContent));

async function mediaAre(page, n) {
  await page.waitForFunction((want) => document.querySelectorAll('.statement .media-block').length === want, n,
    { timeout: 20000 });
}

// Record then Stop; Stop is clicked at once, while the microphone may still
// be opening: it must end the recording all the same.
async function recordOnce(page, w) {
  assert.equal(await page.textContent(`${recordButton(w)} .label`), w.record);
  await page.click(recordButton(w));
  const stop = page.locator(stopButton);
  await stop.waitFor();
  assert.equal(await stop.locator('.label').textContent(), w.stop);
  assert.equal(await stop.getAttribute('aria-label'), w.stopTip);
  assert.equal(await page.locator(recordButton(w)).count(), 0);
  await stop.click();
  await page.waitForSelector(recordButton(w), { timeout: 20000 });
}

describe('recording with the microphone', { concurrency: 2 }, () => {
  for (const lang of LANGS) {
    const w = WORDS[lang];
    test(`two recordings into the question selected at the start (${lang})`, async () => {
      await withStudio(`record-${lang}`, lang, async ({ page }) => {
        await typeStatement(page, 'Listen to this.');
        await recordOnce(page, w);
        await mediaAre(page, 1);
        const [first] = await mediaPaths(page);
        assert.match(first, /^media\/recording\.(ogg|weba|m4a)$/);
        const ext = first.split('.').pop();
        assert.equal(await page.locator('.statement .media-block audio').count(), 1);
        // Played back from the program's own address: the recorded bytes.
        const played = await page.evaluate(async () => {
          const src = document.querySelector('.statement .media-block audio').getAttribute('src');
          const r = await fetch(src);
          return { src, status: r.status, type: r.headers.get('content-type'), bytes: (await r.arrayBuffer()).byteLength };
        });
        assert.match(played.src, /^\/media\/[0-9a-f]{32}\/recording\.(ogg|weba|m4a)$/);
        assert.equal(played.status, 200);
        assert.match(played.type, /^audio\//);
        assert.ok(played.bytes > 0);

        await recordOnce(page, w);
        await mediaAre(page, 2);
        const paths = await mediaPaths(page);
        assert.equal(paths[0], first);
        // Other bytes get a numbered name; the very same bytes, the same file.
        assert.ok([first, `media/recording-2.${ext}`].includes(paths[1]), paths[1]);

        // Started on the first question, stopped on the second: the sound
        // goes to the first.
        await page.click('.theme-group .theme-head button');
        await page.waitForFunction(() => document.querySelectorAll('.q-item').length === 2);
        await page.locator('.q-item').nth(0).click();
        await page.waitForFunction(() => document.querySelector('.q-item.current .q-num').textContent === '1');
        await page.click(recordButton(w));
        await page.locator(stopButton).waitFor();
        await page.locator('.q-item').nth(1).click();
        await page.waitForFunction(() => document.querySelector('.q-item.current .q-num').textContent === '2');
        // The control belongs to the recording, not to a question.
        await page.click(stopButton);
        await page.waitForSelector(recordButton(w), { timeout: 20000 });
        assert.equal(await page.locator('.statement .media-block').count(), 0);
        await page.locator('.q-item').nth(0).click();
        await mediaAre(page, 3);
      }, { browserArgs: FAKE_MICROPHONE, permissions: ['microphone'] });
    });
  }

  for (const lang of LANGS) {
    test(`the question deleted before Stop keeps the paper as it was (${lang})`, async () => {
      const w = WORDS[lang];
      await withStudio(`record-deleted-${lang}`, lang, async ({ page }) => {
        await typeStatement(page, 'Listen to this.');
        await page.click('.theme-group .theme-head button');
        await page.waitForFunction(() => document.querySelectorAll('.q-item').length === 2);
        await page.waitForFunction(() => document.querySelector('.q-item.current .q-num').textContent === '2');
        await page.click(recordButton(w));
        await page.locator(stopButton).waitFor();
        await page.click(`button[aria-label="${w.remove}"]`);
        await page.waitForFunction(() => document.querySelectorAll('.q-item').length === 1);
        await page.click(stopButton);
        await noticeIs(page, T[lang].onlyMedia);
        await page.waitForSelector(recordButton(w));
        assert.equal(await page.locator('.statement .media-block').count(), 0);
        assert.equal(await page.locator('.q-item').count(), 1);
      }, { browserArgs: FAKE_MICROPHONE, permissions: ['microphone'] });
    });
  }

  // What the page offers, made up before the program's page starts.
  const failures = [
    {
      name: 'a refused microphone',
      page: () => {
        navigator.mediaDevices.getUserMedia = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
      },
    },
    {
      name: 'no recording format',
      page: () => { MediaRecorder.isTypeSupported = () => false; },
    },
  ];
  for (const lang of LANGS) {
    for (const f of failures) {
      test(`${f.name} gives the notice and Record again (${lang})`, async () => {
        const w = WORDS[lang];
        await withStudio(`record-${f.name}-${lang}`, lang, async ({ page }) => {
          await page.addInitScript(f.page);
          await page.reload();
          await page.waitForSelector('.studio-main');
          await typeStatement(page, 'Listen to this.');
          await page.click(recordButton(w));
          await noticeIs(page, w.unavailable);
          await page.waitForSelector(recordButton(w));
          assert.equal(await page.locator(stopButton).count(), 0);
          assert.equal(await page.locator('.statement .media-block').count(), 0);
        }, { browserArgs: FAKE_MICROPHONE, permissions: ['microphone'] });
      });
    }
  }

  // Only WebM with Opus: the file is a .weba.
  test('a web view that records only WebM with Opus gives recording.weba', async () => {
    const w = WORDS.en;
    await withStudio('record-webm', 'en', async ({ page }) => {
      await page.addInitScript(() => {
        const own = MediaRecorder.isTypeSupported.bind(MediaRecorder);
        MediaRecorder.isTypeSupported = (m) => m === 'audio/webm;codecs=opus' && own(m);
      });
      await page.reload();
      await page.waitForSelector('.studio-main');
      await typeStatement(page, 'Listen to this.');
      await recordOnce(page, w);
      await mediaAre(page, 1);
      assert.deepEqual(await mediaPaths(page), ['media/recording.weba']);
    }, { browserArgs: FAKE_MICROPHONE, permissions: ['microphone'] });
  });
});
