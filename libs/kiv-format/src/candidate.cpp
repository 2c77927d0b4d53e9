/*
 * Copies the whole paper, then blanks what must stay hidden, so a field added to the model reaches
 * candidates unless it is cleared here too.
 */
#include "kiv/format/candidate.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kiv::format {

Paper candidate_copy(const Paper& paper) {
    Paper copy = paper;
    copy.notes.clear();
    for (Theme& theme : copy.themes) theme.notes.clear();
    for (Question& q : copy.questions) {
        // Counted before the correct flags are cleared below.
        const std::size_t expected = expected_answer_count(q);
        // Capped because a plain cast would wrap; zero correct options still reads as not
        // announced.
        q.answers = static_cast<std::uint32_t>(
            std::min<std::size_t>(expected, std::numeric_limits<std::uint32_t>::max()));
        q.rule.clear();
        for (AnswerOption& option : q.options) {
            option.explanation.clear();
            option.correct = false;
        }
    }
    return copy;
}

}  // namespace kiv::format
