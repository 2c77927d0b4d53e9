/*
 * Edits a paper in place: the options of a question, the questions and the themes. Questions of
 * all themes share one list, and insertion_index picks the spot that keeps a theme's questions
 * together when the list is already grouped. Option ids derive from the question's id and the
 * option's position, so each change to either ends in renumber_options. Moves between themes take
 * the question out of the list before looking for its new place, because indexes shift and
 * iterators die with the erase. An unknown question id leaves the paper as it was.
 */
#include "kiv/edit/operations.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "kiv/edit/draft.hpp"
#include "kiv/format/text.hpp"

namespace kiv::edit {

using format::AnswerOption;
using format::Paper;
using format::Question;

namespace {

using QuestionIt = std::vector<Question>::iterator;

QuestionIt find_question(Paper& paper, std::string_view id) {
    // With duplicate ids the first question wins. The iterator holds only until the list is next
    // inserted into or erased from.
    return std::find_if(paper.questions.begin(), paper.questions.end(),
                        [&](const Question& q) { return q.id == id; });
}

bool has_question(const Paper& paper, std::string_view id) {
    return format::question_by_id(paper, id) != nullptr;
}
bool has_theme(const Paper& paper, std::string_view id) {
    return format::theme_by_id(paper, id) != nullptr;
}

// The number of an id "<prefix>-<digits>" as an unsigned 32-bit parser reads
// it: an optional "+", at least one ASCII digit, nothing after, at most 2^32-1.
std::optional<std::uint32_t> numbered_suffix(std::string_view id, std::string_view prefix) {
    // With the prefix "theme-1", "theme-1-3" gives 3 while "theme-1" and "theme-1-3b" give
    // nothing. The size test comes first so that the character after the prefix exists.
    if (id.size() <= prefix.size() || !id.starts_with(prefix) || id[prefix.size()] != '-')
        return std::nullopt;
    std::string_view rest = id.substr(prefix.size() + 1);
    // std::from_chars takes no "+", so it is stripped here; a lone "+" then fails as empty.
    if (rest.starts_with('+')) rest.remove_prefix(1);
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // The digits are already checked, so what fails here is a number out of range, such as
    // 4294967296.
    if (ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    return value;
}

std::string numbered_id(std::string_view prefix, std::uint32_t n) {
    std::string id(prefix);
    id += '-';
    id += std::to_string(n);
    return id;
}

AnswerOption empty_option() {
    return AnswerOption{};
}

}  // namespace

// --- One question ------------------------------------------------------------

void renumber_options(Question& question) {
    // Positions count from 1: the options of "q-3" become "q-3-o1", "q-3-o2" and so on. An
    // option's id can therefore change with any edit of the list and should not be kept across
    // one.
    std::size_t n = 1;
    for (AnswerOption& option : question.options) {
        option.id = question.id;
        option.id += "-o";
        option.id += std::to_string(n++);
    }
}

void add_option(Question& question) {
    question.options.push_back(empty_option());
    renumber_options(question);
}

void remove_option(Question& question, std::size_t index) {
    // An index past the end changes nothing, not even the ids.
    if (index >= question.options.size()) return;
    question.options.erase(question.options.begin() + static_cast<std::ptrdiff_t>(index));
    renumber_options(question);
}

bool move_option(Question& question, std::size_t index, Direction direction) {
    const std::size_t count = question.options.size();
    bool moved = false;
    if (index < count) {
        if (direction == Direction::Up && index > 0) {
            std::swap(question.options[index], question.options[index - 1]);
            moved = true;
        } else if (direction == Direction::Down && index + 1 < count) {
            std::swap(question.options[index], question.options[index + 1]);
            moved = true;
        }
    }
    // The swap carried the ids along; renumbering gives them back to their positions, so only the
    // contents trade places. It also runs when nothing moved.
    renumber_options(question);
    return moved;
}

QuestionKind question_kind(const Question& question) {
    // Tested first, since a true/false pair would otherwise be reported by its number of correct
    // options. A question with no correct option counts as Single.
    if (format::is_true_false_pair(question)) return QuestionKind::TrueFalse;
    if (format::correct_option_count(question) > 1) return QuestionKind::Multiple;
    return QuestionKind::Single;
}

void change_question_kind(Question& question, QuestionKind kind, std::string_view language) {
    switch (kind) {
        case QuestionKind::Single: {
            // The first correct option stays and later ones are cleared: false, true, true becomes
            // false, true, false.
            bool kept = false;
            for (AnswerOption& option : question.options) {
                if (!option.correct) continue;
                if (kept) option.correct = false;
                kept = true;
            }
            break;
        }
        // The options stay as they are, so question_kind does not answer Multiple before a second
        // option is marked correct.
        case QuestionKind::Multiple:
            break;
        case QuestionKind::TrueFalse: {
            // An existing pair is kept with its wording and its correct mark; anything else is
            // replaced by two fresh options, neither marked correct.
            if (format::is_true_false_pair(question)) break;
            const bool french = language.starts_with("fr");
            question.options.clear();
            question.options.push_back(AnswerOption{
                .id = {}, .text = french ? "Vrai" : "True", .explanation = {}, .correct = false});
            question.options.push_back(AnswerOption{
                .id = {}, .text = french ? "Faux" : "False", .explanation = {}, .correct = false});
            break;
        }
    }
    // Reset for every kind, even when the options were left alone, so a value set under the former
    // kind does not survive.
    question.answers = 0;
    renumber_options(question);
}

IdCheck check_id(std::string_view id) {
    // Judges the form of the id only; whether it is taken is checked in change_question_id.
    if (id.empty()) return IdCheck::Empty;
    std::size_t pos = 0;
    while (pos < id.size()) {
        const char32_t cp = format::next_code_point(id, pos);
        // The invalid marker is kept away from is_white_space and does not by itself make an id
        // bad.
        if (cp == U'|' || (cp != format::kInvalidCodePoint && format::is_white_space(cp)))
            return IdCheck::BadCharacter;
    }
    return IdCheck::Accepted;
}

// --- Questions of a paper ----------------------------------------------------

std::string next_question_id(const Paper& paper, std::string_view prefix) {
    if (prefix.empty()) prefix = "q";
    std::optional<std::uint32_t> largest;
    // All questions are scanned, not just those of one theme, because an id can carry the prefix
    // of a theme its question has left. Gaps are not filled: "theme-1-1" and "theme-1-4" lead to
    // "theme-1-5".
    for (const Question& q : paper.questions) {
        const auto n = numbered_suffix(q.id, prefix);
        if (n && (!largest || *n > *largest)) largest = n;
    }
    // Unsigned 32-bit: past 4294967295 the count wraps to 0.
    std::uint32_t n = largest ? *largest + 1 : 1;
    // At most one step per question: the loop ends before n comes round again.
    for (std::size_t tries = 0;
         tries <= paper.questions.size() && has_question(paper, numbered_id(prefix, n)); ++tries)
        ++n;
    // Without a wrap the first candidate is already free, as it lies above the largest number
    // found. After a wrap the count starts at 0 and the loop steps past taken ids.
    return numbered_id(prefix, n);
}

namespace {

// Where insert_question puts a question of that theme.
std::size_t insertion_index(const Paper& paper, std::string_view theme_id) {
    const auto& list = paper.questions;
    // Searching from the back finds the theme's last question, and the new one goes right behind
    // it.
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i].theme_id == theme_id) return i + 1;
    const auto theme = std::find_if(paper.themes.begin(), paper.themes.end(),
                                    [&](const format::Theme& t) { return t.id == theme_id; });
    if (theme == paper.themes.end()) return list.size();
    // A theme without questions goes in front of the first question of any later theme. With
    // themes A, B, C and questions of A, A, C, a question of B gets index 2. Without such a
    // question the search ends at the list's end.
    const auto of_later_theme = [&](const Question& q) {
        return std::any_of(std::next(theme), paper.themes.end(),
                           [&](const format::Theme& t) { return t.id == q.theme_id; });
    };
    return static_cast<std::size_t>(std::find_if(list.begin(), list.end(), of_later_theme) - list.begin());
}

}  // namespace

void insert_question(Paper& paper, Question question) {
    // The index is worked out before the question is moved from, since it needs the theme id.
    const std::size_t index = insertion_index(paper, question.theme_id);
    paper.questions.insert(paper.questions.begin() + static_cast<std::ptrdiff_t>(index), std::move(question));
}

std::string new_question_in_theme(Paper& paper, std::string_view theme_id) {
    Question q;
    // The theme is not looked up: with an unknown theme_id the question still gets an id from it
    // and, unless others share that theme_id, goes to the end of the list.
    q.id = next_question_id(paper, theme_id);
    q.theme_id = std::string(theme_id);
    q.options.resize(4);
    renumber_options(q);
    // Copied out now, because the move below leaves `q` without a dependable id.
    std::string id = q.id;
    insert_question(paper, std::move(q));
    return id;
}

std::optional<std::string> copy_question(Paper& paper, std::string_view id) {
    const auto it = find_question(paper, id);
    if (it == paper.questions.end()) return std::nullopt;
    Question copy = *it;
    copy.source_line = 0;
    // The new id comes from the theme, not from the original: a copy of "intro" in "theme-1" is
    // named "theme-1-" and a number.
    copy.id = next_question_id(paper, copy.theme_id);
    renumber_options(copy);
    std::string new_id = copy.id;
    // The copy stands directly behind its original instead of at the end of the theme.
    paper.questions.insert(std::next(it), std::move(copy));
    return new_id;
}

bool remove_question(Paper& paper, std::string_view id) {
    // Removes every question with this id, whereas find_question stops at the first.
    return std::erase_if(paper.questions, [&](const Question& q) { return q.id == id; }) > 0;
}

IdCheck change_question_id(Paper& paper, std::string_view current_id, std::string_view new_id) {
    const IdCheck check = check_id(new_id);
    if (check != IdCheck::Accepted) return check;
    // Giving a question its own id again is allowed and not reported as taken.
    if (new_id != current_id && has_question(paper, new_id)) return IdCheck::Taken;
    const auto it = find_question(paper, current_id);
    // Accepted speaks for the new id alone; it is also the answer when no question has the current
    // one.
    if (it == paper.questions.end()) return IdCheck::Accepted;
    it->id = std::string(new_id);
    renumber_options(*it);
    return IdCheck::Accepted;
}

bool move_question(Paper& paper, std::string_view id, Direction direction) {
    auto& list = paper.questions;
    const auto it = find_question(paper, id);
    if (it == list.end()) return false;
    const auto same_theme = [&](const Question& q) { return q.theme_id == it->theme_id; };
    if (direction == Direction::Up) {
        // A reverse iterator made from `it` refers to the element before it, so the search starts
        // at the previous question.
        const auto before = std::make_reverse_iterator(it);
        const auto neighbour = std::find_if(before, list.rend(), same_theme);
        if (neighbour == list.rend()) return false;
        // The two questions trade slots and those of other themes between them stay put: A1, B1,
        // A2 becomes A2, B1, A1 when A2 moves up.
        std::iter_swap(it, neighbour);
        return true;
    }
    const auto neighbour = std::find_if(std::next(it), list.end(), same_theme);
    if (neighbour == list.end()) return false;
    std::iter_swap(it, neighbour);
    return true;
}

bool move_question_to_theme(Paper& paper, std::string_view id, std::string_view theme_id) {
    // Checked before the question leaves the list, so a refusal loses nothing.
    if (!has_theme(paper, theme_id)) return false;
    const auto it = find_question(paper, id);
    if (it == paper.questions.end()) return false;
    Question q = std::move(*it);
    paper.questions.erase(it);
    q.theme_id = std::string(theme_id);
    // The question is already out of the list, so moving it to its own theme puts it behind the
    // theme's other questions.
    insert_question(paper, std::move(q));
    return true;
}

bool place_question(Paper& paper, std::string_view id, std::string_view theme_id,
                    std::optional<std::string_view> before) {
    if (!has_theme(paper, theme_id)) return false;
    if (before && *before == id) return false;
    auto& list = paper.questions;
    const auto it = find_question(paper, id);
    if (it == list.end()) return false;

    // Taken before the erase, to be compared at the end with an index counted in the list without
    // the question.
    const auto former_index = static_cast<std::size_t>(it - list.begin());
    Question q = std::move(*it);
    list.erase(it);
    std::string former_theme = std::move(q.theme_id);
    q.theme_id = std::string(theme_id);

    auto target = list.end();
    if (before) {
        // `before` counts only if it belongs to the target theme; otherwise the question goes
        // where insertion_index puts it, as when no `before` is given.
        target = std::find_if(list.begin(), list.end(), [&](const Question& other) {
            return other.id == *before && other.theme_id == theme_id;
        });
    }
    const std::size_t new_index = target != list.end() ? static_cast<std::size_t>(target - list.begin())
                                                       : insertion_index(paper, theme_id);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(new_index), std::move(q));
    // False when nothing changed. In a, b, c of one theme, placing b before c has former index 1;
    // without b, c stands at 1 too, so b returns to its place.
    return !(new_index == former_index && former_theme == theme_id);
}

// --- Themes ------------------------------------------------------------------

std::string add_theme(Paper& paper, std::string_view title) {
    std::string base = slugify(title);
    if (base.empty()) base = "theme";
    std::string id = base;
    // The first theme titled "Intro" gets "intro", the next "intro-2". Only the id is a slug; the
    // title is stored trimmed.
    for (std::uint64_t n = 2; has_theme(paper, id); ++n) id = base + "-" + std::to_string(n);
    paper.themes.push_back(
        format::Theme{.id = id, .title = std::string(format::trim(title)), .course = {}, .notes = {}});
    return id;
}

bool move_theme(Paper& paper, std::string_view id, Direction direction) {
    auto& themes = paper.themes;
    const auto it =
        std::find_if(themes.begin(), themes.end(), [&](const format::Theme& t) { return t.id == id; });
    if (it == themes.end()) return false;
    if (direction == Direction::Up) {
        if (it == themes.begin()) return false;
        // Only the themes trade places; the questions keep their order in the paper's list.
        std::iter_swap(it, std::prev(it));
        return true;
    }
    if (std::next(it) == themes.end()) return false;
    std::iter_swap(it, std::next(it));
    return true;
}

bool remove_theme(Paper& paper, std::string_view id) {
    // A theme still in use is refused, so no question is left pointing at a removed theme. False
    // thus means either in use or unknown.
    if (std::any_of(paper.questions.begin(), paper.questions.end(),
                    [&](const Question& q) { return q.theme_id == id; }))
        return false;
    return std::erase_if(paper.themes, [&](const format::Theme& t) { return t.id == id; }) > 0;
}

}  // namespace kiv::edit
