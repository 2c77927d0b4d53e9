/*
 * Turns the copies of one class into marks, question and theme statistics, findings and anomalies.
 * Decisions are applied to the paper first, and everything after that reads the decided paper. One
 * pass over the sorted copies grades each of them and fills tables indexed by copy and question;
 * the totals then give the extreme groups, and the tables give the option, question and theme
 * figures. Findings and anomalies come last because they read those finished results. The public
 * helpers for a single copy, option or theme use the same listing and grading steps as the class
 * pass.
 */
#include "kiv/analysis/analysis.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "anomalies.hpp"
#include "choices.hpp"
#include "findings.hpp"
#include "kiv/analysis/stats.hpp"
#include "kiv/format/text.hpp"

namespace kiv::analysis {

using format::CopyAnswer;
using format::Paper;
using format::Question;
using grade::QuestionLookup;
using grade::QuestionOutcome;

// Both bounds are inclusive and tested from the top down: 0.75 is Acquired, 0.5 is Fragile and
// 0.49 is ToRelearn. A NaN fails both comparisons and also ends as ToRelearn.
ThemeLevel theme_level(float rate) {
    if (rate >= 0.75f) return ThemeLevel::Acquired;
    if (rate >= 0.5f) return ThemeLevel::Fragile;
    return ThemeLevel::ToRelearn;
}

// Only neutralised questions are filtered out here, in the order given. Repeated answers and
// answers to unknown questions stay, and no blanks are added; `class_answers` is the function that
// settles those.
std::vector<CopyAnswer> counted_answers(std::span<const CopyAnswer> answers,
                                        const std::vector<TeacherDecision>& applied) {
    std::vector<CopyAnswer> kept;
    kept.reserve(answers.size());
    for (const CopyAnswer& a : answers)
        if (!is_neutralised(applied, a.question_id)) kept.push_back(a);
    return kept;
}

namespace {

// What one copy is graded on for the class, borrowed from the copy: the first
// answer to each counted question of the paper, answers to unknown questions,
// and a blank answer from `blanks` for each counted question left out.
// `positions[k]` is the position in the paper of the question of `answers[k]`
// (npos: the paper lacks it); `result_of[q]` is the position of question q's
// grade result.
struct ClassAnswerList {
    // These pointers lead into the copy's record or into a `Blanks`, so both must outlive the
    // list.
    std::vector<const CopyAnswer*> answers;
    std::vector<std::size_t> positions;
    // Counts only answers to questions of the paper, so it can lag behind the index in `answers`:
    // for Q0, an unknown question, then Q1, the answer to Q1 sits at index 2 but its result is 1.
    // `kNone` marks a question without a graded result.
    std::vector<std::size_t> result_of;
};

struct Blanks {
    // Indexed like the paper's questions. Lists keep pointers to these elements, so the vector is
    // filled once in the constructor and must not grow afterwards.
    std::vector<CopyAnswer> per_question;
    explicit Blanks(const Paper& paper) {
        per_question.reserve(paper.questions.size());
        for (const Question& q : paper.questions) per_question.push_back(CopyAnswer{q.id, {}, 0, false});
    }
};

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The ids of a class resolved once: the position in the paper of each answer's
// question (npos for a question the paper lacks), and for each question the
// position of the first question with its id.
struct Resolved {
    // A question q with `first_of[q] != q` repeats an earlier id; it gets no blank of its own and
    // takes over the answer of that first question.
    std::vector<std::size_t> first_of;
    explicit Resolved(const Paper& paper, const QuestionLookup& lookup) {
        first_of.reserve(paper.questions.size());
        for (std::size_t q = 0; q < paper.questions.size(); ++q)
            first_of.push_back(lookup.position(paper.questions[q].id, q));
    }
};

// Each answer's question position, copies usually answering in paper order.
void answer_positions(const QuestionLookup& lookup, std::span<const CopyAnswer> answers,
                      std::vector<std::size_t>& at) {
    at.clear();
    at.reserve(answers.size());
    // The hint is where the next answer is expected. An unknown question leaves it unchanged, so
    // one stray answer does not spoil the guess for those that follow.
    std::size_t hint = 0;
    for (const CopyAnswer& a : answers) {
        const std::size_t p = lookup.position(a.question_id, hint);
        at.push_back(p);
        if (p != QuestionLookup::npos) hint = p + 1;
    }
}

// Two passes: the copy's own answers in their order, then blanks in paper order. With Q1
// neutralised in a paper of Q0, Q1, Q2, the answers Q2, X, Q2, Q1 (X unknown) give the list Q2, X,
// blank Q0; `positions` is 2, npos, 0 and `result_of` is 1, kNone, 0. `positions` must come from
// `answer_positions` on the same answers. The vectors of `out` are cleared, not replaced, so one
// list can serve a whole class.
void list_class_answers(const Paper& decided, const Resolved& resolved, const std::vector<bool>& counted,
                        std::span<const CopyAnswer> answers, std::span<const std::size_t> positions,
                        const Blanks& blanks, ClassAnswerList& out) {
    const std::size_t nq = decided.questions.size();
    out.answers.clear();
    out.answers.reserve(std::max(answers.size(), nq));
    out.positions.clear();
    out.positions.reserve(std::max(answers.size(), nq));
    out.result_of.assign(nq, kNone);
    std::size_t known = 0;
    for (std::size_t k = 0; k < answers.size(); ++k) {
        const CopyAnswer& a = answers[k];
        const std::size_t at = positions[k];
        if (at == QuestionLookup::npos) {
            // No result number is taken here: `known` must advance only for questions of the
            // paper, or every later entry of `result_of` would point at the wrong grade result.
            out.answers.push_back(&a);  // unknown questions still count
            out.positions.push_back(at);
            continue;
        }
        if (!counted[at] || out.result_of[at] != kNone) continue;  // neutralised, or a repeat
        out.result_of[at] = known++;
        out.answers.push_back(&a);
        out.positions.push_back(at);
    }
    for (std::size_t q = 0; q < nq; ++q) {
        // The last test keeps a repeated question id from receiving a second blank, which would
        // have the same question graded twice.
        if (!counted[q] || out.result_of[q] != kNone || resolved.first_of[q] != q)
            continue;
        out.result_of[q] = known++;
        out.answers.push_back(&blanks.per_question[q]);
        out.positions.push_back(q);
    }
}

// Settles once per question whether it is neutralised, so that the loops over copies test a flag
// instead of searching the decisions by id each time.
std::vector<bool> counted_flags(const Paper& decided, const std::vector<TeacherDecision>& applied) {
    std::vector<bool> counted(decided.questions.size());
    for (std::size_t q = 0; q < counted.size(); ++q)
        counted[q] = !is_neutralised(applied, decided.questions[q].id);
    return counted;
}

// `picked` receives the options of each graded answer, in the grade's order.
CandidateRow make_row(const CopyView& copy, const Paper& decided, const QuestionLookup& lookup,
                      const ClassAnswerList& list, std::vector<grade::PickedOptions>& picked) {
    // `record` must not be null; `analyse_class` drops such copies before it gets here.
    const format::CopyRecord& record = *copy.record;
    CandidateRow row;
    row.name = record.name;
    row.receipt = std::string(copy.receipt);
    row.grade = grade::grade_copy(decided, lookup, list.answers, list.positions, record.elapsed,
                                  record.extension, picked);
    row.mark = mark_out_of_20(row.grade);
    row.elapsed_seconds = record.elapsed;
    row.window_departures = record.departures;
    row.away_seconds = record.away;
    row.time_extension = record.extension;
    return row;
}

}  // namespace

// Returns copies of the answers rather than the borrowed list, since the blanks it may point to
// are local and end with this call.
std::vector<CopyAnswer> class_answers(const Paper& decided, std::span<const CopyAnswer> answers,
                                      const std::vector<TeacherDecision>& applied) {
    const QuestionLookup lookup(decided);
    const Resolved resolved(decided, lookup);
    const Blanks blanks(decided);
    std::vector<std::size_t> positions;
    answer_positions(lookup, answers, positions);
    ClassAnswerList list;
    list_class_answers(decided, resolved, counted_flags(decided, applied), answers, positions, blanks, list);
    std::vector<CopyAnswer> out;
    out.reserve(list.answers.size());
    for (const CopyAnswer* a : list.answers) out.push_back(*a);
    return out;
}

// The row of a single copy, built by the same steps as in `analyse_class`. The lookup, the flags
// and the blanks are rebuilt on each call, which is why the class pass prepares them once and
// calls `make_row` directly. `decided` must be the paper after decisions, and the picked options
// are dropped.
CandidateRow candidate_row(const CopyView& copy, const Paper& decided,
                           const std::vector<TeacherDecision>& applied) {
    const QuestionLookup lookup(decided);
    const Resolved resolved(decided, lookup);
    const Blanks blanks(decided);
    std::vector<std::size_t> positions;
    answer_positions(lookup, copy.record->answers, positions);
    ClassAnswerList list;
    list_class_answers(decided, resolved, counted_flags(decided, applied), copy.record->answers, positions, blanks,
                       list);
    std::vector<grade::PickedOptions> picked;
    return make_row(copy, decided, lookup, list, picked);
}

// The overall share is taken over the copies that ticked something: with 24 asked and 4 blank, 6
// picks give 6 / 20 = 0.3. The group shares divide by the whole group instead, blanks included. A
// copy may tick several options, so the shares of one question can add up to more than 1.
OptionStats option_row(const format::AnswerOption& option, std::size_t position,
                       const QuestionCounters& counters, std::size_t upper_size, std::size_t lower_size) {
    OptionStats s;
    s.option_id = option.id;
    s.picks = position < counters.picks.size() ? counters.picks[position] : 0;
    // A counter list shorter than the options reads as zero picks. A zero divisor below leaves the
    // share at its initial value.
    const auto at = [&](std::span<const std::uint32_t> list) {
        return position < list.size() ? static_cast<double>(list[position]) : 0.0;
    };
    if (counters.answered > 0)
        s.share = static_cast<double>(s.picks) / static_cast<double>(counters.answered);
    if (upper_size > 0) s.upper_share = at(counters.upper_picks) / static_cast<double>(upper_size);
    if (lower_size > 0) s.lower_share = at(counters.lower_picks) / static_cast<double>(lower_size);
    s.correct = option.correct;
    return s;
}

// Lists the theme's questions that have a `Reported` or `KeyToCheck` alert, in the order of
// `questions` and without repeats. Other kinds of alert do not add a question, so the list can be
// empty while the theme itself is still returned.
ReteachTheme reteach_entry(const ThemeStats& theme, std::span<const QuestionStats> questions,
                           std::span<const ItemAlert> alerts) {
    ReteachTheme entry{theme.mean_rate, theme.theme_id, {}};
    for (const QuestionStats& q : questions) {
        if (q.theme_id != theme.theme_id) continue;
        const bool check_first = std::any_of(alerts.begin(), alerts.end(), [&](const ItemAlert& a) {
            if (const auto* r = std::get_if<Reported>(&a.finding)) return r->question_id == q.question_id;
            if (const auto* k = std::get_if<KeyToCheck>(&a.finding)) return k->question_id == q.question_id;
            return false;
        });
        if (check_first && std::find(entry.question_ids.begin(), entry.question_ids.end(), q.question_id) ==
                               entry.question_ids.end())
            entry.question_ids.push_back(q.question_id);
    }
    return entry;
}

namespace {

// Per copy, the first answer to each question of the paper (nullptr: none).
void entries_of(const format::CopyRecord& record, const Resolved& resolved, std::span<const std::size_t> positions,
                std::span<const CopyAnswer*> entries) {
    // The first answer wins, as in `list_class_answers`, but neutralised questions are kept here
    // so that they still get statistics. `entries` must hold only null pointers on entry, since
    // null is what marks a question as not yet answered.
    for (std::size_t k = 0; k < record.answers.size(); ++k) {
        const std::size_t at = positions[k];
        if (at != QuestionLookup::npos && entries[at] == nullptr) entries[at] = &record.answers[k];
    }
    // A repeated question id shares the entry of its first question.
    for (std::size_t q = 0; q < resolved.first_of.size(); ++q) {
        const std::size_t first = resolved.first_of[q];
        if (first != q) entries[q] = entries[first];
    }
}

}  // namespace

ClassAnalysis analyse_class(const Paper& published, const format::PackageId& package_id,
                            std::span<const CopyView> copies, const std::vector<TeacherDecision>& decisions) {
    ClassAnalysis result;
    DecidedPaper decided = apply_decisions(published, decisions);
    const Paper& paper = decided.paper;
    // Only the list of applied decisions is moved out; `paper` refers to the other member of
    // `decided`, which stays in place until the function returns.
    result.decisions = std::move(decided.applied);
    const std::vector<TeacherDecision>& applied = result.decisions;
    const QuestionLookup lookup(paper);
    const std::size_t nq = paper.questions.size();

    const std::vector<bool> counted = counted_flags(paper, applied);

    // Split, then the copies' name order.
    struct Sorted {
        std::string key;
        const CopyView* copy;
    };
    std::vector<Sorted> order;
    order.reserve(copies.size());
    for (const CopyView& c : copies) {
        // A copy without a record is skipped without a trace, while one made for another package
        // leaves an anomaly. Neither reaches the rows or the counts, so `n` below can be smaller
        // than `copies.size()`.
        if (c.record == nullptr) continue;
        if (c.record->package_id != package_id) {
            result.anomalies.push_back(AnotherPaper{c.record->name, std::string(c.receipt)});
            continue;
        }
        order.push_back({name_order_key(c.record->name), &c});
    }
    // Equal names are ordered by receipt, and the stable sort keeps the given order if those match
    // too. The resulting index `i` identifies the copy in every table below, so nothing may
    // reorder the copies or the rows afterwards.
    std::stable_sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.copy->receipt < b.copy->receipt;
    });
    const std::size_t n = order.size();

    // Each row's grade; each copy's first answer to each question, its score,
    // outcome and picked options (those the grade found, else scored here),
    // and how many of its answers are to questions the paper lacks. Every
    // answer's question and options are looked up once, and the per-question
    // counters gathered while the copy's answers are at hand; every sum still
    // adds its terms in copy order. The item scores are kept question by
    // question (`item_scores[q * n + i]`), the order the item statistics read.
    const Resolved resolved(paper, lookup);
    const Blanks blanks(paper);
    ClassAnswerList list;
    std::vector<std::size_t> positions;
    std::vector<grade::PickedOptions> graded_picks;
    result.rows.reserve(n);
    // Laid out copy by copy, `i * nq + q`, unlike `item_scores`. With 3 copies and 2 questions,
    // copy 1 on question 0 is cell 2 here and cell 1 in `item_scores`.
    std::vector<const CopyAnswer*> entries(n * nq, nullptr);
    std::vector<std::uint64_t> unknown_answers(n, 0);
    std::vector<double> copy_scores(nq);
    std::vector<double> item_scores(n * nq);
    std::vector<QuestionOutcome> outcomes(n * nq, QuestionOutcome::Blank);
    std::vector<grade::PickedOptions> picked(n * nq);
    std::vector<double> totals(n, 0.0);
    std::vector<std::uint32_t> asked(nq, 0), blank(nq, 0), reports(nq, 0), timed(nq, 0);
    std::vector<double> score_sums(nq, 0.0), seconds_sums(nq, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const format::CopyRecord& record = *order[i].copy->record;
        answer_positions(lookup, record.answers, positions);
        list_class_answers(paper, resolved, counted, record.answers, positions, blanks, list);
        const CandidateRow& row =
            result.rows.emplace_back(make_row(*order[i].copy, paper, lookup, list, graded_picks));
        const std::span<const CopyAnswer*> copy_entries = std::span(entries).subspan(i * nq, nq);
        entries_of(record, resolved, positions, copy_entries);
        // Counts answers, not distinct questions: two answers to the same unknown id add 2.
        unknown_answers[i] = static_cast<std::uint64_t>(
            std::count(positions.begin(), positions.end(), QuestionLookup::npos));
        for (std::size_t q = 0; q < nq; ++q) {
            double& score = copy_scores[q];
            score = 0.0;
            const CopyAnswer* entry = copy_entries[q];
            // A question the copy has no answer for scores 0 and keeps the outcome Blank, but does
            // not count as asked. An answer with no option ticked counts as both asked and blank.
            if (entry != nullptr) {
                const std::size_t cell = i * nq + q;
                // The grade already scored this very answer against this question.
                const std::size_t r = list.result_of[q];
                // Both sides keep the first answer to a question, so a graded result always
                // belongs to `entry`. There is none for a neutralised question or for a later
                // question that repeats an id; those are scored in the other branch, which fills
                // `picked[cell]` itself.
                if (r != kNone) {
                    const grade::QuestionResult& graded = row.grade.results[r];
                    score = static_cast<double>(graded.score);
                    outcomes[cell] = graded.outcome;
                    picked[cell] = graded_picks[r];
                } else {
                    const grade::QuestionScore s = grade::score_question(
                        paper.questions[q], entry->option_ids, paper.partial, picked[cell]);
                    score = static_cast<double>(s.score);
                    outcomes[cell] = s.outcome;
                }
                ++asked[q];
                // Zero seconds means no usable time: the answer stays out of both the sum and the
                // divisor, so it does not pull the mean down.
                if (entry->seconds > 0) {
                    seconds_sums[q] += static_cast<double>(entry->seconds);
                    ++timed[q];
                }
                if (entry->option_ids.empty()) ++blank[q];
                if (entry->reported) ++reports[q];
            }
            score_sums[q] += score;
            item_scores[q * n + i] = score;
        }
        totals[i] = group_score(copy_scores, counted);
    }

    result.small_class = n < 30;
    result.has_groups = n >= 8;
    // With no copies left the means and the median keep their initial values, which also avoids
    // dividing by zero.
    if (n > 0) {
        std::vector<double> marks;
        marks.reserve(n);
        double mark_sum = 0.0;
        double elapsed_sum = 0.0;
        for (const CandidateRow& row : result.rows) {
            marks.push_back(static_cast<double>(row.mark));
            mark_sum += static_cast<double>(row.mark);
            elapsed_sum += static_cast<double>(row.elapsed_seconds);
        }
        result.mean_mark = mark_sum / static_cast<double>(n);
        result.median_mark = median(marks);
        result.mean_elapsed_seconds = elapsed_sum / static_cast<double>(n);
    }

    const ExtremeGroups groups = extreme_groups(totals, 0.27);
    // 1: lower group, 2: upper group (disjoint: k is at most n / 2).
    std::vector<std::uint8_t> group_of(n, 0);
    // Copies in neither group keep 0. The values only choose which counters a copy feeds further
    // down.
    for (std::uint64_t i : groups.lower) group_of[i] = 1;
    for (std::uint64_t i : groups.upper) group_of[i] = 2;

    if (result.has_groups) {
        // The spans borrow whole rows of `item_scores`, possible because each question's scores
        // lie side by side. Neutralised questions are left out of the items.
        std::vector<std::span<const double>> items;
        for (std::size_t q = 0; q < nq; ++q)
            if (counted[q]) items.push_back(std::span<const double>(item_scores).subspan(q * n, n));
        result.reliability = reliability_kr20(items, totals);
    }

    const ClassChoices choices = class_choices(paper, n, entries, picked);

    // How many copies made each distinct choice on each question, in all and
    // in each group; an option's picks are those of the choices that pick it.
    std::vector<std::size_t> first_choice(nq + 1, 0);
    // Running offsets into one flat array per counter: with 3 and 2 distinct choices the offsets
    // are 0, 3, 5, so choice 1 of question 1 is slot 4. The extra last element is the total size.
    for (std::size_t q = 0; q < nq; ++q) first_choice[q + 1] = first_choice[q] + choices.distinct[q];
    std::vector<std::uint32_t> made(first_choice[nq], 0), upper_made(first_choice[nq], 0),
        lower_made(first_choice[nq], 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t* of = choices.of.data() + i * nq;
        // The middle of the class has no counters of its own; its choices go only into `made`.
        std::vector<std::uint32_t>* group = group_of[i] == 2   ? &upper_made
                                            : group_of[i] == 1 ? &lower_made
                                                               : nullptr;
        for (std::size_t q = 0; q < nq; ++q) {
            const std::size_t at = first_choice[q] + of[q];
            ++made[at];
            if (group != nullptr) ++(*group)[at];
        }
    }
    std::vector<std::size_t> first_pick(nq + 1, 0);
    for (std::size_t q = 0; q < nq; ++q)
        first_pick[q + 1] = first_pick[q] + paper.questions[q].options.size();
    std::vector<std::uint32_t> picks(first_pick[nq], 0), upper_picks(first_pick[nq], 0),
        lower_picks(first_pick[nq], 0);
    // Spreads the count of each choice over the options it ticks, so the work depends on the
    // distinct choices and not on the number of copies. If 5 copies tick options 0 and 2 and 3
    // copies tick option 0 alone, option 0 gets 8 picks and option 2 gets 5.
    for (std::size_t q = 0; q < nq; ++q) {
        const std::size_t no = paper.questions[q].options.size();
        for (std::size_t c = 0; c < choices.distinct[q]; ++c) {
            // One flag per option for choice `c`; the flags of a question's choices follow one
            // another in steps of `no`.
            const std::uint8_t* chosen = choices.picks_option.data() + choices.first_flag[q] + c * no;
            const std::size_t k = first_choice[q] + c;
            for (std::size_t j = 0; j < no; ++j) {
                if (chosen[j] == 0) continue;
                picks[first_pick[q] + j] += made[k];
                upper_picks[first_pick[q] + j] += upper_made[k];
                lower_picks[first_pick[q] + j] += lower_made[k];
            }
        }
    }

    result.questions.reserve(nq);
    for (std::size_t q = 0; q < nq; ++q) {
        const Question& question = paper.questions[q];
        const std::size_t no = question.options.size();
        QuestionStats row;
        row.question_id = question.id;
        row.theme_id = question.theme_id;
        row.asked = asked[q];
        row.blank = blank[q];
        row.reports = reports[q];
        const double score_sum = score_sums[q];
        // Divides by the copies that have an answer to the question, blank ones included. Copies
        // without one added 0 to the sum, so they do not lower the rate.
        if (row.asked > 0) row.success_rate = score_sum / static_cast<double>(row.asked);

        const double* scores = item_scores.data() + q * n;
        // Below 8 copies the discrimination and the correlation keep their initial values. The
        // option shares further down do not depend on this flag, only on the groups not being
        // empty.
        if (result.has_groups) {
            const auto group_mean = [&](const std::vector<std::uint64_t>& group) {
                if (group.empty()) return 0.0;
                double sum = 0.0;
                for (std::uint64_t i : group) sum += scores[i];
                return sum / static_cast<double>(group.size());
            };
            // Mean score in the upper group minus that in the lower: 0.9 against 0.4 gives 0.5,
            // and a negative value means the weaker copies did better on this question. A missing
            // answer weighs in as 0.
            row.discrimination = group_mean(groups.upper) - group_mean(groups.lower);

            double sx = 0.0, sy = 0.0;
            // The question's own score is taken out of the total, otherwise it would be correlated
            // partly with itself. A neutralised question is not in the total, so there is nothing
            // to subtract.
            const auto rest = [&](std::size_t i) { return counted[q] ? totals[i] - scores[i] : totals[i]; };
            for (std::size_t i = 0; i < n; ++i) {
                sx += scores[i];
                sy += rest(i);
            }
            const double mx = sx / static_cast<double>(n);
            const double my = sy / static_cast<double>(n);
            double sxx = 0.0, syy = 0.0, sxy = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                const double dx = scores[i] - mx;
                const double dy = rest(i) - my;
                sxx += dx * dx;
                syy += dy * dy;
                sxy += dx * dy;
            }
            // If all copies have the same score, or the same rest, one of the sums is zero and the
            // correlation is undefined; the field then keeps its initial value.
            if (n >= 2 && sxx > 0.0 && syy > 0.0) row.item_rest_correlation = sxy / std::sqrt(sxx * syy);
        }

        if (timed[q] > 0) row.mean_seconds = seconds_sums[q] / static_cast<double>(timed[q]);

        const auto span_of = [&](const std::vector<std::uint32_t>& v) {
            return std::span<const std::uint32_t>(v).subspan(first_pick[q], no);
        };
        // The subtraction cannot wrap, because every blank answer was also counted as asked. The
        // spans point into the local counters and are read before these go away.
        const QuestionCounters counters{span_of(picks), span_of(upper_picks), span_of(lower_picks),
                                        row.asked - row.blank};
        row.options.reserve(no);
        for (std::size_t j = 0; j < no; ++j)
            row.options.push_back(
                option_row(question.options[j], j, counters, groups.upper.size(), groups.lower.size()));
        result.questions.push_back(std::move(row));
    }

    result.themes.reserve(paper.themes.size());
    for (std::size_t at = 0; at < paper.themes.size(); ++at) {
        const format::Theme& theme = paper.themes[at];
        // Every grade lists the paper's themes first, in its order: the tally
        // of this theme's id is that of the paper's first theme with the id.
        std::size_t first = 0;
        while (paper.themes[first].id != theme.id) ++first;
        ThemeStats t;
        t.theme_id = theme.id;
        t.title = theme.title;
        t.where_to_revise = theme.course;
        // Counted over the decided paper, so it does not depend on the copies and is filled in
        // even for an empty class.
        for (std::size_t q = 0; q < nq; ++q)
            if (counted[q] && paper.questions[q].theme_id == theme.id) ++t.counted_questions;
        double rate_sum = 0.0;
        std::size_t rates = 0;
        for (const CandidateRow& row : result.rows) {
            const grade::ThemeTally* tally = &row.grade.themes[first];
            // A copy with no graded question in this theme has no rate: it enters neither the
            // three levels nor the mean, and the division below needs this check.
            if (tally->questions == 0) continue;
            const float rate = tally->score_sum / static_cast<float>(tally->questions);
            // Each copy is placed on its own rate: 2.5 points over 4 questions is 0.625, hence
            // Fragile. The theme's mean then weighs all these copies equally, whatever their
            // number of questions.
            switch (theme_level(rate)) {
                case ThemeLevel::Acquired:
                    ++t.acquired;
                    break;
                case ThemeLevel::Fragile:
                    ++t.fragile;
                    break;
                default:
                    ++t.to_relearn;
                    break;
            }
            rate_sum += static_cast<double>(rate);
            ++rates;
        }
        if (rates > 0) t.mean_rate = rate_sum / static_cast<double>(rates);
        result.themes.push_back(std::move(t));
    }

    // Must follow the two loops above, as it reads the finished question and theme statistics.
    result.findings = class_findings(result.questions, result.themes, result.has_groups, applied);

    std::vector<const format::CopyRecord*> records;
    records.reserve(n);
    for (const Sorted& s : order) records.push_back(s.copy->record);
    // The records are in the order of `result.rows`, and the tables passed along use the same copy
    // index. The new anomalies are added after those already recorded for copies of another paper.
    append_anomalies(result.anomalies, paper, records, result.rows, entries, choices, outcomes, unknown_answers);
    return result;
}

}  // namespace kiv::analysis
