// What the studio's browser tests share: the program, its fixtures, the
// texts they look for in both languages, and the moves of a teacher (import
// a file, open a menu, drop or paste files, read the notice).
import { readFileSync, readdirSync, existsSync, statSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { programBinary, withProgram } from '../lib/host.mjs';

export const here = dirname(fileURLToPath(import.meta.url));
export const studio = () => programBinary('KIV_STUDIO_TEST');

export const fixture = (name) => readFileSync(join(here, 'fixtures', name));

// The interface texts the tests read, as the tables give them.
export const T = {
  en: {
    welcome: 'Write a quiz', restored: 'Your draft was restored from this computer.', saved: 'Saved on this computer',
    notSaved: 'Not saved on this computer: use Export .zuvz to keep your work',
    imported: 'Paper imported.', add: 'Add to my paper', replace: 'Replace my paper', cancel: 'Cancel',
    notFile: 'This file is neither a paper (.zuvz, .zuv.md) nor a bank (GIFT, Moodle XML, Aiken, CSV)',
    noPaste: 'The clipboard holds no paper the Studio can read.',
    pasteRefused: 'The browser did not give access to the clipboard: click an empty part of the page and press Ctrl+V.',
    promptCopied: 'Prompt copied: paste it into your AI, add your course at the end, then press Paste here with its answer.',
    promptSaved: 'The browser kept the clipboard to itself: the prompt was saved as a text file to open and copy.',
    promptFile: 'kivalde-ai-prompt.txt', onlyMedia: 'Only images, sounds and videos can be added to a statement.',
    selectFirst: 'Select a question before adding media.', newPaper: 'New paper', exportMenu: 'Export',
    exports: ['Export .zuvz', 'Export .zuv.md', 'Paper without answers', 'Export Moodle XML'],
    tabs: ['Write', 'Settings', 'Publish', 'Correct'], added: (n) => `${n} question${n === 1 ? '' : 's'} added at the end of your paper.`,
    unreadable: 'The draft stored on this computer could not be read.',
    sampleFailed: 'The sample class could not be prepared.',
    sampleReady: 'Sample class ready: the paper is in the editor, 32 fictional copies wait in Correct.',
  },
  fr: {
    welcome: 'Écrire un ZUV', restored: 'Votre brouillon a été restauré depuis cet ordinateur.',
    saved: 'Enregistré sur cet ordinateur', imported: 'Sujet importé.', add: 'Ajouter à mon sujet',
    notSaved: 'Non enregistré sur cet ordinateur : utilisez Exporter .zuvz pour garder votre travail',
    replace: 'Remplacer mon sujet', cancel: 'Annuler',
    notFile: "Ce fichier n'est ni un sujet (.zuvz, .zuv.md) ni une banque (GIFT, Moodle XML, Aiken, CSV)",
    noPaste: 'Le presse-papiers ne contient pas de ZUV lisible.',
    pasteRefused: "Le navigateur n'a pas donné accès au presse-papiers : cliquez sur une zone vide de la page et appuyez sur Ctrl+V.",
    promptCopied: 'Prompt copié : collez-le dans votre IA, ajoutez votre cours à la fin, puis appuyez ici sur Coller avec sa réponse.',
    promptSaved: 'Le navigateur a gardé le presse-papiers pour lui : le prompt est enregistré dans un fichier texte à ouvrir et copier.',
    promptFile: 'kivalde-prompt-ia.txt', onlyMedia: "Seuls les images, sons et vidéos s'ajoutent à un énoncé.",
    selectFirst: "Choisissez une question avant d'ajouter un média.", newPaper: 'Nouveau sujet', exportMenu: 'Exporter',
    exports: ['Exporter .zuvz', 'Exporter .zuv.md', 'Sujet sans réponses', 'Exporter Moodle XML'],
    tabs: ['Écrire', 'Réglages', 'Publier', 'Corriger'],
    added: (n) => `${n} ${n === 1 ? 'question ajoutée' : 'questions ajoutées'} à la fin de votre sujet.`,
    unreadable: "Le brouillon enregistré sur cet ordinateur n'a pas pu être lu.",
    sampleFailed: "La classe d'exemple n'a pas pu être préparée.",
    sampleReady: "Classe d'exemple prête : le sujet est dans l'éditeur, 32 copies fictives attendent dans Corriger.",
  },
};

export const LANGS = ['en', 'fr'];

// The studio in a fresh browser, in the language's interface, once the
// restored draft is in place.
export function withStudio(name, lang, body, options = {}) {
  return withProgram(studio(), `studio-${lang}-${name}`, body, {
    ready: '.studio-main', locale: lang === 'fr' ? 'fr-FR' : 'en-US', ...options,
  });
}

// The test's own paper in the studio: the tool bar's brand shows its title
// (`paper` is the fixture's .zuv.md text, its title read from its front
// matter). Start-up reads the stored draft first and fetches a paper the
// address names (`open`) after it, and an import takes turns of its own, so
// the page shows another paper at first.
export async function paperIn(page, paper) {
  const title = /^title: *(.*?) *$/m.exec(paper)?.[1];
  if (!title) throw new Error('the paper has no title to wait for');
  await page.waitForFunction((t) => document.querySelector('.brand .muted')?.textContent === ` · ${t}`, title,
    { timeout: 30000 }).catch(async () => {
    const got = await page.evaluate(() => document.querySelector('.brand')?.textContent ?? '(no brand)');
    throw new Error(`paper: wanted ${JSON.stringify(title)} in the brand, got ${JSON.stringify(got)}`);
  });
}

export const notice = (page) => page.locator('.status-line [role="status"] > span').first();

export async function noticeIs(page, want) {
  await page.waitForFunction(([w]) => {
    const s = document.querySelector('.status-line [role="status"] > span');
    return s && s.textContent === w;
  }, [want], { timeout: 15000 }).catch(async () => {
    throw new Error(`notice: wanted ${JSON.stringify(want)}, got ${JSON.stringify(await noticeText(page))}`);
  });
}

export async function noticeStarts(page, want) {
  await page.waitForFunction(([w]) => {
    const s = document.querySelector('.status-line [role="status"] > span');
    return s && s.textContent.startsWith(w);
  }, [want], { timeout: 15000 }).catch(async () => {
    throw new Error(`notice: wanted ${JSON.stringify(want)}..., got ${JSON.stringify(await noticeText(page))}`);
  });
}

export async function noticeText(page) {
  return page.evaluate(() => {
    const s = document.querySelector('.status-line [role="status"] > span');
    return s ? s.textContent : null;
  });
}

// Chooses a file in the tool bar's Import input.
export async function importFile(page, name, buffer) {
  await page.setInputFiles('.studio-top label.file input[type="file"]', { name, mimeType: 'application/octet-stream', buffer });
}

// Opens a tool bar menu by its label and clicks one of its items.
export async function menuItem(page, menuLabel, itemLabel) {
  await page.locator('.studio-top .icon-menu > button', { hasText: menuLabel }).click();
  await page.locator('.studio-top .menu-list button', { hasText: itemLabel }).click();
}

// Answers the studio's choice dialog with the button of that text.
export async function choose(page, label) {
  const b = page.locator('dialog.choice-dialog button', { hasText: label });
  await b.waitFor({ timeout: 10000 });
  await b.click();
  await page.waitForSelector('dialog.choice-dialog', { state: 'detached' });
}

// Drops files on the page the way the desktop does: one drop event holding them all.
export async function dropFiles(page, files) {
  await page.evaluate((list) => {
    const dt = new DataTransfer();
    for (const f of list) dt.items.add(new File([Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))], f.name));
    document.body.dispatchEvent(new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, files.map(({ name, bytes }) => ({ name, b64: Buffer.from(bytes).toString('base64') })));
}

// Ctrl+V of text outside the text fields.
export async function pasteText(page, text, target = 'body') {
  await page.evaluate(([t, sel]) => {
    const dt = new DataTransfer();
    dt.setData('text/plain', t);
    document.querySelector(sel).dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
  }, [text, target]);
}

export const questionCount = (page) => page.locator('.question-list .q-item').count();

export async function questionsAre(page, n) {
  await page.waitForFunction((want) => document.querySelectorAll('.question-list .q-item').length === want, n,
    { timeout: 15000 }).catch(async () => { throw new Error(`questions: wanted ${n}, got ${await questionCount(page)}`); });
}

// Gives the paper content: types a statement into the selected question.
export async function typeStatement(page, text) {
  const area = page.locator('.statement textarea').first();
  await area.fill(text);
}

export async function waitSaved(page, lang) {
  await page.waitForSelector(`.status-line .saved`, { timeout: 15000 });
  const got = await page.textContent('.status-line .saved');
  if (got !== T[lang].saved) throw new Error(`saved line: ${got}`);
}

// The files the test host's save dialog wrote.
export function savedFile(host, name) {
  const file = join(host.saveDir, name);
  if (!existsSync(file)) throw new Error(`not saved: ${name} (saved: ${readdirSync(host.saveDir).join(', ')})`);
  return readFileSync(file);
}

// Waits until the file is there and its size has held for one poll (the
// host may still be writing it).
export async function waitForSave(host, name) {
  const file = join(host.saveDir, name);
  let last = -1;
  for (let i = 0; i < 300; i++) {
    const size = existsSync(file) ? statSync(file).size : -1;
    if (size > 0 && size === last) return savedFile(host, name);
    last = size;
    await new Promise((r) => setTimeout(r, 100));
  }
  return savedFile(host, name);
}
