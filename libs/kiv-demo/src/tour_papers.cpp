// The short paper the guided tour opens in the editor.
#include "kiv/demo/papers.hpp"

namespace kiv::demo {

constinit const BuiltinPaper TOUR_PAPER_EN{"en", R"zuv(---
title: Tour paper: science and code
description: A short paper to look around the studio: write, check, preview and publish.
lang: en
languages: en
duration: 10
penalty: 0
unansweredPenalty: 0
scoring: partial
shuffleQuestions: false
shuffleOptions: true
showAnswerCount: true
---

This paper belongs to the tour: change anything, nothing of yours is touched.

# THEME science | Science
COURSE: Chapter 1, measuring the world

## Q triangle-side | level 2 | 40s
![A right triangle whose sides around the right angle measure 3 cm and 4 cm](media/triangle.svg)
How long is the side marked with a question mark?
- [x] 5 cm
> $\sqrt{3^2 + 4^2} = 5$.
- [ ] 7 cm
> That is the sum of the two other sides.
- [ ] 12 cm
> That is the whole way around the triangle.
RULE: $c^2 = a^2 + b^2$ in a right triangle.
REVIEW: Pythagoras' theorem

## Q water-states | level 1 | 20s
In which state is water at 25 °C and normal pressure?
- [ ] Solid
> Ice melts above 0 °C.
- [x] Liquid
> Between 0 °C and 100 °C water is liquid.
- [ ] Gas
> Water boils at 100 °C.
REVIEW: Changes of state

## Q planets | level 2 | 30s
Which of these are planets of the solar system?
- [x] Mars
> The fourth planet from the Sun.
- [ ] The Moon
> The Moon is the Earth's satellite.
- [x] Venus
> The second planet from the Sun.
- [ ] The Sun
> The Sun is a star.
REVIEW: The solar system

# THEME code | Programming
COURSE: Chapter 2, first programs

## Q print-result | level 2 | 30s
What does this program print?
```python {2}
x = 3
x = x * 2
print(x + 1)
```
- [ ] 4
> Line 2 doubles `x` before the sum.
- [x] 7
> `x` becomes 6, then `6 + 1` is printed.
- [ ] 6
> `print` shows `x + 1`, not `x`.
RULE: A variable keeps the last value given to it.
REVIEW: Variables

## Q comparison | level 1 | 20s
What is the value of `3 > 2` in Python?
- [x] `True`
> A comparison gives a truth value.
- [ ] `1`
> The result is the truth value `True`, not a number.
- [ ] `"yes"`
> Comparisons never give texts.
REVIEW: Comparisons

## Q text-length | level 2 | 30s
What is the value of `len("code")`?
- [ ] 3
> Count every letter: c, o, d, e.
- [x] 4
> `len` counts the characters of the text.
- [ ] 5
> Quotes are not counted.
REVIEW: Texts
)zuv"};

// The same six questions as in English, with the same order, ticks, levels and seconds. The
// question ids and the theme id sciences are translated, so the two tour papers match by position
// and not by id. Each language is a separate candidate in is_sample_paper: a French draft is
// recognised through this text alone, and an edit to one paper does not carry over to the other.
// RULE lines appear on the same two questions in both, the triangle and the printed result; the
// other four go without.
constinit const BuiltinPaper TOUR_PAPER_FR{"fr", R"zuv(---
title: Sujet de la visite : sciences et code
description: Un court sujet pour faire le tour du studio : écrire, vérifier, prévisualiser et publier.
lang: fr
languages: fr
duration: 10
penalty: 0
unansweredPenalty: 0
scoring: partial
shuffleQuestions: false
shuffleOptions: true
showAnswerCount: true
---

Ce sujet appartient à la visite : modifiez ce que vous voulez, rien de ce qui est à vous n'est touché.

# THEME sciences | Sciences
COURSE: Chapitre 1, mesurer le monde

## Q cote-triangle | niveau 2 | 40s
![Un triangle rectangle dont les côtés de l'angle droit mesurent 3 cm et 4 cm](media/triangle.svg)
Combien mesure le côté marqué d'un point d'interrogation ?
- [x] 5 cm
> $\sqrt{3^2 + 4^2} = 5$.
- [ ] 7 cm
> C'est la somme des deux autres côtés.
- [ ] 12 cm
> C'est le tour complet du triangle.
RULE: $c^2 = a^2 + b^2$ dans un triangle rectangle.
REVIEW: Théorème de Pythagore

## Q etats-eau | niveau 1 | 20s
Dans quel état est l'eau à 25 °C et à la pression normale ?
- [ ] Solide
> La glace fond au-dessus de 0 °C.
- [x] Liquide
> Entre 0 °C et 100 °C, l'eau est liquide.
- [ ] Gazeux
> L'eau bout à 100 °C.
REVIEW: Les changements d'état

## Q planetes | niveau 2 | 30s
Lesquels sont des planètes du système solaire ?
- [x] Mars
> La quatrième planète à partir du Soleil.
- [ ] La Lune
> La Lune est le satellite de la Terre.
- [x] Vénus
> La deuxième planète à partir du Soleil.
- [ ] Le Soleil
> Le Soleil est une étoile.
REVIEW: Le système solaire

# THEME code | Programmation
COURSE: Chapitre 2, premiers programmes

## Q resultat-print | niveau 2 | 30s
Qu'affiche ce programme ?
```python {2}
x = 3
x = x * 2
print(x + 1)
```
- [ ] 4
> La ligne 2 double `x` avant la somme.
- [x] 7
> `x` devient 6, puis `6 + 1` est affiché.
- [ ] 6
> `print` affiche `x + 1`, pas `x`.
RULE: Une variable garde la dernière valeur qu'on lui a donnée.
REVIEW: Les variables

## Q comparaison | niveau 1 | 20s
Que vaut `3 > 2` en Python ?
- [x] `True`
> Une comparaison donne une valeur de vérité.
- [ ] `1`
> Le résultat est la valeur de vérité `True`, pas un nombre.
- [ ] `"oui"`
> Une comparaison ne donne jamais de texte.
REVIEW: Les comparaisons

## Q longueur-texte | niveau 2 | 30s
Que vaut `len("code")` ?
- [ ] 3
> Comptez chaque lettre : c, o, d, e.
- [x] 4
> `len` compte les caractères du texte.
- [ ] 5
> Les guillemets ne comptent pas.
REVIEW: Les textes
)zuv"};

}  // namespace kiv::demo
