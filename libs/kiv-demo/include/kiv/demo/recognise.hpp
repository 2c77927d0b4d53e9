#pragma once
// Whether the paper in the editor is one the program carries (replacing it
// loses nothing) or the teacher's own work.
#include <cstdint>

#include "kiv/demo/papers.hpp"
#include "kiv/edit/draft.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::demo {

// Every field equal, texts byte for byte, lists in order, the penalties as
// numbers; a question's source line is not part of the comparison (a paper
// written back and read again has other line numbers and is still the same).
bool paper_eq(const format::Paper& a, const format::Paper& b);

// The built-in paper read afresh equals the draft's paper, and their media
// are the same paths with the same bytes.
bool matches_builtin(const edit::Draft& draft, const BuiltinPaper& paper);
bool matches_model_paper(const edit::Draft& draft);
// The tour papers, the teacher demo papers or a model paper, in either language.
bool is_sample_paper(const edit::Draft& draft);

// Any media file, a code or media block, or a statement or option text that is
// not only white space.
bool has_content(const edit::Draft& draft);
// Content that is not a built-in paper.
bool has_own_work(const edit::Draft& draft);

// What opening the sample class does with the paper in the editor.
enum class AsideAction : std::uint8_t {
    Nothing = 0,         // nothing of the teacher's to keep
    KeepWhereItIs = 1,   // a draft is already set aside: this one stays in the editor
    AskAndSetAside = 2,  // ask, then set the current paper aside
};
enum class AsideHeld : std::uint8_t { No = 0, Yes = 1 };
AsideAction aside_action(const edit::Draft& draft, AsideHeld already_aside);

}  // namespace kiv::demo
