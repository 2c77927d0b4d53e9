/*
 * Checks a paper of questions and returns its diagnostics in a fixed order: title, question
 * findings, paper-wide findings, teaching aids, then the bias checks over the whole paper. Each
 * question is first checked alone into a QuestionPart, which holds its findings in separate lists
 * and a summary for the totals. What depends on the rest of the paper, a repeated id or the theme
 * lookup, comes separately as a QuestionContext. The emit functions weave both into one list, and
 * Totals gathers the summaries, so it must have every question before the paper-wide checks read
 * it.
 */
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
#include "question_checks.hpp"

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

// The push calls below take views of these temporary strings. That holds because a temporary lives
// until the end of the full expression and the message is filled in during the call; don't keep
// such a list in a variable.
std::string num(std::uint64_t n) {
    return std::to_string(n);
}

using detail::is_blank;
using detail::ThemeIndex;

// What several rules read of one option, measured once.
struct OptionFacts {
    // Points into the option's own text, so the facts must not outlive the question or a change to
    // it.
    std::string_view trimmed;       // text without white space at either end
    std::size_t trimmed_chars = 0;  // characters of `trimmed`
    std::size_t chars = 0;          // characters of the untrimmed text
};

// Gives one entry per option in the same order, so callers may index the result and q.options with
// the same number.
std::vector<OptionFacts> option_facts(const Question& q) {
    std::vector<OptionFacts> facts;
    facts.reserve(q.options.size());
    for (const auto& option : q.options) {
        const std::string_view trimmed = format::trim(option.text);
        const std::size_t trimmed_chars = format::char_count(trimmed);
        // White space is a character too: count only what trimming removed.
        const std::size_t removed =
            trimmed.size() == option.text.size() ? 0 : format::char_count(option.text) - trimmed_chars;
        // For "  ab " this gives 2 trimmed characters and 5 in all. When nothing was trimmed the
        // second count is skipped.
        facts.push_back({trimmed, trimmed_chars, trimmed_chars + removed});
    }
    return facts;
}

// Returns null for an unknown id; the pointer leads into the paper's own theme list.
const format::Theme* find_theme(const ThemeIndex& themes, std::string_view id) {
    const auto it = themes.find(id);
    return it == themes.end() ? nullptr : it->second;
}

// --- Question pass -----------------------------------------------------------

void check_options(const Question& q, const std::vector<OptionFacts>& facts, const DiagnosticLocation& at,
                   Findings& out) {
    // The caller passes only questions with at least two options, so "all correct" can't arise
    // from a single option or from none.
    const std::size_t n = q.options.size();
    const std::size_t c = format::correct_option_count(q);
    if (c == 0) {
        push(out, rules::NO_CORRECT_OPTION, at);
    } else if (c == n) {
        push(out, rules::ALL_OPTIONS_CORRECT, at);
    } else if (c > 1) {
        push_same(out, rules::MULTIPLE_CORRECT_OPTIONS, at, {num(c)});
    }
    // A declared count of 0 means none was given. With no correct option the mismatch is left out,
    // since that finding is already made. The real count c picks the singular or plural wording.
    if (q.answers != 0 && c != 0 && q.answers != c)
        push_counted(out, rules::ANSWER_COUNT_MISMATCH, at, c, {num(q.answers), num(c)});

    // Options are compared trimmed and in lower case, so "Paris", " paris" and "PARIS" give two
    // findings, each quoting the later option as written. Blank options are skipped here because
    // EMPTY_OPTION already reports each of them.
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

// Looks for the stem "compil" anywhere in the lowered text, which covers "compile", "Compilation"
// and "compilateur" alike.
bool mentions_compiling(const format::AnswerOption& option) {
    return format::to_lower(option.text).find("compil") != std::string::npos;
}

// The negation and vagueness rules read only the question sentences, while the test for a missing
// question reads the whole statement. The caller skips this for an empty statement, which has its
// own finding.
void check_stem(const Question& q, const std::string& statement, const DiagnosticLocation& at,
                Findings& out) {
    const std::string asked = question_sentences(statement);
    if (const auto word = unemphasized_negation(asked)) push_same(out, rules::NEGATIVE_STEM, at, {*word});

    // A true/false pair needs no question mark. Otherwise a "?" anywhere will do, or a colon at
    // the end once trailing white space is ignored.
    const bool asks = format::is_true_false_pair(q) || statement.find('?') != std::string::npos ||
                      format::trim_end(statement).ends_with(':');
    if (!asks) push(out, rules::MISSING_QUESTION, at);

    if (is_vague_question(asked)) {
        const std::size_t n = q.options.size();
        const auto k =
            static_cast<std::size_t>(std::count_if(q.options.begin(), q.options.end(), mentions_compiling));
        // A vague question is reported only when the options are mixed: with four options, one to
        // three must mention compiling. If none or all do, nothing is pushed.
        if (n >= 2 && k >= 1 && k < n) push(out, rules::VAGUE_STEM, at);
    }
}

// Everything of the question pass but the repeated id and the theme lookup.
void check_question_alone(const Question& q, const std::vector<OptionFacts>& facts,
                          const DiagnosticLocation& at, detail::QuestionPart& part) {
    // Findings in part.head and part.body stay apart because emit_question puts the unknown-theme
    // finding between them.
    if (q.id.empty()) push(part.head, rules::QUESTION_WITHOUT_ID, at);

    const std::string statement = format::statement_text(q);
    if (statement.empty()) push(part.head, rules::EMPTY_STATEMENT, at);

    if (q.theme_id.empty()) push(part.head, rules::QUESTION_WITHOUT_THEME, at);

    Findings& out = part.body;
    // Runs for any number of options, so a lone blank option gets this finding as well as
    // TOO_FEW_OPTIONS.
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

    // Gathers text blocks, option texts and explanations as views into the question, so that one
    // check_formulas call sees them together.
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

void check_duration_and_levels(const Paper& paper, const detail::Totals& totals, Findings& out) {
    const std::size_t n = totals.questions;
    // Adds a fifth to the summed seconds in whole numbers, then caps the result so the cast can't
    // wrap. Minutes round up: 1000 s becomes 1200 s or 20 minutes, while 1001 s becomes 1201 s or
    // 21 minutes.
    const auto seconds =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(totals.seconds * 6 / 5, UINT32_MAX));
    const std::uint32_t minutes = seconds / 60 + (seconds % 60 != 0 ? 1 : 0);
    push_counted(out, rules::DURATION, format::Nowhere{}, n, {num(n), num(minutes)});
    if (minutes > 90) push_same(out, rules::TOO_LONG, format::Nowhere{}, {num(minutes), "90"});
    // A declared duration of 0 counts as not given, and only one that is too short is reported; a
    // generous one passes.
    if (paper.duration != 0 && paper.duration < minutes)
        push_same(out, rules::DURATION_MISMATCH, format::Nowhere{}, {num(paper.duration), num(minutes)});

    if (totals.unset >= 1)
        push_counted(out, rules::LEVEL_MISSING, format::Nowhere{}, totals.unset, {num(totals.unset)});
    // The share is compared as a fraction but shown as a whole percentage cut down: 2 of 13 is
    // about 0.154, so it is reported, as 15.
    if (static_cast<float>(totals.recall) / static_cast<float>(n) > 0.15f)
        push_same(out, rules::TOO_MUCH_RECALL, format::Nowhere{}, {num(totals.recall * 100 / n)});
    // Doubling avoids a division: 2 of 5 questions gives 4 < 5 and is reported, while 2 of 4
    // passes.
    if (2 * totals.apply < n) push(out, rules::NOT_ENOUGH_APPLY, format::Nowhere{});
}

// Walks the paper's themes, not the counts, so questions with an empty or unknown theme id are
// ignored here. A theme absent from the counts has no question, and three questions are enough to
// pass.
void check_themes(const Paper& paper, const detail::Totals& totals, Findings& out) {
    for (const format::Theme& theme : paper.themes) {
        const auto it = totals.per_theme.find(theme.id);
        const std::size_t k = it == totals.per_theme.end() ? 0 : it->second;
        if (k == 0) push(out, rules::EMPTY_THEME, format::AtTheme{theme.id});
        if (k == 1 || k == 2)
            push_counted(out, rules::THIN_THEME, format::AtTheme{theme.id}, k, {num(k), "3"});
    }
}

// One decimal, correctly rounded from the float's exact value.
std::string one_decimal(float value) {
    return format::format_decimal(static_cast<double>(value), 1);
}

// Gives the French message its decimal comma, turning "1.6" into "1,6".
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

// Compares the first correct option with the longest wrong one, both trimmed. A correct option of
// 24 characters against 15 gives 1.6 and is reported, as the limit itself counts.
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
    // Without a wrong option, or with only blank ones, there is no length to divide by.
    if (!has_distractor || longest == 0) return;
    const float ratio = static_cast<float>(facts[*correct].trimmed_chars) / static_cast<float>(longest);
    if (ratio < 1.6f) return;
    const std::string en = one_decimal(ratio);
    push(out, rules::LENGTH_BIAS, at, {en}, {with_decimal_comma(en)});
}

// The teaching aids but the course reference, which needs the theme.
void check_teaching_aids_alone(const Question& q, const std::vector<OptionFacts>& facts,
                               const DiagnosticLocation& at, detail::QuestionPart& part) {
    if (!q.options.empty()) {
        const auto unexplained = static_cast<std::size_t>(std::count_if(
            q.options.begin(), q.options.end(), [](const auto& o) { return is_blank(o.explanation); }));
        // When every explanation is blank one finding covers them all; the counted finding is kept
        // for a partial gap.
        if (unexplained == q.options.size()) {
            push(part.aids_head, rules::NO_EXPLANATION, at);
        } else if (unexplained >= 1) {
            push_counted(part.aids_head, rules::PARTIAL_EXPLANATION, at, unexplained, {num(unexplained)});
        }
    }
    if (is_blank(q.rule)) push(part.aids_head, rules::NO_RULE, at);
    check_length_bias(q, facts, at, part.aids_tail);
}

// Reduces a question to what Totals needs, so that add and remove work without reading the
// question again.
detail::QuestionSummary summarize(const Question& q, const std::vector<OptionFacts>& facts) {
    detail::QuestionSummary s;
    s.theme_id = q.theme_id;
    // Keeps the table index in range: a level above 5 takes the default time of entry 0. The
    // summary still keeps the level as given, so a level of 7 counts neither as unset nor as
    // applied.
    const std::uint8_t level = q.level <= 5 ? q.level : 0;
    s.seconds = q.seconds != 0 ? q.seconds : format::LEVEL_DEFAULT_SECONDS[level];
    s.level = q.level;
    s.options = q.options.size();
    s.first_correct = first_correct_index(q);
    if (q.options.size() >= 2 && s.first_correct) {
        // Lengths here include outer white space, unlike in check_length_bias. A tie still counts
        // as longest, since only a strictly longer option rules it out: 12 against 12 and 9 gives
        // true.
        const std::size_t length = facts[*s.first_correct].chars;
        if (length != 0) {
            s.length_counted = true;
            s.correct_longest = std::none_of(facts.begin(), facts.end(),
                                             [&](const OptionFacts& o) { return o.chars > length; });
        }
    }
    return s;
}

void check_length_rank_bias(const detail::Totals& totals, Findings& out) {
    // The share is only judged from ten measured questions on, which also keeps the divisor above
    // zero.
    if (totals.length_counted < 10) return;
    const float share =
        static_cast<float>(totals.correct_longest) / static_cast<float>(totals.length_counted);
    if (!(share > 0.35f)) return;
    // Adding a half before the cast rounds to the nearest percent: 4 of 11 is 36.36, which becomes
    // 36.86 and is shown as 36.
    const float percent = share * 100.0f + 0.5f;
    const auto rounded = static_cast<std::uint64_t>(percent);
    // Largest option count of any question, never below 2.
    const std::size_t most =
        std::max<std::size_t>(2, totals.option_counts.empty() ? 0 : totals.option_counts.rbegin()->first);
    // Whole division, so at most three options give 33 and four give 25.
    const std::uint64_t chance = 100 / most;
    push_same(out, rules::LENGTH_RANK_BIAS, format::Nowhere{}, {num(rounded), num(chance)});
}

void check_answer_position_bias(const detail::Totals& totals, Findings& out) {
    // No correct option anywhere: no share to speak of.
    if (totals.with_correct == 0) return;
    const auto& at_position = totals.first_correct_at;
    // max_element keeps the first of equal counts: the lowest position wins.
    const auto top = std::max_element(at_position.begin(), at_position.end());
    const float share = static_cast<float>(*top) / static_cast<float>(totals.with_correct);
    // The share must exceed the limit: 6 of 10 passes, 7 of 10 is reported. A question counts only
    // for its first correct option.
    if (!(share > 0.6f)) return;
    const auto percent = static_cast<std::uint64_t>(share * 100.0f);
    const auto position = static_cast<std::size_t>(top - at_position.begin());
    push_same(out, rules::ANSWER_POSITION_BIAS, format::Nowhere{}, {num(percent), letter(position)});
}

}  // namespace

// Prefers the id, then the source line, and gives no place when both are absent. A line number too
// large for 32 bits is capped instead of wrapping.
DiagnosticLocation question_location(const Question& question) {
    if (!question.id.empty()) return format::AtQuestion{question.id};
    if (question.source_line != 0)
        return format::AtLine{
            static_cast<std::uint32_t>(std::min<std::uint64_t>(question.source_line, UINT32_MAX))};
    return format::Nowhere{};
}

// Takes finished texts in both languages instead of a rule, and copies them so the diagnostic
// doesn't depend on the caller's buffers.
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

namespace detail {

bool is_blank(std::string_view text) {
    return format::trim(text).empty();
}

// The index holds pointers into paper.themes, so it is valid only while that list is neither
// changed nor destroyed. When two themes share an id, emplace keeps the first.
ThemeIndex index_themes(const Paper& paper) {
    ThemeIndex index;
    index.reserve(paper.themes.size());
    for (const format::Theme& theme : paper.themes) index.emplace(theme.id, &theme);
    return index;
}

// Measures the options once and hands the same facts to the three steps. Nothing here takes the
// paper, so what needs other questions or the themes belongs in context_of.
QuestionPart check_alone(const Question& q) {
    QuestionPart part;
    const std::vector<OptionFacts> facts = option_facts(q);
    const DiagnosticLocation at = question_location(q);
    check_question_alone(q, facts, at, part);
    check_teaching_aids_alone(q, facts, at, part);
    part.summary = summarize(q, facts);
    return part;
}

QuestionContext context_of(const ThemeIndex& themes, const Question& q, bool repeated_id) {
    QuestionContext c;
    // Empty ids are never repeats, whatever the caller passes; they have their own finding.
    c.repeated_id = repeated_id && !q.id.empty();
    // An empty theme id names no theme here, whatever the theme list holds.
    if (!q.theme_id.empty()) {
        const format::Theme* theme = find_theme(themes, q.theme_id);
        c.unknown_theme = theme == nullptr;
        // A course reference may come from the question's review or from its theme. With an
        // unknown theme this stays false, so the question gets only the unknown-theme finding.
        c.no_course = theme != nullptr && is_blank(q.review) && is_blank(theme->course);
    }
    return c;
}

// The part and context must come from this same question. The order is repeated id, head, unknown
// theme, body.
void emit_question(Findings& out, const Question& q, const QuestionPart& part,
                   const QuestionContext& context) {
    const DiagnosticLocation at = question_location(q);
    if (context.repeated_id) push(out, rules::DUPLICATE_QUESTION_ID, at);
    out.insert(out.end(), part.head.begin(), part.head.end());
    if (context.unknown_theme) push_same(out, rules::UNKNOWN_THEME, at, {q.theme_id});
    out.insert(out.end(), part.body.begin(), part.body.end());
}

void emit_teaching_aids(Findings& out, const Question& q, const QuestionPart& part,
                        const QuestionContext& context) {
    out.insert(out.end(), part.aids_head.begin(), part.aids_head.end());
    if (context.no_course) push(out, rules::NO_COURSE_REF, question_location(q));
    out.insert(out.end(), part.aids_tail.begin(), part.aids_tail.end());
}

// Any change here needs its mirror in remove, or the totals drift once a question is taken out.
void Totals::add(const QuestionSummary& s) {
    ++questions;
    seconds += s.seconds;
    if (s.level == 0) ++unset;
    if (s.level == 1) ++recall;
    if (s.level >= 3 && s.level <= 5) ++apply;
    if (s.length_counted) ++length_counted;
    if (s.correct_longest) ++correct_longest;
    ++option_counts[s.options];
    if (s.first_correct) {
        // Grows the list just far enough: a first correct option at index 2 in an empty list makes
        // three slots, 0, 0 and then 1.
        if (first_correct_at.size() <= *s.first_correct) first_correct_at.resize(*s.first_correct + 1, 0);
        ++first_correct_at[*s.first_correct];
        ++with_correct;
    }
    ++per_theme[s.theme_id];
}

// Must get a summary equal to one added before and not yet removed. The plain counters and
// first_correct_at are lowered without a check.
void Totals::remove(const QuestionSummary& s) {
    --questions;
    seconds -= s.seconds;
    if (s.level == 0) --unset;
    if (s.level == 1) --recall;
    if (s.level >= 3 && s.level <= 5) --apply;
    if (s.length_counted) --length_counted;
    if (s.correct_longest) --correct_longest;
    // An entry that reaches zero must go, because check_length_rank_bias takes the last key as the
    // largest option count still in use.
    if (const auto it = option_counts.find(s.options); it != option_counts.end() && --it->second == 0)
        option_counts.erase(it);
    if (s.first_correct) {
        --first_correct_at[*s.first_correct];
        --with_correct;
        // Trailing empty positions go, as if the summary had never been added.
        while (!first_correct_at.empty() && first_correct_at.back() == 0) first_correct_at.pop_back();
    }
    if (const auto it = per_theme.find(s.theme_id); it != per_theme.end() && --it->second == 0)
        per_theme.erase(it);
}

// Kept apart from emission, so the findings on the description are handed to
// emit_paper_before_aids ready-made.
Findings check_description(const Paper& paper) {
    Findings out;
    check_formulas({paper.description}, format::Nowhere{}, out);
    return out;
}

void emit_paper_before_aids(Findings& out, const Paper& paper, const Findings& description,
                            const Totals& totals) {
    out.insert(out.end(), description.begin(), description.end());
    check_duration_and_levels(paper, totals, out);
    check_themes(paper, totals, out);
}

// Both bias checks wait for at least ten questions; check_length_rank_bias then also wants ten
// whose lengths were measured.
void emit_paper_after_aids(Findings& out, const Totals& totals) {
    if (totals.questions > 9) {
        check_length_rank_bias(totals, out);
        check_answer_position_bias(totals, out);
    }
}

}  // namespace detail

std::vector<Diagnostic> lint_paper(const Paper& paper) {
    Findings out;
    if (is_blank(paper.title)) push(out, rules::NO_TITLE, format::Nowhere{});
    // A missing title doesn't stop the run, but an empty paper does: the later checks divide by
    // the number of questions.
    if (paper.questions.empty()) {
        push(out, rules::NO_QUESTION, format::Nowhere{});
        return out;
    }
    const detail::ThemeIndex themes = detail::index_themes(paper);
    // Holds views of the ids inside paper.questions, so no id is copied.
    std::unordered_set<std::string_view> seen_ids;
    seen_ids.reserve(paper.questions.size());
    std::vector<detail::QuestionPart> parts;
    std::vector<detail::QuestionContext> contexts;
    parts.reserve(paper.questions.size());
    contexts.reserve(paper.questions.size());
    detail::Totals totals;
    for (const Question& q : paper.questions) {
        parts.push_back(detail::check_alone(q));
        // insert fails for an id already seen, so the second and later uses are marked as repeats
        // and the first is not.
        const bool repeated = !q.id.empty() && !seen_ids.insert(q.id).second;
        contexts.push_back(detail::context_of(themes, q, repeated));
        detail::emit_question(out, q, parts.back(), contexts.back());
        totals.add(parts.back().summary);
    }
    detail::emit_paper_before_aids(out, paper, detail::check_description(paper), totals);
    // A second loop, because the teaching aids come after the paper-wide findings; parts and
    // contexts share the index of their question.
    for (std::size_t i = 0; i < paper.questions.size(); ++i)
        detail::emit_teaching_aids(out, paper.questions[i], parts[i], contexts[i]);
    detail::emit_paper_after_aids(out, totals);
    return out;
}

}  // namespace kiv::lint
