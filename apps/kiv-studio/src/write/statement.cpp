// The statement section of the editor card: its toolbar and one row per block.
#include "files/media.hpp"

#include <charconv>

#include "kiv/player/icon.hpp"
#include "write/editor.hpp"
#include "write/paper_changes.hpp"
#include "write/row_keys.hpp"

namespace kiv::studio {

using namespace kiv::ui;
using player::Icon;

namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

// One table per thread, shared by the drawing and the handlers: statement_section takes its row
// keys from here, and the edits later look those same keys up here. A second table would not know
// the keys already drawn. The comparison is by the blocks' content.
RowKeys<format::Block>& block_keys() {
    static thread_local RowKeys<format::Block> keys(
        [](const format::Block& a, const format::Block& b) { return a == b; });
    return keys;
}

// Every change here is one of the question's blocks, the one drawn under
// `row_key` wherever it stands now (`change` gets its place).
void edit(Signal<WorkState> work, const std::string& qid, const std::string& row_key,
          const std::function<void(format::Paper&, std::size_t)>& change,
          std::optional<RowAction> action = {}) {
    // `at` is worked out when the edit runs, so `change` has to use it and not an index kept from
    // the drawing. `action` is passed on as given: typing in a field leaves it empty, while a move
    // names its direction.
    on_question_row(
        block_keys(), &format::Question::blocks, work, qid, row_key,
        [&](WorkState& w, std::size_t at) { w.edit_question(qid, [&](format::Paper& p) { change(p, at); }); },
        action);
}

// The index `i` serves only to build the field's id. The handler captures `row_key` instead,
// because an index taken at drawing time can point at another block after a move or a removal.
Node text_block_editor(Signal<WorkState> work, const std::string& qid, std::size_t i,
                       const std::string& row_key, const format::TextBlock& b, const Texts& t) {
    // The label's `for` and the textarea's id must be the same string for a click on the label to
    // reach the field. The third block (i = 2) gets "b-2"; media rows use the prefix "alt-", so
    // the two kinds never share an id.
    const std::string field = "b-" + std::to_string(i);
    return div({class_("block-body")}, {label({class_("block-label"), for_(field)}, {str(t[130])}),
                                        textarea({id(field), attr("rows", "3"), value(b.text),
                                                  on_input([work, qid, row_key](const Event& e) {
                                                      edit(work, qid, row_key,
                                                           [&](format::Paper& p, std::size_t at) {
                                                               set_block_text(p, qid, at, e.value);
                                                           });
                                                  })})});
}

// Writes each line number out and does not fold neighbours into ranges: {3, 5, 6} gives "3,5,6",
// even though "3,5-6" may be typed. An empty list gives an empty field.
std::string line_list_text(const std::vector<std::uint32_t>& lines) {
    std::string s;
    for (auto n : lines) {
        if (!s.empty()) s += ',';
        s += std::to_string(n);
    }
    return s;
}

Node code_block_editor(Signal<WorkState> work, const std::string& qid, const std::string& row_key,
                       const format::CodeBlock& b, const Texts& t) {
    // Typed text is stored as typed; it is trimmed and tidied once the field
    // is left, so Enter at the end of the code and spaces inside a language
    // name ("objective c") are never undone under the typist.
    const auto language = [work, qid, row_key](Typing typing) {
        // The outer call fixes the Typing stage and returns the actual event handler, so one
        // lambda serves both on_input and on_change. The ids and the signal are captured by value
        // because the handler runs long after this function has returned.
        return [work, qid, row_key, typing](const Event& e) {
            edit(work, qid, row_key,
                 [&](format::Paper& p, std::size_t at) { set_code_language(p, qid, at, e.value, typing); });
        };
    };
    const auto code = [work, qid, row_key](Typing typing) {
        return [work, qid, row_key, typing](const Event& e) {
            edit(work, qid, row_key,
                 [&](format::Paper& p, std::size_t at) { set_code_text(p, qid, at, e.value, typing); });
        };
    };
    return div(
        {class_("block-body")},
        {span({class_("block-label")}, {str(t[131])}),
         div({class_("code-meta")},
             {label({}, {str(t[132]), input({type("text"), class_("mono"), value(b.language),
                                             attr("placeholder", "cs, cpp, python..."),
                                             on_input(language(Typing::InProgress)),
                                             on_change(language(Typing::Settled))})}),
              label({}, {str(t[133]),
                         input({type("text"), class_("mono"), value(line_list_text(b.lines)),
                                attr("placeholder", "3,5-6"), on_change([work, qid, row_key](const Event& e) {
                                    // This field listens to on_change only, unlike the code and
                                    // the language. A half-typed list such as "3,5-" is therefore
                                    // not handed to set_code_lines at each keystroke.
                                    edit(work, qid, row_key, [&](format::Paper& p, std::size_t at) {
                                        set_code_lines(p, qid, at, e.value);
                                    });
                                })})})}),
         textarea({class_("mono code-text"), attr("rows", std::to_string(code_rows(b.code))),
                   attr("spellcheck", "false"), aria("label", str(t[131])), value(b.code),
                   on_input(code(Typing::InProgress)), on_change(code(Typing::Settled))})});
}

Node media_block_editor(Signal<WorkState> work, const WorkState& state, const std::string& qid, std::size_t i,
                        const std::string& row_key, const format::MediaBlock& b, const Texts& t) {
    // A path with no entry in media_urls gets an empty address. The row is still drawn, with its
    // path and its description field, so the block can still be edited, moved or removed.
    const auto url = state.media_urls.find(b.path);
    const std::string source = url == state.media_urls.end() ? std::string() : url->second.address();
    // Sound and video are tested by name and every other kind falls through to an image. Only the
    // image carries `b.alt` as an attribute; for the other two the description shows in the field
    // below alone.
    Node thumb = b.kind == format::MediaKind::Sound ? el("audio", {attr("controls", ""), src(source)})
                 : b.kind == format::MediaKind::Video
                     ? el("video", {class_("thumb"), attr("controls", ""), src(source)})
                     : img({class_("thumb"), src(source), alt(b.alt)});
    const std::string field = "alt-" + std::to_string(i);
    return div({class_("block-body media-block")},
               {thumb, div({class_("media-meta")},
                           {span({class_("mono muted")}, {b.path}), label({for_(field)}, {str(t[134])}),
                            input({id(field), type("text"), value(b.alt), attr("placeholder", str(t[135])),
                                   on_input([work, qid, row_key](const Event& e) {
                                       edit(work, qid, row_key, [&](format::Paper& p, std::size_t at) {
                                           set_media_alt(p, qid, at, e.value);
                                       });
                                   })})})});
}

// Picks the editor for the block's type and puts the three row buttons beside it. The same
// `row_key` is the row's key in the page and what each handler uses to find its block again.
Node block_row(const EditorContext& c, const std::string& qid, std::size_t i, const format::Block& block,
               const std::string& row_key) {
    const Texts& t = c.texts;
    auto work = c.work;
    Node body = std::visit(
        [&](const auto& b) -> Node {
            using B = std::decay_t<decltype(b)>;
            // The last branch takes whatever type is left and passes it as a MediaBlock. A new
            // kind of block that does not convert to one stops the build here, and needs a branch
            // of its own.
            if constexpr (std::is_same_v<B, format::TextBlock>)
                return text_block_editor(work, qid, i, row_key, b, t);
            else if constexpr (std::is_same_v<B, format::CodeBlock>)
                return code_block_editor(work, qid, row_key, b, t);
            else
                return media_block_editor(work, c.state, qid, i, row_key, b, t);
        },
        block);
    // `action` does two jobs: it chooses what the click does to the paper, and it tells
    // on_question_row what happened to the row. The two must agree, so both come from the one
    // value.
    const auto button = [&](std::string_view label, std::string_view tip, Icon icon, RowAction action) {
        return player::IconButton(
            {.label = str(label), .icon = icon, .tip = str(tip), .onclick = [work, qid, row_key, action] {
                 // Removal does not go through edit(), whose `change` is handed only the Paper:
                 // remove_block is an operation of the WorkState. The block is still found by its
                 // row key, as for the other actions.
                 if (action == RowAction::Removed) {
                     on_question_row(
                         block_keys(), &format::Question::blocks, work, qid, row_key,
                         [&](WorkState& w, std::size_t at) { w.remove_block(qid, at); }, action);
                     return;
                 }
                 // Only the two moves are expected at this point, and anything other than MovedUp
                 // counts as down. A further RowAction would have to be handled before this line.
                 const auto direction =
                     action == RowAction::MovedUp ? edit::Direction::Up : edit::Direction::Down;
                 edit(
                     work, qid, row_key,
                     [&](format::Paper& p, std::size_t at) { move_block(p, qid, at, direction); }, action);
             }});
    };
    return div(
        {key(row_key), class_("block")},
        {body, div({class_("block-actions")}, {button(t[117], t[136], Icon::ArrowUp, RowAction::MovedUp),
                                               button(t[118], t[137], Icon::ArrowDown, RowAction::MovedDown),
                                               button(t[78], t[138], Icon::Close, RowAction::Removed)})});
}

// The files come with the event, read by the page; one that could not be read
// arrives empty and is skipped. Each goes to the question the picker belongs
// to, even when another one is selected by then.
void add_chosen_media(Signal<WorkState> work, Signal<Notice> notice, const Texts& texts,
                      const std::string& qid, std::vector<FileData>& files) {
    // The busy notice, if the files were large, has done its work.
    if (notice.peek() == std::string(texts[TEXT_ADDING_MEDIA])) notice.set(std::nullopt);
    // The busy notice is cleared before this loop and not after it, so that a notice set while a
    // file is being added stays on show. The bytes are moved out of `files`, which no longer holds
    // them afterwards.
    for (auto& f : files) {
        if (f.bytes.empty()) continue;
        add_media_file(work, notice, texts, qid, f.name, std::move(f.bytes));
    }
}

// Record while no recording runs, Stop while one does; the sound goes to
// the question that was selected when it started.
Node record_control(const EditorContext& c, const std::string& qid) {
    // The recording flag belongs to the whole editor and not to one question. While it is set, the
    // card of whichever question is drawn offers Stop, and stop_recording takes no question id.
    const Texts& t = c.texts;
    if (c.recording.get())
        return player::IconButton({.label = str(t[79]),
                                   .icon = Icon::Stop,
                                   .tip = str(t[128]),
                                   .onclick = [] { stop_recording(); },
                                   .attributes = {{"class", "recording"}}});
    return player::IconButton(
        {.label = str(t[127]),
         .icon = Icon::Microphone,
         .tip = str(t[71]),
         .onclick = [qid, work = c.work, recording = c.recording, notice = c.notice, lang = t.lang] {
             start_recording(qid, work, recording, notice, lang);
         }});
}

}  // namespace

// Counts the lines and adds one spare row, with a minimum of three. "a\nb\nc" has three lines and
// gets 4 rows; a final newline does not open another line, so "a\nb\nc\n" also gets 4. Empty code
// skips the loop and gets 3.
std::size_t code_rows(std::string_view code) {
    std::size_t lines = 0;
    for (std::size_t pos = 0; pos < code.size(); ++lines) {
        const auto nl = code.find('\n', pos);
        // Without a further newline the position jumps to the end, which stops the loop after
        // counting the last line. Otherwise it steps past the newline, so each turn moves forward.
        pos = nl == std::string_view::npos ? code.size() : nl + 1;
    }
    return std::max<std::size_t>(lines + 1, 3);
}

// Puts the toolbar first, then two hints, then one row per block in the paper's order. Handlers
// made here keep copies of the signals and the question id, but only a pointer to the texts, so
// the Texts object must outlive the drawn card.
Node statement_section(const EditorContext& c, const format::Question& q) {
    const Texts& t = c.texts;
    auto work = c.work;
    const std::string qid = q.id;
    // `fn` is captured by value, since the local lambdas passed in are gone by the time of a
    // click. Each click is a single update of the working state.
    const auto add = [&](std::string_view label, std::string_view tip, Icon icon,
                         std::function<void(WorkState&)> fn) {
        return player::IconButton({.label = str(label), .icon = icon, .tip = str(tip), .onclick = [work, fn] {
                                       work.update([&](WorkState& w) { fn(w); });
                                   }});
    };
    // The language for a new code block is looked up inside the click's update and not while
    // drawing, so it follows whatever the paper holds at that moment.
    Children tools{
        add(t[122], t[67], Icon::Text, [qid](WorkState& w) { w.add_text_block(qid); }),
        add(t[123], t[68], Icon::Braces,
            [qid](WorkState& w) { w.add_code_block(qid, last_code_language(w.draft.paper)); }),
        add(t[124], t[69], Icon::Sigma, [qid](WorkState& w) { w.add_formula_block(qid); }),
        player::IconFile(
            {.label = str(t[126]),
             .accept = "image/*,audio/*,video/*",
             .tip = str(t[70]),
             .onchange = [work, notice = c.notice, texts = &t,
                          qid](const Event& e) { add_chosen_media(work, notice, *texts, qid, e.files); },
             .multiple = true,
             .icon = Icon::Image}),
        record_control(c, qid),
    };
    // Large media take a while to reach the program (a 6 MB picture about a
    // tenth of a second): from this size on the status line says so at once.
    constexpr std::uint64_t busy_from_bytes = 16'000'000;
    // First half of a pair: this puts up the busy notice, and add_chosen_media takes it down when
    // the files arrive. It recognises the notice by its text, so both sides must use
    // TEXT_ADDING_MEDIA.
    const auto handing_over = [notice = c.notice, texts = &t](const Event& e) {
        std::uint64_t size = 0;  // the page's count of the files' bytes; unreadable: 0
        // On text that is no number, or one too large for 64 bits, from_chars leaves `size` as it
        // was. It stays 0, which is below the limit, and no notice appears.
        std::from_chars(e.value.data(), e.value.data() + e.value.size(), size);
        if (size >= busy_from_bytes)
            notice.set(std::string((*texts)[TEXT_ADDING_MEDIA]));
    };
    Children body{div({class_("statement-bar")}, {h2({id("statement-title")}, {str(t[121])}),
                                                  div({class_("toolbar"), on("handover", Handler(handing_over))},
                                                      std::move(tools))}),
                  p({class_("muted hint")}, {str(t[129])}), p({class_("muted hint")}, {str(t[125])})};
    // The keys are matched to the blocks as they stand at this drawing, one for each and in the
    // same order; the loop below relies on that when it reads keys[i].
    const auto keys = block_keys().keys(qid, q.blocks);
    for (std::size_t i = 0; i < q.blocks.size(); ++i)
        body.push_back(block_row(c, qid, i, q.blocks[i], keys[i]));
    return section({class_("statement"), aria("labelledby", "statement-title")}, std::move(body));
}

}  // namespace kiv::studio
