/*
 * Decides whether a draft holds the user's own work or is an unchanged built-in paper, and turns
 * the answer into an action for setting it aside. Recognition works on content: each candidate
 * text is loaded again with load_builtin_paper and compared field by field with the draft, media
 * included. aside_action asks has_own_work, which first looks for any content and only then runs
 * the comparisons. No state is kept between calls.
 */
#include "kiv/demo/recognise.hpp"

#include <algorithm>
#include <variant>

#include "kiv/demo/bundle.hpp"
#include "kiv/format/text.hpp"

namespace kiv::demo {

namespace {

// Decides which edits to a question count as a change. A field that is not listed here has no
// effect, so a field added to format::Question needs a line here, or a draft changed only in that
// field would still pass as a sample.
bool question_eq(const format::Question& a, const format::Question& b) {
    return a.id == b.id && a.theme_id == b.theme_id && a.blocks == b.blocks && a.options == b.options &&
           a.rule == b.rule && a.review == b.review && a.seconds == b.seconds && a.answers == b.answers &&
           a.level == b.level;
}

// Text made only of characters that trim removes counts as blank, like empty text.
bool blank(std::string_view text) {
    return format::trim(text).empty();
}

// get_if gives null for a block of another kind, so a picture or a code block counts as content by
// being there, while a text block needs text that is not blank.
bool block_has_content(const format::Block& block) {
    const auto* text = std::get_if<format::TextBlock>(&block);
    return text == nullptr || !blank(text->text);
}

}  // namespace

// The form of std::equal with both end iterators also compares the lengths, so a paper with one
// question more or less is different and neither list is read past its end. The penalties are
// compared exactly, without a tolerance. As in question_eq, a field not listed is ignored.
bool paper_eq(const format::Paper& a, const format::Paper& b) {
    return a.title == b.title && a.description == b.description && a.lang == b.lang &&
           a.languages == b.languages && a.notes == b.notes && a.themes == b.themes &&
           std::equal(a.questions.begin(), a.questions.end(), b.questions.begin(), b.questions.end(),
                      question_eq) &&
           a.duration == b.duration && a.penalty == b.penalty &&
           a.unanswered_penalty == b.unanswered_penalty && a.partial == b.partial &&
           a.shuffle_questions == b.shuffle_questions && a.shuffle_options == b.shuffle_options &&
           a.show_answer_count == b.show_answer_count && a.extra_time == b.extra_time;
}

// Loads the built-in paper on each call, so a comparison costs a full parse. Comparing parsed
// papers means that a draft matches on its content, not on its source text. The media must be
// equal too: removing the triangle or adding a file is enough to make the draft differ.
bool matches_builtin(const edit::Draft& draft, const BuiltinPaper& paper) {
    const edit::Draft builtin = load_builtin_paper(paper);
    return paper_eq(builtin.paper, draft.paper) && builtin.media == draft.media;
}

// Stops at the first match, so a draft that matches no model paper costs one parse for each entry
// of the table.
bool matches_model_paper(const edit::Draft& draft) {
    return std::any_of(MODEL_PAPERS.begin(), MODEL_PAPERS.end(),
                       [&](const ModelPaper& m) { return matches_builtin(draft, m.paper); });
}

// Both languages of the tour and teacher papers are tried before the model papers. A single
// changed field makes the answer false, and the draft then counts as the user's work if it has
// content.
bool is_sample_paper(const edit::Draft& draft) {
    // The list holds pointers, so the papers themselves are not copied.
    for (const BuiltinPaper* p : {&TOUR_PAPER_EN, &TOUR_PAPER_FR, &DEMO_PAPER_EN, &DEMO_PAPER_FR})
        if (matches_builtin(draft, *p)) return true;
    return matches_model_paper(draft);
}

// Title, description, notes, themes and settings do not count: a draft with only a title has no
// content. A media file counts by itself, even when no question shows it. A question whose text
// blocks and options are all blank, with no other kind of block, does not count.
bool has_content(const edit::Draft& draft) {
    if (!draft.media.empty()) return true;
    for (const format::Question& q : draft.paper.questions) {
        if (std::any_of(q.blocks.begin(), q.blocks.end(), block_has_content)) return true;
        if (std::any_of(q.options.begin(), q.options.end(),
                        [](const format::AnswerOption& o) { return !blank(o.text); }))
            return true;
    }
    return false;
}

// The content test comes first because it is cheap: an empty draft is settled without loading a
// single built-in paper.
bool has_own_work(const edit::Draft& draft) {
    return has_content(draft) && !is_sample_paper(draft);
}

// A draft without own work gives Nothing, whatever is already set aside. For a tour paper with one
// word changed, the answer is KeepWhereItIs if something is already held aside and AskAndSetAside
// if not.
AsideAction aside_action(const edit::Draft& draft, AsideHeld already_aside) {
    if (!has_own_work(draft)) return AsideAction::Nothing;
    return already_aside == AsideHeld::Yes ? AsideAction::KeepWhereItIs : AsideAction::AskAndSetAside;
}

}  // namespace kiv::demo
