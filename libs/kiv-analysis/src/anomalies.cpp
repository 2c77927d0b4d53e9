#include "anomalies.hpp"

#include <algorithm>
#include <functional>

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
                      std::span<const QuestionOutcome> outcomes) {
    const std::size_t n = copies.size();
    const std::size_t nq = paper.questions.size();

    std::vector<std::string> names;
    std::vector<std::size_t> name_digests;
    names.reserve(n);
    name_digests.reserve(n);
    for (const CopyRecord* c : copies) {
        names.push_back(normalised_name(c->name));
        name_digests.push_back(std::hash<std::string>{}(names.back()));
    }
    std::vector<bool> reported(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (reported[i]) continue;
        std::uint32_t count = 0;
        for (std::size_t j = 0; j < n; ++j)
            if (name_digests[j] == name_digests[i] && names[j] == names[i]) {
                ++count;
                reported[j] = true;  // one anomaly per group, named after its first copy
            }
        if (count >= 2) out.push_back(SameName{copies[i]->name, count});
    }

    const grade::QuestionLookup lookup(paper);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t unknown = 0;
        std::size_t hint = 0;
        for (const CopyAnswer& a : copies[i]->answers) {
            const std::size_t at = lookup.position(a.question_id, hint);
            if (at == grade::QuestionLookup::npos)
                ++unknown;
            else
                hint = at + 1;
        }
        if (unknown > 0) out.push_back(UnknownQuestions{copies[i]->name, unknown, rows[i].receipt});
    }

    const std::vector<std::uint32_t>& choice = choices.of;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const std::uint32_t* a = choice.data() + i * nq;
            const std::uint32_t* b = choice.data() + j * nq;
            if (!std::equal(a, a + nq, b)) continue;
            std::uint64_t shared_wrong = 0;
            for (std::size_t q = 0; q < nq; ++q)
                if (entries[i * nq + q] != nullptr && !entries[i * nq + q]->option_ids.empty() &&
                    outcomes[i * nq + q] != QuestionOutcome::Right)
                    ++shared_wrong;
            if (shared_wrong >= 4)
                out.push_back(IdenticalAnswers{copies[i]->name, copies[j]->name, shared_wrong,
                                               rows[i].receipt, rows[j].receipt});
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
