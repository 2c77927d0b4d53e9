/*
 * Pins the text helpers of kiv::lint by calling each on short French and English strings and
 * comparing the exact result. The tests share no state, so their order does not matter. The
 * strings sit at the edges: accents, bytes that are not UTF-8, typographic apostrophes, several
 * sentences in one text.
 */
#include "kiv/lint/text.hpp"

#include <gtest/gtest.h>

namespace {

using kiv::lint::contains_word;

TEST(ContainsWord, WholeWordsOnly) {
    struct Case {
        const char* text;
        const char* word;
        bool found;
    };
    // A letter touching the word spoils the match, accented and Greek ones included, while a
    // digit, underscore, apostrophe or broken byte does not. In "xpas pas" the first hit is
    // rejected and the search must go on to the second.
    const Case cases[] = {
        {"ne pas oublier", "pas", true},
        {"(pas)", "pas", true},
        {"pas2", "pas", true},
        {"pasta", "pas", false},
        {"repas", "pas", false},
        {"épas", "pas", false},
        {"aucune", "aucun", false},
        {"xpas pas", "pas", true},
        {"l'pas_", "pas", true},
        {"", "pas", false},
        {"pas", "", false},
        {"\xff"
         "pas",
         "pas", true},
        {"Πpas", "pas", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contains_word(c.text, c.word), c.found) << c.text << " / " << c.word;
}

TEST(QuestionSentences, OnlySentencesEndingWithAQuestionMark) {
    EXPECT_EQ(kiv::lint::question_sentences("Voici le code. Que vaut x ?\nEt y ?"), "Que vaut x ? Et y ? ");
    // The dot inside 2.5 ends a sentence too, so the question starts at the 5.
    EXPECT_EQ(kiv::lint::question_sentences("Soit x = 2.5 : que vaut x ?"), "5 : que vaut x ? ");
    EXPECT_EQ(kiv::lint::question_sentences("Complete the sentence."), "");
    EXPECT_EQ(kiv::lint::question_sentences("Why? Really! trailing"), "Why? ");
}

TEST(UnemphasizedNegation, ListOrderAndEmphasis) {
    using kiv::lint::unemphasized_negation;
    EXPECT_EQ(unemphasized_negation("Which answer is not correct?"), "not");
    EXPECT_EQ(unemphasized_negation("Which answer is NOT correct?"), std::nullopt);
    EXPECT_EQ(unemphasized_negation("Which answer is **not** correct?"), std::nullopt);
    EXPECT_EQ(unemphasized_negation("Quelle réponse n'est pas juste ?"), "pas");
    // The capital NOT of the first question also silences the plain never of the second, which is
    // reported when it stands alone.
    EXPECT_EQ(unemphasized_negation("Which is NOT true? Which one never fails?"), std::nullopt);
    EXPECT_EQ(unemphasized_negation("Which one never fails?"), "never");
    EXPECT_EQ(unemphasized_negation("Quelle est la bonne ?"), std::nullopt);
}

TEST(IsVagueQuestion, NormalisedEnding) {
    EXPECT_TRUE(kiv::lint::is_vague_question("Que se passe-t-il ?"));
    EXPECT_TRUE(kiv::lint::is_vague_question("Qu\xE2\x80\x99obtient-on ?"));
    EXPECT_TRUE(kiv::lint::is_vague_question("Quel est le RÉSULTAT ? "));
    EXPECT_TRUE(kiv::lint::is_vague_question("x = 1; What happens?"));
    EXPECT_FALSE(kiv::lint::is_vague_question("What happens when x is 0?"));
}

TEST(IsMetaOption, NormalisedStart) {
    EXPECT_TRUE(kiv::lint::is_meta_option("  All of the above."));
    EXPECT_TRUE(kiv::lint::is_meta_option("Aucune de ces réponses n'est juste"));
    EXPECT_TRUE(kiv::lint::is_meta_option("NONE OF THESE"));
    EXPECT_FALSE(kiv::lint::is_meta_option("Above all, nothing"));
}

TEST(TextHelpers, WhitespaceAndApostrophes) {
    EXPECT_EQ(kiv::lint::remove_whitespace(" a\tb\u00a0c\u3000d\n"), "abcd");
    EXPECT_EQ(kiv::lint::straighten_apostrophes("l\u2019eau d\u2019ici"), "l'eau d'ici");
    EXPECT_EQ(kiv::lint::remove_whitespace("\xff x"), "\xffx");
}

}  // namespace
