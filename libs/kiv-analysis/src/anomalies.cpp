#include "anomalies.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "kiv/format/text.hpp"
#include "kiv/grade/grade.hpp"

namespace kiv::analysis {

using format::CopyAnswer;
using format::CopyRecord;
using grade::QuestionOutcome;

std::string normalised_name(std::string_view name) {
    return format::to_lower(format::collapse_white_space(name));
}

namespace {

std::uint32_t exits_of(const CopyRecord& copy) {
    const auto left = std::count_if(copy.events.begin(), copy.events.end(), [](const format::CopyEvent& e) {
        return e.kind == format::CopyEventKind::WindowLeft;
    });
    const auto events = static_cast<std::uint64_t>(left);
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(copy.departures, events), UINT32_MAX));
}

}  // namespace

void append_anomalies(std::vector<CopyAnomaly>& out, const format::Paper& paper,
                      std::span<const CopyRecord* const> copies, std::span<const CandidateRow> rows,
                      std::span<const CopyAnswer* const> entries, const ClassChoices& choices,
                      std::span<const QuestionOutcome> outcomes,
                      std::span<const std::uint64_t> unknown_answers) {
    const std::size_t n = copies.size();
    const std::size_t nq = paper.questions.size();

    // Copies grouped by their normalised name in one pass: one anomaly per
    // group, named after its first copy, in the order of the first copies.
    std::vector<std::string> names;
    names.reserve(n);
    for (const CopyRecord* c : copies) names.push_back(normalised_name(c->name));
    struct NameGroup {
        std::size_t first = 0;
        std::uint32_t count = 0;
    };
    std::unordered_map<std::string_view, NameGroup> groups;
    groups.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        NameGroup& group = groups.try_emplace(names[i], NameGroup{i, 0}).first->second;
        ++group.count;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const NameGroup& group = groups.find(names[i])->second;
        if (group.first == i && group.count >= 2) out.push_back(SameName{copies[i]->name, group.count});
    }

    for (std::size_t i = 0; i < n; ++i)
        if (unknown_answers[i] > 0) out.push_back(UnknownQuestions{copies[i]->name, unknown_answers[i], rows[i].receipt});

    // Pairs of copies with the very same choices, in the order of the pairs
    // (first copy, then second). Only copies whose choices have the same
    // digest are compared, so a class costs its size rather than its square.
    // The wrong answers two such copies share are the first one's wrong
    // answers, so a copy with fewer than four pairs with no one.
    const std::vector<std::uint32_t>& choice = choices.of;
    const auto row_of = [&](std::size_t i) { return choice.data() + i * nq; };
    std::unordered_map<std::size_t, std::vector<std::size_t>> same_digest;
    std::vector<std::size_t> digests(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view bytes(reinterpret_cast<const char*>(row_of(i)), nq * sizeof(std::uint32_t));
        digests[i] = std::hash<std::string_view>{}(bytes);
        same_digest[digests[i]].push_back(i);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<std::size_t>& candidates = same_digest[digests[i]];
        if (candidates.size() < 2 || candidates.back() == i) continue;
        std::uint64_t shared_wrong = 0;
        for (std::size_t q = 0; q < nq; ++q)
            if (entries[i * nq + q] != nullptr && !entries[i * nq + q]->option_ids.empty() &&
                outcomes[i * nq + q] != QuestionOutcome::Right)
                ++shared_wrong;
        if (shared_wrong < 4) continue;
        const auto after = std::upper_bound(candidates.begin(), candidates.end(), i);
        for (auto j = after; j != candidates.end(); ++j) {
            if (!std::equal(row_of(i), row_of(i) + nq, row_of(*j))) continue;
            out.push_back(IdenticalAnswers{copies[i]->name, copies[*j]->name, shared_wrong, rows[i].receipt,
                                           rows[*j].receipt});
        }
    }

    const double fast_before = 0.1 * static_cast<double>(format::estimate_seconds(paper));
    for (std::size_t i = 0; i < n; ++i) {
        const CopyRecord& c = *copies[i];
        const CandidateRow& row = rows[i];
        const std::uint32_t exits = exits_of(c);
        if (exits > 4) out.push_back(WindowExits{c.name, exits, c.away, row.receipt});
        if (c.extension != format::TimeExtension::None)
            out.push_back(ExtraTime{c.name, c.extension, row.receipt});
        const std::uint32_t allowed = grade::allowed_seconds(paper.duration, c.extension);
        if (allowed != 0 && c.elapsed > allowed)
            out.push_back(Overtime{c.name, c.elapsed - allowed, row.receipt});
        if (fast_before > static_cast<double>(c.elapsed) && row.grade.answers_seen > 0) {
            float rate = row.grade.points / static_cast<float>(row.grade.answers_seen);
            if (!(rate > 0.0f)) rate = 0.0f;
            if (rate >= 0.7f) out.push_back(UnusuallyFast{c.name, c.elapsed, row.receipt});
        }
    }
}

}  // namespace kiv::analysis
