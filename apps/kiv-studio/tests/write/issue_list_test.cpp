// Issue rows read against the interface tables of both languages.
#include <gtest/gtest.h>

#include "write/issue_list.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio;

// Builds issue rows from validator findings and checks their wording against the interface tables
// of both languages. no_rule supplies a warning whose backquoted keyword must come out as the name
// of an editor field. The first test reads whole rows, the second the message and the place one by
// one.
format::Diagnostic no_rule() {
    format::Diagnostic d;
    d.location = format::AtQuestion{"q-3"};
    d.en = "No rule to remember: add `RULE:`.";
    d.fr = "Aucune règle à retenir : ajoutez `RULE:`.";
    d.code = "NO_RULE";
    d.severity = format::Severity::Warning;
    return d;
}

TEST(IssueRows, PlaceMessageAndLevelFromTheTables) {
    const std::vector<format::Diagnostic> findings{no_rule()};
    const auto en = build_issue_rows(findings, texts_for(Lang::En), Places::Shown);
    ASSERT_EQ(en.size(), 1u);
    EXPECT_EQ(en[0].place, "question q-3: ");
    EXPECT_EQ(en[0].message, "No rule to remember: fill in “Rule to remember”.");
    EXPECT_EQ(en[0].severity_class, "warning");
    EXPECT_EQ(en[0].severity_label, "Warning");
    EXPECT_EQ(en[0].code, "NO_RULE");
    // Hiding places empties only that column; message and level are still filled.
    const auto fr = build_issue_rows(findings, texts_for(Lang::Fr), Places::Hidden);
    EXPECT_EQ(fr[0].place, "");
    EXPECT_EQ(fr[0].message, "Aucune règle à retenir : remplissez « Règle à retenir ».");
    EXPECT_EQ(fr[0].severity_label, "Avertissement");
}

TEST(IssueRows, HintsNameTheTablesFields) {
    format::Diagnostic d = no_rule();
    // One message carries two tips, and each is replaced on its own. The alternative of `COURSE:`
    // or `REVIEW:` turns into a single hint that covers both.
    d.en = "x: add `COURSE:` to the theme or `REVIEW:` to the question; add `title:` to the header.";
    d.fr = "x : ajoutez de `level 1` à `level 5`.";
    EXPECT_EQ(
        issue_message(texts_for(Lang::En), d),
        "x: fill in “Where to revise” under the question, or the theme's in Settings; fill in “Title of the "
        "paper” in Settings.");
    EXPECT_EQ(issue_message(texts_for(Lang::Fr), d), "x : choisissez-le dans « Niveau ».");
    d.location = format::AtLine{12};
    EXPECT_EQ(issue_place(texts_for(Lang::Fr), d), "ligne 12 : ");
    d.location = format::Nowhere{};
    EXPECT_EQ(issue_place(texts_for(Lang::En), d), "paper: ");
}

}  // namespace
