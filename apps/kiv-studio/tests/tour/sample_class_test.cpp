// The sample class as the studio opens it, and which papers leaving the tour
// replaces without asking.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include <kiv/crypto/copy.hpp>
#include <kiv/demo/bundle.hpp>
#include <kiv/demo/recognise.hpp>
#include <kiv/edit/paper.hpp>

#include "app.hpp"
#include "tour/sample_class.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio;

// Builds the sample class in English and in French with build_demo_class, then checks that its
// draft, its sealed package and its 32 copies belong together and that a second build gives the
// same result. The correction half then goes through compute_class_analysis, and the findings are
// compared with the anchors that demo_scenario derives from the draft half, so the expected ids
// and names follow the sample paper. A separate table of drafts pins down which papers
// is_sample_or_changed_sample accepts for replacement without a question.
TEST(SampleClass, OpensThePackageAndTheThirtyTwoCopiesInEachLanguage) {
    for (const Lang lang : {Lang::En, Lang::Fr}) {
        SCOPED_TRACE(lang == Lang::Fr ? "fr" : "en");
        auto sample = build_demo_class(lang);
        ASSERT_TRUE(sample.has_value()) << sample.error();
        const CorrectionSet& set = sample->correction;
        ASSERT_TRUE(set.package.has_value());
        EXPECT_EQ(set.copies.size(), 32u);
        EXPECT_TRUE(set.waiting.empty());
        EXPECT_TRUE(set.refused.empty());
        EXPECT_TRUE(set.decisions.empty());
        // The paper in the editor is the one the package was sealed from.
        EXPECT_TRUE(
            demo::matches_builtin(sample->draft, demo::demo_paper_for(lang == Lang::Fr ? "fr" : "en")));
        EXPECT_EQ(sample->draft.paper.lang, lang == Lang::Fr ? "fr" : "en");
        EXPECT_EQ(set.package->paper.title, sample->draft.paper.title);
        EXPECT_EQ(set.package->paper.questions.size(), sample->draft.paper.questions.size());
        EXPECT_TRUE(demo::is_sample_paper(sample->draft));
    }
}

// Drafts and corrections are compared as whole values, so nothing that changes from run to run,
// such as a clock reading or a random id, may enter either of them.
TEST(SampleClass, TwoBuildsAreTheSame) {
    auto a = build_demo_class(Lang::En);
    auto b = build_demo_class(Lang::En);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->draft, b->draft);
    EXPECT_EQ(a->correction, b->correction);
    auto fr = build_demo_class(Lang::Fr);
    ASSERT_TRUE(fr);
    // The two languages must yield distinct packages, so the id cannot be a constant shared by
    // both.
    EXPECT_NE(fr->correction.package->package_id, a->correction.package->package_id);
}

edit::Draft demo_draft() {
    return demo::load_builtin_paper(demo::DEMO_PAPER_EN);
}

// The rows together fix the rule: under an unchanged title and language, a sample paper with
// edited or added questions still counts as a sample. A new title or another language makes it the
// user's own work, and so does any statement or medium put into a new paper.
TEST(SampleClass, LeavingAsksOnlyAboutOwnWork) {
    struct Case {
        const char* what;
        std::function<edit::Draft()> draft;
        bool replaced_without_asking;
    };
    // Each row holds a function instead of a draft, so the papers are built one by one in the loop
    // below, where the row's text labels a failure.
    const Case cases[] = {
        {"an empty new paper", [] { return edit::new_paper("New paper", "en"); }, true},
        {"the demo paper", demo_draft, true},
        {"the French tour paper", [] { return demo::load_builtin_paper(demo::TOUR_PAPER_FR); }, true},
        {"a model paper", [] { return demo::load_builtin_paper(demo::MODEL_PAPERS[3].paper); }, true},
        {"the demo paper with a statement changed",
         [] {
             auto d = demo_draft();
             // This replaces the whole block list of the first question and leaves title and
             // language alone, which is why the answer stays true.
             d.paper.questions[0].blocks = {format::TextBlock{"My own statement"}};
             return d;
         },
         true},
        {"the demo paper with a question added",
         [] {
             auto d = demo_draft();
             // The copy carries the id of the first question, so the next line gives it one of its
             // own.
             d.paper.questions.push_back(d.paper.questions.front());
             d.paper.questions.back().id = "mine";
             return d;
         },
         true},
        {"the demo paper renamed",
         [] {
             auto d = demo_draft();
             d.paper.title = "Mid-term test";
             return d;
         },
         false},
        {"the English demo paper's title on a French paper",
         [] {
             auto d = demo_draft();
             // The title is still that of the English demo paper, which shows that a matching
             // title is not enough once the language differs.
             d.paper.lang = "fr";
             d.paper.questions[0].blocks = {format::TextBlock{"Ma question"}};
             return d;
         },
         false},
        {"a new paper with a question written",
         [] {
             auto d = edit::new_paper("New paper", "en");
             d.paper.questions[0].blocks = {format::TextBlock{"What is 2 + 2?"}};
             return d;
         },
         false},
        {"a new paper with only a picture",
         [] {
             auto d = edit::new_paper("New paper", "en");
             // No block refers to this entry: a medium in the draft's table is enough to make the
             // paper own work.
             d.media["media/a.png"] = {1, 2, 3};
             return d;
         },
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_sample_or_changed_sample(c.draft()), c.replaced_without_asking) << c.what;
}

}  // namespace

namespace {

// Copies out the items of a variant list that hold a T, in their original order. The result is
// empty when there are none, so callers check the size before they index.
template <class T, class V>
std::vector<T> all_of_kind(const std::vector<V>& items) {
    std::vector<T> out;
    for (const auto& v : items)
        if (const auto* t = std::get_if<T>(&v)) out.push_back(*t);
    return out;
}

// What the class report shows of the sample class, as the studio analyses it.
TEST(SampleClass, TheReportShowsTheKeyToCheckTheConfusionAndTheCopyAnomalies) {
    for (const Lang lang : {Lang::En, Lang::Fr}) {
        SCOPED_TRACE(lang == Lang::Fr ? "fr" : "en");
        auto sample = build_demo_class(lang);
        ASSERT_TRUE(sample);
        // Taken from the draft of the language under test, because ids and names may differ
        // between the two papers.
        const auto anchors = demo::demo_scenario(sample->draft.paper);
        ASSERT_TRUE(anchors);
        const auto analysed = compute_class_analysis(sample->correction);
        ASSERT_TRUE(analysed);
        const auto& a = analysed->analysis;
        EXPECT_EQ(a.rows.size(), 32u);

        const auto keys = all_of_kind<analysis::KeyToCheck>(a.findings);
        ASSERT_FALSE(keys.empty());
        // Only the first key finding is pinned to the scenario; further ones may follow it.
        EXPECT_EQ(keys.front().question_id, anchors->key_question_id);
        EXPECT_EQ(keys.front().rival_option_id, anchors->key_option_id);

        const auto confusions = all_of_kind<analysis::SharedConfusion>(a.findings);
        // The planted confusion may stand anywhere in the list and may have others beside it.
        EXPECT_TRUE(std::any_of(confusions.begin(), confusions.end(), [&](const auto& c) {
            return c.question_id == anchors->confusion_question_id &&
                   c.option_id == anchors->confusion_option_id;
        }));

        const auto identical = all_of_kind<analysis::IdenticalAnswers>(a.anomalies);
        ASSERT_EQ(identical.size(), 1u);
        // std::minmax puts each pair of names in order, so it does not matter which of the two
        // copies the analysis lists first.
        EXPECT_EQ(std::minmax(identical[0].first_name, identical[0].second_name),
                  std::minmax(anchors->identical_first, anchors->identical_second));
        const auto exits = all_of_kind<analysis::WindowExits>(a.anomalies);
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(exits[0].name, anchors->window_leaver);
        const auto late = all_of_kind<analysis::Overtime>(a.anomalies);
        ASSERT_EQ(late.size(), 1u);
        EXPECT_EQ(late[0].name, anchors->late_candidate);
        EXPECT_TRUE(all_of_kind<analysis::AnotherPaper>(a.anomalies).empty());
    }
}

}  // namespace
