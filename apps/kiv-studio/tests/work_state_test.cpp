// The working state: selection, revision, media and kind-set rules of its
// operations.
#include <gtest/gtest.h>

#include <kiv/edit/paper.hpp>

#include "state/work_state.hpp"

namespace {

using namespace kiv;
using studio::View;
using studio::WorkState;

// Drives WorkState through its operations and reads back the draft, the selection, the revision,
// the media tables and the set of chosen kinds. Most tests start from three_questions, which
// writes into the single question of a new paper and copies it twice, and take the ids by position
// through id_at. An accepted edit raises the revision by one, while a refused call must leave the
// state equal to a copy taken just before it. Selection, chosen kinds and media have to follow the
// questions as these are renamed, merged or deleted.
edit::Draft three_questions() {
    edit::Draft d = edit::new_paper("P", "en");
    d.paper.questions.front().blocks.push_back(format::TextBlock{"first"});
    edit::copy_question(d.paper, d.paper.questions.front().id);
    edit::copy_question(d.paper, d.paper.questions.back().id);
    return d;
}

// The reference points into the draft, so tests that delete or rename questions first copy the ids
// they need into strings. An index past the end throws.
const std::string& id_at(const WorkState& w, std::size_t i) {
    return w.draft.paper.questions.at(i).id;
}

// Opening a paper whose first question is blank adds a block to type into, yet the revision stays
// at 0, so a freshly opened paper does not count as changed.
TEST(WorkState, NewStateSelectsTheFirstQuestionAndGivesItABlockWithoutAnEdit) {
    auto d = edit::new_paper("P", "en");
    ASSERT_TRUE(d.paper.questions.front().blocks.empty());
    const WorkState w = studio::new_work_state(d, {format::Diagnostic{}});
    EXPECT_EQ(w.selected, id_at(w, 0));
    ASSERT_EQ(w.draft.paper.questions.front().blocks.size(), 1u);
    EXPECT_EQ(w.revision, 0u);
    EXPECT_EQ(w.load_diagnostics.size(), 1u);
    EXPECT_EQ(w.view, View::Write);
}

TEST(WorkState, DeletingMovesTheSelectionToTheFollowingThenThePreviousQuestion) {
    WorkState w = studio::new_work_state(three_questions(), {});
    const std::string a = id_at(w, 0), b = id_at(w, 1), c = id_at(w, 2);
    w.delete_question(a);
    EXPECT_EQ(w.selected, b);  // the one that followed
    w.delete_question(c);
    EXPECT_EQ(w.selected, b);  // the last one was removed: the one before
    w.delete_question(b);
    // With no question left the selection is an empty optional, and the three deletions have
    // counted as three edits.
    EXPECT_FALSE(w.selected);
    EXPECT_EQ(w.revision, 3u);
}

// A medium stays in the draft and in the registry as long as some block uses its path. Two
// questions share one file here, and only the second deletion removes it.
TEST(WorkState, MediaFollowTheBlocksThatUseThem) {
    WorkState w = studio::new_work_state(three_questions(), {});
    const std::string a = id_at(w, 0), b = id_at(w, 1);
    const auto path = w.add_media_to_selected(a, "cat.png", {1, 2, 3});
    ASSERT_TRUE(path);
    const auto shown = kiv::ui::find_media(w.media_urls.at(*path).address());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->mime, "image/png");
    EXPECT_EQ(*shown->bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    // Copied as a string because the media_urls entry is gone by the time the address is looked up
    // again.
    const std::string address = w.media_urls.at(*path).address();
    // The same bytes under the same name are one file used twice.
    EXPECT_EQ(w.add_media_to_selected(b, "cat.png", {1, 2, 3}), path);
    w.delete_question(a);
    EXPECT_TRUE(w.draft.media.contains(*path));  // b still shows it
    w.delete_question(b);
    EXPECT_FALSE(w.draft.media.contains(*path));
    EXPECT_TRUE(w.media_urls.empty());
    EXPECT_FALSE(kiv::ui::find_media(address));  // released with the last block

    const auto before = w;
    // The refused file name gives an empty result, and the comparison with the copy also covers
    // the revision.
    EXPECT_FALSE(w.add_media_to_selected(id_at(w, 0), "notes.docx", {1}));
    EXPECT_EQ(w, before);  // no edit, no cache entry
}

// A picture of several megabytes is neither copied into the draft nor into
// the registry that serves it, nor by copies of the state: every holder sees
// the very buffer that was handed in.
TEST(WorkState, AddedAndLoadedMediaAreSharedNotCopied) {
    WorkState w = studio::new_work_state(three_questions(), {});
    edit::Bytes picture(6'000'000, 7);
    // Taken before the move, so the checks below compare addresses and not contents: a copy made
    // anywhere on the way would hold equal bytes at another address.
    const std::uint8_t* const handed = picture.data();
    const auto path = w.add_media_to_selected(id_at(w, 0), "big.png", std::move(picture));
    ASSERT_TRUE(path);
    EXPECT_EQ(w.draft.media.at(*path).data(), handed);
    const auto served = kiv::ui::find_media(w.media_urls.at(*path).address());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->data.data(), handed);
    const WorkState copy = w;
    EXPECT_EQ(copy.draft.media.at(*path).data(), handed);

    // A draft that arrives with its media (opened, restored) registers them
    // as they are.
    edit::Draft loaded = three_questions();
    edit::Bytes sound(1'000'000, 3);
    const std::uint8_t* const read = sound.data();
    loaded.media.emplace("media/s.ogg", std::move(sound));
    // The draft has to be moved in here, since copying it before the media are registered could
    // give the bytes a new address.
    const WorkState opened = studio::new_work_state(std::move(loaded), {});
    const auto heard = kiv::ui::find_media(opened.media_urls.at("media/s.ogg").address());
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->data.data(), read);
}

TEST(WorkState, RenameIsAnEditOnlyWhenAccepted) {
    WorkState w = studio::new_work_state(three_questions(), {format::Diagnostic{}});
    const std::string a = id_at(w, 0), b = id_at(w, 1);
    w.set_question_kind(a, edit::QuestionKind::Multiple);
    // Puts a load finding in place right before the renames, so the accepted rename is what
    // empties the list at the end.
    w.load_diagnostics.push_back({});
    const auto before = w;
    // A taken id must change nothing at all: selection, chosen kinds, load findings and revision
    // stay as they were.
    EXPECT_EQ(w.rename_question(a, b), edit::IdCheck::Taken);
    EXPECT_EQ(w, before);
    EXPECT_EQ(w.rename_question(a, "fresh"), edit::IdCheck::Accepted);
    EXPECT_EQ(w.selected, "fresh");
    // The chosen kind is stored by question id, so the entry has to move to the new id. Otherwise
    // the question would lose its setting and the old id would keep it.
    EXPECT_TRUE(w.kind_set.contains("fresh"));
    EXPECT_FALSE(w.kind_set.contains(a));
    EXPECT_TRUE(w.load_diagnostics.empty());
    EXPECT_EQ(w.revision, before.revision + 1);
}

TEST(WorkState, CorrectMarksFollowTheEffectiveKind) {
    WorkState w = studio::new_work_state(three_questions(), {});
    const std::string a = id_at(w, 0);
    // Writes one digit per option of the first question, so "0010" means four options with the
    // third marked correct.
    auto marks = [&] {
        std::string s;
        for (const auto& o : w.draft.paper.questions.front().options) s += o.correct ? '1' : '0';
        return s;
    };
    w.toggle_correct_option(a, 1);
    w.toggle_correct_option(a, 2);
    EXPECT_EQ(marks(), "0010");  // single answer: the mark moves
    w.toggle_correct_option(a, 2);
    EXPECT_EQ(marks(), "0000");  // clicking the correct one leaves none
    w.toggle_correct_option(a, 2);
    w.set_question_kind(a, edit::QuestionKind::Multiple);
    EXPECT_EQ(marks(), "0010");  // one correct option kept
    w.toggle_correct_option(a, 0);
    EXPECT_EQ(marks(), "1010");  // multiple: marks add up
    const auto rev = w.revision;
    w.toggle_correct_option(a, 9);  // past the end: an edit, no change
    EXPECT_EQ(marks(), "1010");
    EXPECT_EQ(w.revision, rev + 1);

    // Only two options remain afterwards. The final "00" means the first toggle set the mark and
    // the second cleared it; had option 0 still been marked after the change of kind, two toggles
    // would have ended at "10".
    w.set_question_kind(a, edit::QuestionKind::TrueFalse);
    EXPECT_FALSE(w.kind_set.contains(a));
    w.toggle_correct_option(a, 0);
    w.toggle_correct_option(a, 0);
    EXPECT_EQ(marks(), "00");
    EXPECT_EQ(w.draft.paper.questions.front().answers, 0u);
}

TEST(WorkState, DragAndDropRules) {
    WorkState w = studio::new_work_state(three_questions(), {});
    const auto before = w;
    w.drop_dragged_question("theme-1", std::nullopt);
    EXPECT_EQ(w, before);  // no drag: nothing, not even the revision

    const std::string c = id_at(w, 2);
    // Starting a drag and moving over a theme only record where the question would land, so the
    // revision stays at 0 until the drop.
    w.start_question_drag(c);
    w.drag_over_question("theme-1");
    EXPECT_EQ(w.drag->target, "theme-1");
    EXPECT_EQ(w.revision, 0u);
    // A drop that changes no position still ends the drag, selects the question and counts as an
    // edit.
    w.drop_dragged_question("theme-1", std::nullopt);  // already at the end of its theme
    EXPECT_FALSE(w.drag);
    EXPECT_EQ(w.selected, c);
    EXPECT_EQ(w.revision, 1u);
}

TEST(WorkState, WholePaperReplacementsAndMergesMoveTheRevisionOn) {
    WorkState w = studio::new_work_state(edit::new_paper("P", "en"), {});
    w.view = View::Settings;
    // Brings the revision to 1, so the 2 after replace_paper shows that a replacement counts on
    // from the old state and does not restart at 0.
    w.add_text_block(id_at(w, 0));
    w.replace_paper(three_questions(), {format::Diagnostic{}});
    EXPECT_EQ(w.revision, 2u);
    EXPECT_EQ(w.view, View::Settings);
    EXPECT_EQ(w.selected, id_at(w, 0));
    EXPECT_EQ(w.load_diagnostics.size(), 1u);

    const auto selected = w.selected;
    edit::Draft empty = edit::new_paper("E", "en");
    empty.paper.questions.clear();
    // Merging a paper without questions adds nothing and keeps the selection, but it still counts
    // as an edit and drops the load findings.
    EXPECT_EQ(w.merge_into_state(empty), 0u);
    EXPECT_TRUE(w.load_diagnostics.empty());
    EXPECT_EQ(w.revision, 3u);
    EXPECT_EQ(w.selected, selected);

    EXPECT_EQ(w.merge_into_state(three_questions()), 3u);
    // The state held three questions, so the merged ones take positions 3 to 5 and the first of
    // them becomes the selected one.
    EXPECT_EQ(w.selected, id_at(w, 3));
    EXPECT_EQ(w.draft.paper.questions.size(), 6u);
}

TEST(WorkState, IssuesAreTheLoadFindingsThenTheFullCheck) {
    format::Diagnostic loaded{format::Nowhere{}, "loaded", "chargé", "LOADED", format::Severity::Info};
    WorkState w = studio::new_work_state(edit::new_paper("", "en"), {loaded});
    const auto issues = w.collect_issues();
    // More than one entry is needed to show that the check's own findings, such as those on the
    // empty title, come after the loaded one.
    ASSERT_GT(issues.size(), 1u);
    EXPECT_EQ(issues.front(), loaded);
    // An edit of the paper drops the load findings. The next line calls front(), so the check must
    // still have something to report once the title is set.
    w.edit_paper([](format::Paper& p) { p.title = "Set"; });
    EXPECT_NE(w.collect_issues().front().code, "LOADED");
}

}  // namespace
