#pragma once
// Whole papers: the new-paper skeleton, the paper text and the merge of an
// imported paper into the one being written.
#include <string>
#include <string_view>
#include <vector>

#include "kiv/edit/draft.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::edit {

// One theme "theme-1" ("Thème 1" when the language starts with "fr", else
// "Theme 1") holding one question theme-1-1 with four empty options; shuffling
// and the answer count shown, extra time off, the other settings 0; no media.
Draft new_paper(std::string_view title, std::string_view language);

// Replaces every field of the paper by what the text reader reads from the
// text; nothing of the old paper survives. Never fails: returns the reader's
// diagnostics. The media of a draft whose paper is refilled are not touched.
std::vector<format::Diagnostic> parse_into_paper(format::Paper& paper, std::string_view text);

// The .zuv.md text of the paper, exactly as the paper text writer writes it.
std::string paper_text(const format::Paper& paper);

// Appends the imported questions, with their media and themes, to `working`.
// Imported media go through add_media (equal files reused, others renamed, no
// media kind dropped) and blocks follow renamed paths; themes match by trimmed,
// lower-cased title, else are added; taken question ids get next_question_id
// of their theme. The imported title, texts and settings are dropped.
// Returns the added questions' ids in imported order.
std::vector<std::string> merge_paper(Draft& working, Draft imported);

}  // namespace kiv::edit
