/*
 * Checks that KeptCheck, which holds its findings between edits, agrees at each step with a full
 * check made from nothing. A draft is edited in place, the edit returns a hint about which
 * questions it touched, refresh takes both, and expect_as_full_check compares findings, groupings,
 * severities and counts with full_check. Counters show how much work a refresh did, so a result
 * that is right but was reached by checking everything again also fails. The last tests cover
 * copies, hints that do not fit, the serial numbers given to question content, and the cost of
 * typing in large papers.
 */
#include "kiv/lint/kept_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kiv/edit/operations.hpp"
#include "kiv/lint/full_check.hpp"

namespace {

using kiv::edit::Draft;
using kiv::format::Diagnostic;
using kiv::format::Question;
using kiv::lint::KeptCheck;
using kiv::lint::QuestionChange;
namespace edit = kiv::edit;
namespace format = kiv::format;

// Derives everything from `i`, so the same number gives an equal question. The cycles of 3, 4, 5
// and 6 vary the correct option, formula, rule and level, so that a paper holds different findings
// from the start.
Question make_question(int i, std::string theme) {
    Question q;
    q.id = "q" + std::to_string(i);
    q.theme_id = std::move(theme);
    std::string statement = "Which speed does ball " + std::to_string(i) + " reach?";
    // A valid formula in questions 4, 8, 12 and so on, so that formulas are examined without
    // giving a finding.
    if (i % 4 == 0) statement += " Use $v = \\sqrt{2gh}$.";
    q.blocks.push_back(format::TextBlock{statement});
    for (int k = 0; k < 4; ++k) {
        edit::add_option(q);
        // The numbers run from 10 to 23, so the four texts are distinct and equally long. Question
        // 7 has 12, 15, 18 and 21 m/s. No option stands out by length until a step makes one do
        // so.
        q.options.back().text = std::to_string(10 + k * 3 + i % 5) + " m/s";
        // The last option stays unexplained, which leaves one explanation missing in each question
        // built here.
        q.options.back().explanation = k == 3 ? "" : "Energy is conserved.";
    }
    // Falls on one of the first three options, so the fourth, which has no explanation, is not the
    // correct one.
    q.options[static_cast<std::size_t>(i % 3)].correct = true;
    q.rule = i % 5 == 0 ? "" : "Potential energy becomes kinetic energy.";
    // Runs from 0 to 5; questions 6, 12 and so on get 0 and serve as questions without a level.
    q.level = static_cast<std::uint8_t>(i % 6);
    return q;
}

// Three themes, one without a course, and `n` questions spread over them.
Draft paper_of(int n) {
    // Question numbers start at 1 and positions at 0, so position 2 holds q3. The theme is t1 when
    // the number divides by 3, else t2 or t3; twelve questions give four to each theme.
    Draft d;
    d.paper.title = "Physics";
    d.paper.lang = "en";
    d.paper.themes = {
        {"t1", "Energy", "Chapter 1", ""}, {"t2", "Speed", "", ""}, {"t3", "Mass", "Chapter 3", ""}};
    for (int i = 1; i <= n; ++i)
        d.paper.questions.push_back(make_question(i, "t" + std::to_string(1 + i % 3)));
    return d;
}

// Returns a reference into the vector, which stops being valid once a question is inserted or
// removed.
format::Question& at(Draft& d, std::size_t i) {
    return d.paper.questions[i];
}

// Expects the first block to be text, as make_question builds it; std::get throws for another kind
// of block.
std::string& statement(Draft& d, std::size_t i) {
    return std::get<format::TextBlock>(at(d, i).blocks[0]).text;
}

struct Step {
    const char* name;
    // Changes the draft and returns the hint that describes the change. A hint that named too
    // little would let the check keep outdated findings.
    std::function<QuestionChange(Draft&)> edit;
    // Counts questions whose content is checked again. A finding can still change on a question
    // that is not counted, when it depends on themes, ids or media.
    int checks;  // questions the refresh must check; -1: any number
};

// An editing road, each step as the studio makes it and with what it tells
// the check about the change.
const std::vector<Step>& road() {
    // The steps form a sequence: each starts from the draft the previous ones left, so moving,
    // adding or removing one can change what later steps test and how many checks they need.
    static const std::vector<Step> steps = {
        {"type into a statement",
         [](Draft& d) {
             statement(d, 2) += "x";
             return QuestionChange::only(2);
         },
         1},
        {"empty a statement",
         [](Draft& d) {
             statement(d, 2).clear();
             return QuestionChange::only(2);
         },
         1},
        {"write a negation",
         [](Draft& d) {
             statement(d, 2) = "Which is not a speed?";
             return QuestionChange::only(2);
         },
         1},
        {"repeat an option",
         [](Draft& d) {
             at(d, 3).options[1].text = at(d, 3).options[0].text;
             return QuestionChange::only(3);
         },
         1},
        {"blank an option",
         [](Draft& d) {
             at(d, 3).options[2].text = "  ";
             return QuestionChange::only(3);
         },
         1},
        {"all of the above",
         [](Draft& d) {
             at(d, 3).options[3].text = "All of the above";
             return QuestionChange::only(3);
         },
         1},
        {"long correct answer",
         [](Draft& d) {
             // Question 5 has its third option correct; making that one long sets it against three
             // distractors of six characters.
             auto& q = at(d, 4);
             for (auto& o : q.options)
                 if (o.correct) o.text = "A very long answer that gives itself away";
             return QuestionChange::only(4);
         },
         1},
        {"tick every option",
         [](Draft& d) {
             for (auto& o : at(d, 4).options) o.correct = true;
             return QuestionChange::only(4);
         },
         1},
        {"tick none",
         [](Draft& d) {
             for (auto& o : at(d, 4).options) o.correct = false;
             return QuestionChange::only(4);
         },
         1},
        {"fifth option",
         [](Draft& d) {
             // A fifth option next to the four from make_question, enough for TOO_MANY_OPTIONS.
             edit::add_option(at(d, 5));
             return QuestionChange::only(5);
         },
         1},
        {"remove options",
         [](Draft& d) {
             // Index 0 four times, since the remaining options move down after each removal. Of
             // the five options one is left, below the minimum of two.
             edit::remove_option(at(d, 5), 0);
             edit::remove_option(at(d, 5), 0);
             edit::remove_option(at(d, 5), 0);
             edit::remove_option(at(d, 5), 0);
             return QuestionChange::only(5);
         },
         1},
        {"announce answers",
         [](Draft& d) {
             // The question has one correct option, so announcing three makes the two numbers
             // disagree.
             at(d, 6).answers = 3;
             return QuestionChange::only(6);
         },
         1},
        {"explain all",
         [](Draft& d) {
             for (auto& o : at(d, 6).options) o.explanation = "Because.";
             return QuestionChange::only(6);
         },
         1},
        {"no rule",
         [](Draft& d) {
             at(d, 6).rule = " ";
             return QuestionChange::only(6);
         },
         1},
        {"set a level",
         [](Draft& d) {
             at(d, 7).level = 1;
             return QuestionChange::only(7);
         },
         1},
        {"set seconds",
         [](Draft& d) {
             // More than an hour for a single question, which makes the whole paper too long
             // although one question changed.
             at(d, 7).seconds = 4000;
             return QuestionChange::only(7);
         },
         1},
        {"a bad formula",
         [](Draft& d) {
             // The unclosed brace makes a refused formula, and the last `$` has no partner, so one
             // edit brings both kinds of formula finding.
             statement(d, 8) += " $\\frac{a$ and 5 $";
             return QuestionChange::only(8);
         },
         1},
        {"take an earlier id",
         [](Draft& d) {
             // Position 0 already has the id q1, so the finding belongs to position 9, the later
             // of the two.
             at(d, 9).id = "q1";
             return QuestionChange::only(9);
         },
         1},
        {"the first of two ids renamed",
         [](Draft& d) {
             // Clears the repeated id at position 9, a question the hint does not name. One check
             // is still expected, so that finding must be worked out again without checking
             // position 9.
             at(d, 0).id = "first";
             return QuestionChange::only(0);
         },
         1},
        {"back to a unique id",
         [](Draft& d) {
             at(d, 9).id = "q10";
             return QuestionChange::only(9);
         },
         1},
        {"no id, a source line",
         [](Draft& d) {
             // The source line gives the finding another way to say where the question is once its
             // id is gone.
             at(d, 10).id.clear();
             at(d, 10).source_line = 40;
             return QuestionChange::only(10);
         },
         1},
        {"an id again",
         [](Draft& d) {
             at(d, 10).id = "q11";
             return QuestionChange::only(10);
         },
         1},
        {"an unknown theme",
         [](Draft& d) {
             at(d, 11).theme_id = "nowhere";
             return QuestionChange::only(11);
         },
         1},
        {"no theme",
         [](Draft& d) {
             at(d, 11).theme_id.clear();
             return QuestionChange::only(11);
         },
         1},
        {"the theme back",
         [](Draft& d) {
             // Theme t2 has no course, so the question now lacks a place to revise until the next
             // step gives it a review.
             at(d, 11).theme_id = "t2";
             return QuestionChange::only(11);
         },
         1},
        {"a review",
         [](Draft& d) {
             at(d, 11).review = "Chapter 2";
             return QuestionChange::only(11);
         },
         1},
        {"a course for a theme",
         [](Draft& d) {
             // Clears NO_COURSE_REF on the questions of t2 while checking none: the hint says no
             // question changed, and none did.
             d.paper.themes[1].course = "Chapter 2";
             return QuestionChange::none();
         },
         0},
        {"a course taken away",
         [](Draft& d) {
             // The reverse for t1, whose questions without a review now gain the finding.
             d.paper.themes[0].course = "";
             return QuestionChange::none();
         },
         0},
        {"a theme retitled",
         [](Draft& d) {
             d.paper.themes[2].title = "Masses";
             return QuestionChange::none();
         },
         0},
        {"a theme added",
         [](Draft& d) {
             // A theme without questions brings in EMPTY_THEME.
             edit::add_theme(d.paper, "Empty");
             return QuestionChange::none();
         },
         0},
        {"a theme removed",
         [](Draft& d) {
             // The number of checks is left open because it depends on what removing a theme does
             // to the questions in it.
             edit::remove_theme(d.paper, "t3");
             return QuestionChange::any();
         },
         -1},
        {"a theme moved",
         [](Draft& d) {
             edit::move_theme(d.paper, "t2", edit::Direction::Up);
             return QuestionChange::none();
         },
         0},
        {"a missing medium",
         [](Draft& d) {
             // The path has no file yet and the description is empty, so the block gives one
             // finding from the question alone and one that depends on the media.
             at(d, 1).blocks.push_back(format::MediaBlock{"media/a.png", "", format::MediaKind::Image});
             return QuestionChange::only(1);
         },
         1},
        {"the medium added",
         [](Draft& d) {
             // Clears the missing file at position 1 though no question changed, so that finding
             // cannot be kept with the question's own.
             d.media["media/a.png"] = edit::Bytes(10, 1);
             return QuestionChange::none();
         },
         0},
        {"a heavy medium",
         [](Draft& d) {
             // Above the 5242880 bytes allowed for one file, but well below the limit for the
             // paper.
             d.media["media/b.mp4"] = edit::Bytes(6000000, 1);
             return QuestionChange::none();
         },
         0},
        {"a heavy paper",
         [](Draft& d) {
             // Brings the total to 27000010 bytes, past the 26214400 allowed for the paper.
             d.media["media/c.mp4"] = edit::Bytes(21000000, 1);
             return QuestionChange::none();
         },
         0},
        {"the medium taken away",
         [](Draft& d) {
             // Makes the block at position 1 point to a missing file again; the other two files
             // keep the paper heavy.
             d.media.erase("media/a.png");
             return QuestionChange::none();
         },
         0},
        {"a question moved up",
         [](Draft& d) {
             // The hint allows any change, yet no check is expected: questions that only moved
             // have to be recognised by their content.
             edit::move_question(d.paper, "q5", edit::Direction::Up);
             return QuestionChange::any();
         },
         0},
        {"a question moved to a theme",
         [](Draft& d) {
             edit::place_question(d.paper, "q3", "t1", std::nullopt);
             return QuestionChange::any();
         },
         -1},
        {"a question deleted",
         [](Draft& d) {
             // The others move down one place, and their kept results must move with them.
             edit::remove_question(d.paper, "q7");
             return QuestionChange::any();
         },
         0},
        {"a question duplicated",
         [](Draft& d) {
             // The copy counts as new content, while the question it came from is not checked
             // again.
             edit::copy_question(d.paper, "q8");
             return QuestionChange::any();
         },
         1},
        {"a question added",
         [](Draft& d) {
             edit::new_question_in_theme(d.paper, "t1");
             return QuestionChange::any();
         },
         1},
        {"two questions before one refresh",
         [](Draft& d) {
             // Two edits with one refresh, so their hints are joined; passing the second alone
             // would leave position 1 outdated.
             statement(d, 1) += "?";
             statement(d, 2) += "?";
             return QuestionChange::only(1).and_then(QuestionChange::only(2));
         },
         2},
        {"the same question twice",
         [](Draft& d) {
             // Joining a hint with itself must still mean one question, not a change to any of
             // them.
             statement(d, 3) += "a";
             statement(d, 3) += "b";
             return QuestionChange::only(3).and_then(QuestionChange::only(3));
         },
         1},
        {"an edit that changes nothing", [](Draft&) { return QuestionChange::only(4); }, 0},
        {"no title",
         [](Draft& d) {
             d.paper.title = " ";
             return QuestionChange::none();
         },
         0},
        {"a description with a bad formula",
         [](Draft& d) {
             // The formula finding is about the paper, so a broken description costs no question
             // check.
             d.paper.description = "See $\\frac{1$.";
             return QuestionChange::none();
         },
         0},
        {"a short duration",
         [](Draft& d) {
             // One announced minute is far below what the questions need, which gives
             // DURATION_MISMATCH.
             d.paper.duration = 1;
             return QuestionChange::none();
         },
         0},
        {"every correct answer first",
         [](Draft& d) {
             // Puts all the correct answers at the first position, for ANSWER_POSITION_BIAS.
             // Questions already in that state do not change, hence the open number of checks.
             for (auto& q : d.paper.questions)
                 for (std::size_t k = 0; k < q.options.size(); ++k) q.options[k].correct = k == 0;
             return QuestionChange::any();
         },
         -1},
        {"every question gone",
         [](Draft& d) {
             // Leaves NO_QUESTION and takes the totals back to nothing; the next steps show that
             // counting starts again correctly from there.
             d.paper.questions.clear();
             return QuestionChange::any();
         },
         0},
        {"one question back",
         [](Draft& d) {
             d.paper.questions.push_back(make_question(40, "t1"));
             return QuestionChange::any();
         },
         1},
        {"ten questions back",
         [](Draft& d) {
             // Ten new questions and ten checks: the one added in the previous step must be
             // reused.
             for (int i = 41; i < 51; ++i) d.paper.questions.push_back(make_question(i, "t2"));
             return QuestionChange::any();
         },
         10},
    };
    return steps;
}

// A question can be located by its id or by a line, so both kinds are left out of the findings
// about the paper.
bool is_at_question(const Diagnostic& d) {
    return std::holds_alternative<format::AtQuestion>(d.location) ||
           std::holds_alternative<format::AtLine>(d.location);
}

// The check hands out pointers to its findings; copying what they point to lets two lists be
// compared by content.
std::vector<Diagnostic> values(const std::vector<const Diagnostic*>& found) {
    std::vector<Diagnostic> out;
    for (const auto* d : found) out.push_back(*d);
    return out;
}

// The kept findings, per question and about the paper, against full_check.
void expect_as_full_check(const KeptCheck& kept, const Draft& d, const char* step) {
    const auto full = kiv::lint::full_check(d);
    // An assertion that fails here leaves this function only, so the calling test goes on to its
    // next step.
    ASSERT_EQ(kept.findings(), full) << step;

    std::vector<Diagnostic> paper;
    for (const auto& f : full)
        if (!is_at_question(f)) paper.push_back(f);
    EXPECT_EQ(values(kept.about_paper()), paper) << step;

    bool distinct = true;
    for (std::size_t i = 0; i < d.paper.questions.size(); ++i) {
        const auto& q = d.paper.questions[i];
        // Once an empty or repeated id is met, this stays false for the remaining questions. Only
        // earlier questions are searched, which is enough to find each pair.
        distinct = distinct && !q.id.empty() &&
                   std::none_of(d.paper.questions.begin(),
                                d.paper.questions.begin() + static_cast<std::ptrdiff_t>(i),
                                [&](const Question& o) { return o.id == q.id; });
        // The question counts itself, so 1 means that its id is unique.
        const auto same_id = std::count_if(d.paper.questions.begin(), d.paper.questions.end(),
                                           [&](const Question& o) { return o.id == q.id; });
        if (q.id.empty() || same_id > 1) continue;  // findings only a position tells apart
        std::vector<Diagnostic> mine;
        for (const auto& f : full)
            if (const auto* where = std::get_if<format::AtQuestion>(&f.location); where && where->id == q.id)
                mine.push_back(f);
        EXPECT_EQ(values(kept.at_question(i)), mine) << step << ", question " << q.id;
        std::optional<format::Severity> worst;
        // Takes the smallest value as the worst, which relies on Severity being declared from
        // Error down to Info. With no finding the result stays empty, and worst_at must then be
        // empty too.
        for (const auto& f : mine)
            if (!worst || f.severity < *worst) worst = f.severity;
        EXPECT_EQ(kept.worst_at(i), worst) << step << ", question " << q.id;
    }
    EXPECT_EQ(kept.ids_distinct(), distinct) << step;
    for (const auto severity : {format::Severity::Error, format::Severity::Warning, format::Severity::Info}) {
        const auto expected =
            std::count_if(full.begin(), full.end(), [&](const auto& f) { return f.severity == severity; });
        EXPECT_EQ(kept.count(severity), static_cast<std::size_t>(expected)) << step;
    }
}

TEST(KeptCheck, EqualsTheFullCheckAlongAnEditingRoad) {
    Draft d = paper_of(12);
    KeptCheck kept;
    // Without a hint the first refresh has nothing to reuse, so all twelve questions are checked.
    kept.refresh(d);
    EXPECT_EQ(kept.questions_checked(), 12u);
    expect_as_full_check(kept, d, "first refresh");
    std::set<std::string> seen;
    for (const Step& step : road()) {
        const std::size_t before = kept.questions_checked();
        // The edit runs while the arguments are evaluated, before the body of refresh, which
        // therefore works on the changed draft.
        kept.refresh(d, step.edit(d));
        if (step.checks >= 0) {
            EXPECT_EQ(kept.questions_checked() - before, static_cast<std::size_t>(step.checks)) << step.name;
        }
        expect_as_full_check(kept, d, step.name);
        // Collected over all the steps, because many findings last for a step or two and are gone
        // by the end.
        for (const auto& f : kept.findings()) seen.insert(f.code);
    }
    // The road goes past the findings that need more than the question itself.
    for (const char* code : {"DUPLICATE_QUESTION_ID",
                             "QUESTION_WITHOUT_ID",
                             "UNKNOWN_THEME",
                             "NO_COURSE_REF",
                             "QUESTION_WITHOUT_THEME",
                             "EMPTY_THEME",
                             "THIN_THEME",
                             "MEDIA_NOT_FOUND",
                             "HEAVY_MEDIA",
                             "HEAVY_PAPER",
                             "NO_TITLE",
                             "NO_QUESTION",
                             "BAD_FORMULA",
                             "DURATION_MISMATCH",
                             "TOO_LONG",
                             "LENGTH_RANK_BIAS",
                             "ANSWER_POSITION_BIAS",
                             "LEVEL_MISSING",
                             "TOO_MANY_OPTIONS",
                             "TOO_FEW_OPTIONS",
                             "LENGTH_BIAS"})
        EXPECT_TRUE(seen.contains(code)) << code;
}

TEST(KeptCheck, ACopyGoesOnFromWhereItWas) {
    Draft d = paper_of(12);
    KeptCheck kept;
    kept.refresh(d);
    KeptCheck copy = kept;
    // The original is not refreshed again; the copy has to continue from the kept results it took
    // over, not from those of `kept`.
    statement(d, 0) = "";
    copy.refresh(d, QuestionChange::only(0));
    expect_as_full_check(copy, d, "copy");
    // Moving must carry the kept results along as well, or the one-question hint that follows
    // would not be enough.
    KeptCheck moved = std::move(copy);
    statement(d, 0) = "What now?";
    moved.refresh(d, QuestionChange::only(0));
    expect_as_full_check(moved, d, "moved");
}

TEST(KeptCheck, AHintThatNoLongerFitsIsTakenAsAnyChange) {
    Draft d = paper_of(12);
    KeptCheck kept;
    kept.refresh(d);
    // Eleven questions remain, so a hint naming only position 3 cannot be the whole truth: all
    // positions have shifted. The check must notice the different count and compare everything.
    d.paper.questions.erase(d.paper.questions.begin());
    kept.refresh(d, QuestionChange::only(3));
    expect_as_full_check(kept, d, "a question fewer");
    // The position does not exist; the call must neither read past the end nor lose a finding.
    kept.refresh(d, QuestionChange::only(500));
    expect_as_full_check(kept, d, "past the end");
}

TEST(KeptCheck, ContentSerialFollowsTheQuestionsContent) {
    Draft d = paper_of(12);
    KeptCheck kept;
    kept.refresh(d);
    const auto first = kept.content_serial(0), second = kept.content_serial(1);
    EXPECT_NE(first, second);
    statement(d, 1) += "!";
    kept.refresh(d, QuestionChange::only(1));
    EXPECT_EQ(kept.content_serial(0), first);
    EXPECT_NE(kept.content_serial(1), second);
    // The contents trade places, so the serial first seen at position 0 has to turn up at position
    // 1.
    std::swap(d.paper.questions[0], d.paper.questions[1]);
    kept.refresh(d, QuestionChange::any());
    EXPECT_EQ(kept.content_serial(1), first);  // moved, not changed
    // Past the last question the answer is 0, which the caller can take as "no content".
    EXPECT_EQ(kept.content_serial(99), 0u);

    // A check made afresh (a paper imported or opened replaces the working
    // state) never hands out a number that an earlier check gave to other
    // content: what was drawn from that content would be taken as current.
    Draft other = paper_of(12);
    // Only the first question differs; the other eleven equal those of the first paper as built.
    // Their serials must differ too, since all 144 pairs are compared.
    statement(other, 0) = "Another paper's first question?";
    KeptCheck fresh;
    fresh.refresh(other);
    for (std::size_t i = 0; i < 12; ++i)
        for (std::size_t j = 0; j < 12; ++j)
            EXPECT_NE(fresh.content_serial(i), kept.content_serial(j)) << i << " " << j;
}

// A paper may hold the same question twice (pasted, or imported twice).
// Whatever the edit, the serial at a position stays exactly when the content
// there stayed, and a serial seen before only ever comes back with the
// content it was given to.
TEST(KeptCheck, ContentSerialStaysWithItsPositionWhenTwoQuestionsAreAlike) {
    struct Edit {
        const char* name;
        std::function<QuestionChange(Draft&)> apply;
    };
    // Several edits give the broad hint where a narrow one would do, so that the check has to find
    // out by itself which of two equal questions is which.
    const std::vector<Edit> edits = {
        {"type into another question",
         [](Draft& d) {
             statement(d, 0) += "!";
             return QuestionChange::any();
         }},
        {"type into another question, told as such",
         [](Draft& d) {
             statement(d, 5) += "?";
             return QuestionChange::only(5);
         }},
        {"add a question at the end",
         [](Draft& d) {
             d.paper.questions.push_back(make_question(40, "t1"));
             return QuestionChange::any();
         }},
        {"remove the last question",
         [](Draft& d) {
             d.paper.questions.pop_back();
             return QuestionChange::any();
         }},
        {"a question added in front",
         [](Draft& d) {
             // Shifts everything by one. Position 3 held the second of the pair and now holds the
             // first; the content is equal, so its serial has to stay.
             d.paper.questions.insert(d.paper.questions.begin(), make_question(41, "t2"));
             return QuestionChange::any();
         }},
        {"a settings change",
         [](Draft& d) {
             d.paper.title = "Mechanics";
             return QuestionChange::none();
         }},
        {"the questions taken again as they are",
         [](Draft&) { return QuestionChange::any(); }},
        {"the first of the two edited",
         [](Draft& d) {
             statement(d, 3) += " (again)";
             return QuestionChange::any();
         }},
        {"and made alike again",
         [](Draft& d) {
             // Returns position 3 to content seen before, which may bring back an old serial or a
             // new one, but not one given to other content.
             at(d, 3) = at(d, 4);
             return QuestionChange::any();
         }},
        {"a third one alike",
         [](Draft& d) {
             // Inserts a copy of an element of the same vector, which std::vector::insert handles
             // for a single value. Positions 1, 4 and 5 are then alike.
             d.paper.questions.insert(d.paper.questions.begin() + 1, at(d, 4));
             return QuestionChange::any();
         }},
    };
    Draft d = paper_of(6);
    // Positions 2 and 3 hold the same question, 3 and 4 after the insertion
    // in front.
    at(d, 3) = at(d, 2);
    KeptCheck kept;
    kept.refresh(d);
    std::vector<std::pair<std::uint64_t, Question>> given;  // every serial seen, with its content
    // Records a serial with its content the first time it appears, and later requires that the
    // same serial comes with equal content. Equal content may have several serials.
    const auto note = [&]() {
        for (std::size_t i = 0; i < d.paper.questions.size(); ++i) {
            const std::uint64_t serial = kept.content_serial(i);
            const auto seen = std::find_if(given.begin(), given.end(),
                                           [&](const auto& g) { return g.first == serial; });
            if (seen == given.end())
                given.emplace_back(serial, at(d, i));
            else
                EXPECT_TRUE(seen->second == at(d, i)) << "serial " << serial << " at " << i;
        }
    };
    note();
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const std::vector<Question> before = d.paper.questions;
        std::vector<std::uint64_t> serials;
        // Read before the edit runs, because the refresh below replaces them.
        for (std::size_t i = 0; i < before.size(); ++i) serials.push_back(kept.content_serial(i));
        kept.refresh(d, e.apply(d));
        // Compares the positions that exist both before and after; those gained or lost have no
        // counterpart.
        for (std::size_t i = 0; i < std::min(before.size(), d.paper.questions.size()); ++i) {
            if (before[i] == at(d, i))
                EXPECT_EQ(kept.content_serial(i), serials[i]) << "position " << i;
            else
                EXPECT_NE(kept.content_serial(i), serials[i]) << "position " << i;
        }
        note();
        expect_as_full_check(kept, d, e.name);
    }
}

// The work of one keystroke does not grow with the paper: at 100 and 800
// questions, typing reads and checks the one question typed into, and
// neither a move nor a settings change checks any.
TEST(KeptCheck, TypingChecksOneQuestionWhateverThePapersSize) {
    for (const int n : {100, 800}) {
        Draft d = paper_of(n);
        KeptCheck kept;
        kept.refresh(d);
        ASSERT_EQ(kept.questions_checked(), static_cast<std::size_t>(n));
        // Taken after the first refresh, which had to read the whole paper, so that the difference
        // covers the typing alone.
        const std::size_t read = kept.questions_read();
        const std::size_t typed = static_cast<std::size_t>(n / 2);
        // One refresh per typed character, as in the editor: twenty refreshes may add twenty
        // checks, giving 120 for the small paper and 820 for the large one.
        for (int k = 0; k < 20; ++k) {
            statement(d, typed) += "a";
            kept.refresh(d, QuestionChange::only(typed));
        }
        EXPECT_EQ(kept.questions_checked(), static_cast<std::size_t>(n) + 20) << n;
        // Nor did it read the others.
        EXPECT_EQ(kept.questions_read() - read, 20u) << n;
        // The broad hint may cause more questions to be read, so from here on only the number
        // checked is compared, and it must not rise.
        edit::move_question(d.paper, d.paper.questions[typed].id, edit::Direction::Up);
        kept.refresh(d, QuestionChange::any());
        d.paper.title += " 2";
        kept.refresh(d, QuestionChange::none());
        EXPECT_EQ(kept.questions_checked(), static_cast<std::size_t>(n) + 20) << n;
        // Confirms that the work saved did not cost a finding, after the typing, the move and the
        // new title together.
        expect_as_full_check(kept, d, "after typing");
    }
}

}  // namespace
