/*
 * Turns the option ids an answer lists into a score, and the scores of a copy into its grade. The
 * overloads of `grade_copy` end in one template, `grade_answers`, and differ in how they hold the
 * answers, find the questions and keep the picks. A `QuestionLookup` comes first: its positions
 * index straight into the paper's questions and themes, so it must be built on the paper being
 * graded, and that paper must stay unchanged. Points are worked out after the loop, from the final
 * counts, and the time limit does not affect them.
 */
#include "kiv/grade/grade.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace kiv::grade {

using format::AnswerOption;
using format::CopyAnswer;
using format::Paper;
using format::Question;
using format::TimeExtension;

namespace {

constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

// Takes 64 bits so that callers can add or multiply first and clamp afterwards; 32-bit arithmetic
// would already have wrapped.
std::uint32_t saturate(std::uint64_t v) {
    return v > kMax ? kMax : static_cast<std::uint32_t>(v);
}

bool chosen_earlier(std::span<const std::string> chosen, std::size_t i) {
    for (std::size_t j = 0; j < i; ++j)
        if (chosen[j] == chosen[i]) return true;
    return false;
}

// The player records a handful of ticks per answer, checked pairwise; a
// copy comes from outside, though, and a forged one may list a great many ids,
// which a hash set keeps linear.
constexpr std::size_t kPairwiseRepeatCheck = 32;

// Calls `fn` once per different id, in order of first appearance on both branches. The set holds
// views into `chosen`, so the strings must stay in place meanwhile.
template <class Fn>
void for_each_distinct(std::span<const std::string> chosen, Fn fn) {
    if (chosen.size() <= kPairwiseRepeatCheck) {
        for (std::size_t i = 0; i < chosen.size(); ++i)
            if (!chosen_earlier(chosen, i)) fn(std::string_view(chosen[i]));
        return;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(chosen.size());
    for (const std::string& id : chosen)
        if (seen.insert(id).second) fn(std::string_view(id));
}

// Serves the copy's totals and a theme's tally alike. The four counters have the same type, so
// swapped arguments would still compile.
void count_outcome(QuestionOutcome outcome, std::uint32_t& right, std::uint32_t& partial,
                   std::uint32_t& wrong, std::uint32_t& blank) {
    switch (outcome) {
        case QuestionOutcome::Right:
            ++right;
            break;
        case QuestionOutcome::Partial:
            ++partial;
            break;
        case QuestionOutcome::Wrong:
            ++wrong;
            break;
        case QuestionOutcome::Blank:
            ++blank;
            break;
    }
}

// Rows of the paper's themes come first, in its order; others are appended.
ThemeTally& tally_for(std::vector<ThemeTally>& themes, std::size_t paper_themes, std::size_t known,
                      const std::string& theme_id) {
    // A position among the paper's themes is also a row index, because `grade_answers` creates
    // those rows first and in the same order.
    if (known != QuestionLookup::npos) return themes[known];
    // With `known` at npos no theme of the paper has this id, so the search starts at the appended
    // rows.
    for (std::size_t i = paper_themes; i < themes.size(); ++i)
        if (themes[i].theme_id == theme_id) return themes[i];
    // Appending may move the rows: a reference returned earlier must not be used after this call.
    ThemeTally& added = themes.emplace_back();
    added.theme_id = theme_id;
    return added;
}

}  // namespace

namespace {

// `on_option(option, distinct)` sees each distinct chosen id's option (null:
// the question lacks it).
template <class OnOption>
QuestionScore score_picks(const Question& question, std::span<const std::string> chosen, bool partial,
                          OnOption on_option) {
    // The one way to Blank: a single id, even an unknown one, leads to Right, Partial or Wrong.
    if (chosen.empty()) return {QuestionOutcome::Blank, 0.0f};
    std::uint32_t good = 0;
    std::uint32_t bad = 0;
    for_each_distinct(chosen, [&](std::string_view id) {
        const AnswerOption* option = format::option_by_id(question, id);
        on_option(option);
        if (option != nullptr && option->correct)
            ++good;
        else
            ++bad;
    });
    const std::size_t c = format::correct_option_count(question);
    float score = 0.0f;
    // Without a correct option the score stays 0 and the division is skipped. The test `good >
    // bad` also keeps the unsigned subtraction from wrapping. Two good and one bad pick out of
    // three correct options give (2 - 1) / 3 with `partial`, and 0 without.
    if (c != 0) {
        if (partial)
            score = good > bad ? static_cast<float>(good - bad) / static_cast<float>(c) : 0.0f;
        else
            score = (good == c && bad == 0) ? 1.0f : 0.0f;
    }
    if (score >= 1.0f) return {QuestionOutcome::Right, score};
    if (score > 0.0f) return {QuestionOutcome::Partial, score};
    return {QuestionOutcome::Wrong, score};
}

// One bit per option of a 64-bit mask; a shift by 64 or more would be undefined.
constexpr std::size_t kMostPickedBits = 64;

}  // namespace

QuestionScore score_question(const Question& question, std::span<const std::string> chosen, bool partial) {
    return score_picks(question, chosen, partial, [](const AnswerOption*) {});
}

QuestionScore score_question(const Question& question, std::span<const std::string> chosen, bool partial,
                             PickedOptions& picked) {
    const bool fits = question.options.size() <= kMostPickedBits;
    // Set before scoring, since an empty pick returns from `score_picks` without calling the
    // lambda.
    picked = PickedOptions{0, fits};
    std::size_t distinct = 0;
    const QuestionScore scored = score_picks(question, chosen, partial, [&](const AnswerOption* option) {
        ++distinct;
        if (option == nullptr || !fits) {
            picked.exact = false;
            return;
        }
        // The subtraction needs a pointer into `question.options` and yields the option's
        // position. Positions 0, 2 and 3 give 1 + 4 + 8 = 13.
        picked.bits |= std::uint64_t{1} << static_cast<std::size_t>(option - question.options.data());
    });
    // The lambda ran once per distinct id, so a lower count than the list's length reveals a
    // repeat.
    if (distinct != chosen.size()) picked.exact = false;  // an id given twice
    return scored;
}

std::uint32_t allowed_seconds(std::uint32_t duration_minutes, TimeExtension extension) {
    // Clamped once here, then kept in 64 bits so that the widening below cannot wrap before its
    // own clamp. Ten minutes with Third: 600 + 200 = 800.
    const std::uint64_t a = saturate(std::uint64_t{duration_minutes} * 60);
    switch (extension) {
        case TimeExtension::None:
            return static_cast<std::uint32_t>(a);
        case TimeExtension::Third:
            return saturate(a + a / 3);
        case TimeExtension::Half:
            return saturate(a + a / 2);
        case TimeExtension::Double:
            return saturate(a * 2);
        case TimeExtension::Unlimited:
            return 0;
    }
    // Reached for a value outside the enumerators, which is treated like None.
    return static_cast<std::uint32_t>(a);
}

std::uint32_t overtime_seconds(std::uint32_t allowed, std::uint32_t elapsed) {
    // Zero is tested first, or a copy without a limit would count its whole time as overtime.
    // Finishing exactly at the limit is on time.
    if (allowed == 0 || elapsed <= allowed) return 0;
    return elapsed - allowed;
}

QuestionLookup::QuestionLookup(const Paper& paper) : paper_(&paper) {
    const std::size_t n = paper.questions.size();
    first_of_id_.assign(n, false);
    // A power of two lets a mask replace the modulo, and at least half the slots stay empty, so
    // that a probe for an absent id ends. 300 questions get bit_ceil(600) = 1024 slots.
    if (n > 0) slots_.assign(std::bit_ceil(2 * n), 0);
    // In paper order, so that an id keeps its first question.
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view id = paper.questions[i].id;
        for (std::size_t at = std::hash<std::string_view>{}(id);; ++at) {
            std::uint32_t& slot = slots_[at & (slots_.size() - 1)];
            if (slot == 0) {
                slot = static_cast<std::uint32_t>(i + 1);
                first_of_id_[i] = true;
                break;
            }
            // No slot is taken and `first_of_id_` stays false, which makes `position` refuse a
            // hint at this question.
            if (paper.questions[slot - 1].id == id) break;  // a later question of an id seen
        }
    }
    // The themes are searched once per question here, so that grading reads the result by index.
    theme_of_.assign(paper.questions.size(), npos);
    for (std::size_t i = 0; i < paper.questions.size(); ++i)
        for (std::size_t t = 0; t < paper.themes.size(); ++t)
            if (paper.themes[t].id == paper.questions[i].theme_id) {
                theme_of_[i] = t;
                break;
            }
}

std::size_t QuestionLookup::position(std::string_view id, std::size_t hint) const {
    // The hint must be the first question of its id: with two questions "d", hint 1 would
    // otherwise give 1 instead of 0. A hint past the end fails the bounds test.
    if (hint < first_of_id_.size() && first_of_id_[hint] && paper_->questions[hint].id == id) return hint;
    return position(id);
}

std::size_t QuestionLookup::position(std::string_view id) const {
    // A paper without questions has no table, and the mask below would index into an empty vector.
    if (slots_.empty()) return npos;
    for (std::size_t at = std::hash<std::string_view>{}(id);; ++at) {
        const std::uint32_t slot = slots_[at & (slots_.size() - 1)];
        // An empty slot proves the id absent, since insertion follows the same probe order and
        // nothing is removed later.
        if (slot == 0) return npos;
        if (paper_->questions[slot - 1].id == id) return slot - 1;
    }
}

const Question* QuestionLookup::find(std::string_view id) const {
    const std::size_t at = position(id);
    return at == npos ? nullptr : &paper_->questions[at];
}

CopyGrade grade_copy(const Paper& paper, std::span<const CopyAnswer> answers, std::uint32_t elapsed,
                     TimeExtension extension) {
    // The temporary lookup lives until the full expression ends, hence through the whole call.
    return grade_copy(paper, QuestionLookup(paper), answers, elapsed, extension);
}

namespace {

const CopyAnswer& answer_at(std::span<const CopyAnswer> answers, std::size_t k) {
    return answers[k];
}
const CopyAnswer& answer_at(std::span<const CopyAnswer* const> answers, std::size_t k) {
    return *answers[k];
}

// Where each answer's question sits: looked up with a hint, the next question
// of the paper, as copies usually follow it.
struct FindPositions {
    const QuestionLookup& lookup;
    std::size_t hint = 0;
    std::size_t operator()(const CopyAnswer& answer, std::size_t) {
        const std::size_t at = lookup.position(answer.question_id, hint);
        // A miss keeps the hint, so an unknown question between two neighbours does not lose the
        // place.
        if (at != QuestionLookup::npos) hint = at + 1;
        return at;
    }
};

// Positions the caller found already.
struct GivenPositions {
    std::span<const std::size_t> positions;
    // `k` counts the unknown questions too, so `positions` needs one entry per answer.
    std::size_t operator()(const CopyAnswer&, std::size_t k) const { return positions[k]; }
};

struct NoPicks {
    QuestionScore operator()(const Question& question, const CopyAnswer& answer, bool partial) const {
        return score_question(question, answer.option_ids, partial);
    }
};

struct KeepPicks {
    std::vector<PickedOptions>& picked;
    QuestionScore operator()(const Question& question, const CopyAnswer& answer, bool partial) const {
        // Runs for known questions alone, which keeps `picked` parallel to the grade's results.
        return score_question(question, answer.option_ids, partial, picked.emplace_back());
    }
};

template <class Answers, class Positions, class Score>
CopyGrade grade_answers(const Paper& paper, const QuestionLookup& lookup, Answers answers,
                        Positions position_of, Score score, std::uint32_t elapsed, TimeExtension extension) {
    CopyGrade grade;
    grade.allowed = allowed_seconds(paper.duration, extension);
    grade.overtime = overtime_seconds(grade.allowed, elapsed);
    // One spare row lets a first theme from outside the paper be appended without reallocating.
    grade.themes.reserve(paper.themes.size() + 1);
    for (const format::Theme& theme : paper.themes) grade.themes.emplace_back().theme_id = theme.id;
    grade.results.reserve(answers.size());

    float sum = 0.0f;
    // Kept apart from `grade.blank`, which also counts unknown questions: those must not cost the
    // blank penalty.
    std::uint32_t blank_known = 0;
    for (std::size_t k = 0; k < answers.size(); ++k) {
        const CopyAnswer& answer = answer_at(answers, k);
        // Counted before the look-up, so unknown questions still weigh in the divisor of
        // `mark_out_of_20`.
        ++grade.answers_seen;
        const std::size_t at = position_of(answer, k);
        if (at == QuestionLookup::npos) {
            ++grade.blank;
            continue;
        }
        const Question* question = &paper.questions[at];
        const QuestionScore scored = score(*question, answer, paper.partial);
        count_outcome(scored.outcome, grade.right, grade.partial, grade.wrong, grade.blank);
        if (scored.outcome == QuestionOutcome::Blank) ++blank_known;

        ThemeTally& tally =
            tally_for(grade.themes, paper.themes.size(), lookup.theme_position(at), question->theme_id);
        ++tally.questions;
        tally.score_sum += scored.score;
        tally.seconds_sum = saturate(std::uint64_t{tally.seconds_sum} + answer.seconds);
        count_outcome(scored.outcome, tally.right, tally.partial, tally.wrong, tally.blank);

        grade.results.push_back({question->id, scored.score, answer.seconds, scored.outcome});
        sum += scored.score;
    }
    // Single precision, in this order: sum, then the wrong penalty, then the blank one.
    const float wrong_cost = paper.penalty * static_cast<float>(grade.wrong);
    const float blank_cost = paper.unanswered_penalty * static_cast<float>(blank_known);
    grade.points = (sum - wrong_cost) - blank_cost;
    return grade;
}

}  // namespace

CopyGrade grade_copy(const Paper& paper, const QuestionLookup& lookup, std::span<const CopyAnswer> answers,
                     std::uint32_t elapsed, TimeExtension extension) {
    return grade_answers(paper, lookup, answers, FindPositions{lookup}, NoPicks{}, elapsed, extension);
}

CopyGrade grade_copy(const Paper& paper, const QuestionLookup& lookup,
                     std::span<const CopyAnswer* const> answers, std::uint32_t elapsed,
                     TimeExtension extension) {
    return grade_answers(paper, lookup, answers, FindPositions{lookup}, NoPicks{}, elapsed, extension);
}

CopyGrade grade_copy(const Paper& paper, const QuestionLookup& lookup,
                     std::span<const CopyAnswer* const> answers, std::span<const std::size_t> positions,
                     std::uint32_t elapsed, TimeExtension extension, std::vector<PickedOptions>& picked) {
    // Cleared first, so entries from an earlier copy do not shift the picks against the results.
    picked.clear();
    picked.reserve(answers.size());
    return grade_answers(paper, lookup, answers, GivenPositions{positions}, KeepPicks{picked}, elapsed,
                         extension);
}

float mark_out_of_20(const CopyGrade& grade) {
    if (grade.answers_seen == 0) return 0.0f;
    float ratio = grade.points / static_cast<float>(grade.answers_seen);
    // The negated test also catches a NaN, for which every ordered comparison is false.
    if (!(ratio > 0.0f)) ratio = 0.0f;
    return ratio * 20.0f;
}

std::string format_duration(std::uint32_t seconds) {
    if (seconds < 60) return std::to_string(seconds) + " s";
    const std::uint32_t rest = seconds % 60;
    std::string out = std::to_string(seconds / 60) + " min ";
    // Pads the seconds to two digits: 185 gives 3 min and a rest of 5, shown as "05".
    if (rest < 10) out.push_back('0');
    out += std::to_string(rest);
    out += " s";
    return out;
}

}  // namespace kiv::grade
