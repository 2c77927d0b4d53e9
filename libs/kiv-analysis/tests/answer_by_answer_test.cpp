// The class analysis reads each answer once and counts the picks through the
// option positions grading found. Here its figures are held equal to those
// worked out answer by answer from the public pieces, on a table of classes:
// each row's grade against its class answers graded alone, each option's
// picks counted by id, the identical copies compared pair by pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "choices.hpp"
#include "fixtures.hpp"
#include "kiv/analysis/stats.hpp"

namespace {

using namespace kiv::analysis;
using namespace kiv::analysis::testing;
using kiv::format::CopyAnswer;
using kiv::format::CopyRecord;
using kiv::format::Paper;
using kiv::format::Question;
using kiv::format::TimeExtension;
using kiv::grade::QuestionOutcome;

struct ClassCase {
    const char* what;
    Paper paper;
    std::vector<CopyRecord> copies;
    std::vector<TeacherDecision> decisions;
    std::size_t identical_pairs = 0;  // when not 0, the pairs the class must hold
};

// Options o1..o4, two correct ones on m1 and m2 (partial scoring), a theme the
// paper does not list on s3, a theme id listed twice, and s1's id given to a
// second question.
Paper mixed_paper() {
    Paper p;
    p.partial = true;
    p.penalty = 0.5f;
    p.unanswered_penalty = 0.25f;
    p.duration = 20;
    p.themes = {{"A", "Alpha", "", ""}, {"B", "Beta", "", ""}, {"A", "Alpha again", "", ""}};
    p.questions = {make_question("s1", "A", "x..."), make_question("m1", "A", "xx.."),
                   make_question("s2", "B", ".x.."), make_question("m2", "B", "x.x."),
                   make_question("s3", "Z", "..x."), make_question("s1", "B", ".x")};
    return p;
}

CopyRecord copy(const std::string& name, std::vector<CopyAnswer> answers, std::uint32_t elapsed = 600) {
    return make_copy(name, std::move(answers), elapsed);
}

// Four wrong answers, shared by the copies that take them.
std::vector<CopyAnswer> cheat() {
    return {pick("s1", "2"), pick("m1", "3,4"), pick("s2", "1"), pick("m2", "2"), pick("s3", "3")};
}

CopyAnswer with_ids(const std::string& qid, std::vector<std::string> ids, bool reported = false) {
    CopyAnswer a{qid, std::move(ids), 15, reported};
    return a;
}

// One question of each size that takes its own path through the counting
// of choices: 1 and 8 options (a slot per set of options), 9 and 64 (sets of
// options), 65 and 200 (ids only). The middle option (size / 2 + 1) of
// question "n<size>" is its only correct option.
Paper sizes_paper() {
    Paper p;
    p.themes = {{"A", "Alpha", "", ""}};
    for (const std::size_t size : {1, 8, 9, 64, 65, 200}) {
        std::string key(size, '.');
        key[size / 2] = 'x';
        p.questions.push_back(make_question("n" + std::to_string(size), "A", key));
    }
    return p;
}

// Copies in groups that chose alike, each group wrong on four questions or
// more; within a group, the copies left some question blank or out, in
// either order of their names. Near misses differ from a group on a single
// question. `members` copies per group, `groups` groups.
std::vector<CopyRecord> near_identical_class(std::size_t groups, std::size_t members) {
    // A wrong pick per question, by group: picks of one option, of two in
    // either order, of an id the question lacks.
    const auto wrong = [](std::size_t size, std::size_t g) -> std::string {
        const std::size_t right = size / 2 + 1;
        std::size_t k = 1 + (g * 7) % size;
        if (k == right) k = k % size + 1;
        if (size == 1) return g % 2 == 0 ? "9" : "1";  // an unknown id, or the right one
        if (g % 3 == 1) return std::to_string(size) + "," + std::to_string(k == size ? 1 : k);
        if (g % 3 == 2) return std::to_string(k == size ? 1 : k) + "," + std::to_string(size);
        return std::to_string(k);
    };
    const std::vector<std::string> ids = {"n1", "n8", "n9", "n64", "n65", "n200"};
    const std::vector<std::size_t> sizes = {1, 8, 9, 64, 65, 200};
    std::vector<CopyRecord> out;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t left = (g * 5 + 1) % ids.size();  // the question the group leaves
        for (std::size_t m = 0; m < members; ++m) {
            std::vector<CopyAnswer> answers;
            for (std::size_t q = 0; q < ids.size(); ++q) {
                if (q == left) {
                    // Blank, or out of the copy: the same choice. Which comes
                    // first in name order changes from group to group.
                    if ((m + g) % 2 == 0) answers.push_back(pick(ids[q], ""));
                    continue;
                }
                answers.push_back(pick(ids[q], wrong(sizes[q], g)));
            }
            std::rotate(answers.begin(), answers.begin() + static_cast<std::ptrdiff_t>(m % answers.size()),
                        answers.end());
            const std::string name = "G" + std::to_string(100 + g) + " " + std::to_string(100 + m);
            out.push_back(make_copy(name, std::move(answers), static_cast<std::uint32_t>(300 + 7 * m)));
        }
        // A near miss: one question answered otherwise.
        std::vector<CopyAnswer> miss;
        for (std::size_t q = 0; q < ids.size(); ++q)
            if (q != left)
                miss.push_back(pick(ids[q], q == (left + 1) % ids.size() ? "" : wrong(sizes[q], g)));
        out.push_back(make_copy("G" + std::to_string(100 + g) + " miss", std::move(miss)));
    }
    return out;
}

std::vector<ClassCase> cases() {
    std::vector<ClassCase> out;
    out.push_back({"empty class", mixed_paper(), {}, {}});
    out.push_back({"one copy", mixed_paper(), {copy("Solo", {pick("s1", "1"), pick("m1", "1")})}, {}});
    out.push_back({"unknown question and option ids",
                   mixed_paper(),
                   {copy("Ana", {pick("zz", "1"), with_ids("s1", {"s1-o9"}), pick("m1", "1,2")}),
                    copy("Ben", {with_ids("m1", {"m1-o1", "nope"}), pick("qq", ""), pick("s2", "2")}),
                    copy("Cy", {with_ids("s1", {"s1-o9"}), pick("m1", "1,2")})},
                   {}});
    out.push_back({"blank and missing answers",
                   mixed_paper(),
                   {copy("Ana", {pick("s1", ""), pick("m1", ""), pick("s2", "2")}),
                    copy("Ben", {pick("s2", ""), pick("m2", "1,3")}), copy("Cy", {})},
                   {}});
    out.push_back({"multi-answer picks in any order, ids given twice, repeated questions",
                   mixed_paper(),
                   {copy("Ana", {pick("m1", "2,1"), pick("m2", "3,1"), pick("m1", "3"), pick("s1", "1,1")}),
                    copy("Ben", {pick("m1", "1,2"), pick("m2", "1,3,3"), pick("s3", "3", 0, true)}),
                    copy("Cy", {pick("m2", "1,3"), pick("m1", "1,2,3"), pick("s1", "1", 0, true)})},
                   {}});
    out.push_back({"decisions: a question neutralised, another's key changed",
                   mixed_paper(),
                   {copy("Ana", cheat()), copy("Ben", {pick("s1", "1"), pick("s2", "1"), pick("s3", "3")}),
                    copy("Cy", {pick("s2", "2"), pick("s1", "2")})},
                   {neutralise_decision("m2"), TeacherDecision{"s2", Accept{{"s2-o1", "s2-o2"}}}}});
    {
        // Groups from 8 copies on: themes, shares of the upper and lower groups.
        ClassCase c{"a class with groups and anomalies", mixed_paper(), {}, {}};
        for (int i = 0; i < 12; ++i) {
            std::vector<CopyAnswer> answers;
            const std::string k = std::to_string(1 + i % 4);
            answers.push_back(pick("s1", i % 3 == 0 ? "1" : k, 10 + i));
            answers.push_back(pick("m1", i % 2 == 0 ? "1,2" : "1," + k));
            answers.push_back(pick("s2", i % 5 == 0 ? "" : k));
            answers.push_back(pick("m2", i % 4 == 0 ? "3,1" : "1"));
            if (i % 6 != 5) answers.push_back(pick("s3", k, 0, i == 7));
            c.copies.push_back(copy("Student " + std::to_string(i % 10), std::move(answers), 60 + 40 * i));
        }
        for (const char* name : {"Ria", "Sam", "Tom"}) c.copies.push_back(copy(name, cheat()));
        // Not the same choices as theirs: one id twice, an unknown id.
        c.copies.push_back(copy("Uma", cheat()));
        c.copies.back().answers[0] = pick("s1", "2,2");
        c.copies.push_back(copy("Vic", cheat()));
        c.copies.back().answers[1] = pick("m1", "3,4,9");
        c.copies.push_back(make_copy("Other", cheat(), 600, 9));  // another package
        c.copies.back().extension = TimeExtension::Half;
        out.push_back(std::move(c));
    }
    out.push_back({"questions of 1 to 200 options, blank and missing answers mixed",
                   sizes_paper(),
                   near_identical_class(6, 3),
                   {},
                   6 * 3});
    out.push_back(
        {"a large class of near-identical groups", sizes_paper(), near_identical_class(40, 13), {}, 40 * 78});
    {
        ClassCase c{"questions of 1 to 200 options, partial scoring and a changed key",
                    sizes_paper(),
                    near_identical_class(5, 4),
                    {TeacherDecision{"n65", Accept{{"n65-o33", "n65-o65"}}}, neutralise_decision("n9")}};
        c.paper.partial = true;
        for (Question& q : c.paper.questions) q.options.front().correct = true;
        out.push_back(std::move(c));
    }
    return out;
}

// The copy's first answer to the question's id, or none.
const CopyAnswer* first_answer(const CopyRecord& c, const std::string& qid) {
    for (const CopyAnswer& a : c.answers)
        if (a.question_id == qid) return &a;
    return nullptr;
}

std::vector<std::string> sorted_ids(const CopyAnswer* a) {
    std::vector<std::string> ids;
    if (a != nullptr) ids = a->option_ids;
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(AnswerByAnswer, AnalysisAgreesWithItsPiecesOnEveryClass) {
    for (ClassCase& c : cases()) {
        SCOPED_TRACE(c.what);
        Class cls;
        cls.records = c.copies;
        for (std::size_t i = 0; i < c.copies.size(); ++i) cls.receipts.push_back("R" + std::to_string(i));
        const std::vector<CopyView> views = cls.views();
        const ClassAnalysis a = analyse_class(c.paper, package(7), views, c.decisions);
        const DecidedPaper decided = apply_decisions(c.paper, c.decisions);
        const Paper& paper = decided.paper;

        // The copies in the rows' order.
        std::vector<const CopyRecord*> copies;
        for (const CandidateRow& row : a.rows)
            copies.push_back(&cls.records[std::stoul(row.receipt.substr(1))]);
        ASSERT_EQ(a.rows.size(), static_cast<std::size_t>(std::count_if(
                                     c.copies.begin(), c.copies.end(),
                                     [](const CopyRecord& r) { return r.package_id == package(7); })));

        for (std::size_t i = 0; i < copies.size(); ++i) {
            const CopyRecord& r = *copies[i];
            const std::vector<CopyAnswer> answers = class_answers(paper, r.answers, decided.applied);
            EXPECT_EQ(a.rows[i].grade, kiv::grade::grade_copy(paper, answers, r.elapsed, r.extension)) << i;
            EXPECT_EQ(a.rows[i],
                      candidate_row(views[std::stoul(a.rows[i].receipt.substr(1))], paper, decided.applied));
        }

        // Per question, what each copy's first answer to its id picked.
        ASSERT_EQ(a.questions.size(), paper.questions.size());
        std::vector<std::vector<double>> item_rows(copies.size());
        for (std::size_t q = 0; q < paper.questions.size(); ++q) {
            const auto& question = paper.questions[q];
            const QuestionStats& stats = a.questions[q];
            std::uint32_t asked = 0, blank = 0, reports = 0;
            std::vector<std::uint32_t> picks(question.options.size(), 0);
            double score_sum = 0.0;
            for (std::size_t i = 0; i < copies.size(); ++i) {
                const CopyAnswer* entry = first_answer(*copies[i], question.id);
                double score = 0.0;
                if (entry != nullptr) {
                    ++asked;
                    blank += entry->option_ids.empty();
                    reports += entry->reported;
                    for (std::size_t j = 0; j < question.options.size(); ++j)
                        picks[j] += std::count(entry->option_ids.begin(), entry->option_ids.end(),
                                               question.options[j].id) > 0;
                    score = kiv::grade::score_question(question, entry->option_ids, paper.partial).score;
                }
                score_sum += score;
                if (!is_neutralised(decided.applied, question.id)) item_rows[i].push_back(score);
            }
            EXPECT_EQ(stats.asked, asked) << q;
            EXPECT_EQ(stats.blank, blank) << q;
            EXPECT_EQ(stats.reports, reports) << q;
            EXPECT_EQ(stats.success_rate, asked > 0 ? score_sum / asked : 0.0) << q;
            ASSERT_EQ(stats.options.size(), picks.size());
            for (std::size_t j = 0; j < picks.size(); ++j) {
                EXPECT_EQ(stats.options[j].picks, picks[j]) << q << " " << j;
                EXPECT_EQ(stats.options[j].correct, question.options[j].correct) << q << " " << j;
            }
        }
        if (a.has_groups) {
            EXPECT_EQ(a.reliability, reliability_kr20(item_rows));
        } else {
            EXPECT_EQ(a.reliability, std::nullopt);
        }

        // Each theme's levels from the tally of its id in every row's grade.
        ASSERT_EQ(a.themes.size(), paper.themes.size());
        for (std::size_t t = 0; t < paper.themes.size(); ++t) {
            std::uint32_t levels[4] = {0, 0, 0, 0};
            double rate_sum = 0.0;
            std::size_t rates = 0;
            for (const CandidateRow& row : a.rows) {
                const auto tally =
                    std::find_if(row.grade.themes.begin(), row.grade.themes.end(),
                                 [&](const auto& x) { return x.theme_id == paper.themes[t].id; });
                if (tally == row.grade.themes.end() || tally->questions == 0) continue;
                const float rate = tally->score_sum / static_cast<float>(tally->questions);
                ++levels[static_cast<int>(theme_level(rate))];
                rate_sum += rate;
                ++rates;
            }
            EXPECT_EQ(a.themes[t].acquired, levels[3]) << t;
            EXPECT_EQ(a.themes[t].fragile, levels[2]) << t;
            EXPECT_EQ(a.themes[t].to_relearn, levels[1]) << t;
            EXPECT_EQ(a.themes[t].mean_rate, rates > 0 ? rate_sum / static_cast<double>(rates) : 0.0) << t;
        }

        // Copies with the same choice on every question, four wrong answers shared or more.
        std::vector<IdenticalAnswers> pairs;
        for (std::size_t i = 0; i < copies.size(); ++i)
            for (std::size_t j = i + 1; j < copies.size(); ++j) {
                bool same = true;
                std::uint64_t wrong = 0;
                for (const auto& question : paper.questions) {
                    const CopyAnswer* x = first_answer(*copies[i], question.id);
                    same = same && sorted_ids(x) == sorted_ids(first_answer(*copies[j], question.id));
                    if (x != nullptr && !x->option_ids.empty() &&
                        kiv::grade::score_question(question, x->option_ids, paper.partial).outcome !=
                            QuestionOutcome::Right)
                        ++wrong;
                }
                if (same && wrong >= 4)
                    pairs.push_back(
                        {copies[i]->name, copies[j]->name, wrong, a.rows[i].receipt, a.rows[j].receipt});
            }
        std::vector<IdenticalAnswers> found;
        for (const CopyAnomaly& x : a.anomalies)
            if (const auto* p = std::get_if<IdenticalAnswers>(&x)) found.push_back(*p);
        EXPECT_EQ(found.size(), pairs.size());
        EXPECT_TRUE(found == pairs);
        if (c.identical_pairs != 0) {
            EXPECT_EQ(pairs.size(), c.identical_pairs);
        }

        // Answers to questions the paper lacks, copy by copy.
        std::vector<UnknownQuestions> unknown;
        for (std::size_t i = 0; i < copies.size(); ++i) {
            const auto lacks = [&](const CopyAnswer& x) {
                return std::none_of(paper.questions.begin(), paper.questions.end(),
                                    [&](const auto& q) { return q.id == x.question_id; });
            };
            const auto count = std::count_if(copies[i]->answers.begin(), copies[i]->answers.end(), lacks);
            if (count > 0)
                unknown.push_back({copies[i]->name, static_cast<std::uint64_t>(count), a.rows[i].receipt});
        }
        std::vector<UnknownQuestions> listed;
        for (const CopyAnomaly& x : a.anomalies)
            if (const auto* u = std::get_if<UnknownQuestions>(&x)) listed.push_back(*u);
        EXPECT_TRUE(listed == unknown);
    }
}

// The distinct choices numbered from the options grading found are those
// numbered by comparing the ids, including picks with an unknown id or one id
// twice, blanks next to missing answers (before or after them), on questions
// of each path: up to 8 options, up to 64, and more than 64 where no pick is
// told by its options. Both are numbered as the sorted ids first appear.
TEST(AnswerByAnswer, ChoicesFromPickedOptionsAreThoseFromIds) {
    Paper p;
    p.questions = {make_question("q", "", "x..."), make_question("w", "", std::string(70, '.') + "x"),
                   make_question("t", "", "..........x")};
    for (const std::size_t size : {1, 8, 9, 64, 65, 200})
        p.questions.push_back(make_question("n" + std::to_string(size), "", std::string(size, 'x')));
    const std::size_t nq = p.questions.size();
    const std::vector<std::vector<std::string>> picks = {
        {"1"},      {},          {"2", "1"}, {"1", "2"}, {"zz"},
        {"1", "1"}, {"1", "zz"}, {"zz"},     {"1"},      {"4", "3", "2", "1"}};
    std::vector<CopyAnswer> answers;
    for (const auto& question : p.questions)
        for (const auto& ids : picks) {
            std::string joined;
            for (const std::string& id : ids) joined += (joined.empty() ? "" : ",") + id;
            answers.push_back(pick(question.id, joined));
        }
    for (const bool missing_first : {true, false}) {
        SCOPED_TRACE(missing_first ? "a copy leaves every question out first" : "it comes last");
        // One copy leaves every question out, first or last; each other copy
        // gives the k-th picks on each question.
        const std::size_t n = picks.size() + 1;
        std::vector<const CopyAnswer*> entries(nq * n, nullptr);
        std::vector<kiv::grade::PickedOptions> picked(nq * n);
        for (std::size_t k = 0; k < picks.size(); ++k)
            for (std::size_t q = 0; q < nq; ++q) {
                const std::size_t i = missing_first ? k + 1 : k;
                const CopyAnswer* a = &answers[q * picks.size() + k];
                entries[i * nq + q] = a;
                kiv::grade::score_question(p.questions[q], a->option_ids, false, picked[i * nq + q]);
            }
        const ClassChoices by_ids = class_choices(p, n, entries);
        const ClassChoices by_positions = class_choices(p, n, entries, picked);
        EXPECT_EQ(by_positions.of, by_ids.of);
        EXPECT_EQ(by_positions.distinct, by_ids.distinct);
        EXPECT_EQ(by_positions.first_flag, by_ids.first_flag);
        EXPECT_EQ(by_positions.picks_option, by_ids.picks_option);
        EXPECT_EQ(by_ids.distinct, std::vector<std::uint32_t>(nq, 7));

        // Numbered by hand: a copy without an entry has no ids, as a blank.
        for (std::size_t q = 0; q < nq; ++q) {
            std::vector<std::vector<std::string>> seen;
            for (std::size_t i = 0; i < n; ++i) {
                const std::vector<std::string> ids = sorted_ids(entries[i * nq + q]);
                auto at = std::find(seen.begin(), seen.end(), ids);
                if (at == seen.end()) at = seen.insert(seen.end(), ids);
                EXPECT_EQ(by_ids.of[i * nq + q], static_cast<std::uint32_t>(at - seen.begin()))
                    << p.questions[q].id << " copy " << i;
            }
        }
    }
}

}  // namespace
