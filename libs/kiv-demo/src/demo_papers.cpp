// The teacher paper of the sample class, in both languages. Both have the same
// structure, keys and option order; the scenario of the synthetic class (the
// doubted key of the second question, the confusion on the fourth) relies on
// it, and so does every byte of the sample files.
#include "kiv/demo/papers.hpp"

namespace kiv::demo {

// The drawing is to scale. The path runs from (50,150) to (190,150) and up to (190,45), so the
// sides are 140 and 105 units, which is 4 to 3 at 35 units per centimetre, and the third side is
// 175 units, or 5 cm. The tests expect exactly 576 bytes. matches_builtin also compares the
// picture bytes, so after an edit here a draft that still holds the earlier picture no longer
// counts as a sample.
constinit const std::string_view DEMO_TRIANGLE_SVG =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 240 190" width="240" height="190" role="img" aria-label="Right triangle: 3 cm and 4 cm"><rect x="4" y="4" width="232" height="182" rx="14" fill="#f3f6fb"/><path d="M50 150H190V45Z" fill="#dfe9f7" stroke="#23415f" stroke-width="3"/><path d="M174 150V134H190" fill="none" stroke="#23415f" stroke-width="2"/><g font-family="sans-serif" font-size="15" fill="#23415f" text-anchor="middle"><text x="120" y="172">4 cm</text><text x="212" y="102">3 cm</text><text x="108" y="90" font-size="22" font-weight="bold">?</text></g></svg>)svg";

constinit const BuiltinPaper DEMO_PAPER_EN{"en", R"zuv(---
title: Sample class: maths, science and code
description: A fictional twelve-question paper, taken by a fictional class of thirty-two students, to try the whole correction.
lang: en
languages: en
duration: 15
penalty: 0
unansweredPenalty: 0
scoring: partial
shuffleQuestions: true
shuffleOptions: true
showAnswerCount: true
---

Note for the teacher: the box ticked on the adding-fractions question is the wrong one.
The correction screen finds it from the students' copies, and one click fixes every mark.

# THEME maths | Mathematics
COURSE: Chapter 2, equations, fractions and percentages

## Q linear-equation | level 3 | 30s
Solve for $x$:
$$2x + 3 = 11$$
- [ ] $x = 7$
> $7$ solves $2x = 14$: the $3$ was added instead of taken away.
- [x] $x = 4$
> Take $3$ from both sides, $2x = 8$, then divide by $2$.
- [ ] $x = 3$
> Check it: $2 \times 3 + 3 = 9$, not $11$.
RULE: Do the same thing to both sides until $x$ stands alone.
REVIEW: Solving equations of the first degree

## Q adding-fractions | level 3 | 40s
What is $\frac{1}{2} + \frac{1}{3}$?
- [ ] $\frac{5}{6}$
> With the common denominator $6$: $\frac{3}{6} + \frac{2}{6} = \frac{5}{6}$.
- [x] $\frac{2}{5}$
> Adding the tops and the bottoms separately does not add fractions.
- [ ] $\frac{1}{6}$
> $\frac{1}{6}$ is the product $\frac{1}{2} \times \frac{1}{3}$, not the sum.
RULE: Put fractions over a common denominator before adding them.
REVIEW: Adding fractions

## Q triangle-hypotenuse | level 3 | 40s
![A right triangle whose sides around the right angle measure 3 cm and 4 cm](media/triangle.svg)
The two sides around the right angle measure 3 cm and 4 cm. How long is the third side?
- [ ] 7 cm
> Adding the two sides gives a path around the triangle, longer than the straight side.
- [ ] 6 cm
> Too long: check with Pythagoras' theorem.
- [x] 5 cm
> $$c = \sqrt{3^2 + 4^2} = \sqrt{25} = 5$$
RULE: In a right triangle, $c^2 = a^2 + b^2$ where $c$ is the side opposite the right angle.
REVIEW: Pythagoras' theorem

## Q down-then-up | level 4 | 50s
A price falls by 20 %, then rises by 20 %. Compared with the starting price, it ends:
- [x] 4 % lower
> $100 \times 0.8 \times 1.2 = 96$: the rise is taken on a smaller price.
- [ ] back to the same price
> The two changes do not cancel: 20 % of the lower price is less than 20 % of the first one.
- [ ] 4 % higher
> The price ends below where it started, not above.
- [ ] 20 % higher
> Percentages of successive changes multiply; they are not added.
RULE: Successive changes multiply their coefficients: $0.8 \times 1.2 = 0.96$.
REVIEW: Percentages and successive changes

# THEME science | Science
COURSE: Chapter 5, the Earth, living things and motion

## Q summer-seasons | level 2 | 30s
Why is it warmer in summer in the northern hemisphere?
- [ ] The Earth is closer to the Sun in summer
> The Earth is in fact a little closer to the Sun in January.
- [x] The northern hemisphere leans towards the Sun
> The Sun is higher in the sky, its light arrives more steeply and days are longer.
- [ ] The Sun gives out more heat in summer
> The Sun's output hardly changes over the year.
RULE: Seasons come from the tilt of the Earth's axis, not from its distance to the Sun.
REVIEW: The seasons

## Q photosynthesis | level 2 | 30s
Which of these does a green plant take in to make its sugars by photosynthesis?
- [ ] Oxygen
> Oxygen is given off by photosynthesis, not taken in.
- [x] Light
> Light brings the energy of the reaction.
- [x] Carbon dioxide
> The carbon of the sugars comes from the carbon dioxide of the air.
- [ ] Sugar from the soil
> Roots take water and minerals; the plant makes its sugars itself.
RULE: Photosynthesis: carbon dioxide + water, with light, give sugar + oxygen.
REVIEW: Photosynthesis

## Q average-speed | level 3 | 40s
A cyclist rides 30 km in 1 h 30 min. What is the average speed?
- [ ] 45 km/h
> That is $30 \times 1.5$: the distance was multiplied by the time.
- [ ] 30 km/h
> That would be 30 km in one hour.
- [x] 20 km/h
> $v = \frac{d}{t} = \frac{30}{1.5} = 20$ km/h.
RULE: Average speed is distance divided by time, with the time in hours: $v = \frac{d}{t}$.
REVIEW: Average speed

## Q boiling-water | level 1 | 20s
At sea level, pure water boils at 100 °C.
- [x] True
> At normal air pressure, pure water boils at 100 °C.
- [ ] False
> It is true at sea level; higher up, water boils at a lower temperature.
RULE: The boiling point depends on the pressure: 100 °C at sea level.
REVIEW: Changes of state

# THEME code | Programming
COURSE: Chapter 8, Python basics

## Q loop-sum | level 3 | 40s
What does this program print?
```python {3}
total = 0
for i in range(1, 5):
    total += i
print(total)
```
- [ ] 15
> `range(1, 5)` stops before 5: the loop adds 1, 2, 3 and 4.
- [x] 10
> $1 + 2 + 3 + 4 = 10$.
- [ ] 4
> Line 3 adds `i` to `total` each time; it does not count the turns.
RULE: `range(a, b)` runs from `a` up to `b - 1`.
REVIEW: Loops and range

## Q string-concatenation | level 3 | 30s
In Python, what is the value of `"2" + "3"`?
- [ ] `5`
> Quotes make texts, not numbers: nothing is added up.
- [ ] An error
> Two texts can be joined with `+`; only a text and a number cannot.
- [x] `"23"`
> `+` between two texts joins them.
RULE: Between two texts, `+` joins them one after the other.
REVIEW: Texts and their operations

## Q python-lists | level 3 | 40s
Which of these statements about Python lists are true?
- [ ] A list cannot hold values of different types
> `[1, "a", 2.5]` is a valid list.
- [x] `append` changes the list in place
> `xs.append(4)` adds 4 at the end of `xs` itself.
- [ ] The first element has index 1
> Indexes start at 0: the first element is `xs[0]`.
- [x] `len(xs)` gives the number of elements
> `len([3, 1, 2])` is 3.
RULE: Lists are indexed from 0 and can be changed in place.
REVIEW: Lists

## Q floor-division | level 4 | 40s
What is the value of `7 // 2` in Python?
- [ ] `3.5`
> That is `7 / 2`: a single slash gives the exact quotient.
- [x] `3`
> `//` keeps the whole part of the quotient: $7 = 2 \times 3 + 1$.
- [ ] `4`
> `//` rounds down, never up.
RULE: `//` gives the quotient rounded down, `%` the remainder.
REVIEW: Integer division
)zuv"};

// Question ids are translated, and so is the theme id science, which becomes sciences; maths and
// code stay the same. Code that treats both papers alike therefore has to go by position. The
// keywords THEME, COURSE, RULE and REVIEW stay in English, while the level is written "niveau" and
// must give the same number as in the English paper. In formulas the decimal comma is written {,}
// because TeX would otherwise put a space after it, as in 0{,}8. A change of order, tick, level or
// seconds has to be made in both papers, since one table in the tests describes both.
constinit const BuiltinPaper DEMO_PAPER_FR{"fr", R"zuv(---
title: Classe exemple : maths, sciences et code
description: Un sujet fictif de douze questions, passé par une classe fictive de trente-deux élèves, pour essayer toute la correction.
lang: fr
languages: fr
duration: 15
penalty: 0
unansweredPenalty: 0
scoring: partial
shuffleQuestions: true
shuffleOptions: true
showAnswerCount: true
---

Note pour l'enseignant : la case cochée à la question sur la somme de fractions est la mauvaise.
L'écran de correction la repère d'après les copies des élèves, et un clic corrige toutes les notes.

# THEME maths | Mathématiques
COURSE: Chapitre 2, équations, fractions et pourcentages

## Q equation-premier-degre | niveau 3 | 30s
Résoudre en $x$ :
$$2x + 3 = 11$$
- [ ] $x = 7$
> $7$ résout $2x = 14$ : le $3$ a été ajouté au lieu d'être retiré.
- [x] $x = 4$
> On retire $3$ des deux côtés, $2x = 8$, puis on divise par $2$.
- [ ] $x = 3$
> Vérifions : $2 \times 3 + 3 = 9$, pas $11$.
RULE: Faire la même opération des deux côtés jusqu'à isoler $x$.
REVIEW: Équations du premier degré

## Q somme-fractions | niveau 3 | 40s
Combien vaut $\frac{1}{2} + \frac{1}{3}$ ?
- [ ] $\frac{5}{6}$
> Avec le dénominateur commun $6$ : $\frac{3}{6} + \frac{2}{6} = \frac{5}{6}$.
- [x] $\frac{2}{5}$
> Additionner les numérateurs et les dénominateurs à part n'additionne pas des fractions.
- [ ] $\frac{1}{6}$
> $\frac{1}{6}$ est le produit $\frac{1}{2} \times \frac{1}{3}$, pas la somme.
RULE: Mettre les fractions au même dénominateur avant de les additionner.
REVIEW: Somme de fractions

## Q hypotenuse-triangle | niveau 3 | 40s
![Un triangle rectangle dont les côtés de l'angle droit mesurent 3 cm et 4 cm](media/triangle.svg)
Les deux côtés de l'angle droit mesurent 3 cm et 4 cm. Combien mesure le troisième côté ?
- [ ] 7 cm
> Additionner les deux côtés donne un chemin qui fait le tour, plus long que le côté droit.
- [ ] 6 cm
> Trop long : vérifiez avec le théorème de Pythagore.
- [x] 5 cm
> $$c = \sqrt{3^2 + 4^2} = \sqrt{25} = 5$$
RULE: Dans un triangle rectangle, $c^2 = a^2 + b^2$ où $c$ est le côté opposé à l'angle droit.
REVIEW: Théorème de Pythagore

## Q baisse-hausse | niveau 4 | 50s
Un prix baisse de 20 %, puis augmente de 20 %. Par rapport au prix de départ, il finit :
- [x] 4 % plus bas
> $100 \times 0{,}8 \times 1{,}2 = 96$ : la hausse porte sur un prix plus petit.
- [ ] revenu au même prix
> Les deux variations ne s'annulent pas : 20 % du prix baissé valent moins que 20 % du premier.
- [ ] 4 % plus haut
> Le prix finit sous son niveau de départ, pas au-dessus.
- [ ] 20 % plus haut
> Les coefficients de variations successives se multiplient ; les pourcentages ne s'ajoutent pas.
RULE: Des variations successives multiplient leurs coefficients : $0{,}8 \times 1{,}2 = 0{,}96$.
REVIEW: Pourcentages et variations successives

# THEME sciences | Sciences
COURSE: Chapitre 5, la Terre, le vivant et le mouvement

## Q saisons-ete | niveau 2 | 30s
Pourquoi fait-il plus chaud en été dans l'hémisphère nord ?
- [ ] La Terre est plus proche du Soleil en été
> La Terre est en fait un peu plus proche du Soleil en janvier.
- [x] L'hémisphère nord penche vers le Soleil
> Le Soleil monte plus haut, sa lumière arrive plus droite et les jours sont plus longs.
- [ ] Le Soleil chauffe davantage en été
> Le rayonnement du Soleil change à peine au cours de l'année.
RULE: Les saisons viennent de l'inclinaison de l'axe de la Terre, pas de sa distance au Soleil.
REVIEW: Les saisons

## Q photosynthese | niveau 2 | 30s
Que prélève une plante verte pour fabriquer ses sucres par photosynthèse ?
- [ ] Du dioxygène
> Le dioxygène est rejeté par la photosynthèse, pas prélevé.
- [x] De la lumière
> La lumière apporte l'énergie de la réaction.
- [x] Du dioxyde de carbone
> Le carbone des sucres vient du dioxyde de carbone de l'air.
- [ ] Du sucre du sol
> Les racines prélèvent l'eau et les sels minéraux ; la plante fabrique elle-même ses sucres.
RULE: Photosynthèse : dioxyde de carbone + eau, avec la lumière, donnent sucre + dioxygène.
REVIEW: La photosynthèse

## Q vitesse-moyenne | niveau 3 | 40s
Une cycliste parcourt 30 km en 1 h 30 min. Quelle est sa vitesse moyenne ?
- [ ] 45 km/h
> C'est $30 \times 1{,}5$ : la distance a été multipliée par la durée.
- [ ] 30 km/h
> Ce serait 30 km en une heure.
- [x] 20 km/h
> $v = \frac{d}{t} = \frac{30}{1{,}5} = 20$ km/h.
RULE: La vitesse moyenne est la distance divisée par la durée, en heures : $v = \frac{d}{t}$.
REVIEW: Vitesse moyenne

## Q ebullition-eau | niveau 1 | 20s
Au niveau de la mer, l'eau pure bout à 100 °C.
- [x] Vrai
> À la pression normale, l'eau pure bout à 100 °C.
- [ ] Faux
> C'est vrai au niveau de la mer ; en altitude, l'eau bout à plus basse température.
RULE: La température d'ébullition dépend de la pression : 100 °C au niveau de la mer.
REVIEW: Les changements d'état

# THEME code | Programmation
COURSE: Chapitre 8, les bases de Python

## Q boucle-somme | niveau 3 | 40s
Qu'affiche ce programme ?
```python {3}
total = 0
for i in range(1, 5):
    total += i
print(total)
```
- [ ] 15
> `range(1, 5)` s'arrête avant 5 : la boucle ajoute 1, 2, 3 et 4.
- [x] 10
> $1 + 2 + 3 + 4 = 10$.
- [ ] 4
> La ligne 3 ajoute `i` à `total` à chaque tour ; elle ne compte pas les tours.
RULE: `range(a, b)` va de `a` jusqu'à `b - 1`.
REVIEW: Boucles et range

## Q concatenation | niveau 3 | 30s
En Python, que vaut `"2" + "3"` ?
- [ ] `5`
> Les guillemets font des textes, pas des nombres : rien n'est additionné.
- [ ] Une erreur
> Deux textes se joignent avec `+` ; seuls un texte et un nombre ne le peuvent pas.
- [x] `"23"`
> `+` entre deux textes les met bout à bout.
RULE: Entre deux textes, `+` les met bout à bout.
REVIEW: Les textes et leurs opérations

## Q listes-python | niveau 3 | 40s
Quelles affirmations sur les listes Python sont vraies ?
- [ ] Une liste ne peut pas contenir des valeurs de types différents
> `[1, "a", 2.5]` est une liste valide.
- [x] `append` modifie la liste elle-même
> `xs.append(4)` ajoute 4 à la fin de `xs` lui-même.
- [ ] Le premier élément a l'indice 1
> Les indices commencent à 0 : le premier élément est `xs[0]`.
- [x] `len(xs)` donne le nombre d'éléments
> `len([3, 1, 2])` vaut 3.
RULE: Les listes sont indicées à partir de 0 et se modifient sur place.
REVIEW: Les listes

## Q division-entiere | niveau 4 | 40s
Que vaut `7 // 2` en Python ?
- [ ] `3.5`
> C'est `7 / 2` : une seule barre donne le quotient exact.
- [x] `3`
> `//` garde la partie entière du quotient : $7 = 2 \times 3 + 1$.
- [ ] `4`
> `//` arrondit vers le bas, jamais vers le haut.
RULE: `//` donne le quotient arrondi vers le bas, `%` le reste.
REVIEW: La division entière
)zuv"};

}  // namespace kiv::demo
