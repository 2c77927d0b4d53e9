/*
 * Generates a synthetic class of copies from a paper, item difficulties and names, with a seeded
 * generator as the source of chance. Each candidate gets an ability, and a logistic curve turns
 * ability and difficulty into the chance of picking the believed answer. Answers, Select events
 * and a running clock are built together question by question. Candidates named in the anchors are
 * then altered to stage identical answers, window exits or a late hand-in. The generator is shared
 * along the whole class, so the number and order of draws for one candidate affect those who
 * follow.
 */
#include "kiv/analysis/synth.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kiv::analysis {

using format::CopyEvent;
using format::CopyEventKind;
using format::CopyRecord;

// The state moves by a fixed odd step and the mixing works on a copy, so the output never feeds
// back into the state. Unsigned wrap-around is part of the algorithm.
std::uint64_t SplitMix64::next() {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double SplitMix64::next_unit() {
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result is at least 0 and strictly below 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

namespace {

constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

std::uint32_t saturate(std::uint64_t v) {
    return v > kMax ? kMax : static_cast<std::uint32_t>(v);
}

// floor of a non-negative product, clamped to the 32-bit range before truncating.
std::uint32_t clamp_floor(double x) {
    // The negated test also sends NaN to 0, and the next line catches large values, because
    // casting a double outside the target range is undefined.
    if (!(x > 0.0)) return 0;
    if (x >= 4294967295.0) return kMax;
    return static_cast<std::uint32_t>(x);
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

CopyEvent event(std::uint32_t time, CopyEventKind kind, const std::string& question = {},
                const std::string& option = {}) {
    return CopyEvent{time, kind, question, option};
}

}  // namespace

std::vector<CopyRecord> synth_class(const format::Paper& paper, std::span<const double> difficulties,
                                    std::span<const std::string> names, const ScenarioAnchors& anchors,
                                    const format::PackageId& package_id, SplitMix64& gen) {
    std::vector<CopyRecord> out;
    out.reserve(names.size());
    const std::uint64_t limit = std::uint64_t{paper.duration} * 60;
    for (const std::string& name : names) {
        CopyRecord copy;
        copy.package_id = package_id;
        copy.name = name;

        // The identical pair gets this fixed, below-average ability and draws no numbers for it,
        // so it makes enough mistakes to share.
        double ability = -1.2;
        if (name != anchors.identical_first && name != anchors.identical_second) {
            double sum = 0.0;
            // Twelve uniform draws have mean 6 and variance 1, so subtracting 6 gives a nearly
            // normal ability centred on 0.
            for (int k = 0; k < 12; ++k) sum += gen.next_unit();
            ability = sum - 6.0;
        }

        std::uint32_t clock = 0;
        for (std::size_t i = 0; i < paper.questions.size(); ++i) {
            const format::Question& q = paper.questions[i];
            const double u = gen.next_unit();
            // A question set at 40 seconds takes 20 + floor(u * 40), so 20 to 59 seconds; one
            // without a set time takes 20 to 79.
            const std::uint32_t t =
                q.seconds > 0
                    ? saturate(std::uint64_t{q.seconds / 2} + clamp_floor(u * static_cast<double>(q.seconds)))
                    : 20 + clamp_floor(u * 60.0);
            clock = saturate(std::uint64_t{clock} + t);
            const double d = i < difficulties.size() ? difficulties[i] : 0.0;
            // Ability equal to difficulty gives 0.5. Ability -1.2 on difficulty 0 gives 1 / (1 +
            // exp(2.04)), about 0.115.
            const double p = 1.0 / (1.0 + std::exp((ability - d) * -1.7));
            // Drawn here but used only after the choice is made. Moving it would shift the later
            // draws and change the class a seed produces.
            const double u_blank = gen.next_unit();

            std::vector<std::string> believed;
            // On this question candidates believe the anchor's option whatever the paper marks
            // correct, so able candidates gather on it.
            if (q.id == anchors.key_question_id) {
                believed.push_back(anchors.key_option_id);
            } else {
                for (const format::AnswerOption& o : q.options)
                    if (o.correct) believed.push_back(o.id);
            }

            std::vector<std::string> chosen;
            const double u_right = gen.next_unit();
            if (u_right < p) {
                chosen = believed;
            } else {
                double total = 0.0;
                std::vector<double> weights;
                weights.reserve(q.options.size());
                for (const format::AnswerOption& o : q.options) {
                    // Believed options weigh 0 and cannot win the draw. With one believed, one
                    // confusion and two plain options the total is 10, so the confusion is picked
                    // 80% of the time.
                    const double w = contains(believed, o.id)              ? 0.0
                                     : o.id == anchors.confusion_option_id ? 8.0
                                                                           : 1.0;
                    weights.push_back(w);
                    total += w;
                }
                double x = gen.next_unit() * total;
                std::size_t pick = q.options.size();
                for (std::size_t j = 0; j < q.options.size(); ++j) {
                    if (weights[j] > x) {
                        pick = j;
                        break;
                    }
                    x -= weights[j];
                }
                // Reached when no weight exceeded x, as when all options are believed and the
                // total is 0; the last option is then taken.
                if (pick == q.options.size() && !q.options.empty()) pick = q.options.size() - 1;
                if (pick < q.options.size()) chosen.push_back(q.options[pick].id);
            }
            // Blanks are more likely where success is not: p = 0.115 gives about 3.5%, and the
            // chance stays under 4%.
            if (u_blank < (1.0 - p) * 0.04) chosen.clear();

            // The events must be written before the next statement moves the chosen ids into the
            // answer.
            for (const std::string& id : chosen)
                copy.events.push_back(event(clock, CopyEventKind::Select, q.id, id));
            copy.answers.push_back(format::CopyAnswer{q.id, std::move(chosen), t, false});
        }

        // A non-zero limit is at least 60, so subtracting 30 cannot wrap. A 20-minute paper caps
        // the time at 1170 seconds.
        copy.elapsed =
            limit == 0 ? clock : static_cast<std::uint32_t>(std::min<std::uint64_t>(clock, limit - 30));

        // Works only if the first of the pair comes earlier in the names; otherwise this copy
        // keeps its own answers. The first copy's Finished event is left out because this copy
        // gets its own below.
        if (name == anchors.identical_second) {
            const auto first = std::find_if(out.begin(), out.end(), [&](const CopyRecord& r) {
                return r.name == anchors.identical_first;
            });
            if (first != out.end()) {
                copy.answers = first->answers;
                copy.events.clear();
                for (const CopyEvent& e : first->events)
                    if (e.kind != CopyEventKind::Finished) copy.events.push_back(e);
            }
        }
        if (name == anchors.window_leaver) {
            // Nine exits start at successive tenths of the elapsed time. Eight last 26 seconds and
            // the last 32, which adds up to the 240 seconds stored as away.
            const std::uint32_t step = copy.elapsed / 10;
            for (std::uint32_t k = 1; k <= 9; ++k) {
                const std::uint32_t left = saturate(std::uint64_t{k} * step);
                copy.events.push_back(event(left, CopyEventKind::WindowLeft));
                copy.events.push_back(
                    event(saturate(std::uint64_t{left} + (k == 9 ? 32 : 26)), CopyEventKind::WindowBack));
            }
            copy.departures = 9;
            copy.away = 240;
        }
        // Set after the exits are placed and before the Finished event is written, so that event
        // carries the late time, 420 seconds past the limit.
        if (name == anchors.late_candidate) copy.elapsed = saturate(limit + 420);
        copy.events.push_back(event(copy.elapsed, CopyEventKind::Finished));
        out.push_back(std::move(copy));
    }
    return out;
}

std::vector<CopyRecord> synth_demo_class(const format::Paper& paper, std::span<const double> difficulties,
                                         std::span<const std::string> names, const ScenarioAnchors& anchors,
                                         const format::PackageId& package_id, std::uint64_t seed) {
    // The generator is local to the call, so the same seed and inputs give the same class.
    SplitMix64 gen{seed};
    return synth_class(paper, difficulties, names, anchors, package_id, gen);
}

}  // namespace kiv::analysis
