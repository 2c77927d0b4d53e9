// The sample class and its tour in the browser, in English and French: opened
// from the welcome card and from the address, the tour's steps and views, the
// identity that stays locked, own work set aside and given back (also across
// a restart), the teacher's own correction kept, a cancelled start, an
// unreadable set-aside draft kept until saved, and axe-core on the tour card
// in both themes.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import AxeBuilder from '@axe-core/playwright';
import { REPORT_PAPER, asFiles, makeFixtures, reportCopies, unlockWith } from './correct-helpers.mjs';
import { LANGS, T, choose, dropFiles, noticeIs, noticeStarts, questionsAre, typeStatement, waitSaved, waitForSave, withStudio } from './studio.mjs';
import { readText, writeEntry } from '../lib/store.mjs';

const TOUR = {
  en: {
    sampleButton: 'See a sample class',
    title: 'Sample class tour',
    steps: ['Write.', 'Check.', 'Set up.', 'Publish.', 'Correct.', 'Settle a doubtful key.', 'Look at a copy.', 'Import and export.'],
    leave: 'Leave the sample class',
    open: 'Open the sample class',
    ask: 'Open the sample class? Your draft is set aside and comes back when you leave the tour.',
    leaveAsk: 'Leave the tour? The paper in the editor is your own work: it will be replaced, and your set-aside draft comes back.',
    ready: 'Sample class ready: the paper is in the editor, 32 fictional copies wait in Correct.',
    over: 'Tour over: your draft is back in the editor.',
    identity: 'The copies are opened with a public sample identity that serves them only. To publish a real paper, create your own identity.',
    waiting: (n) => `${n} file${n === 1 ? '' : 's'} waiting for your identity.`,
    keptForAfter: (n) => (n === 1
      ? '1 file kept for after the sample class: it opens in your own correction when you leave it.'
      : `${n} files kept for after the sample class: they open in your own correction when you leave it.`),
  },
  fr: {
    sampleButton: "Voir une classe d'exemple",
    title: "Visite de la classe d'exemple",
    steps: ['Rédiger.', 'Vérifier.', 'Régler.', 'Publier.', 'Corriger.', 'Trancher une clé douteuse.', 'Examiner une copie.', 'Importer et exporter.'],
    leave: "Quitter la classe d'exemple",
    open: "Ouvrir la classe d'exemple",
    ask: "Ouvrir la classe d'exemple ? Votre brouillon est mis de côté et revient quand vous quittez la visite.",
    leaveAsk: 'Quitter la visite ? Le sujet dans l\'éditeur est votre propre travail : il sera remplacé, et votre brouillon mis de côté revient.',
    ready: "Classe d'exemple prête : le sujet est dans l'éditeur, 32 copies fictives attendent dans Corriger.",
    over: "Visite terminée : votre brouillon est revenu dans l'éditeur.",
    identity: "Les copies sont ouvertes avec une identité d'exemple publique, qui ne sert qu'à elles. Pour publier un vrai sujet, créez votre propre identité.",
    waiting: (n) => `${n} ${n === 1 ? 'fichier' : 'fichiers'} en attente de votre identité.`,
    keptForAfter: (n) => (n === 1
      ? "1 fichier gardé pour après la classe d'exemple : il s'ouvrira dans votre propre correction quand vous la quitterez."
      : `${n} fichiers gardés pour après la classe d'exemple : ils s'ouvriront dans votre propre correction quand vous la quitterez.`),
  },
};

// The first line of each language's demo paper, as the library carries it.
const DEMO_TITLE = { en: 'Sample class: maths, science and code', fr: null };

// A sealed copy as far as its first bytes go: it waits for an identity and
// would be refused by any.
const fakeCopy = (name) => ({ name, bytes: Buffer.concat([Buffer.from('KIVR'), Buffer.alloc(60, 7)]) });

// What the studio's store holds under the key, as text; null when absent.
function stored(host, key) {
  return readText(host.storeDir, key);
}

function store(host, key, value) {
  writeEntry(host.storeDir, key, value);
}

// The class report of the 32 sample copies: the planted key to check with
// its choices, and the copies to look at (identical answers, window exits,
// overtime) named after the fixed students.
async function reportShowsTheSampleClass(page) {
  await page.waitForFunction(() => document.querySelectorAll('.studio-main .marks tbody tr').length >= 32, null, { timeout: 15000 });
  const review = page.locator('.studio-main .review').first();
  assert.match(await review.textContent(), /Q2 /);
  assert.ok(await review.locator('.key-choices button').count() >= 2, 'neutralize and accept');
  // The last group of findings: the copies to look at, three of them.
  const copies = page.locator('.studio-main .card.finding-group').last();
  const rows = await copies.locator('li').allTextContents();
  assert.equal(rows.length, 3, JSON.stringify(rows));
  assert.ok(rows[0].includes('Elena V.') && rows[0].includes('Milo Q.'), rows[0]);
  assert.ok(rows[1].startsWith('Hugo F.'), rows[1]);
  assert.ok(rows[2].startsWith('Rose C.'), rows[2]);
}

// The public sample identity is never the studio's: the identity card stays
// locked (its forms to load or create one) and publishing stays disabled.
async function lockedAndUnpublishable(page) {
  const card = page.locator('.studio-main .card.identity').first();
  await card.waitFor();
  assert.equal(await card.locator('.mono').count(), 0, 'no fingerprint shown');
  assert.ok(await card.locator('input[type="file"]').count() >= 1, 'an identity to load');
  assert.equal(await page.getAttribute('.studio-main .publish-options button.primary', 'disabled'), '');
}

// axe-core on the tour card alone: nothing serious or critical.
async function tourAccessible(page, label) {
  const result = await new AxeBuilder({ page }).include('.card.tour').analyze();
  const bad = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  assert.deepEqual(bad.map((v) => `${v.impact} ${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [], label);
}

async function storedBecomes(page, host, key, ok) {
  for (let i = 0; i < 100; i++) {
    if (ok(stored(host, key))) return;
    await page.waitForTimeout(100);
  }
  throw new Error(`${key} never became as expected: ${JSON.stringify(stored(host, key))}`);
}

// The pressed state of the eight steps: true, false, or null for the step
// that is no button.
async function pressedSteps(page) {
  return page.$$eval('.tour .tour-steps > li', (items) => items.map((li) => {
    const b = li.querySelector('button.link');
    return b ? b.getAttribute('aria-pressed') === 'true' : null;
  }));
}

async function stepsAre(page, want) {
  await page.waitForFunction((w) => {
    const got = [...document.querySelectorAll('.tour .tour-steps > li')].map((li) => {
      const b = li.querySelector('button.link');
      return b ? b.getAttribute('aria-pressed') === 'true' : null;
    });
    return JSON.stringify(got) === JSON.stringify(w);
  }, want, { timeout: 10000 }).catch(async () => {
    throw new Error(`pressed steps: wanted ${JSON.stringify(want)}, got ${JSON.stringify(await pressedSteps(page))}`);
  });
}

const tourOpen = (page) => page.waitForSelector('.card.tour', { timeout: 30000 });
const tourGone = (page) => page.waitForSelector('.card.tour', { state: 'detached', timeout: 15000 });
const statementIs = (page, text) => page.waitForFunction(
  (t) => document.querySelector('.statement textarea')?.value === t, text, { timeout: 15000 });
const step = (page, title) => page.locator('.tour .tour-steps button.link', { hasText: title }).click();
// The analysis of the open class shows in the editor beside each answer.
const classFigures = (page) => page.locator('.studio-main .class-figure').count();
const noDialog = (page) => page.on('dialog', (d) => { d.dismiss(); throw new Error(`unexpected dialog: ${d.message()}`); });
const tab = (page, i) => page.locator('.studio-top nav.spaces button').nth(i).click();
const waitingIs = (page, text) => page.waitForFunction(
  (w) => document.querySelector('.studio-main').textContent.includes(w), text, { timeout: 15000 });
const demoKey = (page) => new URL(page.url()).searchParams.get('demo');

describe('the sample class and its tour', { concurrency: 4 }, () => {
  for (const lang of LANGS) {
    const t = TOUR[lang];

    test(`${lang}: from the welcome card, the steps, accessibility, and leaving a changed sample paper`, async () => {
      await withStudio('tour-welcome', lang, async ({ page, host }) => {
        noDialog(page);
        await page.locator('.welcome-studio button', { hasText: t.sampleButton }).click();
        await tourOpen(page);
        await noticeIs(page, t.ready);
        assert.equal(await page.locator('.welcome-studio').count(), 0);
        assert.equal(await page.getAttribute('.card.tour', 'open'), '');
        assert.equal(await page.textContent('.card.tour summary'), t.title);
        assert.equal(await page.textContent('.card.tour .leave-tour'), t.leave);
        assert.equal(await page.textContent('.card.tour > p.muted:last-child'), t.identity);
        const titles = await page.$$eval('.tour-steps > li', (items) => items.map((li) => li.firstElementChild.textContent));
        assert.deepEqual(titles, t.steps);
        assert.equal(await page.locator('.tour-steps > li:last-child > strong').count(), 1);
        if (DEMO_TITLE[lang]) assert.match(await page.textContent('.studio-top .brand'), new RegExp(`· ${DEMO_TITLE[lang]}$`));
        await questionsAre(page, 12);
        assert.ok(await classFigures(page) > 0, 'the 32 copies are analysed');

        // Write shows steps 1 and 2 pressed; every step switches the view.
        await stepsAre(page, [true, true, false, false, false, false, false, null]);
        await tourAccessible(page, `${lang} dark: tour on Write`);
        await step(page, t.steps[2]);
        await page.waitForSelector('.studio-main .settings, .studio-main form, .studio-main fieldset');
        await stepsAre(page, [false, false, true, false, false, false, false, null]);
        await step(page, t.steps[3]);
        await page.waitForSelector('.studio-main .publish');
        await stepsAre(page, [false, false, false, true, false, false, false, null]);
        await lockedAndUnpublishable(page);
        await step(page, t.steps[4]);
        await page.waitForSelector('.studio-main .correct');
        await stepsAre(page, [false, false, false, false, true, true, true, null]);
        await reportShowsTheSampleClass(page);
        // Settling the key marks every copy again.
        const head = await page.textContent('.studio-main .report-head');
        await page.locator('.studio-main .review .key-choices button').nth(1).click();
        await page.waitForFunction((h) => document.querySelector('.studio-main .report-head')?.textContent !== h, head);

        await page.click('.studio-top .theme-switch');
        await page.waitForFunction(() => document.querySelector('.app.studio').dataset.theme === 'light');
        await tourAccessible(page, `${lang} light: tour on Correct`);

        // A changed sample paper is dropped without asking.
        await step(page, t.steps[0]);
        await typeStatement(page, 'A change to the sample');
        await page.click('.card.tour .leave-tour');
        await tourGone(page);
        await noticeIs(page, t.over);
        assert.match(await page.textContent('.studio-top .brand'), new RegExp(`· ${T[lang].newPaper}$`));
        await questionsAre(page, 1);
        assert.equal(await classFigures(page), 0);
        assert.equal(stored(host, 'aside'), null);
        // The sample package never became the last publication.
        assert.equal(stored(host, 'published'), null);
      }, { query: { lang } });
    });

    test(`${lang}: from the address on an empty paper, the Publish view without identity`, async () => {
      await withStudio('tour-address', lang, async ({ page, host }) => {
        noDialog(page);
        await tourOpen(page);
        await noticeIs(page, t.ready);
        await questionsAre(page, 12);
        assert.equal(stored(host, 'aside'), null);
        assert.equal(demoKey(page), 'teacher');
        // Files dropped during the tour wait for the teacher's identity, in
        // the teacher's own correction: the sample's screen does not show
        // them, and a notice says they are kept for after it.
        await dropFiles(page, [fakeCopy('during.kivres')]);
        await page.waitForSelector('.studio-main .correct');
        await noticeIs(page, t.keptForAfter(1));
        assert.equal(await page.locator('.studio-main .intake .notice.warn').count(), 0);
        await step(page, t.steps[3]);
        await page.waitForSelector('.studio-main .publish');
        await lockedAndUnpublishable(page);
        await step(page, t.steps[4]);
        await reportShowsTheSampleClass(page);
        await page.click('.card.tour .leave-tour');
        await tourGone(page);
        assert.equal(demoKey(page), null);
        // Back on Write with a new paper; the dropped copy still waits.
        await page.waitForSelector('.welcome-studio, .studio-main .write');
        await tab(page, 3);
        await waitingIs(page, t.waiting(1));
      }, { query: { lang, demo: 'teacher' } });
    });

    test(`${lang}: own work and the teacher's correction set aside and given back, a cancelled start, a restart in the tour`, async () => {
      await withStudio('tour-aside', lang, async ({ page, host }) => {
        // The teacher's own correction: a copy waiting for the identity.
        await dropFiles(page, [fakeCopy('mine.kivres')]);
        await waitingIs(page, t.waiting(1));
        await tab(page, 0);
        await page.waitForSelector('.welcome-studio');
        await typeStatement(page, 'My own question');
        await statementIs(page, 'My own question');
        await waitSaved(page, lang);

        // Cancelled: nothing changes and the key leaves the address.
        await page.goto(host.urlWith({ lang, demo: 'teacher' }));
        await page.waitForSelector('dialog.choice-dialog');
        assert.equal(await page.textContent('dialog.choice-dialog p'), t.ask);
        await choose(page, T[lang].cancel);
        await page.waitForFunction(() => !new URL(location.href).searchParams.has('demo'));
        assert.equal(await page.locator('.card.tour').count(), 0);
        await statementIs(page, 'My own question');
        assert.equal(stored(host, 'aside'), null);

        // Accepted: the draft waits under "aside", the sample is in the editor.
        const own = stored(host, 'current');
        await page.goto(host.urlWith({ lang, demo: 'teacher' }));
        await page.waitForSelector('dialog.choice-dialog');
        await choose(page, t.open);
        await tourOpen(page);
        await noticeIs(page, t.ready);
        await questionsAre(page, 12);
        assert.equal(stored(host, 'aside'), own);

        // Closed during the tour, once the sample paper was stored: the next
        // start opens the class again.
        await storedBecomes(page, host, 'current', (v) => v !== own);
        await page.goto(host.urlWith({ lang }));
        await tourOpen(page);
        await noticeIs(page, t.ready);
        await questionsAre(page, 12);

        // Own work in the editor during the tour: leaving asks, and a refusal keeps the tour.
        page.once('dialog', (d) => d.accept());  // New's own question
        await page.locator('.studio-top .prefs > button').first().click();
        await questionsAre(page, 1);
        await typeStatement(page, 'Scratch work');
        const asked = new Promise((res) => page.once('dialog', (d) => { res(d.message()); d.dismiss(); }));
        await page.click('.card.tour .leave-tour');
        assert.equal(await asked, t.leaveAsk);
        await page.waitForTimeout(300);
        assert.equal(await page.locator('.card.tour').count(), 1);
        await statementIs(page, 'Scratch work');

        page.once('dialog', (d) => d.accept());
        await page.click('.card.tour .leave-tour');
        await tourGone(page);
        await noticeIs(page, t.over);
        await statementIs(page, 'My own question');
        assert.equal(stored(host, 'aside'), null);
      }, { query: { lang } });
    });

    test(`${lang}: the welcome card keeps the teacher's correction and gives it back`, async () => {
      await withStudio('tour-correction', lang, async ({ page, host }) => {
        noDialog(page);
        await dropFiles(page, [fakeCopy('mine.kivres')]);
        await waitingIs(page, t.waiting(1));
        await tab(page, 0);
        await page.locator('.welcome-studio button', { hasText: t.sampleButton }).click();
        await tourOpen(page);
        await step(page, t.steps[4]);
        await page.waitForFunction((w) => !document.querySelector('.studio-main').textContent.includes(w), t.waiting(1));
        await dropFiles(page, [fakeCopy('during.kivres')]);
        // A double click leaves once: the second must not take the kept correction.
        await page.dblclick('.card.tour .leave-tour');
        await tourGone(page);
        await tab(page, 3);
        await waitingIs(page, t.waiting(2));
      }, { query: { lang } });
    });

    test(`${lang}: an unlocked teacher's class kept through the tour, a copy dropped meanwhile opened after it`, async () => {
      const f = makeFixtures(REPORT_PAPER, reportCopies().slice(0, 4));
      await withStudio('tour-own-class', lang, async ({ page, host }) => {
        await tab(page, 3);
        await unlockWith(page, f['teacher.kivid']);
        await page.setInputFiles('.intake input[accept=".kivpack"]', asFiles(f, ['paper.kivpack']));
        await page.setInputFiles('.intake input[accept=".kivres"]', asFiles(f, ['c0.kivres', 'c1.kivres']));
        await page.waitForFunction(() => document.querySelectorAll('.studio-main .marks tbody tr').length === 2);
        await tab(page, 0);
        await page.locator('.welcome-studio button', { hasText: t.sampleButton }).click();
        await tourOpen(page);
        // Dropped with the teacher's identity unlocked: it waits, and does not
        // join the sample class.
        await dropFiles(page, [{ name: 'c2.kivres', bytes: f['c2.kivres'] }]);
        await page.waitForFunction(() => document.querySelectorAll('.studio-main .marks tbody tr').length === 32);
        await page.waitForTimeout(300);
        assert.equal(await page.locator('.studio-main .marks tbody tr').count(), 32);
        // Chosen on the sample's screen with the teacher's identity: opened
        // there, it comes back to the teacher's class too.
        await page.setInputFiles('.intake input[accept=".kivres"]', asFiles(f, ['c3.kivres']));
        await page.waitForFunction(() => document.querySelector('.studio-main .intake .copies-line')?.textContent.startsWith('33 '));
        await page.dblclick('.card.tour .leave-tour');
        await tourGone(page);
        await tab(page, 3);
        await page.waitForFunction(() => document.querySelectorAll('.studio-main .marks tbody tr').length === 4, null, { timeout: 10000 });
      }, { query: { lang } });
    });

    test(`${lang}: a set-aside draft that cannot be read is kept until saved as a file`, async () => {
      await withStudio('tour-unreadable', lang, async ({ page, host }) => {
        store(host, 'aside', 'not a draft%%');
        await page.reload();
        await tourOpen(page);
        host.nextSave('cancelled');
        await page.click('.card.tour .leave-tour');
        await tourGone(page);
        await noticeStarts(page, T[lang].unreadable);
        assert.equal(stored(host, 'aside'), 'not a draft%%');

        // The next start opens the class again; this time the file is saved.
        await page.reload();
        await tourOpen(page);
        await page.click('.card.tour .leave-tour');
        await tourGone(page);
        const saved = await waitForSave(host, 'unreadable-draft.zuvz');
        assert.equal(saved.toString(), 'not a draft%%');
        await storedBecomes(page, host, 'aside', (v) => v === null);
      }, { query: { lang } });
    });
  }
});
