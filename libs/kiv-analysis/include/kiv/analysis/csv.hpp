#pragma once
// The three class tables for a spreadsheet: "notes.csv", "themes.csv" and
// "questions.csv". UTF-8 with a byte order mark, ";" between cells, "\n" after
// every row. A text cell that a spreadsheet would read as a formula (first
// character "=", "+", "-", "@", tab or carriage return) gets a leading apostrophe.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/analysis/analysis.hpp"

namespace kiv::analysis {

// The words of the tables in one language, by index, and the decimal separator.
struct CsvLabels {
    static constexpr std::size_t notes_header = 0;       // 9 cells
    static constexpr std::size_t themes_header = 9;      // 10 cells
    static constexpr std::size_t questions_header = 19;  // 11 cells
    static constexpr std::size_t reteach = 30;
    static constexpr std::size_t right_option = 31;
    static constexpr std::size_t wrong_option = 32;
    static constexpr std::size_t reported = 33;
    static constexpr std::size_t key_to_check = 34;
    static constexpr std::size_t neutralised = 35;
    static constexpr std::size_t key_corrected = 36;
    static constexpr std::size_t missed = 37;
    static constexpr std::size_t succeeded = 38;
    static constexpr std::size_t dead_distractors = 39;
    static constexpr std::size_t shared_confusion = 40;
    static constexpr std::size_t never_chosen = 41;
    static constexpr std::size_t another_paper = 42;
    static constexpr std::size_t same_name = 43;
    static constexpr std::size_t unknown_questions = 44;
    static constexpr std::size_t identical = 45;
    static constexpr std::size_t window_exits = 46;
    static constexpr std::size_t overtime = 47;
    static constexpr std::size_t unusually_fast = 48;
    static constexpr std::size_t extra_time = 49;
    static constexpr std::size_t unlimited_extra_time = 50;

    std::array<std::string_view, 51> texts;
    char decimal_separator = '.';
};

extern const CsvLabels CSV_LABELS_EN;
extern const CsvLabels CSV_LABELS_FR;

std::string quote_csv_cell(std::string_view cell);
// Quotes each cell, joins them with ";" and appends "\n" to `out`.
void write_csv_row(std::string& out, const std::vector<std::string>& cells);
// Exactly `decimals` (1 or 2) digits, nearest with ties to even from the double's
// exact value; the point replaced by `separator`. Non-finite values write as 0.
std::string format_csv_decimal(double value, int decimals, char separator);
// White space runs made one space, ends trimmed, cut to 90 characters and "…".
std::string csv_text_cell(std::string_view text);
// The apostrophe that keeps a text cell from being read as a formula.
std::string csv_safe_text(std::string_view text);

// `paper`: the paper as published (notes: its themes; questions: its questions).
std::vector<std::uint8_t> export_notes_csv(const format::Paper& paper, const ClassAnalysis& analysis,
                                           const CsvLabels& labels);
std::vector<std::uint8_t> export_themes_csv(const ClassAnalysis& analysis, const CsvLabels& labels);
std::vector<std::uint8_t> export_questions_csv(const format::Paper& paper, const ClassAnalysis& analysis,
                                               const CsvLabels& labels);

}  // namespace kiv::analysis
