/*
 * Draws the paper's settings as cards of form fields over one shared working state. Each field
 * built here shows a value taken from the paper, and its event hands the raw text or flag to an
 * update function inside work.update, so the state stays the single source for the next drawing.
 * The duration field alone also remembers what was typed. A list of the findings for the whole
 * paper closes the page.
 */
#include "settings/settings_page.hpp"

#include "kiv/player/icon.hpp"
#include "kiv/ui/runtime.hpp"
#include "settings/field_values.hpp"
#include "settings/settings_updates.hpp"
#include "settings/theme_rows.hpp"
#include "write/issue_list.hpp"
#include "write/question_summary.hpp"
#include "write/write_findings.hpp"

namespace kiv::studio {

using namespace kiv::ui;

namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

// The zero timeout lets the focus event finish first, as the browser may still place the caret and
// undo a selection made during it. By then the field may be gone, hence the test.
constexpr const char* select_title =
    "setTimeout(() => { const i = document.getElementById('p-title'); if (i) i.select(); }, 0);";

using Update = void (*)(WorkState&, std::string_view);

// Makes the handler for a field whose event carries text. The inner function refers to the event
// and to `update` by reference, so it is only valid while the handler runs and must not be kept.
Handler text_update(Signal<WorkState> work, Update update) {
    return [work, update](const Event& e) { work.update([&](WorkState& w) { update(w, e.value); }); };
}

// The duration keeps the text as typed while it reads as the stored minutes
// ("1.5" stays on screen, stored as 0: no limit).
struct DurationProps {
    std::uint32_t minutes = 0;
    Signal<WorkState> work;
    bool operator==(const DurationProps&) const = default;
};

// A component of its own, because the typed text has to last from one drawing to the next and
// concerns no other field.
Node duration_field(const DurationProps& p) {
    auto typed = use_signal(std::optional<std::string>());
    const std::string stored = std::to_string(p.minutes);
    const auto& t = typed.get();
    // After typing "1.5" the stored minutes are 0 and the text also reads as 0, so it stays. If an
    // import then sets 90, the text no longer matches and "90" is shown. An emptied field likewise
    // stays empty instead of jumping to "0".
    return input({id("p-duration"), type("number"), attr("min", "0"), class_("short"),
                  value(t && parse_whole_number(*t) == p.minutes ? *t : stored),
                  on_input([work = p.work, typed](const Event& e) {
                      typed.set(e.value);
                      work.update([&](WorkState& w) { set_duration(w, e.value); });
                  })});
}

Node paper_card(Signal<WorkState> work, const format::Paper& paper, const Texts& t) {
    // The first option has an empty value and stands for a paper that names no language.
    Children languages{option({value(""), selected(paper.lang.empty())}, {str(t[180])})};
    bool listed = paper.lang.empty();
    for (const auto& l : LANGUAGE_NAMES) {
        languages.push_back(option(
            {key(str(l.code)), value(str(l.code)), attr("lang", str(l.code)), selected(paper.lang == l.code)},
            {str(l.name)}));
        listed = listed || paper.lang == l.code;
    }
    // A paper may carry a code outside the table, say "sv". It gets an option of its own, labelled
    // with the bare code; without it the select would have no option for the stored language and
    // would show another one.
    if (!listed)
        languages.push_back(
            option({key(paper.lang), value(paper.lang), attr("lang", paper.lang), selected(true)},
                   {str(language_name(paper.lang))}));
    Children offered{p({id("p-languages"), class_("group-label")}, {str(t[172])})};
    for (auto code : OFFERED_LANGUAGES) {
        // The box reflects membership in the paper's list. The handler may keep `code`, as it
        // views a constant table that lives as long as the program.
        const bool on =
            std::find(paper.languages.begin(), paper.languages.end(), code) != paper.languages.end();
        offered.push_back(
            label({key(str(code)), class_("check"), attr("lang", str(code))},
                  {input({type("checkbox"), checked(on), on_change([work, code](const Event& e) {
                              work.update([&](WorkState& w) { set_offered_language(w, code, e.checked); });
                          })}),
                   str(language_name(code))}));
    }
    offered.push_back(p({id("p-languages-hint"), class_("muted")}, {str(t[173])}));
    // The same field reports twice: on_input at each change while typing, on_change once it is
    // left. The flag lets set_notes tell them apart, since cleaning as notes_text does turns "a"
    // and a line feed into "a", which would swallow each new line as it is typed.
    const auto notes = [work](Typing typing) {
        return [work, typing](const Event& e) {
            work.update([&](WorkState& w) { set_notes(w, e.value, typing); });
        };
    };
    return fieldset(
        {class_("card")},
        {el("legend", {}, {str(t[168])}), label({for_("p-title")}, {str(t[169])}),
         input({id("p-title"), type("text"), value(paper.title), on_input(text_update(work, &set_title)),
                on_focus([work, texts = &t](const Event&) {
                    // A title still equal to text 5 is selected whole, so the first key replaces
                    // it; any other title is left for editing. The title is read when the focus
                    // arrives, not when the field was drawn.
                    if (work.peek().draft.paper.title == (*texts)[5]) run_script(select_title);
                })}),
         label({for_("p-description")}, {str(t[170])}),
         textarea({id("p-description"), attr("rows", "3"), value(paper.description),
                   on_input(text_update(work, &set_description))}),
         label({for_("p-lang")}, {str(t[171])}),
         select({id("p-lang"), on_change(text_update(work, &set_language))}, std::move(languages)),
         div({role("group"), aria("labelledby", "p-languages"), aria("describedby", "p-languages-hint")},
             std::move(offered)),
         label({for_("p-notes")}, {str(t[174])}),
         textarea({id("p-notes"), attr("rows", "3"), value(paper.notes), on_input(notes(Typing::InProgress)),
                   on_change(notes(Typing::Settled))})});
}

Node time_card(Signal<WorkState> work, const format::Paper& paper, const Texts& t) {
    // Adding 59 before dividing rounds up to whole minutes: 60 seconds give 1, 61 give 2, and 0
    // stays 0.
    const std::uint32_t estimate = (format::estimate_seconds(paper) + 59) / 60;
    return fieldset(
        {class_("card")},
        {el("legend", {}, {str(t[175])}), label({for_("p-duration")}, {str(t[176])}),
         component(&duration_field, DurationProps{paper.duration, work}),
         p({class_("muted")}, {str(t[177]) + " " + std::to_string(estimate) + " " + str(t[181])}),
         p({class_("muted small-text")}, {str(t[178])}), p({class_("muted small-text")}, {str(t[179])})});
}

// Shared by the two penalties, which differ only in id, label and update function. The box is
// filled from the stored number through penalty_text, so a stored half reads "0.5" even when it
// was typed with a comma.
Node penalty_field(const char* field_id, std::string_view label_text, float current, Signal<WorkState> work,
                   Update update) {
    // A text field read when it is left: "0,5" and "0.5" are both kept whole
    // while typed, which a number field would refuse or empty.
    return fragment({label({for_(field_id)}, {str(label_text)}),
                     input({id(field_id), type("text"), attr("inputmode", "decimal"), class_("short"),
                            value(penalty_text(current)), on_change(text_update(work, update))})});
}

Node scoring_card(Signal<WorkState> work, const format::Paper& paper, const Texts& t) {
    // Each button sets its own fixed value instead of toggling, so pressing the active one changes
    // nothing. The pressed state is written out as "true" or "false" because aria-pressed needs a
    // word; leaving it off would make it a plain button to a screen reader.
    const auto scoring = [&](bool partial, std::string_view text) {
        return button(
            {type("button"), aria("pressed", paper.partial == partial ? "true" : "false"),
             on_click([work, partial] { work.update([&](WorkState& w) { set_partial(w, partial); }); })},
            {str(text)});
    };
    return fieldset({class_("card")}, {el("legend", {}, {str(t[182])}),
                                       div({class_("segmented"), role("group"), aria("label", str(t[182]))},
                                           {scoring(false, t[183]), scoring(true, t[184])}),
                                       penalty_field("p-penalty", t[185], paper.penalty, work, &set_penalty),
                                       penalty_field("p-blank", t[186], paper.unanswered_penalty, work,
                                                     &set_unanswered_penalty)});
}

Node exam_card(Signal<WorkState> work, const format::Paper& paper, const Texts& t) {
    using Flag = void (*)(WorkState&, bool);
    // One shape for the four flags: `flag` is a plain function, copied into the handler, and the
    // new state comes from the event, so the box and the paper cannot drift apart by a missed
    // toggle.
    const auto box = [&](bool on, Flag flag, std::string_view text) {
        return label({class_("check")},
                     {input({type("checkbox"), checked(on), on_change([work, flag](const Event& e) {
                                 work.update([&](WorkState& w) { flag(w, e.checked); });
                             })}),
                      str(text)});
    };
    return fieldset({class_("card")}, {el("legend", {}, {str(t[187])}),
                                       box(paper.shuffle_questions, &set_shuffle_questions, t[188]),
                                       box(paper.shuffle_options, &set_shuffle_options, t[189]),
                                       box(paper.show_answer_count, &set_show_answer_count, t[190]),
                                       box(paper.extra_time, &set_extra_time, t[191])});
}

}  // namespace

Node SettingsPage(Signal<WorkState> work, const Texts& texts) {
    // These references serve the current drawing. The handlers are given the signal instead,
    // because they run later, when the state may have been replaced.
    const WorkState& state = work.get();
    const format::Paper& paper = state.draft.paper;
    // Worked out from the same state as the fields, so the list at the foot of the page agrees
    // with the values shown above it.
    const auto findings = WriteFindings(state).whole_paper();
    return div(
        {class_("settings")},
        {paper_card(work, paper, texts), time_card(work, paper, texts), scoring_card(work, paper, texts),
         exam_card(work, paper, texts), themes_card(work, paper, texts),
         section({class_("card")}, {h2({}, {str(texts[199])}), IssueList(findings, texts, Places::Shown)})});
}

}  // namespace kiv::studio
