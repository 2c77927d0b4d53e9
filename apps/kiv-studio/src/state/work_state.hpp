#pragma once
// The working state every view edits: the draft, the findings it came with,
// the selection, the question drag, the questions set to multiple answers,
// the registered media the page shows by address, the revision and the current view.
//
// Every change of the paper made in the interface is one of the operations
// below (or `edit_paper` with one small change), called inside
// `work.update([&](WorkState& w) { ... })`. An edit empties the load
// diagnostics and adds 1 to the revision, also when it changed nothing; the
// autosave stores the draft whenever the revision moved. Selection, drag and
// view changes and the media display cache are not edits. The draft is changed
// only through these operations: each tells the kept findings what it touched,
// so that the validator checks again only the question that changed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/ui/media.hpp>

#include <kiv/edit/draft.hpp>
#include <kiv/edit/operations.hpp>
#include <kiv/format/paper.hpp>
#include <kiv/lint/kept_check.hpp>

namespace kiv::studio {

enum class View : std::uint8_t { Write = 0, Settings = 1, Publish = 2, Correct = 3 };

struct DragState {
    std::string dragged;                // id of the question being dragged
    std::optional<std::string> target;  // theme group that last accepted the pointer
    bool operator==(const DragState&) const = default;
};

// The validator's findings of the draft, brought up to date when read; a
// cache, so equal to any other.
struct KeptFindings {
    lint::KeptCheck check;
    // What the edits since the last reading did to the questions.
    lint::QuestionChange pending = lint::QuestionChange::any();
    bool stale = true;
    bool operator==(const KeptFindings&) const { return true; }
};

struct WorkState {
    edit::Draft draft;
    std::vector<format::Diagnostic> load_diagnostics;  // emptied by the first edit
    std::optional<std::string> selected;               // always a question of the paper, or none
    std::optional<DragState> drag;
    std::set<std::string> kind_set;                 // questions set to multiple answers
    // media path -> its registration with the hosts (the page shows the
    // address); copies of the state share them, the last one releases them
    std::map<std::string, ui::MediaRef> media_urls;
    std::uint64_t revision = 0;
    View view = View::Write;
    mutable KeptFindings kept;

    bool operator==(const WorkState&) const = default;

    // --- whole papers ---
    // The state of another paper, keeping this one's view, at revision + 1.
    void replace_paper(edit::Draft draft, std::vector<format::Diagnostic> diagnostics);
    // Appends the imported paper; returns the number of questions added and
    // selects the first of them. An edit even when nothing was added.
    std::size_t merge_into_state(edit::Draft imported);

    // --- questions ---
    void add_question_to_theme(std::string_view theme_id);
    void duplicate_question(std::string_view id);
    // Selects the question that followed, else the last one; drops media no
    // block uses any more.
    void delete_question(std::string_view id);
    // The code of change_question_id; only Accepted is an edit (the kind set
    // and the selection follow the new id).
    edit::IdCheck rename_question(std::string_view old_id, std::string_view new_id);
    void set_question_kind(std::string_view id, edit::QuestionKind kind);
    // On a question that answers alone, the clicked option becomes the only
    // correct one (or none when it was the correct one).
    void toggle_correct_option(std::string_view id, std::size_t position);

    // --- blocks ---
    void add_text_block(std::string_view id);
    void add_formula_block(std::string_view id);
    void add_code_block(std::string_view id, std::string_view language);
    void remove_block(std::string_view id, std::size_t position);
    // The stored media path; none (and no edit) for an unknown question or a
    // file that is no image, sound or video.
    std::optional<std::string> add_media_to_selected(std::string_view id, std::string_view file_name,
                                                     edit::Bytes bytes);

    // --- small changes ---
    // Applies the change to the paper; an edit whatever the change did.
    void edit_paper(const std::function<void(format::Paper&)>& change);
    // The same for a change of the first question with that id and nothing
    // else (no question added, removed or moved).
    void edit_question(std::string_view id, const std::function<void(format::Paper&)>& change);
    // The same for a change of the paper's own fields or its themes that
    // leaves every question as it was.
    void edit_settings(const std::function<void(format::Paper&)>& change);

    // --- not edits ---
    void ensure_selected_has_block();
    void refresh_media_urls();
    void start_question_drag(std::string_view id);
    void drag_over_question(std::string_view theme_id);
    // Takes the drag; without one nothing happens (not even an edit).
    void drop_dragged_question(std::string_view theme_id, std::optional<std::string_view> before);

    // The load diagnostics, then the full check of the draft.
    std::vector<format::Diagnostic> collect_issues() const;
    // The full check of the draft as it is now, kept: only what the edits
    // since the last call touched is checked again.
    const lint::KeptCheck& checked() const;

    // The question the editor shows, when the selection names one.
    const format::Question* selected_question() const;

  private:
    void edited(lint::QuestionChange change = lint::QuestionChange::any());
    void touched(lint::QuestionChange change) const;
    // The change of the first question with that id; none when no question has it.
    lint::QuestionChange change_of(std::string_view id) const;
    void drop_unused_media();
};

// The first state of a draft: its first question selected (given an empty
// text block when it has none), revision 0, the Write view.
WorkState new_work_state(edit::Draft draft, std::vector<format::Diagnostic> diagnostics);

// Multiple when question_kind says so, or when it says Single and the id is in
// the kind set; a true-or-false pair stays TrueFalse.
edit::QuestionKind effective_kind(const WorkState& work, const format::Question& question);

// The texts of a question that may hold formulas: each text block, then each
// option's text.
std::vector<const std::string*> gather_text_slices(const format::Question& question);

}  // namespace kiv::studio
