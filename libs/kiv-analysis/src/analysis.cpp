#include "kiv/analysis/analysis.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "kiv/analysis/stats.hpp"
#include "kiv/format/text.hpp"
#include "anomalies.hpp"
#include "findings.hpp"

namespace kiv::analysis {

using format::CopyAnswer;
using format::Paper;
using format::Question;
using grade::QuestionLookup;
using grade::QuestionOutcome;

ThemeLevel theme_level(float rate) {
    if (rate >= 0.75f) return ThemeLevel::Acquired;
    if (rate >= 0.5f) return ThemeLevel::Fragile;
    return ThemeLevel::ToRelearn;
}

std::vector<CopyAnswer> counted_answers(std::span<const CopyAnswer> answers,
                                        const std::vector<TeacherDecision>& applied) {
    std::vector<CopyAnswer> kept;
    kept.reserve(answers.size());
    for (const CopyAnswer& a : answers)
        if (!is_neutralised(applied, a.question_id)) kept.push_back(a);
    return kept;
}

std::vector<CopyAnswer> class_answers(const Paper& decided, std::span<const CopyAnswer> answers,
                                      const std::vector<TeacherDecision>& applied) {
    const QuestionLookup lookup(decided);
    std::vector<bool> answered(decided.questions.size(), false);
    std::vector<CopyAnswer> kept;
    kept.reserve(std::max(answers.size(), decided.questions.size()));
    for (const CopyAnswer& a : answers) {
        if (is_neutralised(applied, a.question_id)) continue;
        const std::size_t at = lookup.position(a.question_id);
        if (at != QuestionLookup::npos) {
            if (answered[at]) continue;  // the first answer to a question counts
            answered[at] = true;
        }
        kept.push_back(a);
    }
    for (std::size_t i = 0; i < decided.questions.size(); ++i) {
        const Question& q = decided.questions[i];
        if (answered[i] || lookup.position(q.id) != i || is_neutralised(applied, q.id)) continue;
        CopyAnswer blank;
        blank.question_id = q.id;
        kept.push_back(std::move(blank));
    }
    return kept;
}

float mark_out_of_20(const grade::CopyGrade& grade) {
    if (grade.answers_seen == 0) return 0.0f;
    float ratio = grade.points / static_cast<float>(grade.answers_seen);
    if (!(ratio > 0.0f)) ratio = 0.0f;
    return ratio * 20.0f;
}

CandidateRow candidate_row(const CopyView& copy, const Paper& decided, const std::vector<TeacherDecision>& applied) {
    const format::CopyRecord& record = *copy.record;
    CandidateRow row;
    row.name = record.name;
    row.receipt = std::string(copy.receipt);
    const std::vector<CopyAnswer> answers = class_answers(decided, record.answers, applied);
    row.grade = grade::grade_copy(decided, answers, record.elapsed, record.extension);
    row.mark = mark_out_of_20(row.grade);
    row.elapsed_seconds = record.elapsed;
    row.window_departures = record.departures;
    row.away_seconds = record.away;
    row.time_extension = record.extension;
    return row;
}

OptionStats option_row(const format::AnswerOption& option, std::size_t position, const QuestionCounters& counters,
                       std::size_t upper_size, std::size_t lower_size) {
    OptionStats s;
    s.option_id = option.id;
    s.picks = position < counters.picks.size() ? counters.picks[position] : 0;
    const auto at = [&](std::span<const std::uint32_t> list) {
        return position < list.size() ? static_cast<double>(list[position]) : 0.0;
    };
    if (counters.answered > 0) s.share = static_cast<double>(s.picks) / static_cast<double>(counters.answered);
    if (upper_size > 0) s.upper_share = at(counters.upper_picks) / static_cast<double>(upper_size);
    if (lower_size > 0) s.lower_share = at(counters.lower_picks) / static_cast<double>(lower_size);
    s.correct = option.correct;
    return s;
}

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

bool option_chosen(const CopyAnswer& entry, const std::string& option_id) {
    return std::find(entry.option_ids.begin(), entry.option_ids.end(), option_id) != entry.option_ids.end();
}

// Per copy, the first answer to each question of the paper (nullptr: none).
std::vector<const CopyAnswer*> entries_of(const format::CopyRecord& record, const Paper& paper,
                                          const QuestionLookup& lookup) {
    std::vector<const CopyAnswer*> entries(paper.questions.size(), nullptr);
    for (const CopyAnswer& a : record.answers) {
        const std::size_t at = lookup.position(a.question_id);
        if (at != QuestionLookup::npos && entries[at] == nullptr) entries[at] = &a;
    }
    // A repeated question id shares the entry of its first question.
    for (std::size_t q = 0; q < paper.questions.size(); ++q) {
        const std::size_t first = lookup.position(paper.questions[q].id);
        if (first != q) entries[q] = entries[first];
    }
    return entries;
}

}  // namespace

ClassAnalysis analyse_class(const Paper& published, const format::PackageId& package_id,
                            std::span<const CopyView> copies, const std::vector<TeacherDecision>& decisions) {
    ClassAnalysis result;
    DecidedPaper decided = apply_decisions(published, decisions);
    const Paper& paper = decided.paper;
    result.decisions = std::move(decided.applied);
    const std::vector<TeacherDecision>& applied = result.decisions;
    const QuestionLookup lookup(paper);
    const std::size_t nq = paper.questions.size();

    std::vector<bool> counted(nq);
    for (std::size_t q = 0; q < nq; ++q) counted[q] = !is_neutralised(applied, paper.questions[q].id);

    // Split, then the copies' name order.
    struct Sorted {
        std::string key;
        const CopyView* copy;
    };
    std::vector<Sorted> order;
    order.reserve(copies.size());
    for (const CopyView& c : copies) {
        if (c.record == nullptr) continue;
        if (c.record->package_id != package_id) {
            result.anomalies.push_back(AnotherPaper{c.record->name, std::string(c.receipt)});
            continue;
        }
        order.push_back({name_order_key(c.record->name), &c});
    }
    std::stable_sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.copy->receipt < b.copy->receipt;
    });
    const std::size_t n = order.size();

    result.rows.reserve(n);
    for (const Sorted& s : order) result.rows.push_back(candidate_row(*s.copy, paper, applied));

    result.small_class = n < 30;
    result.has_groups = n >= 8;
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

    // Item score matrix (row-major, copy x question) and the outcome of each entry.
    std::vector<std::vector<const CopyAnswer*>> entries;
    entries.reserve(n);
    std::vector<double> scores(n * nq, 0.0);
    std::vector<QuestionOutcome> outcomes(n * nq, QuestionOutcome::Blank);
    std::vector<double> totals(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        entries.push_back(entries_of(*order[i].copy->record, paper, lookup));
        for (std::size_t q = 0; q < nq; ++q) {
            const CopyAnswer* entry = entries[i][q];
            if (entry == nullptr) continue;
            const grade::QuestionScore s = grade::score_question(paper.questions[q], entry->option_ids, paper.partial);
            scores[i * nq + q] = static_cast<double>(s.score);
            outcomes[i * nq + q] = s.outcome;
        }
        totals[i] = group_score(std::span(scores).subspan(i * nq, nq), counted);
    }

    const ExtremeGroups groups = extreme_groups(totals, 0.27);
    // 1: lower group, 2: upper group (disjoint: k is at most n / 2).
    std::vector<std::uint8_t> group_of(n, 0);
    for (std::uint64_t i : groups.lower) group_of[i] = 1;
    for (std::uint64_t i : groups.upper) group_of[i] = 2;

    if (result.has_groups) {
        std::vector<std::vector<double>> rows;
        rows.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<double>& row = rows.emplace_back();
            for (std::size_t q = 0; q < nq; ++q)
                if (counted[q]) row.push_back(scores[i * nq + q]);
        }
        result.reliability = reliability_kr20(rows);
    }

    result.questions.reserve(nq);
    std::vector<std::uint32_t> picks, upper_picks, lower_picks;
    std::vector<double> seconds;
    for (std::size_t q = 0; q < nq; ++q) {
        const Question& question = paper.questions[q];
        const std::size_t no = question.options.size();
        picks.assign(no, 0);
        upper_picks.assign(no, 0);
        lower_picks.assign(no, 0);
        seconds.clear();
        QuestionStats row;
        row.question_id = question.id;
        row.theme_id = question.theme_id;
        double score_sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            score_sum += scores[i * nq + q];
            const CopyAnswer* entry = entries[i][q];
            if (entry == nullptr) continue;
            ++row.asked;
            if (entry->seconds > 0) seconds.push_back(static_cast<double>(entry->seconds));
            if (entry->option_ids.empty()) ++row.blank;
            if (entry->reported) ++row.reports;
            for (std::size_t j = 0; j < no; ++j) {
                if (!option_chosen(*entry, question.options[j].id)) continue;
                ++picks[j];
                if (group_of[i] == 2) ++upper_picks[j];
                if (group_of[i] == 1) ++lower_picks[j];
            }
        }
        if (row.asked > 0) row.success_rate = score_sum / static_cast<double>(row.asked);

        if (result.has_groups) {
            const auto group_mean = [&](const std::vector<std::uint64_t>& group) {
                if (group.empty()) return 0.0;
                double sum = 0.0;
                for (std::uint64_t i : group) sum += scores[i * nq + q];
                return sum / static_cast<double>(group.size());
            };
            row.discrimination = group_mean(groups.upper) - group_mean(groups.lower);

            double sx = 0.0, sy = 0.0;
            const auto rest = [&](std::size_t i) {
                return counted[q] ? totals[i] - scores[i * nq + q] : totals[i];
            };
            for (std::size_t i = 0; i < n; ++i) {
                sx += scores[i * nq + q];
                sy += rest(i);
            }
            const double mx = sx / static_cast<double>(n);
            const double my = sy / static_cast<double>(n);
            double sxx = 0.0, syy = 0.0, sxy = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                const double dx = scores[i * nq + q] - mx;
                const double dy = rest(i) - my;
                sxx += dx * dx;
                syy += dy * dy;
                sxy += dx * dy;
            }
            if (n >= 2 && sxx > 0.0 && syy > 0.0) row.item_rest_correlation = sxy / std::sqrt(sxx * syy);
        }

        if (!seconds.empty()) {
            double sum = 0.0;
            for (double s : seconds) sum += s;
            row.mean_seconds = sum / static_cast<double>(seconds.size());
        }

        const QuestionCounters counters{picks, upper_picks, lower_picks, row.asked - row.blank};
        row.options.reserve(no);
        for (std::size_t j = 0; j < no; ++j)
            row.options.push_back(
                option_row(question.options[j], j, counters, groups.upper.size(), groups.lower.size()));
        result.questions.push_back(std::move(row));
    }

    result.themes.reserve(paper.themes.size());
    for (const format::Theme& theme : paper.themes) {
        ThemeStats t;
        t.theme_id = theme.id;
        t.title = theme.title;
        t.where_to_revise = theme.course;
        for (std::size_t q = 0; q < nq; ++q)
            if (counted[q] && paper.questions[q].theme_id == theme.id) ++t.counted_questions;
        double rate_sum = 0.0;
        std::size_t rates = 0;
        for (const CandidateRow& row : result.rows) {
            const auto tally = std::find_if(row.grade.themes.begin(), row.grade.themes.end(),
                                            [&](const grade::ThemeTally& x) { return x.theme_id == theme.id; });
            if (tally == row.grade.themes.end() || tally->questions == 0) continue;
            const float rate = tally->score_sum / static_cast<float>(tally->questions);
            switch (theme_level(rate)) {
                case ThemeLevel::Acquired: ++t.acquired; break;
                case ThemeLevel::Fragile: ++t.fragile; break;
                default: ++t.to_relearn; break;
            }
            rate_sum += static_cast<double>(rate);
            ++rates;
        }
        if (rates > 0) t.mean_rate = rate_sum / static_cast<double>(rates);
        result.themes.push_back(std::move(t));
    }

    result.findings = class_findings(result.questions, result.themes, result.has_groups, applied);

    std::vector<const format::CopyRecord*> records;
    records.reserve(n);
    for (const Sorted& s : order) records.push_back(s.copy->record);
    append_anomalies(result.anomalies, paper, records, result.rows, entries, outcomes);
    return result;
}

}  // namespace kiv::analysis
