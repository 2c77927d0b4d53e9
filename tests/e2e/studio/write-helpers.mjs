// What the studio's writing tests share: the program, the interface texts
// they look for in both languages, and small steps of the editor card.
import { programBinary } from '../lib/host.mjs';

export const studio = () => programBinary('KIV_STUDIO_TEST');

export const TEXTS = {
  en: {
    ready: 'ready', toCheck: 'to check', error: 'error',
    emptyId: 'An id cannot be empty.', badId: 'No space and no | in an id.',
    takenId: 'Another question already has this id.', noStatement: '(no statement yet)',
    onlyMedia: 'Only images, sounds and videos can be added to a statement.',
    nothingToFix: 'Nothing to fix.', newAnswer: 'new answer, no figure',
    newTheme: 'New theme', newPaper: 'New paper', trueText: 'True', falseText: 'False',
    counts0: 'No error, no warning', announces: 'announces 1 min',
    emptyThemePlace: 'theme new-theme: ',
  },
  fr: {
    ready: 'prête', toCheck: 'à revoir', error: 'erreur',
    emptyId: 'Un identifiant ne peut pas être vide.', badId: 'Ni espace ni | dans un identifiant.',
    takenId: 'Une autre question porte déjà cet identifiant.', noStatement: "(pas encore d'énoncé)",
    onlyMedia: "Seuls les images, sons et vidéos s'ajoutent à un énoncé.",
    nothingToFix: 'Rien à corriger.', newAnswer: 'réponse nouvelle, sans chiffre',
    newTheme: 'Nouveau thème', newPaper: 'Nouveau sujet', trueText: 'Vrai', falseText: 'Faux',
    counts0: 'Aucune erreur, aucun avertissement', announces: 'annonce 1 min',
    emptyThemePlace: 'thème nouveau-theme : ',
  },
};

// Opens the studio in a language and waits for the Write view.
export async function writeView(page) {
  await page.waitForSelector('.studio-main .write', { timeout: 20000 });
}

// The dot word of the current question in the list.
export async function currentStatus(page) {
  return page.textContent('.q-item.current .dot .sr-only');
}

export async function waitStatus(page, word) {
  await page.waitForFunction((w) => {
    const d = document.querySelector('.q-item.current .dot .sr-only');
    return d && d.textContent === w;
  }, word, { timeout: 15000 }).catch(async () => {
    const issues = await page.evaluate(() => [...document.querySelectorAll('.advice .issue')].map((e) => e.textContent));
    throw new Error(`status is not ${word}: ${await currentStatus(page)}; issues ${JSON.stringify(issues)}`);
  });
}

// Fills every answer of the card: texts, explanations, and ticks the given ones.
export async function fillAnswers(page, answers) {
  for (let i = 0; i < answers.length; i++) {
    const row = page.locator('.answers .answer').nth(i);
    if (answers[i].text !== undefined) await row.locator('.answer-text').fill(answers[i].text);
    await row.locator('.explanation-text').fill(answers[i].why);
  }
  for (let i = 0; i < answers.length; i++) {
    if (!answers[i].right) continue;
    await page.locator('.answers .answer').nth(i).locator('input').first().click();
    await page.waitForFunction((n) => document.querySelectorAll('.answers .answer')[n].classList.contains('correct'), i);
  }
}

// The paper text of a fixture: two themes with two questions each.
export const TWO_THEMES = `---
title: Fixture
lang: en
---

# THEME alpha | Alpha
COURSE: Chapter A

## Q a1 | level 2
Which one is first?

- [x] one
  > It comes first.
- [ ] two
  > It comes second.

RULE: Count.

## Q a2 | level 2
Which one is second?

- [ ] one
  > First.
- [x] two
  > Second.

RULE: Count.

# THEME beta | Beta
COURSE: Chapter B

## Q b1 | level 2
Which letter is first?

- [x] a
  > First letter.
- [ ] b
  > Second letter.

RULE: Letters.
`;

// Before an accessibility check: no tip shown by the pointer or the focus
// (a tip appears whole and has a box only while it may show), so that the
// page is checked as it rests.
export async function settle(page) {
  await page.mouse.move(0, 0);
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await page.waitForFunction(() => [...document.querySelectorAll('[data-icon] > .tip')]
    .every((tip) => getComputedStyle(tip).display === 'none'));
}

// A round trip through the program: the theme switch clicked after the
// events under test is answered after theirs (events are handled in order),
// so once the theme has changed every earlier event has been handled and
// drawn. Clicked twice: the theme ends as it was.
export async function settled(page) {
  for (let i = 0; i < 2; i++) {
    const theme = await page.getAttribute('.app.studio', 'data-theme');
    await page.click('.studio-top .theme-switch');
    await page.waitForFunction((t) => document.querySelector('.app.studio').dataset.theme !== t, theme);
  }
}
