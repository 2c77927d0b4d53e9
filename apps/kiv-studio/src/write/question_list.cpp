#include "write/question_list.hpp"

#include <map>
#include <unordered_map>

#include "kiv/player/icon.hpp"
#include "kiv/ui/runtime.hpp"
#include "write/paper_changes.hpp"
#include "write/question_summary.hpp"

namespace kiv::studio {

using namespace kiv::ui;

namespace {

constexpr const char* scroll_to_top = "setTimeout(() => window.scrollTo(0, 0), 0);";

struct QuestionRowProps {
    std::string id;
    std::string group;  // the theme id of the group the row is drawn in
    std::size_t number = 0;
    std::string summary;
    QuestionStatus status = QuestionStatus::Ok;
    bool current = false;
    bool accepts_drop = false;
    const Texts* texts = nullptr;
    Signal<WorkState> work;
    bool operator==(const QuestionRowProps&) const = default;
};

// Drawn again only when its own props change: typing in one statement redraws
// one row, not the whole list. It reads no signal while drawing.
Node question_row(const QuestionRowProps& p) {
    const Texts& t = *p.texts;
    const std::string_view word = p.status == QuestionStatus::Error     ? t[93]
                                  : p.status == QuestionStatus::Warning ? t[94]
                                                                        : t[95];
    const char* dot = p.status == QuestionStatus::Error     ? "dot error"
                      : p.status == QuestionStatus::Warning ? "dot warning"
                                                            : "dot ok";
    auto work = p.work;
    std::vector<Attr> button_attrs{
        class_(p.current ? "q-item current" : "q-item"),
        aria("current", p.current ? "true" : "false"),
        title(std::string(t[91])),
        on_click([work, id = p.id] {
            work.update([&](WorkState& w) {
                w.selected = id;
                w.ensure_selected_has_block();
            });
            run_script(scroll_to_top);
        }),
        on_dragstart([work, id = p.id](const Event&) {
            work.update([&](WorkState& w) { w.start_question_drag(id); });
        }),
        on_dragend([work](const Event&) {
            if (work.peek().drag) work.update([](WorkState& w) { w.drag.reset(); });
        }),
    };
    for (auto& a : drag_source(QUESTION_DRAG_TYPE, p.id)) button_attrs.push_back(std::move(a));
    Node button =
        el("button", std::move(button_attrs),
           {span({class_("q-num")}, {std::to_string(p.number)}),
            span({class_("q-text")}, {p.summary.empty() ? std::string(t[92]) : p.summary}),
            span({class_(dot), title(std::string(word))}, {span({class_("sr-only")}, {std::string(word)})})});
    std::vector<Attr> li_attrs;
    if (p.accepts_drop) {
        li_attrs.push_back(drop_target(QUESTION_DRAG_TYPE));
        li_attrs.push_back(on_drop([work, group = p.group, id = p.id](const Event&) {
            work.update([&](WorkState& w) { w.drop_dragged_question(group, std::string_view(id)); });
        }));
    }
    return el("li", std::move(li_attrs), {button});
}

struct Group {
    std::string id;
    std::string title;
    std::vector<QuestionRowProps> rows;
};

Node theme_group(const Group& g, Signal<WorkState> work, const std::optional<std::string>& drop_target_id,
                 const Texts& t) {
    const bool droppable = !g.id.empty();
    Children head{h2({}, {g.title})};
    if (droppable)
        head.push_back(player::IconButton({.label = std::string(t[90]),
                                           .icon = player::Icon::Plus,
                                           .tip = std::string(t[64]),
                                           .onclick = [work, theme = g.id] {
                                               work.update(
                                                   [&](WorkState& w) { w.add_question_to_theme(theme); });
                                               run_script(scroll_to_top);
                                           }}));
    Children rows;
    rows.reserve(g.rows.size());
    ListKeys keys;
    for (const auto& r : g.rows) rows.push_back(keyed_component(keys.next(r.id), &question_row, r));
    std::vector<Attr> attrs{
        key("g:" + g.id),
        class_(drop_target_id && *drop_target_id == g.id ? "theme-group drop-target" : "theme-group")};
    if (droppable) {
        attrs.push_back(drop_target(QUESTION_DRAG_TYPE));
        // Many dragover events arrive while the pointer moves: the state is
        // written only when the target changes, so they cost no drawing.
        attrs.push_back(on("dragover", [work, theme = g.id](const Event&) {
            const auto& drag = work.peek().drag;
            if (!drag || drag->target == theme) return;
            work.update([&](WorkState& w) { w.drag_over_question(theme); });
        }));
        attrs.push_back(on_drop([work, theme = g.id](const Event&) {
            work.update([&](WorkState& w) { w.drop_dragged_question(theme, std::nullopt); });
        }));
    }
    return el("section", std::move(attrs),
              {div({class_("theme-head")}, std::move(head)), ol({}, std::move(rows))});
}

}  // namespace

Node QuestionList(Signal<WorkState> work, const WorkState& state, std::span<const format::Diagnostic> issues,
                  const Texts& texts) {
    const format::Paper& paper = state.draft.paper;
    const IssueOwners owners(paper);
    // Each question's worst finding, from one pass over the findings.
    std::unordered_map<std::string_view, QuestionStatus> worst;
    for (const auto& d : issues) {
        if (d.severity == format::Severity::Info) continue;
        const auto owner = owners.owner(d);
        if (!owner) continue;
        auto& s = worst[*owner];
        if (d.severity == format::Severity::Error)
            s = QuestionStatus::Error;
        else if (s != QuestionStatus::Error)
            s = QuestionStatus::Warning;
    }
    std::vector<Group> groups;
    groups.push_back({"", "?", {}});
    std::map<std::string_view, std::size_t> group_of;
    for (const auto& th : paper.themes) {
        // An empty id is the "?" group's; a repeated one keeps its first group.
        if (th.id.empty() || group_of.contains(th.id)) continue;
        group_of.emplace(th.id, groups.size());
        groups.push_back({th.id, th.title, {}});
    }
    const std::optional<std::string> target = state.drag ? state.drag->target : std::nullopt;
    for (std::size_t i = 0; i < paper.questions.size(); ++i) {
        const auto& q = paper.questions[i];
        const auto g = is_outside_themes(paper, q) ? 0 : group_of.at(q.theme_id);
        const auto s = worst.find(q.id);
        groups[g].rows.push_back({q.id, groups[g].id, i + 1, summarize_statement(q, 70),
                                  s == worst.end() ? QuestionStatus::Ok : s->second,
                                  state.selected && *state.selected == q.id, g != 0, &texts, work});
    }
    Children sections;
    for (const auto& g : groups)
        if (!g.id.empty() || !g.rows.empty()) sections.push_back(theme_group(g, work, target, texts));
    return nav({class_("question-list"), aria("label", std::string(texts[89]))}, std::move(sections));
}

}  // namespace kiv::studio
