/*
 * Builds a starting paper, converts between a paper and its text, and merges one draft into
 * another. The merge runs in three passes, each feeding the next: media files get their stored
 * paths, themes get their working ids, then questions are rewritten through both maps and
 * inserted. The imported draft is taken by value and emptied by moves, while the title and
 * settings of the working paper stay as they were.
 */
#include "kiv/edit/paper.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "kiv/edit/operations.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/format/text.hpp"
#include "kiv/format/writer.hpp"

namespace kiv::edit {

using format::Paper;
using format::Question;

Draft new_paper(std::string_view title, std::string_view language) {
    Draft draft;
    Paper& paper = draft.paper;
    paper.title = std::string(title);
    paper.lang = std::string(language);
    paper.duration = 0;
    paper.penalty = 0.0f;
    paper.unanswered_penalty = 0.0f;
    paper.partial = false;
    paper.shuffle_questions = true;
    paper.shuffle_options = true;
    paper.show_answer_count = true;
    // Unlike a text header without the key, where the reader turns it on.
    paper.extra_time = false;
    paper.themes.push_back(format::Theme{.id = "theme-1",
                                         .title = language.starts_with("fr") ? "Thème 1" : "Theme 1",
                                         .course = {},
                                         .notes = {}});
    // The id must equal that of the theme pushed above, or the first question would belong to an
    // undeclared theme.
    new_question_in_theme(paper, "theme-1");
    return draft;
}

std::vector<format::Diagnostic> parse_into_paper(Paper& paper, std::string_view text) {
    format::ParsedPaper parsed = format::parse_paper(text);
    // The old content is replaced whatever the diagnostics say, so a caller that wants to keep it
    // on bad input needs its own copy.
    paper = std::move(parsed.paper);
    return std::move(parsed.diagnostics);
}

std::string paper_text(const Paper& paper) {
    return format::serialize_paper(paper);
}

namespace {

// Trimmed and lower-cased, so " Loops" and "loops" name the same theme.
std::string title_key(std::string_view title) {
    return format::to_lower(format::trim(title));
}

}  // namespace

std::vector<std::string> merge_paper(Draft& working, Draft imported) {
    // 1. Media first, so that blocks can follow the paths their files got.
    std::map<std::string, std::string> path_map;
    for (auto& [path, bytes] : imported.media) {
        std::string_view name = path;
        if (name.starts_with("media/")) name.remove_prefix(6);
        const auto stored = add_media(working, name, std::move(bytes));
        // Only changed paths are recorded. When add_media refuses a file, blocks keep the path
        // they came with.
        if (stored && *stored != path) path_map.emplace(path, *stored);
    }

    // 2. Themes, matched against the working paper as it grows.
    std::map<std::string, std::string> theme_map;
    for (format::Theme& theme : imported.paper.themes) {
        const std::string key = title_key(theme.title);
        const auto match = std::find_if(working.paper.themes.begin(), working.paper.themes.end(),
                                        [&](const format::Theme& t) { return title_key(t.title) == key; });
        std::string working_id;
        if (match != working.paper.themes.end()) {
            working_id = match->id;
        } else {
            working_id = add_theme(working.paper, theme.title);
            format::Theme& added = working.paper.themes.back();
            added.course = std::move(theme.course);
            added.notes = std::move(theme.notes);
        }
        // An imported theme id declared twice keeps its first mapping, as
        // theme_by_id finds the first theme of an id.
        theme_map.emplace(theme.id, std::move(working_id));
    }

    // 3. Questions, each placed in its theme of the working paper.
    std::vector<std::string> added;
    added.reserve(imported.paper.questions.size());
    for (Question& q : imported.paper.questions) {
        // The theme id is mapped before the id check, because a fresh question id is built from
        // the working theme's id.
        if (const auto it = theme_map.find(q.theme_id); it != theme_map.end()) q.theme_id = it->second;
        if (format::question_by_id(working.paper, q.id) != nullptr)
            q.id = next_question_id(working.paper, q.theme_id);
        // Option ids derive from the question id, so this follows any change of id.
        renumber_options(q);
        for (format::Block& block : q.blocks) {
            auto* media = std::get_if<format::MediaBlock>(&block);
            if (media == nullptr) continue;
            if (const auto it = path_map.find(media->path); it != path_map.end()) media->path = it->second;
        }
        // Copied before the move below empties the question; the returned list holds final ids, in
        // import order.
        added.push_back(q.id);
        insert_question(working.paper, std::move(q));
    }
    return added;
}

}  // namespace kiv::edit
