#include "write/question_list.hpp"

#include <map>
#include <memory>
#include <unordered_map>

#include "kiv/player/icon.hpp"
#include "kiv/ui/runtime.hpp"
#include "write/paper_changes.hpp"
#include "write/question_summary.hpp"
#include "write/write_findings.hpp"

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

// Rows in runs of this many: typing in one statement draws again the run of
// its row, whatever the size of its group.
constexpr std::size_t ROWS_PER_RUN = 32;

// A run of consecutive rows of a group and their list keys.
struct RowRun {
    std::vector<QuestionRowProps> rows;
    std::vector<std::string> keys;
};

struct RunProps {
    std::shared_ptr<const RowRun> run;
    bool operator==(const RunProps&) const = default;
};

Node row_run(const RunProps& p) {
    Children rows;
    rows.reserve(p.run->rows.size());
    for (std::size_t i = 0; i < p.run->rows.size(); ++i)
        rows.push_back(keyed_component(p.run->keys[i], &question_row, p.run->rows[i]));
    return fragment(std::move(rows));
}

// What a theme group draws: its head and its runs of rows. Made again only
// when one of its rows or the theme changed, so an unchanged group is not
// drawn again.
struct GroupModel {
    std::string id;
    std::string title;
    std::vector<std::shared_ptr<const RowRun>> runs;
};

struct GroupProps {
    std::shared_ptr<const GroupModel> model;
    bool drop_target = false;  // the group the dragged question is over
    Signal<WorkState> work;
    const Texts* texts = nullptr;
    bool operator==(const GroupProps& o) const {
        return model == o.model && drop_target == o.drop_target && work == o.work && texts == o.texts;
    }
};

Node theme_group(const GroupProps& p) {
    const GroupModel& g = *p.model;
    const Texts& t = *p.texts;
    auto work = p.work;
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
    Children runs;
    runs.reserve(g.runs.size());
    for (std::size_t r = 0; r < g.runs.size(); ++r)
        runs.push_back(keyed_component("run-" + std::to_string(r), &row_run, RunProps{g.runs[r]}));
    std::vector<Attr> attrs{key("g:" + g.id),
                            class_(p.drop_target ? "theme-group drop-target" : "theme-group")};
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
              {div({class_("theme-head")}, std::move(head)), ol({}, std::move(runs))});
}

// What a row was drawn from, besides its position: when all of a group's rows
// and its theme are as at the last drawing, the group is kept as it was.
struct RowInputs {
    std::uint64_t content = 0;  // the question's content serial
    QuestionStatus status = QuestionStatus::Ok;
    bool current = false;
    std::size_t group = 0;
    bool operator==(const RowInputs&) const = default;
};

struct ListCache {
    std::vector<std::pair<std::string, std::string>> groups;  // id and title, "?" first
    std::vector<RowInputs> rows;
    std::vector<std::string> summaries;
    std::vector<std::vector<std::size_t>> members;  // positions of each group's rows
    std::vector<std::shared_ptr<const GroupModel>> models;
    const Texts* texts = nullptr;
};

struct ListProps {
    Signal<WorkState> work;
    const Texts* texts = nullptr;
    bool operator==(const ListProps&) const = default;
};

Node question_list(const ListProps& p) {
    const auto kept = use_memo([] { return std::make_shared<ListCache>(); });
    ListCache& cache = *kept.get();
    const Texts& texts = *p.texts;
    const WorkState& state = p.work.get();
    const format::Paper& paper = state.draft.paper;
    const lint::KeptCheck& check = state.checked();
    const WriteFindings findings(state);

    std::vector<std::pair<std::string, std::string>> groups{{"", "?"}};
    std::map<std::string_view, std::size_t> group_of;
    for (const auto& th : paper.themes) {
        // An empty id is the "?" group's; a repeated one keeps its first group.
        if (th.id.empty() || group_of.contains(th.id)) continue;
        group_of.emplace(th.id, groups.size());
        groups.emplace_back(th.id, th.title);
    }
    const bool same_groups = groups == cache.groups && cache.texts == p.texts;
    const std::size_t n = paper.questions.size();
    cache.summaries.resize(n);
    std::vector<RowInputs> rows(n);
    std::vector<bool> row_changed(n, false);
    std::vector<std::vector<std::size_t>> members(groups.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& q = paper.questions[i];
        RowInputs& r = rows[i];
        r.content = check.content_serial(i);
        const bool known = i < cache.rows.size() && cache.rows[i].content == r.content;
        if (known && same_groups) {
            r.group = cache.rows[i].group;
        } else {
            // Outside every theme: an empty theme id, or one that names no theme.
            const auto g = q.theme_id.empty() ? group_of.end() : group_of.find(q.theme_id);
            r.group = g == group_of.end() ? 0 : g->second;
        }
        if (!known) cache.summaries[i] = summarize_statement(q, 70);
        r.status = findings.status(i);
        r.current = state.selected && *state.selected == q.id;
        members[r.group].push_back(i);
        row_changed[i] = !known || !(cache.rows[i] == r);
    }

    std::vector<std::shared_ptr<const GroupModel>> models(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& mine = members[g];
        const std::vector<std::size_t>* before =
            same_groups && g < cache.members.size() ? &cache.members[g] : nullptr;
        const GroupModel* old = before && g < cache.models.size() ? cache.models[g].get() : nullptr;
        // A run is kept when it holds the same positions as before, none of
        // whose rows changed.
        const auto run_kept = [&](std::size_t r) {
            if (!old || r >= old->runs.size()) return false;
            const std::size_t from = r * ROWS_PER_RUN, to = std::min(mine.size(), from + ROWS_PER_RUN);
            if (before->size() < to || std::min(before->size(), from + ROWS_PER_RUN) != to) return false;
            for (std::size_t k = from; k < to; ++k)
                if ((*before)[k] != mine[k] || row_changed[mine[k]]) return false;
            return true;
        };
        const std::size_t run_count = (mine.size() + ROWS_PER_RUN - 1) / ROWS_PER_RUN;
        bool all_kept = old && old->runs.size() == run_count;
        std::vector<std::shared_ptr<const RowRun>> runs(run_count);
        std::vector<bool> kept_run(run_count, false);
        for (std::size_t r = 0; r < run_count; ++r) {
            kept_run[r] = run_kept(r);
            if (kept_run[r]) runs[r] = old->runs[r];
            all_kept = all_kept && kept_run[r];
        }
        if (all_kept) {
            models[g] = cache.models[g];
            continue;
        }
        // Keys over the whole group, so that a repeated id is told apart in
        // whichever run it falls.
        ListKeys keys;
        auto model = std::make_shared<GroupModel>();
        model->id = groups[g].first;
        model->title = groups[g].second;
        for (std::size_t r = 0; r < run_count; ++r) {
            const std::size_t from = r * ROWS_PER_RUN, to = std::min(mine.size(), from + ROWS_PER_RUN);
            if (kept_run[r]) {
                for (std::size_t k = from; k < to; ++k) (void)keys.next(paper.questions[mine[k]].id);
                continue;
            }
            auto run = std::make_shared<RowRun>();
            run->rows.reserve(to - from);
            run->keys.reserve(to - from);
            for (std::size_t k = from; k < to; ++k) {
                const std::size_t i = mine[k];
                const auto& q = paper.questions[i];
                run->keys.push_back(keys.next(q.id));
                run->rows.push_back({q.id, model->id, i + 1, cache.summaries[i], rows[i].status,
                                     rows[i].current, g != 0, p.texts, p.work});
            }
            runs[r] = std::move(run);
        }
        model->runs = std::move(runs);
        models[g] = std::move(model);
    }
    cache.groups = std::move(groups);
    cache.rows = std::move(rows);
    cache.members = std::move(members);
    cache.models = std::move(models);
    cache.texts = p.texts;

    const std::optional<std::string> target = state.drag ? state.drag->target : std::nullopt;
    Children sections;
    for (const auto& model : cache.models)
        if (!model->id.empty() || !model->runs.empty())
            sections.push_back(
                keyed_component("g:" + model->id, &theme_group,
                                GroupProps{model, target && *target == model->id, p.work, p.texts}));
    return nav({class_("question-list"), aria("label", std::string(texts[89]))}, std::move(sections));
}

}  // namespace

Node QuestionList(Signal<WorkState> work, const Texts& texts) {
    return component(&question_list, ListProps{work, &texts});
}

}  // namespace kiv::studio
