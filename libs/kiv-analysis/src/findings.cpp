/*
 * Draws the findings of a class from its question and theme statistics, ordered by urgency: themes
 * to teach again, then shared confusions, then alerts on single questions. Each question that was
 * asked and not neutralised goes through a chain of tests that fill two lists; these are sorted
 * and then moved into the result behind the themes.
 */
#include "findings.hpp"

#include <algorithm>
#include <cmath>

#include "kiv/analysis/stats.hpp"

namespace kiv::analysis {

// Tells whether `c` or more of the wrong picks would land on one given option with a probability
// under 1% if they were spread evenly at random. The loop sums the binomial terms for 0 to c - 1,
// each derived from the one before, and the rest is the tail. With two wrong options, 7 picks out
// of 7 give 1/128, about 0.008, so true; 6 out of 6 give 1/64, about 0.016, so false. Needs at
// least two wrong options, as `1.0 - p` is a divisor.
bool unlikely_by_chance(std::uint32_t c, std::uint32_t wrong_picks, std::size_t wrong_options) {
    if (c > wrong_picks) return true;
    const double p = 1.0 / static_cast<double>(wrong_options);
    const double big_n = static_cast<double>(wrong_picks);
    double term = std::pow(1.0 - p, big_n);
    double below = 0.0;
    for (std::uint32_t i = 0; i < c; ++i) {
        below += term;
        term = ((big_n - static_cast<double>(i)) / (static_cast<double>(i) + 1.0)) * (p / (1.0 - p)) * term;
    }
    return std::max(0.0, 1.0 - below) < 0.01;
}

namespace {

std::uint32_t report_count(const ItemAlert& a) {
    if (const auto* r = std::get_if<Reported>(&a.finding)) return r->students;
    return 0;
}

// Tests 2 to 6 of one question row; false when the row is done after test 2.
void question_alerts(const QuestionStats& row, bool has_groups, std::vector<ItemAlert>& alerts,
                     std::vector<SharedConfusion>& confusions) {
    // A wrong option that draws the strongest students more than the weakest, by 0.2 or more and
    // by more than the question's own discrimination, casts doubt on the key. With d = 0.1 a gap
    // of 0.3 counts; with d = 0.25 a gap of 0.22 does not. A doubtful key ends the tests, since
    // the later ones rely on it.
    if (row.discrimination) {
        const double d = *row.discrimination;
        const OptionStats* rival = nullptr;
        double best = 0.0;
        for (const OptionStats& o : row.options) {
            if (o.correct) continue;
            const double gap = o.upper_share - o.lower_share;
            if (!(gap >= 0.2 && gap > d)) continue;
            if (rival == nullptr || gap >= best) {  // the later option wins a tie
                rival = &o;
                best = gap;
            }
        }
        if (rival != nullptr) {
            alerts.push_back({6, KeyToCheck{d, rival->option_id, row.question_id}});
            return;
        }
        if (d < 0.0) {
            alerts.push_back({6, KeyToCheck{d, std::nullopt, row.question_id}});
            return;
        }
    }

    std::size_t wrong_options = 0;
    std::uint32_t wrong_picks = 0;
    std::uint64_t unchosen = 0;
    for (const OptionStats& o : row.options) {
        if (o.correct) continue;
        ++wrong_options;
        wrong_picks += o.picks;
        if (o.picks == 0) ++unchosen;
    }
    // With a single wrong option all wrong picks fall on it, so there is no spread to compare.
    if (wrong_options >= 2) {
        const OptionStats* confused = nullptr;
        for (const OptionStats& o : row.options) {
            if (o.correct || !(o.share >= 0.25) || o.picks < 1) continue;
            if (!unlikely_by_chance(o.picks, wrong_picks, wrong_options)) continue;
            if (confused == nullptr || o.share >= confused->share) confused = &o;
        }
        if (confused != nullptr)
            confusions.push_back({confused->share, row.question_id, confused->option_id});
    }

    if (row.success_rate <= 0.15) {
        // The division relies on `class_findings` having skipped questions with `asked` at 0.
        const double blank_rate = static_cast<double>(row.blank) / static_cast<double>(row.asked);
        alerts.push_back({5, MissedByMost{row.success_rate, blank_rate, row.question_id}});
    }
    if (has_groups && unchosen > 0) alerts.push_back({4, UnchosenOptions{unchosen, row.question_id}});
    if (row.success_rate >= 0.95) {
        alerts.push_back({3, SucceededByAll{row.success_rate, row.question_id}});
    } else if (row.discrimination && *row.discrimination >= 0.0 && *row.discrimination < 0.1) {
        alerts.push_back({2, PoorSeparation{*row.discrimination, row.question_id}});
    }
}

bool to_teach_again(const ThemeStats& t) {
    const std::uint64_t students = std::uint64_t{t.acquired} + t.fragile + t.to_relearn;
    if (t.counted_questions <= 2 || students == 0) return false;
    return t.mean_rate < 0.5 || static_cast<double>(t.to_relearn) / static_cast<double>(students) >= 0.4;
}

}  // namespace

std::vector<ClassFinding> class_findings(std::span<const QuestionStats> questions,
                                         std::span<const ThemeStats> themes, bool has_groups,
                                         const std::vector<TeacherDecision>& applied) {
    std::vector<ItemAlert> alerts;
    std::vector<SharedConfusion> confusions;
    for (const QuestionStats& row : questions) {
        if (row.asked == 0 || is_neutralised(applied, row.question_id)) continue;
        if (row.reports > 0) alerts.push_back({7, Reported{row.reports, row.question_id}});
        question_alerts(row, has_groups, alerts, confusions);
    }
    // Highest share first; equal shares keep the order of the questions.
    std::stable_sort(
        confusions.begin(), confusions.end(),
        [](const SharedConfusion& a, const SharedConfusion& b) { return total_less(b.share, a.share); });
    // Only reports have a count, so among other alerts of one priority the stable sort keeps the
    // order in which they were added.
    std::stable_sort(alerts.begin(), alerts.end(), [](const ItemAlert& a, const ItemAlert& b) {
        if (a.priority != b.priority) return a.priority > b.priority;
        return report_count(a) > report_count(b);
    });

    std::vector<const ThemeStats*> reteach;
    for (const ThemeStats& t : themes)
        if (to_teach_again(t)) reteach.push_back(&t);
    std::stable_sort(reteach.begin(), reteach.end(), [](const ThemeStats* a, const ThemeStats* b) {
        return total_less(a->mean_rate, b->mean_rate);
    });

    std::vector<ClassFinding> findings;
    findings.reserve(reteach.size() + confusions.size() + alerts.size());
    // `reteach_entry` reads the alerts, so this loop must run before the last one moves their
    // contents out.
    for (const ThemeStats* t : reteach) findings.emplace_back(reteach_entry(*t, questions, alerts));
    for (SharedConfusion& c : confusions) findings.emplace_back(std::move(c));
    for (ItemAlert& a : alerts) findings.push_back(std::move(a.finding));
    return findings;
}

}  // namespace kiv::analysis
