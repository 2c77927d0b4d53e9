#include "kiv/convert/builder.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kiv/convert/imported_text.hpp"
#include "kiv/edit/draft.hpp"
#include "kiv/edit/operations.hpp"
#include "kiv/format/text.hpp"
#include "util.hpp"

namespace kiv::convert {

using namespace detail;
using format::Diagnostic;
using format::Nowhere;
using format::Severity;

BilingualText bilingual_text(std::string_view en, std::string_view fr) { return {std::string(en), std::string(fr)}; }

BilingualText reason_partial_credit_dropped() {
    return {"partial credit on some answers is dropped: only the best answer counts",
            "le crédit partiel de certaines réponses est abandonné : seule la meilleure réponse "
            "compte"};
}
BilingualText reason_all_best_answers() {
    return {"the source accepts any one of its best answers; here they must all be ticked",
            "la source accepte n'importe laquelle de ses meilleures réponses ; ici, il faut toutes les cocher"};
}
BilingualText reason_equal_shares() {
    return {"the points it gave each answer are replaced by an equal share for each right answer",
            "les points qu'elle donnait à chaque réponse sont remplacés par une part égale pour "
            "chaque bonne réponse"};
}

ImportBuilder import_builder_new(const ImportSource& source) {
    ImportBuilder builder;
    builder.paper.title = squash_whitespace(source.name);  // one line, as the paper header holds it
    builder.paper.lang = format::ascii_lower(format::trim(source.language));
    builder.paper.partial = false;
    builder.paper.shuffle_questions = true;
    builder.paper.shuffle_options = true;
    builder.paper.show_answer_count = true;
    builder.paper.extra_time = false;
    builder.source_language = source.language;
    return builder;
}

namespace {

// The wanted id when it is acceptable as it stands, else its slug.
std::string clean_id(std::string_view wanted) {
    const std::string_view id = trim_text(wanted);
    if (edit::check_id(id) == edit::IdCheck::Accepted) return std::string(id);
    return edit::slugify(id);
}

// The candidate when it is free, else the first free of candidate-2,
// candidate-3, ... Ids are never given back, so the search for a candidate
// goes on from the suffix after the one it last gave.
template <typename Taken>
std::string first_free(ImportBuilder& builder, std::unordered_map<std::string, std::uint64_t>& next_suffix,
                       const std::string& candidate, Taken taken) {
    ++builder.ids_tried;
    if (!taken(candidate)) return candidate;
    const auto from = next_suffix.try_emplace(candidate, 2).first;
    for (std::uint64_t n = from->second;; ++n) {
        ++builder.ids_tried;
        std::string next = candidate + "-" + std::to_string(n);
        if (taken(next)) continue;
        from->second = n + 1;
        return next;
    }
}

Diagnostic note(Severity severity, std::string code, std::string en, std::string fr) {
    return Diagnostic{Nowhere{}, std::move(en), std::move(fr), std::move(code), severity};
}

format::Question id_only(std::string id) {
    format::Question q;
    q.id = std::move(id);
    return q;
}

// next_question_id of the paper, asked of a small stand-in: the questions whose
// id begins with "<prefix>-" are all that the answer depends on, and once a
// numbered id is given it is the largest of its prefix, so it alone stands for
// the ones before it.
std::string next_numbered_id(ImportBuilder& builder, std::string_view theme_id) {
    const std::string prefix = theme_id.empty() ? std::string("q") : std::string(theme_id);
    auto shadow = builder.numbered.find(prefix);
    if (shadow == builder.numbered.end()) {
        format::Paper numbered;
        const std::string start = prefix + "-";
        for (auto it = builder.question_ids.lower_bound(start); it != builder.question_ids.end() && it->starts_with(start); ++it)
            numbered.questions.push_back(id_only(*it));
        shadow = builder.numbered.emplace(prefix, std::move(numbered)).first;
    }
    std::string id = edit::next_question_id(shadow->second, prefix);
    // Only a count that went past 2^32 - 1 and wrapped can land on a taken id.
    if (builder.question_ids.contains(id)) return edit::next_question_id(builder.paper, prefix);
    shadow->second.questions.clear();
    return id;
}

}  // namespace

std::string theme_for_category(ImportBuilder& builder, std::string_view name, std::string_view wanted_id) {
    format::Paper& paper = builder.paper;
    // A category name may span lines (a quoted cell, a path over several
    // lines); the paper text holds a theme title on one line.
    const std::string title = squash_whitespace(name);
    if (const auto known = builder.theme_of_title.find(title); known != builder.theme_of_title.end()) return known->second;

    std::string candidate = clean_id(wanted_id);
    if (candidate.empty()) candidate = edit::slugify(title);
    if (candidate.empty()) candidate = "theme";
    candidate = first_free(builder, builder.next_theme_suffix, candidate,
                           [&](const std::string& id) { return builder.theme_ids.contains(id); });
    paper.themes.push_back(format::Theme{candidate, title.empty() ? candidate : title, {}, {}});
    builder.theme_ids.insert(candidate);
    builder.theme_of_title.emplace(paper.themes.back().title, candidate);
    return candidate;
}

std::string default_theme_id(ImportBuilder& builder) {
    if (builder.default_theme.empty()) {
        const std::string name = builder.paper.title.empty() ? std::string("Questions") : builder.paper.title;
        builder.default_theme = theme_for_category(builder, name, "");
    }
    return builder.default_theme;
}

std::string add_imported_question(ImportBuilder& builder, std::string_view theme_id, ImportedQuestion&& imported) {
    format::Paper& paper = builder.paper;
    std::string id = clean_id(imported.wanted_id);
    if (!id.empty() && builder.question_ids.insert(id).second) {
        // The id wanted is free, as it mostly is: found free and taken in
        // one look at the ids.
        ++builder.ids_tried;
    } else {
        if (!id.empty()) {
            id = first_free(builder, builder.next_question_suffix, id,
                            [&](const std::string& c) { return builder.question_ids.contains(c); });
        } else {
            id = next_numbered_id(builder, theme_id);
        }
        builder.question_ids.insert(id);
    }
    // The prefixes this id has a numbered form of end just before one of its "-".
    for (std::size_t dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1)) {
        const auto numbered = builder.numbered.find(std::string_view(id).substr(0, dash));
        if (numbered != builder.numbered.end()) numbered->second.questions.push_back(id_only(id));
    }

    format::Question& question = paper.questions.emplace_back(std::move(imported.question));
    question.id = id;
    question.theme_id = std::string(theme_id);
    question.source_line = 0;
    edit::renumber_options(question);
    // A question of the same theme as the one before it, as most are, finds
    // its theme ranked already.
    const std::size_t count = paper.questions.size();
    if (count < 2 || paper.questions[count - 2].theme_id != question.theme_id)
        builder.group_rank.try_emplace(question.theme_id, builder.group_rank.size());
    return id;
}

void note_skipped(ImportBuilder& builder, format::DiagnosticLocation location, std::string en, std::string fr) {
    builder.notes.push_back(
        Diagnostic{std::move(location), std::move(en), std::move(fr), "IMPORT_SKIPPED", Severity::Warning});
}

void note_simplified(ImportBuilder& builder, format::DiagnosticLocation location, std::string_view label,
                     const BilingualText& reason) {
    const std::string l(label);
    builder.notes.push_back(Diagnostic{std::move(location), "`" + l + "`: " + reason.en + ".",
                                       "`" + l + "` : " + reason.fr + ".", "IMPORT_SIMPLIFIED", Severity::Warning});
}

TrueFalseLabels true_false_labels(const ImportBuilder& builder) {
    if (builder.source_language.starts_with("fr")) return {"Vrai", "Faux"};
    return {"True", "False"};
}

std::optional<std::string> add_import_media(ImportBuilder& builder, std::string_view file_name,
                                            std::vector<std::uint8_t> bytes) {
    edit::Draft draft;
    draft.media = std::move(builder.media);
    auto path = edit::add_media(draft, file_name, std::move(bytes));
    builder.media = std::move(draft.media);
    return path;
}

ImportResult finish_import(ImportBuilder builder) {
    format::Paper& paper = builder.paper;
    // Questions were appended in reading order; each goes after the last one of
    // its theme, so they are grouped by the order in which themes first got one.
    // Most banks list a theme's questions together: then nothing moves.
    // The questions of a theme mostly come together: a question of the theme
    // of the one before it takes its rank without a lookup.
    std::vector<std::size_t> ranks;
    ranks.reserve(paper.questions.size());
    const format::Question* previous = nullptr;
    for (const format::Question& q : paper.questions) {
        ranks.push_back(previous && previous->theme_id == q.theme_id ? ranks.back() : builder.group_rank[q.theme_id]);
        previous = &q;
    }
    if (!std::is_sorted(ranks.begin(), ranks.end())) {
        std::vector<std::size_t> order(paper.questions.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
        std::vector<format::Question> grouped;
        grouped.reserve(order.size());
        for (std::size_t i : order) grouped.push_back(std::move(paper.questions[i]));
        paper.questions = std::move(grouped);
    }
    for (const format::Question& q : paper.questions) {
        if (format::correct_option_count(q) < 2) continue;
        if (!paper.partial) {
            paper.partial = true;
            builder.notes.push_back(
                note(Severity::Info, "IMPORT_SUMMARY",
                     "Some questions have several correct answers: the paper uses partial credit, as Moodle does.",
                     "Certaines questions ont plusieurs bonnes réponses : le sujet utilise le crédit "
                     "partiel, comme Moodle."));
        }
        break;
    }
    std::unordered_set<std::string_view> used;
    previous = nullptr;
    for (const format::Question& q : paper.questions) {
        if (!previous || previous->theme_id != q.theme_id) used.insert(q.theme_id);
        previous = &q;
    }
    std::erase_if(paper.themes, [&](const format::Theme& theme) { return !used.contains(theme.id); });
    if (!paper.questions.empty()) {
        const std::size_t nq = paper.questions.size(), nt = paper.themes.size();
        const std::string questions = std::to_string(nq), themes = std::to_string(nt);
        builder.notes.push_back(
            note(Severity::Info, "IMPORT_SUMMARY",
                 questions + (nq == 1 ? " question imported in " : " questions imported in ") + themes +
                     (nt == 1 ? " theme." : " themes."),
                 questions + (nq == 1 ? " question importée dans " : " questions importées dans ") +
                     themes + (nt == 1 ? " thème." : " thèmes.")));
    } else {
        bool unreadable = false;
        for (const Diagnostic& d : builder.notes) unreadable = unreadable || d.code == "IMPORT_UNREADABLE";
        if (!unreadable)
            builder.notes.push_back(note(Severity::Error, "IMPORT_EMPTY",
                                         "No question could be imported from this file.",
                                         "Aucune question n'a pu être importée depuis ce fichier."));
    }
    return ImportResult{std::move(builder.paper), std::move(builder.media), std::move(builder.notes)};
}

void push_import_option(ImportedQuestion& question, std::string text, bool correct, std::string explanation) {
    // Made in its place: the two texts are moved once, not twice.
    question.question.options.emplace_back(std::string(), std::move(text), std::move(explanation), correct);
}

void add_weighted_answers(ImportedQuestion& question, std::vector<ImportedAnswer> answers, AnswerMode mode,
                          std::vector<BilingualText>& reasons) {
    const std::size_t first = question.question.options.size();
    question.question.options.reserve(first + answers.size());
    std::vector<double> weights;
    weights.reserve(answers.size());
    for (ImportedAnswer& a : answers) {
        push_import_option(question, std::move(a.text), false, std::move(a.feedback));
        weights.push_back(a.weight);
    }
    mark_weighted_options(question, first, weights, mode, reasons);
}

void mark_weighted_options(ImportedQuestion& question, std::size_t first, std::span<const double> weights,
                           AnswerMode mode, std::vector<BilingualText>& reasons) {
    constexpr double kSame = 0.000001;
    const bool single = mode == AnswerMode::Single;
    double best = 0;
    for (const double w : weights)
        if (w > best) best = w;

    std::size_t correct = 0;
    bool partial_dropped = false;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double w = weights[i];
        const bool is_best = std::fabs(w - best) < kSame;
        const bool right = w > 0 && (!single || is_best);
        if (single && w > 0 && !is_best) partial_dropped = true;
        if (right) ++correct;
        question.question.options[first + i].correct = right;
    }
    if (single) {
        if (partial_dropped) reasons.push_back(reason_partial_credit_dropped());
        if (correct >= 2) reasons.push_back(reason_all_best_answers());
        return;
    }
    if (correct == 0 || weights.empty()) return;
    const double share = 100.0 / static_cast<double>(correct);
    for (const double w : weights) {
        if (std::fabs(w) >= kSame && std::fabs(w - share) >= 0.01 && std::fabs(w + share) >= 0.01) {
            reasons.push_back(reason_equal_shares());
            return;
        }
    }
}

std::vector<std::string> split_category_path(std::string_view path) {
    std::vector<std::string> segments;
    std::string current;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/') {
            current += path[i];
        } else if (i + 1 < path.size() && path[i + 1] == '/') {
            current += '/';
            ++i;
        } else {
            segments.push_back(std::move(current));
            current.clear();
        }
    }
    segments.push_back(std::move(current));

    std::vector<std::string> names;
    for (const std::string& s : segments) {
        std::string t = trimmed(s);
        if (!t.empty()) names.push_back(std::move(t));
    }
    if (!names.empty() && names.front().starts_with('$')) names.erase(names.begin());
    if (!names.empty() && names.front() == "top") names.erase(names.begin());
    return names;
}

}  // namespace kiv::convert
