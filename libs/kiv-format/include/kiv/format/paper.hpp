#pragma once
// The paper model: a multiple-choice paper as the teacher writes it, and the
// finding record shared by the reader, the validator and the converters.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kiv::format {

enum class MediaKind : std::uint8_t { Image = 0, Sound = 1, Video = 2 };

struct TextBlock {
    std::string text;  // Markdown, may hold $inline$ and $$display$$ formulas
    bool operator==(const TextBlock&) const = default;
};

struct CodeBlock {
    std::string language;              // as written on the fence, possibly empty
    std::vector<std::uint32_t> lines;  // highlighted lines: ascending, distinct, never 0
    std::string code;                  // lines joined with "\n", no trailing line break
    bool operator==(const CodeBlock&) const = default;
};

struct MediaBlock {
    std::string path;  // relative, normally under media/
    std::string alt;   // trimmed, possibly empty
    MediaKind kind = MediaKind::Image;
    bool operator==(const MediaBlock&) const = default;
};

// Variant order is part of the model: Text, Code, Media.
using Block = std::variant<TextBlock, CodeBlock, MediaBlock>;

struct AnswerOption {
    std::string id;  // "<question id>-o<n>", n from 1 in option order
    std::string text;
    std::string explanation;
    bool correct = false;
    bool operator==(const AnswerOption&) const = default;
};

struct Theme {
    std::string id;
    std::string title;
    std::string course;
    std::string notes;
    bool operator==(const Theme&) const = default;
};

struct Question {
    std::string id;
    std::string theme_id;  // empty: outside any theme
    std::vector<Block> blocks;
    std::vector<AnswerOption> options;
    std::string rule;
    std::string review;
    std::uint64_t source_line = 0;  // heading line from 1; 0 when unknown
    std::uint32_t seconds = 0;      // 0: not given
    std::uint32_t answers = 0;      // announced correct options; 0: not announced
    std::uint8_t level = 0;         // 0 to 5; 0: not given
    bool operator==(const Question&) const = default;
};

struct Paper {
    std::string title;
    std::string description;
    std::string lang;
    std::vector<std::string> languages;
    std::string notes;
    std::vector<Theme> themes;
    std::vector<Question> questions;
    std::uint32_t duration = 0;  // minutes; 0: no limit
    float penalty = 0.0f;
    float unanswered_penalty = 0.0f;
    bool partial = false;
    bool shuffle_questions = true;
    bool shuffle_options = true;
    bool show_answer_count = true;
    bool extra_time = true;
    bool operator==(const Paper&) const = default;
};

enum class Severity : std::uint8_t { Error = 0, Warning = 1, Info = 2 };

struct Nowhere {
    bool operator==(const Nowhere&) const = default;
};
struct AtLine {
    std::uint32_t line = 0;  // from 1
    bool operator==(const AtLine&) const = default;
};
struct AtQuestion {
    std::string id;
    bool operator==(const AtQuestion&) const = default;
};
struct AtTheme {
    std::string id;
    bool operator==(const AtTheme&) const = default;
};
// Variant order is part of the model: Nowhere 0, Line 1, Question 2, Theme 3.
using DiagnosticLocation = std::variant<Nowhere, AtLine, AtQuestion, AtTheme>;

struct Diagnostic {
    DiagnosticLocation location;
    std::string en;
    std::string fr;
    std::string code;  // UPPER_SNAKE, e.g. UNKNOWN_KEY
    Severity severity = Severity::Error;
    bool operator==(const Diagnostic&) const = default;
};

// A diagnostic's text from its template: each "{}" takes the next argument;
// holes past the last argument stay as they stand.
std::string fill_message(std::string_view tmpl, std::initializer_list<std::string_view> args);

// --- Queries (none changes the paper) ---------------------------------------

// First question / theme / option whose id equals `id` byte for byte.
const Question* question_by_id(const Paper& paper, std::string_view id);
const Theme* theme_by_id(const Paper& paper, std::string_view id);
const AnswerOption* option_by_id(const Question& question, std::string_view id);

// Largest option count of any question, never below 2.
std::size_t max_option_count(const Paper& paper);

// Sum of each question's seconds (or the level default), times 6/5 rounded down.
std::uint32_t estimate_seconds(const Paper& paper);

std::size_t correct_option_count(const Question& question);
const AnswerOption* first_correct_option(const Question& question);
// `answers` when announced, else the number of correct options.
std::size_t expected_answer_count(const Question& question);
bool is_multiple_answer(const Question& question);
// Exactly two options reading true/vrai then false/faux (trimmed, lower-cased).
bool is_true_false_pair(const Question& question);
// Text blocks joined with "\n"; code and media blocks left out.
std::string statement_text(const Question& question);

// From the ASCII-lower-cased text after the last "."; none for anything else.
std::optional<MediaKind> media_kind_of_path(std::string_view path);

// Default seconds by level 0..5 when a question gives none.
inline constexpr std::uint32_t LEVEL_DEFAULT_SECONDS[6] = {15, 10, 15, 20, 30, 40};

}  // namespace kiv::format
