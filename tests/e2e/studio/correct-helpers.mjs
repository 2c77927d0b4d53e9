// Shared by the publishing and correction browser tests: the interface texts
// they read, the way to the Publish and Correct views, and sealed fixtures
// made with the cheapest key settings by kiv-correct-fixtures.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { programBinary } from '../lib/host.mjs';
import { paperIn } from './studio.mjs';

export const studio = () => programBinary('KIV_STUDIO_TEST');

export const PHRASE = 'correct horse battery staple';

export const TEXTS = {
  en: {
    short: '12 characters or more.',
    differ: 'The two passphrases differ.',
    wrong: 'Wrong passphrase, or not an identity file.',
    ready: 'Identity ready. Fingerprint:',
    saved: 'Your identity was saved as teacher.kivid',
    notSaved: 'The identity file is not saved yet',
    kept: 'Your identity is kept on this computer: type its passphrase to unlock it.',
    demo: "This is the sample class's public identity",
    errors: 'Fix the errors shown in Write before publishing. (1)',
    warnings: (n) => `The validator still has ${n} ${n === 1 ? 'warning' : 'warnings'}: you can publish, but read them in Write first.`,
    downloaded: 'Package downloaded: ',
    packageNotSaved: 'The package is not saved yet',
    noLimit: 'no limit',
    practiceLine: 'Practice paper: no code, the correction shows at the end.',
    endLine: 'The correction opens with a code given after the exam.',
    copies: (n) => `${n} ${n === 1 ? 'copy' : 'copies'} opened.`,
    waiting: (n) => `${n} ${n === 1 ? 'file' : 'files'} waiting for your identity.`,
    paper: (t) => `Paper: ${t}`,
    notTaken: 'Not taken',
    reasons: ['not a package or a copy', "made for another teacher's identity", 'this copy is already in', 'damaged or altered file'],
    sections: ['1 · To teach again', '2 · Shared confusions', '3 · Questions to review', '5 · Marks'],
    neutralize: 'Neutralize',
    decisions: 'Your decisions on the key',
    undo: 'Undo',
    sheet: 'What to review',
    timeline: 'Sheet',
    csvName: 'Name',
    csvTheme: 'Theme',
    csvType: 'Type',
  },
  fr: {
    short: '12 caractères au moins.',
    differ: 'Les deux phrases diffèrent.',
    wrong: "Phrase de passe incorrecte, ou ce n'est pas un fichier d'identité.",
    ready: 'Identité prête. Empreinte :',
    saved: 'Votre identité est enregistrée sous teacher.kivid',
    notSaved: "Le fichier d'identité n'est pas encore enregistré",
    kept: 'Votre identité est gardée sur cet ordinateur : tapez sa phrase de passe pour la déverrouiller.',
    demo: "C'est l'identité publique de la classe exemple",
    errors: 'Corrigez les erreurs signalées dans Écrire avant de publier. (1)',
    warnings: (n) => `Le validateur signale encore ${n} ${n === 1 ? 'avertissement' : 'avertissements'} : vous pouvez publier, mais relisez-les d'abord dans Écrire.`,
    downloaded: 'Paquet téléchargé : ',
    packageNotSaved: "Le paquet n'est pas encore enregistré",
    noLimit: 'sans limite',
    practiceLine: "Sujet d'entraînement : aucun code, la correction s'affiche à la fin.",
    endLine: "La correction s'ouvrira avec un code donné après l'épreuve.",
    copies: (n) => `${n} ${n === 1 ? 'copie ouverte' : 'copies ouvertes'}.`,
    waiting: (n) => `${n} ${n === 1 ? 'fichier' : 'fichiers'} en attente de votre identité.`,
    paper: (t) => `Sujet : ${t}`,
    notTaken: 'Non pris',
    reasons: ['ni un paquet ni une copie', "fait pour l'identité d'un autre professeur", 'cette copie est déjà là', 'fichier abîmé ou modifié'],
    sections: ['1 · À réenseigner', '2 · Idées fausses partagées', '3 · Questions à revoir', '5 · Notes'],
    neutralize: 'Neutraliser',
    decisions: 'Vos décisions sur le corrigé',
    undo: 'Annuler',
    sheet: "Ce qu'il faut revoir",
    timeline: 'Fiche',
    csvName: 'Nom',
    csvTheme: 'Thème',
    csvType: 'Type',
  },
};

// The tool bar's views, in their order. The view is shown once start-up has
// put the test's paper in (`paper`, the fixture the test opened or had
// stored; without one, the new paper of an empty store, in once the view is
// drawn), so that nothing the test does there is drawn away by its arrival.
export async function showView(page, which, paper) {
  const n = { write: 0, settings: 1, publish: 2, correct: 3 }[which];
  if (paper) await paperIn(page, paper);
  // The view is drawn once start-up has put its first paper in.
  await page.waitForSelector('.studio-main', { timeout: 30000 });
  await page.locator('.spaces button').nth(n).click();
  await page.waitForSelector(which === 'publish' ? '.publish' : '.correct');
}

export function savedFiles(host) {
  return readdirSync(host.saveDir).filter((f) => !f.startsWith('.'));
}

export function savedFile(host, name) {
  return readFileSync(join(host.saveDir, name));
}

// Sealed files of `paper` for one teacher made up for the test: teacher.kivid
// (pass phrase PHRASE), paper.kivpack, other.kivpack (another teacher),
// demo.kivid (the sample class's identity) and the copies described.
export function makeFixtures(paper, copies) {
  const dir = mkdtempSync(join(tmpdir(), 'kiv-fixtures-'));
  try {
    writeFileSync(join(dir, 'paper.zuv.md'), paper);
    writeFileSync(join(dir, 'copies.json'), JSON.stringify(copies));
    execFileSync(programBinary('KIV_CORRECT_FIXTURES'), [join(dir, 'paper.zuv.md'), dir, PHRASE, join(dir, 'copies.json')]);
    const out = {};
    for (const f of readdirSync(dir)) if (!f.endsWith('.json') && !f.endsWith('.md')) out[f] = readFileSync(join(dir, f));
    return out;
  } finally {
    rmSync(dir, { recursive: true, force: true, maxRetries: 10 });
  }
}

// The chosen files of a file input, as Playwright sets them.
export const asFiles = (fixtures, names) => names.map((n) => (
  typeof n === 'string' ? { name: n, mimeType: 'application/octet-stream', buffer: fixtures[n] } : n));

// Unlocks the identity file given to the card of the current view.
export async function unlockWith(page, kivid, phrase = PHRASE) {
  await page.setInputFiles('.identity input[accept=".kivid"]', { name: 'teacher.kivid', mimeType: 'application/octet-stream', buffer: kivid });
  await page.waitForSelector('#id-pass');
  await page.fill('#id-pass', phrase);
  await page.click('form.unlock button[type=submit]');
}

// Ten questions' worth of a paper in two themes, five questions.
export const REPORT_PAPER = `---
title: Optics
lang: en
---

# THEME light | Light
COURSE: Chapter 1

## Q q1 | level 1
What travels fastest?

- [x] light
  > Nothing is faster.
- [ ] sound
  > Far slower.
- [ ] a train
  > Slower still.

RULE: Light is fastest.

## Q q2 | level 1
What colour mixes all?

- [x] white
  > All colours.
- [ ] black
  > None.
- [ ] red
  > One.

RULE: White mixes all.

## Q q3 | level 1
What bends light?

- [x] a lens
  > It refracts.
- [ ] a wall
  > It stops it.
- [ ] a rope
  > No.

RULE: Lenses bend light.

# THEME eye | Eye
COURSE: Chapter 2

## Q q4 | level 1
Which part focuses?

- [x] the lens
  > It focuses.
- [ ] the lid
  > It closes.
- [ ] the lash
  > It protects.

RULE: The lens focuses.

## Q q5 | level 1
Which part senses light?

- [x] the retina
  > It senses.
- [ ] the iris
  > It opens and closes.
- [ ] the nail
  > Not in the eye.

RULE: The retina senses light.
`;

// Ten candidates: the five strong ones right on q1 to q4 all pick the iris on
// q5, the five weak ones (one right answer at most before q5) the retina, so
// that q5's key looks doubtful.
export function reportCopies() {
  const copies = [];
  for (let i = 0; i < 10; i += 1) {
    const strong = i < 5;
    const answers = ['q1', 'q2', 'q3', 'q4'].map((q, k) => ({ q, o: [`${q}-o${strong || k === i - 5 ? 1 : 2 + (i % 2)}`], s: 20 + i }));
    answers.push({ q: 'q5', o: [strong ? 'q5-o2' : 'q5-o1'], s: 25 });
    const events = answers.map((a, k) => ({ t: 10 + 20 * k, k: 0, q: a.q, o: a.o[0] }));
    copies.push({ file: `c${i}.kivres`, name: `Student ${String.fromCharCode(65 + i)}`, elapsed: 300 + 10 * i, answers, events });
  }
  return copies;
}
