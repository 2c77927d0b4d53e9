/*
 * Checks the publishing library on small papers built in memory: which lint findings block
 * publishing, which formulas go with the answer key, how errors read as text, and what the summary
 * reports. The tests that need a paper get it from one builder and change only the fields they are
 * about. Formula results pass through a second helper that decodes the packed table into plain
 * pairs, so that a whole table is compared at once.
 */
#include "kiv/publish/publish.hpp"

#include <gtest/gtest.h>

#include "kiv/format/tokens.hpp"

namespace {

using kiv::format::Paper;
using kiv::publish::PublishError;

// Builds a paper with one question whose description already holds the inline formula d, so a case
// can repeat that formula without setting it up.
Paper paper_with(std::string statement, std::string option, std::string explanation) {
    Paper p;
    p.title = "T";
    p.description = "Intro $d$";
    p.themes.push_back({"t", "T", "", ""});
    kiv::format::Question q;
    q.id = "q1";
    q.theme_id = "t";
    q.blocks.push_back(kiv::format::TextBlock{std::move(statement)});
    // The explanation belongs to the first option, the only correct one; clearing that flag leaves
    // the question with no correct answer.
    q.options = {{"q1-o1", std::move(option), std::move(explanation), true}, {"q1-o2", "b", "", false}};
    p.questions.push_back(q);
    return p;
}

// Flattens the entries to (display, source) pairs in table order; no entry at all gives an empty
// table. The MathML is only checked to be non-empty, so its exact form may change.
std::vector<std::pair<bool, std::string>> table_of(const std::vector<kiv::format::MediaEntry>& entries) {
    if (entries.empty()) return {};
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "formulas.mathml");
    const auto table = kiv::format::decode_formula_table(entries[0].data);
    EXPECT_TRUE(table.has_value());
    std::vector<std::pair<bool, std::string>> out;
    for (const auto& f : *table) {
        EXPECT_FALSE(f.mathml.empty());
        out.emplace_back(f.display, f.source);
    }
    return out;
}

TEST(LintErrors, OnlyErrorsBlock) {
    Paper p = paper_with("Which?", "a", "");
    EXPECT_TRUE(kiv::publish::lint_errors(p).empty());  // warnings and notes only
    p.title = "";
    p.questions[0].options[0].correct = false;
    const auto errors = kiv::publish::lint_errors(p);
    // An assertion that ends the test here, because the lines below index both elements.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].code, "NO_TITLE");
    EXPECT_EQ(errors[1].code, "NO_CORRECT_OPTION");
}

TEST(AnswerKeyFormulas, OnlyWhatTheExamTextsLack) {
    using Table = std::vector<std::pair<bool, std::string>>;
    struct Case {
        const char* what;
        Paper paper;
        Table table;
    };
    // A formula counts as the same only if source and display mode both match: $$x$$ is listed
    // although the statement has $x$. Repeats collapse in order of first appearance, so z, z, w
    // gives z, w.
    const Case cases[] = {
        {"no formula in explanations", paper_with("Which $x$?", "a", "plain"), {}},
        {"already in the statement", paper_with("Which $x$?", "a", "see $x$"), {}},
        {"already in an option", paper_with("Which?", "$y$", "see $y$"), {}},
        {"already in the description", paper_with("Which?", "a", "see $d$"), {}},
        {"displayed in the explanation", paper_with("Which $x$?", "a", "see $$x$$"), {{true, "x"}}},
        {"only in the explanation",
         paper_with("Which?", "a", "see $z$ and $z$ and $w$"),
         {{false, "z"}, {false, "w"}}},
        {"a refused formula is left out",
         paper_with("Which?", "a", "$\\nosuchcommand$ and $v$"),
         {{false, "v"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table_of(kiv::publish::answer_key_formula_entries(c.paper)), c.table) << c.what;
}

TEST(FmtPublishError, Texts) {
    // Default diagnostics are enough, as the message uses only their number.
    std::vector<kiv::format::Diagnostic> three(3);
    EXPECT_EQ(kiv::publish::fmt_publish_error(PublishError{kiv::publish::ErrorCount{three}}),
              "the paper has 3 error(s): fix them before publishing");
    EXPECT_EQ(
        kiv::publish::fmt_publish_error(PublishError{kiv::publish::Read{"media/a.png", "missing"}}),
        "cannot read media/a.png: missing");
    // Compared with the crypto library's own text, so rewording it there does not break this test.
    const auto crypto = kiv::crypto::CryptoError::wrong_secret();
    EXPECT_EQ(kiv::publish::fmt_publish_error(PublishError{kiv::publish::Crypto{crypto}}),
              kiv::crypto::crypto_error_text(crypto));
}

TEST(PublishedSummary, FromPaperAndPackage) {
    Paper p = paper_with("Which?", "a", "");
    p.duration = 45;
    kiv::publish::PublishedPackage published;
    published.fingerprint = "ABCD-EFGH-JKMN-PQRS";
    published.opening_code = "1234-5678-9ABC";
    published.end_code = "ZZZZ-ZZZZ-ZZZZ";
    const auto s = kiv::publish::published_summary(p, published);
    EXPECT_EQ(s.title, "T");
    EXPECT_EQ(s.fingerprint, "ABCD-EFGH-JKMN-PQRS");
    EXPECT_EQ(s.opening_code, "1234-5678-9ABC");
    EXPECT_EQ(s.question_count, 1u);
    EXPECT_EQ(s.duration, 45u);
    EXPECT_FALSE(s.practice);
    EXPECT_TRUE(s.has_end_code);

    // No codes are set here, so the opening code must come out as absent, not as an empty string.
    kiv::publish::PublishedPackage practice;
    practice.practice = true;
    const auto t = kiv::publish::published_summary(p, practice);
    EXPECT_TRUE(t.practice);
    EXPECT_FALSE(t.has_end_code);
    EXPECT_EQ(t.opening_code, std::nullopt);
}

}  // namespace
