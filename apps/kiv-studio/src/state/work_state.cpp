/*
 * Carries out the edits of a paper and keeps what hangs on it in step: selection, multiple-answer
 * choices, media registrations and kept findings. An edit changes the draft, then goes through
 * edited(), which records what was touched, drops the load diagnostics and moves the revision;
 * merge_into_state does the same steps itself. Nothing is validated at that moment: the changes
 * add up in the kept findings until checked() is called. An operation that needs a question's
 * position for this takes it while the old id still finds it.
 */
#include "state/work_state.hpp"

#include <algorithm>

#include <kiv/edit/paper.hpp>

#include <kiv/player/storage.hpp>

namespace kiv::studio {

namespace {

// The first question with the id, or null. The pointer goes into the questions vector, so it must
// not be kept across adding, removing or moving a question.
format::Question* find_question(format::Paper& paper, std::string_view id) {
    auto it = std::find_if(paper.questions.begin(), paper.questions.end(),
                           [&](const format::Question& q) { return q.id == id; });
    return it == paper.questions.end() ? nullptr : &*it;
}

// With an unknown id the block is dropped without a sign; callers that must not go on in that case
// look the question up first.
void append_block(format::Paper& paper, std::string_view id, format::Block block) {
    if (auto* q = find_question(paper, id)) q->blocks.push_back(std::move(block));
}

}  // namespace

WorkState new_work_state(edit::Draft draft, std::vector<format::Diagnostic> diagnostics) {
    WorkState w;
    w.draft = std::move(draft);
    w.load_diagnostics = std::move(diagnostics);
    // The selection has to be set before the last step, which gives a text block to the selected
    // question only.
    if (!w.draft.paper.questions.empty()) w.selected = w.draft.paper.questions.front().id;
    w.refresh_media_urls();
    w.ensure_selected_has_block();
    return w;
}

// question_kind sees the question alone, so a choice of multiple answers on a question it still
// reads as Single is remembered outside it, in the kind set.
edit::QuestionKind effective_kind(const WorkState& work, const format::Question& question) {
    const auto kind = edit::question_kind(question);
    if (kind == edit::QuestionKind::Single && work.kind_set.contains(question.id))
        return edit::QuestionKind::Multiple;
    return kind;
}

// The pointers lead into the question itself: they hold only while it lives and its blocks and
// options are not changed.
std::vector<const std::string*> gather_text_slices(const format::Question& question) {
    std::vector<const std::string*> out;
    for (const auto& block : question.blocks)
        if (const auto* t = std::get_if<format::TextBlock>(&block)) out.push_back(&t->text);
    for (const auto& option : question.options) out.push_back(&option.text);
    return out;
}

// Joins the change to those not checked yet, so several edits between two readings cost one
// refresh. It can be const because the kept findings are mutable.
void WorkState::touched(lint::QuestionChange change) const {
    kept.pending = kept.pending.and_then(change);
    kept.stale = true;
}

// The default argument, any(), is for changes that add, move or remove questions, where one
// position would not describe what happened.
void WorkState::edited(lint::QuestionChange change) {
    touched(change);
    load_diagnostics.clear();
    ++revision;
}

// Names the question by its position, so the result goes stale once questions are inserted,
// removed or moved before it.
lint::QuestionChange WorkState::change_of(std::string_view id) const {
    const auto& questions = draft.paper.questions;
    const auto it =
        std::find_if(questions.begin(), questions.end(), [&](const auto& q) { return q.id == id; });
    if (it == questions.end()) return lint::QuestionChange::none();
    return lint::QuestionChange::only(static_cast<std::size_t>(it - questions.begin()));
}

void WorkState::drop_unused_media() {
    const auto before = draft.media.size();
    edit::prune_unused_media(draft);
    // Pruning only takes entries away, so an equal count means that the registrations still match
    // the draft.
    if (draft.media.size() != before) refresh_media_urls();
}

void WorkState::replace_paper(edit::Draft d, std::vector<format::Diagnostic> diagnostics) {
    // The assignment below overwrites every field, so the revision and the view are put aside
    // first. At revision 7 the new paper gets 8 and not the 0 of a fresh state, which lets the
    // autosave see a change.
    const auto old_revision = revision;
    const auto old_view = view;
    *this = new_work_state(std::move(d), std::move(diagnostics));
    revision = old_revision + 1;
    view = old_view;
}

std::size_t WorkState::merge_into_state(edit::Draft imported) {
    const auto added = edit::merge_paper(draft, std::move(imported));
    // The steps of edited() written out, with the revision moved last, once the new selection has
    // its text block.
    touched(lint::QuestionChange::any());
    load_diagnostics.clear();
    refresh_media_urls();
    if (!added.empty()) {
        selected = added.front();
        ensure_selected_has_block();
    }
    ++revision;
    return added.size();
}

void WorkState::add_question_to_theme(std::string_view theme_id) {
    auto id = edit::new_question_in_theme(draft.paper, theme_id);
    // Counts as the edit before the selection changes; the text block added afterwards reports
    // itself through touched() and does not move the revision again.
    edited();
    selected = std::move(id);
    ensure_selected_has_block();
}

void WorkState::duplicate_question(std::string_view id) {
    auto copy = edit::copy_question(draft.paper, id);
    edited();
    // Without a copy the selection stays where it was, though the revision has moved all the same.
    if (copy) selected = std::move(*copy);
}

void WorkState::delete_question(std::string_view id) {
    auto& questions = draft.paper.questions;
    // Taken before the removal, since the id finds nothing afterwards. Deleting position 1 of 3
    // leaves the following question at 1, which is selected; deleting position 2 of 3 leaves two
    // questions, 2 is past the end, and the last one is selected.
    const auto position = static_cast<std::size_t>(
        std::find_if(questions.begin(), questions.end(), [&](const auto& q) { return q.id == id; }) -
        questions.begin());
    edit::remove_question(draft.paper, id);
    // A new question that reuses the id starts as written, not as multiple answers.
    kind_set.erase(std::string(id));
    edited();
    if (position < questions.size())
        selected = questions[position].id;
    else if (!questions.empty())
        selected = questions.back().id;
    else
        selected.reset();
    // Comes after the removal, when the deleted question's blocks no longer count as users of a
    // file.
    drop_unused_media();
}

edit::IdCheck WorkState::rename_question(std::string_view old_id, std::string_view new_id) {
    // Must come before the rename: afterwards no question answers to the old id and the change
    // would come out as none, leaving the old findings in place.
    const auto change = change_of(old_id);
    const auto code = edit::change_question_id(draft.paper, old_id, new_id);
    if (code != edit::IdCheck::Accepted) return code;
    if (auto it = kind_set.find(std::string(old_id)); it != kind_set.end()) {
        kind_set.erase(it);
        kind_set.insert(std::string(new_id));
    }
    if (selected && *selected == old_id) selected = std::string(new_id);
    edited(change);
    return code;
}

// The kind set is updated even when question_kind alone would give the same answer; effective_kind
// consults it only for a question that reads as Single.
void WorkState::set_question_kind(std::string_view id, edit::QuestionKind kind) {
    const std::string lang = draft.paper.lang;
    if (auto* q = find_question(draft.paper, id)) edit::change_question_kind(*q, kind, lang);
    edited(change_of(id));
    if (kind == edit::QuestionKind::Multiple)
        kind_set.insert(std::string(id));
    else
        kind_set.erase(std::string(id));
}

void WorkState::toggle_correct_option(std::string_view id, std::size_t position) {
    if (auto* q = find_question(draft.paper, id); q && position < q->options.size()) {
        const bool answers_alone = effective_kind(*this, *q) != edit::QuestionKind::Multiple;
        // Read before the loop clears the options. With the first of two correct, a click on the
        // second gives only the second; another click on it finds it correct and leaves none.
        const bool was = q->options[position].correct;
        if (answers_alone)
            for (auto& option : q->options) option.correct = false;
        q->options[position].correct = !was;
        q->answers = 0;
    }
    edited(change_of(id));
}

void WorkState::add_text_block(std::string_view id) {
    append_block(draft.paper, id, format::TextBlock{});
    edited(change_of(id));
}

void WorkState::add_formula_block(std::string_view id) {
    // A formula is an ordinary text block whose text is wrapped in $$, so gather_text_slices finds
    // it like other text.
    append_block(draft.paper, id, format::TextBlock{"$$\\frac{a}{b}$$"});
    edited(change_of(id));
}

void WorkState::add_code_block(std::string_view id, std::string_view language) {
    append_block(draft.paper, id, format::CodeBlock{std::string(language), {}, {}});
    edited(change_of(id));
}

void WorkState::remove_block(std::string_view id, std::size_t position) {
    // A position past the end removes nothing, yet the call still counts as an edit.
    if (auto* q = find_question(draft.paper, id); q && position < q->blocks.size())
        q->blocks.erase(q->blocks.begin() + static_cast<std::ptrdiff_t>(position));
    edited(change_of(id));
    drop_unused_media();
}

std::optional<std::string> WorkState::add_media_to_selected(std::string_view id, std::string_view file_name,
                                                            edit::Bytes bytes) {
    // Checked before the file goes into the draft, so that an unknown id does not leave media
    // there that no block names. The block goes to the question with this id, whatever the
    // selection is.
    if (!find_question(draft.paper, id)) return std::nullopt;
    auto path = edit::add_media(draft, file_name, std::move(bytes));
    if (!path) return std::nullopt;
    const auto kind = format::media_kind_of_path(*path).value_or(format::MediaKind::Image);
    append_block(draft.paper, id, format::MediaBlock{*path, {}, kind});
    edited(change_of(id));
    // Needed after each addition: the page shows media through its registration, and the new path
    // has none yet.
    refresh_media_urls();
    return path;
}

void WorkState::edit_paper(const std::function<void(format::Paper&)>& change) {
    change(draft.paper);
    edited();
}

void WorkState::edit_question(std::string_view id, const std::function<void(format::Paper&)>& change) {
    // The position is taken first because the change may rewrite the question's id.
    const auto touched = change_of(id);
    change(draft.paper);
    edited(touched);
}

void WorkState::edit_settings(const std::function<void(format::Paper&)>& change) {
    change(draft.paper);
    // The change is none(), so no question is marked for another check, but the findings still
    // become stale and are refreshed at the next reading.
    edited(lint::QuestionChange::none());
}

void WorkState::ensure_selected_has_block() {
    if (!selected) return;
    if (auto* q = find_question(draft.paper, *selected); q && q->blocks.empty()) {
        q->blocks.push_back(format::TextBlock{});
        // Uses touched() and not edited(): the validator must see the new block, while the load
        // diagnostics and the revision stay as they are, so opening a paper does not count as an
        // edit.
        touched(change_of(*selected));
    }
}

void WorkState::refresh_media_urls() {
    // Entries without a file go first, then missing ones are registered. Matching is by path
    // alone: a path already registered keeps its registration, and its bytes are not compared.
    std::erase_if(media_urls, [&](const auto& entry) { return !draft.media.contains(entry.first); });
    for (const auto& [path, bytes] : draft.media)
        if (!media_urls.contains(path))
            media_urls.emplace(path, player::register_media_file(path, bytes.shared()));
}

void WorkState::start_question_drag(std::string_view id) {
    drag = DragState{std::string(id), std::nullopt};
}

void WorkState::drag_over_question(std::string_view theme_id) {
    // A drag that has no target yet differs from any theme, so the first theme reached is
    // recorded; repeated calls over the same theme change nothing.
    if (!drag || drag->target == theme_id) return;
    drag->target = std::string(theme_id);
}

void WorkState::drop_dragged_question(std::string_view theme_id, std::optional<std::string_view> before) {
    if (!drag) return;
    // Moved out before the reset, which destroys the drag and its strings. The views passed in
    // must not point into the drag, as they are read after it is gone.
    const std::string dragged = std::move(drag->dragged);
    drag.reset();
    edit::place_question(draft.paper, dragged, theme_id, before);
    edited();
    selected = dragged;
}

std::vector<format::Diagnostic> WorkState::collect_issues() const {
    auto out = load_diagnostics;
    auto found = checked().findings();
    out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return out;
}

// Refreshes only when an edit has happened since the last call, then sets the pending change back
// to none so that the next edits add up from nothing. The reference leads into this state, and a
// later call may change what it shows.
const lint::KeptCheck& WorkState::checked() const {
    if (kept.stale) {
        kept.check.refresh(draft, kept.pending);
        kept.pending = lint::QuestionChange::none();
        kept.stale = false;
    }
    return kept.check;
}

const format::Question* WorkState::selected_question() const {
    if (!selected) return nullptr;
    return format::question_by_id(draft.paper, *selected);
}

}  // namespace kiv::studio
