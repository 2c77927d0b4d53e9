#include "kiv/lint/lint.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "kiv/format/number.hpp"
#include "kiv/format/text.hpp"
#include "kiv/lint/formulas.hpp"
#include "kiv/lint/text.hpp"
#include "messages.hpp"

namespace kiv::lint {

using format::Diagnostic;
using format::DiagnosticLocation;
using format::Paper;
using format::Question;

namespace {

using Findings = std::vector<Diagnostic>;

// "A" for position 0 up to "Z" for 25; "?" past the alphabet.
std::string letter(std::size_t position) {
    return position < 26 ? std::string(1, static_cast<char>('A' + position)) : std::string("?");
}

std::string num(std::uint64_t n) {
    return std::to_string(n);
}

bool is_blank(std::string_view text) {
    return format::trim(text).empty();
}

// What several rules read of one option, measured once.
struct OptionFacts {
    std::string_view trimmed;       // text without white space at either end
    std::size_t trimmed_chars = 0;  // characters of `trimmed`
    std::size_t chars = 0;          // characters of the untrimmed text
};

std::vector<OptionFacts> option_facts(const Question& q) {
    std::vector<OptionFacts> facts;
    facts.reserve(q.options.size());
    for (const auto& option : q.options) {
        const std::string_view trimmed = format::trim(option.text);
        const std::size_t trimmed_chars = format::char_count(trimmed);
        // White space is a character too: count only what trimming removed.
        const std::size_t removed =
            trimmed.size() == option.text.size() ? 0 : format::char_count(option.text) - trimmed_chars;
        facts.push_back({trimmed, trimmed_chars, trimmed_chars + removed});
    }
    return facts;
}

// The first theme of each id, as theme_by_id finds it, without a walk of the
// theme list per question.
using ThemeIndex = std::unordered_map<std::string_view, const format::Theme*>;

ThemeIndex index_themes(const Paper& paper) {
    ThemeIndex index;
    index.reserve(paper.themes.size());
    for (const format::Theme& theme : paper.themes) index.emplace(theme.id, &theme);
    return index;
}

const format::Theme* find_theme(const ThemeIndex& themes, std::string_view id) {
    const auto it = themes.find(id);
    return it == themes.end() ? nullptr : it->second;
}

// --- Question pass -----------------------------------------------------------

void check_options(const Question& q, const std::vector<OptionFacts>& facts, const DiagnosticLocation& at,
                   Findings& out) {
    const std::size_t n = q.options.size();
    const std::size_t c = format::correct_option_count(q);
    if (c == 0) {
        push(out, rules::NO_CORRECT_OPTION, at);
    } else if (c == n) {
        push(out, rules::ALL_OPTIONS_CORRECT, at);
    } else if (c > 1) {
        push_same(out, rules::MULTIPLE_CORRECT_OPTIONS, at, {num(c)});
    }
    if (q.answers != 0 && c != 0 && q.answers != c)
        push_counted(out, rules::ANSWER_COUNT_MISMATCH, at, c, {num(q.answers), num(c)});

    std::unordered_set<std::string> seen;
    for (const OptionFacts& option : facts) {
        std::string key = format::to_lower(option.trimmed);
        if (key.empty()) continue;
        if (!seen.insert(std::move(key)).second)
            push_same(out, rules::DUPLICATE_OPTION, at, {option.trimmed});
    }
    if (n > 4) push_same(out, rules::TOO_MANY_OPTIONS, at, {num(n), "4"});
    for (const OptionFacts& option : facts)
        if (is_meta_option(option.trimmed)) push_same(out, rules::META_OPTION, at, {option.trimmed});
}

bool mentions_compiling(const format::AnswerOption& option) {
    return format::to_lower(option.text).find("compil") != std::string::npos;
}

void check_stem(const Question& q, const std::string& statement, const DiagnosticLocation& at,
                Findings& out) {
    const std::string asked = question_sentences(statement);
    if (const auto word = unemphasized_negation(asked)) push_same(out, rules::NEGATIVE_STEM, at, {*word});

    const bool asks = format::is_true_false_pair(q) || statement.find('?') != std::string::npos ||
                      format::trim_end(statement).ends_with(':');
    if (!asks) push(out, rules::MISSING_QUESTION, at);

    if (is_vague_question(asked)) {
        const std::size_t n = q.options.size();
        const auto k =
            static_cast<std::size_t>(std::count_if(q.options.begin(), q.options.end(), mentions_compiling));
        if (n >= 2 && k >= 1 && k < n) push(out, rules::VAGUE_STEM, at);
    }
}

void check_question(const ThemeIndex& themes, const Question& q, const std::vector<OptionFacts>& facts,
                    std::unordered_set<std::string_view>& seen_ids, Findings& out) {
    const DiagnosticLocation at = question_location(q);
    if (!q.id.empty()) {
        if (!seen_ids.insert(q.id).second) push(out, rules::DUPLICATE_QUESTION_ID, at);
    } else {
        push(out, rules::QUESTION_WITHOUT_ID, at);
    }

    const std::string statement = format::statement_text(q);
    if (statement.empty()) push(out, rules::EMPTY_STATEMENT, at);

    if (q.theme_id.empty()) {
        push(out, rules::QUESTION_WITHOUT_THEME, at);
    } else if (find_theme(themes, q.theme_id) == nullptr) {
        push_same(out, rules::UNKNOWN_THEME, at, {q.theme_id});
    }

    for (std::size_t i = 0; i < facts.size(); ++i)
        if (facts[i].trimmed.empty()) push_same(out, rules::EMPTY_OPTION, at, {letter(i)});

    if (q.options.size() >= 2) {
        check_options(q, facts, at, out);
    } else {
        push(out, rules::TOO_FEW_OPTIONS, at);
    }

    if (!statement.empty()) check_stem(q, statement, at, out);

    for (const auto& block : q.blocks) {
        const auto* media = std::get_if<format::MediaBlock>(&block);
        if (media != nullptr && is_blank(media->alt))
            push_same(out, rules::MEDIA_WITHOUT_ALT, at, {media->path});
    }

    std::vector<std::string_view> texts;
    for (const auto& block : q.blocks)
        if (const auto* text = std::get_if<format::TextBlock>(&block)) texts.push_back(text->text);
    for (const auto& option : q.options) {
        texts.push_back(option.text);
        texts.push_back(option.explanation);
    }
    check_formulas(texts, at, out);
}

// --- Paper-wide checks -------------------------------------------------------

void check_duration_and_levels(const Paper& paper, Findings& out) {
    const std::size_t n = paper.questions.size();
    const std::uint32_t seconds = format::estimate_seconds(paper);
    const std::uint32_t minutes = seconds / 60 + (seconds % 60 != 0 ? 1 : 0);
    push_counted(out, rules::DURATION, format::Nowhere{}, n, {num(n), num(minutes)});
    if (minutes > 90) push_same(out, rules::TOO_LONG, format::Nowhere{}, {num(minutes), "90"});
    if (paper.duration != 0 && paper.duration < minutes)
        push_same(out, rules::DURATION_MISMATCH, format::Nowhere{}, {num(paper.duration), num(minutes)});

    std::size_t unset = 0, recall = 0, apply = 0;
    for (const Question& q : paper.questions) {
        if (q.level == 0) ++unset;
        if (q.level == 1) ++recall;
        if (q.level >= 3 && q.level <= 5) ++apply;
    }
    if (unset >= 1) push_counted(out, rules::LEVEL_MISSING, format::Nowhere{}, unset, {num(unset)});
    if (static_cast<float>(recall) / static_cast<float>(n) > 0.15f)
        push_same(out, rules::TOO_MUCH_RECALL, format::Nowhere{}, {num(recall * 100 / n)});
    if (2 * apply < n) push(out, rules::NOT_ENOUGH_APPLY, format::Nowhere{});
}

void check_themes(const Paper& paper, Findings& out) {
    std::unordered_map<std::string_view, std::size_t> questions_of;
    for (const Question& q : paper.questions) ++questions_of[q.theme_id];
    for (const format::Theme& theme : paper.themes) {
        const auto it = questions_of.find(theme.id);
        const std::size_t k = it == questions_of.end() ? 0 : it->second;
        if (k == 0) push(out, rules::EMPTY_THEME, format::AtTheme{theme.id});
        if (k == 1 || k == 2) push_counted(out, rules::THIN_THEME, format::AtTheme{theme.id}, k, {num(k), "3"});
    }
}

// One decimal, correctly rounded from the float's exact value.
std::string one_decimal(float value) { return format::format_decimal(static_cast<double>(value), 1); }

std::string with_decimal_comma(std::string text) {
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// Index of the first option marked correct, if any.
std::optional<std::size_t> first_correct_index(const Question& q) {
    for (std::size_t i = 0; i < q.options.size(); ++i)
        if (q.options[i].correct) return i;
    return std::nullopt;
}

void check_length_bias(const Question& q, const std::vector<OptionFacts>& facts, const DiagnosticLocation& at,
                       Findings& out) {
    if (q.options.size() < 2) return;
    const auto correct = first_correct_index(q);
    if (!correct) return;
    std::size_t longest = 0;
    bool has_distractor = false;
    for (std::size_t i = 0; i < q.options.size(); ++i) {
        if (q.options[i].correct) continue;
        has_distractor = true;
        longest = std::max(longest, facts[i].trimmed_chars);
    }
    if (!has_distractor || longest == 0) return;
    const float ratio = static_cast<float>(facts[*correct].trimmed_chars) / static_cast<float>(longest);
    if (ratio < 1.6f) return;
    const std::string en = one_decimal(ratio);
    push(out, rules::LENGTH_BIAS, at, {en}, {with_decimal_comma(en)});
}

void check_teaching_aids(const ThemeIndex& themes, const Question& q, const std::vector<OptionFacts>& facts,
                         Findings& out) {
    const DiagnosticLocation at = question_location(q);
    if (!q.options.empty()) {
        const auto unexplained = static_cast<std::size_t>(std::count_if(
            q.options.begin(), q.options.end(), [](const auto& o) { return is_blank(o.explanation); }));
        if (unexplained == q.options.size()) {
            push(out, rules::NO_EXPLANATION, at);
        } else if (unexplained >= 1) {
            push_counted(out, rules::PARTIAL_EXPLANATION, at, unexplained, {num(unexplained)});
        }
    }
    if (is_blank(q.rule)) push(out, rules::NO_RULE, at);
    // An empty theme id names no theme here, whatever the theme list holds.
    if (is_blank(q.review) && !q.theme_id.empty()) {
        const format::Theme* theme = find_theme(themes, q.theme_id);
        if (theme != nullptr && is_blank(theme->course)) push(out, rules::NO_COURSE_REF, at);
    }
    check_length_bias(q, facts, at, out);
}

void check_length_rank_bias(const Paper& paper, const std::vector<std::vector<OptionFacts>>& facts,
                            Findings& out) {
    std::uint64_t counted = 0, longest = 0;
    for (std::size_t qi = 0; qi < paper.questions.size(); ++qi) {
        const Question& q = paper.questions[qi];
        if (q.options.size() < 2) continue;
        const auto correct = first_correct_index(q);
        if (!correct) continue;
        const std::size_t length = facts[qi][*correct].chars;
        if (length == 0) continue;
        ++counted;
        const bool is_longest = std::none_of(facts[qi].begin(), facts[qi].end(),
                                             [&](const OptionFacts& o) { return o.chars > length; });
        if (is_longest) ++longest;
    }
    if (counted < 10) return;
    const float share = static_cast<float>(longest) / static_cast<float>(counted);
    if (!(share > 0.35f)) return;
    const float percent = share * 100.0f + 0.5f;
    const auto rounded = static_cast<std::uint64_t>(percent);
    const std::uint64_t chance = 100 / format::max_option_count(paper);
    push_same(out, rules::LENGTH_RANK_BIAS, format::Nowhere{}, {num(rounded), num(chance)});
}

void check_answer_position_bias(const Paper& paper, Findings& out) {
    std::vector<std::uint64_t> at_position;
    std::uint64_t counted = 0;
    for (const Question& q : paper.questions) {
        const auto first =
            std::find_if(q.options.begin(), q.options.end(), [](const auto& o) { return o.correct; });
        if (first == q.options.end()) continue;
        const auto p = static_cast<std::size_t>(first - q.options.begin());
        if (at_position.size() <= p) at_position.resize(p + 1, 0);
        ++at_position[p];
        ++counted;
    }
    // No correct option anywhere: no share to speak of.
    if (counted == 0) return;
    // max_element keeps the first of equal counts: the lowest position wins.
    const auto top = std::max_element(at_position.begin(), at_position.end());
    const float share = static_cast<float>(*top) / static_cast<float>(counted);
    if (!(share > 0.6f)) return;
    const auto percent = static_cast<std::uint64_t>(share * 100.0f);
    const auto position = static_cast<std::size_t>(top - at_position.begin());
    push_same(out, rules::ANSWER_POSITION_BIAS, format::Nowhere{}, {num(percent), letter(position)});
}

void check_paper_wide(const Paper& paper, const ThemeIndex& themes,
                      const std::vector<std::vector<OptionFacts>>& facts, Findings& out) {
    check_formulas({paper.description}, format::Nowhere{}, out);
    check_duration_and_levels(paper, out);
    check_themes(paper, out);
    for (std::size_t i = 0; i < paper.questions.size(); ++i)
        check_teaching_aids(themes, paper.questions[i], facts[i], out);
    if (paper.questions.size() > 9) {
        check_length_rank_bias(paper, facts, out);
        check_answer_position_bias(paper, out);
    }
}

}  // namespace

DiagnosticLocation question_location(const Question& question) {
    if (!question.id.empty()) return format::AtQuestion{question.id};
    if (question.source_line != 0)
        return format::AtLine{
            static_cast<std::uint32_t>(std::min<std::uint64_t>(question.source_line, UINT32_MAX))};
    return format::Nowhere{};
}

void push_error(std::vector<Diagnostic>& out, DiagnosticLocation location, std::string_view code,
                std::string_view en, std::string_view fr) {
    out.push_back(Diagnostic{std::move(location), std::string(en), std::string(fr), std::string(code),
                             format::Severity::Error});
}

void push_warning(std::vector<Diagnostic>& out, DiagnosticLocation location, std::string_view code,
                  std::string_view en, std::string_view fr) {
    out.push_back(Diagnostic{std::move(location), std::string(en), std::string(fr), std::string(code),
                             format::Severity::Warning});
}

std::vector<Diagnostic> lint_paper(const Paper& paper) {
    Findings out;
    if (is_blank(paper.title)) push(out, rules::NO_TITLE, format::Nowhere{});
    if (paper.questions.empty()) {
        push(out, rules::NO_QUESTION, format::Nowhere{});
        return out;
    }
    const ThemeIndex themes = index_themes(paper);
    std::unordered_set<std::string_view> seen_ids;
    seen_ids.reserve(paper.questions.size());
    std::vector<std::vector<OptionFacts>> facts;
    facts.reserve(paper.questions.size());
    for (const Question& q : paper.questions) {
        facts.push_back(option_facts(q));
        check_question(themes, q, facts.back(), seen_ids, out);
    }
    check_paper_wide(paper, themes, facts, out);
    return out;
}

}  // namespace kiv::lint
