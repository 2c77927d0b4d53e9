// What the player's browser tests share: the fixtures made once per test
// file by the fixture program, and the steps of the roads.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { programBinary, textIs } from '../lib/host.mjs';

export const player = () => programBinary('KIV_PLAYER_TEST');

let made = null;
// { dir, manifest, path(name), bytes(name) }
export function fixtures() {
  if (made) return made;
  const dir = mkdtempSync(join(tmpdir(), 'kiv-player-fx-'));
  execFileSync(programBinary('KIV_PLAYER_FIXTURES'), ['make', dir]);
  const manifest = JSON.parse(readFileSync(join(dir, 'manifest.json'), 'utf8'));
  made = { dir, manifest, path: (n) => join(dir, n), bytes: (n) => readFileSync(join(dir, n)) };
  return made;
}

// The record of a saved copy, opened with the fixtures' identity.
export function openCopy(file) {
  const fx = fixtures();
  const out = execFileSync(programBinary('KIV_PLAYER_FIXTURES'),
    ['open-copy', file, fx.path('teacher.kivid'), fx.manifest.identityPhrase]);
  return JSON.parse(String(out));
}

export function savedFiles(host) {
  return readdirSync(host.saveDir).filter((n) => !n.startsWith('.'));
}

// The interface texts the roads check, by language.
export const T = {
  en: {
    open: 'Open a paper', notPaper: 'This file is not a valid paper, or it was altered.',
    openPaper: 'Open the paper', enterName: 'Enter your name first.',
    wrongCode: 'This code does not open the paper. Check it and try again.', start: 'Start', resume: 'Resume',
    restored: 'Your previous answers were restored.', finish: 'Finish', handIn: 'Hand in',
    handInTitle: 'Hand in your copy?', keepWorking: 'Keep working', copyFinished: 'Copy finished',
    saveCopy: 'Save my copy', showCorrection: 'Show the correction', erase: 'Erase my answers from this device',
    erased: 'Your answers are erased from this device.', next: 'Next', gotIt: 'Got it', sheet: 'Sheet',
    saveResult: 'Save my result', fingerprint: 'Teacher fingerprint', resumeName: 'A copy is in progress on this device: type your name again to resume it.',
    resumeCode: 'A copy is in progress on this device: type your name and the code again to resume it.',
    savedAs: (f) => `Copy saved as ${f}. Send this file to your teacher the way they asked.`,
    unfinished: (t) => `A copy of "${t}" is unfinished on this device. Open the same file again, with the same name, to resume it.`,
    sheetName: 'Revision sheet', mark: (m) => `${m} / 20`,
    larger: 'Larger text', all: 'All',
    pickedEmpty: 'This file is empty. Open the .kivpack file your teacher sent.',
    pickedCopy: 'This file is a sealed copy, handed in for a teacher: give it to your teacher. To take a paper, open the .kivpack file your teacher sent.',
    pickedIdentity: "This file is a teacher's identity, not a paper. To take a paper, open the .kivpack file your teacher sent.",
    notKept: 'Your copy is not kept on this computer: save it now with "Save my copy", then send the file the way your teacher asked.',
  },
  fr: {
    open: 'Ouvrir un sujet', notPaper: "Ce fichier n'est pas un sujet valide, ou il a été modifié.",
    openPaper: 'Ouvrir le sujet', enterName: "Indiquez d'abord votre nom.",
    wrongCode: "Ce code n'ouvre pas le sujet. Vérifiez-le et réessayez.", start: 'Commencer', resume: 'Reprendre',
    restored: 'Vos réponses précédentes ont été restaurées.', finish: 'Terminer', handIn: 'Rendre',
    handInTitle: 'Rendre votre copie ?', keepWorking: 'Continuer', copyFinished: 'Copie terminée',
    saveCopy: 'Enregistrer ma copie', showCorrection: 'Voir la correction', erase: 'Effacer mes réponses de cet appareil',
    erased: 'Vos réponses sont effacées de cet appareil.', next: 'Suivante', gotIt: "J'ai compris", sheet: 'Fiche',
    saveResult: 'Enregistrer mon résultat', fingerprint: "Empreinte de l'enseignant",
    resumeName: 'Une copie est en cours sur cet appareil : retapez votre nom pour la reprendre.',
    resumeCode: 'Une copie est en cours sur cet appareil : retapez votre nom et le code pour la reprendre.',
    savedAs: (f) => `Copie enregistrée sous ${f}. Envoyez ce fichier à votre enseignant comme il l'a demandé.`,
    unfinished: (t) => `Une copie de « ${t} » est en cours sur cet appareil. Rouvrez le même fichier, avec le même nom, pour la reprendre.`,
    sheetName: 'Fiche de révision', mark: (m) => `${m} / 20`,
    larger: 'Texte plus grand', all: 'Tout',
    pickedEmpty: 'Ce fichier est vide. Ouvrez le fichier .kivpack envoyé par votre enseignant.',
    pickedCopy: 'Ce fichier est une copie scellée, rendue pour un enseignant : remettez-la à votre enseignant. Pour passer un sujet, ouvrez le fichier .kivpack envoyé par votre enseignant.',
    pickedIdentity: "Ce fichier est l'identité d'un enseignant, pas un sujet. Pour passer un sujet, ouvrez le fichier .kivpack envoyé par votre enseignant.",
    notKept: "Votre copie n'est pas conservée sur cet ordinateur : enregistrez-la maintenant avec « Enregistrer ma copie », puis envoyez le fichier comme votre enseignant l'a demandé.",
  },
};

export const ready = 'section.welcome';

// Picks a fixture file in the welcome screen's file input.
export async function pick(page, name) {
  await page.setInputFiles('section.welcome input[type=file]', fixtures().path(name));
}

export async function openForm(page, { name, code }) {
  await page.waitForSelector('form.identify');
  await page.fill('#name', name);
  if (code !== undefined) await page.fill('#code', code);
  await page.click('form.identify button[type=submit]');
}

export async function buttonText(page, text) {
  return page.getByRole('button', { name: text, exact: true });
}

// From the intro to the first question.
export async function startExam(page) {
  await page.waitForSelector('section.intro');
  await page.click('section.intro button.primary');
  await page.waitForSelector('#q-title');
}

// Finish, then Hand in in the dialog.
export async function handIn(page, t) {
  await page.click('#finish');
  await page.getByRole('button', { name: t.handIn, exact: true }).click();
}

// Ticks the option of the current question at a display position (0 = A).
export async function tick(page, position) {
  await page.locator('fieldset.options label.option input').nth(position).check();
}

export async function alertText(page) {
  await page.waitForSelector('p.error[role=alert]');
  return page.textContent('p.error[role=alert]');
}

export { textIs };
export function writeFile(path, bytes) { writeFileSync(path, bytes); }

// The page at rest for an accessibility check: the pointer off the buttons
// (a tip it opened is a passing state, not the page), once the page knows it
// (no button hovered: its tip has no box).
export async function atRest(page) {
  await page.mouse.move(1, 1);
  await page.waitForFunction(() => !document.querySelector('[data-icon]:hover'));
}
