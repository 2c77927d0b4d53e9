#include "anomalies.hpp"

#include <algorithm>
#include <functional>
#include <optional>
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
        if (unknown_answers[i] > 0)
            out.push_back(UnknownQuestions{copies[i]->name, unknown_answers[i], rows[i].receipt});

    // Pairs of copies with the very same choices, in the order of the pairs
    // (first copy, then second). Copies are sorted into groups of equal
    // choices once (those of the same digest compared with each group's
    // first copy), so the search costs the class's size plus the pairs it
    // reports, never a comparison per pair. The wrong answers two copies of a
    // group share are those of either one, the same for the whole group.
    const std::vector<std::uint32_t>& choice = choices.of;
    const auto row_of = [&](std::size_t i) { return choice.data() + i * nq; };
    std::vector<std::vector<std::size_t>> members;  // per group, its copies in order
    std::vector<std::size_t> group_of(n);
    std::unordered_map<std::size_t, std::vector<std::size_t>> groups_by_digest;
    groups_by_digest.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view bytes(reinterpret_cast<const char*>(row_of(i)), nq * sizeof(std::uint32_t));
        std::vector<std::size_t>& alike = groups_by_digest[std::hash<std::string_view>{}(bytes)];
        const auto same = std::find_if(alike.begin(), alike.end(), [&](std::size_t g) {
            return std::equal(row_of(i), row_of(i) + nq, row_of(members[g].front()));
        });
        if (same != alike.end()) {
            group_of[i] = *same;
        } else {
            group_of[i] = members.size();
            alike.push_back(members.size());
            members.emplace_back();
        }
        members[group_of[i]].push_back(i);
    }
    std::vector<std::optional<std::uint64_t>> group_wrong(members.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<std::size_t>& group = members[group_of[i]];
        if (group.size() < 2 || group.back() == i) continue;
        std::optional<std::uint64_t>& shared = group_wrong[group_of[i]];
        if (!shared) {
            shared = 0;
            for (std::size_t q = 0; q < nq; ++q)
                if (entries[i * nq + q] != nullptr && !entries[i * nq + q]->option_ids.empty() &&
                    outcomes[i * nq + q] != QuestionOutcome::Right)
                    ++*shared;
        }
        if (*shared < 4) continue;
        for (auto j = std::upper_bound(group.begin(), group.end(), i); j != group.end(); ++j)
            out.push_back(IdenticalAnswers{copies[i]->name, copies[*j]->name, *shared, rows[i].receipt,
                                           rows[*j].receipt});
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
