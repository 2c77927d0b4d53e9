#pragma once
// The private steps of the bank readers, reachable by the tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/convert/builder.hpp"
#include "kiv/convert/html_to_markdown.hpp"

namespace kiv::convert {

// --- Aiken ---------------------------------------------------------------------
// Every ASCII letter names the option at its place in the alphabet, in order.
std::vector<std::size_t> parse_answer_letters(std::string_view letters);

// --- CSV / TSV -----------------------------------------------------------------
struct CsvRecord {
    std::uint64_t line = 0;  // where the record starts, from 1
    std::vector<std::string> cells;
};

struct TableColumns {
    std::optional<std::size_t> question, correct, theme, id, explanation, review, level, time, type;
    std::vector<std::size_t> options;
};

char detect_separator(std::string_view text);
std::vector<CsvRecord> split_csv_records(std::string_view text, char separator);
std::string normalize_header(std::string_view cell);
TableColumns classify_columns(const std::vector<std::string>& header);
std::vector<std::string> row_option_texts(const std::vector<std::string>& cells, const std::vector<std::size_t>& columns);
std::vector<std::string> split_correct_cell(std::string_view cell);

// --- GIFT ----------------------------------------------------------------------
std::string protect_gift_escapes(std::string_view text);
std::string restore_gift_escapes(std::string_view text);

struct GiftFormatted {
    std::string format;
    std::string_view rest;
};
GiftFormatted gift_text_format(std::string_view text, std::string_view default_format);
std::vector<format::Block> convert_gift_text(std::string_view text, std::string_view text_format,
                                             std::vector<BilingualText>& reasons);
ImportedAnswer parse_gift_answer(std::string_view piece, std::string_view default_format,
                                 std::vector<BilingualText>& reasons);

// --- Moodle XML ------------------------------------------------------------------
// Base64 of the standard alphabet; white space (but vertical tab) skipped, the
// first "=" ends the input. None for any other character or a lone last one.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);
ConvertedText convert_moodle_text(std::string_view text, std::string_view text_format, const MediaResolver& resolver);
// The same for an option's explanation, which holds no media; `carried` tells
// the references the bank holds (their note says why they were left out).
ConvertedText convert_moodle_explanation(std::string_view text, std::string_view text_format,
                                         const CarriedMedia& carried);
std::string flatten_moodle_text(ConvertedText converted, std::vector<BilingualText>& reasons);

// --- Export ------------------------------------------------------------------------
std::string encode_base64(const std::vector<std::uint8_t>& bytes);

}  // namespace kiv::convert
