/*
 * Answers the wording questions of the validator on UTF-8 text: whether a word stands alone, which
 * sentences ask something, whether a negation lacks emphasis, and whether a phrase is vague or a
 * catch-all option. The phrase tests first bring the text to a plain form, with lower case,
 * straight apostrophes and in one case no white space, and then compare it with fixed lists. Those
 * lists must be stored in that same form or they would not match. The functions keep no state.
 */
#include "kiv/lint/text.hpp"

#include <algorithm>

#include "kiv/format/text.hpp"

namespace kiv::lint {

namespace {

// `pos` is copied because next_code_point moves the position it is given. Decoding a whole
// character lets an accented letter count as a letter, which a test on one byte would miss.
bool is_letter_at(std::string_view text, std::size_t pos) {
    std::size_t p = pos;
    const char32_t cp = format::next_code_point(text, p);
    return cp != format::kInvalidCodePoint && format::is_alphabetic(cp);
}

// The character ending right before `end`: back over continuation bytes to a
// start byte whose sequence ends exactly there.
bool is_letter_before(std::string_view text, std::size_t end) {
    // A UTF-8 character has at most four bytes, and the second condition stops the walk at the
    // start of the text.
    for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
        const auto byte = static_cast<unsigned char>(text[end - back]);
        // Bytes of the form 10xxxxxx continue a character, so its start lies further back. For "é"
        // (C3 A9) the first round skips A9 and the second decodes from C3.
        if ((byte & 0xC0) == 0x80) continue;
        std::size_t p = end - back;
        const char32_t cp = format::next_code_point(text, p);
        if (p != end) return false;  // an invalid sequence: not a letter
        return cp != format::kInvalidCodePoint && format::is_alphabetic(cp);
    }
    return false;
}

}  // namespace

// An occurrence inside a longer word is passed over and the search goes on: "not" is missed in
// "nothing" and found in "nothing, not one". The comparison is case-sensitive, so callers choose
// the case of both arguments.
bool contains_word(std::string_view text, std::string_view word) {
    if (word.empty()) return false;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(word, from);
        if (at == std::string_view::npos) return false;
        const std::size_t end = at + word.size();
        const bool open_before = at == 0 || !is_letter_before(text, at);
        const bool open_after = end == text.size() || !is_letter_at(text, end);
        if (open_before && open_after) return true;
        from = end;
    }
}

// Keeps the sentences ending in a question mark, with a space after each: "Look. Why? Go! How?"
// gives "Why? How? ". Text after the last mark is dropped, and a statement without one gives an
// empty string.
std::string question_sentences(std::string_view statement) {
    std::string result;
    std::size_t start = 0;  // of the current sentence
    for (std::size_t i = 0; i < statement.size(); ++i) {
        const char c = statement[i];
        if (c == '\n' || c == '!' || c == '.') {
            start = i + 1;
        } else if (c == '?') {
            result += format::trim(statement.substr(start, i + 1 - start));
            result += ' ';
            start = i + 1;
        }
    }
    return result;
}

std::optional<std::string_view> unemphasized_negation(std::string_view text) {
    // Bold anywhere in the text counts as emphasis, even when it is not on the negation itself.
    if (text.find("**") != std::string_view::npos) return std::nullopt;
    const std::string lower = format::to_lower(text);
    for (std::string_view word : NEGATION_WORDS) {
        if (!contains_word(lower, word)) continue;
        // `lower` also matches a word written in capitals, so the original text is searched for
        // that form. The first listed word present settles the answer; later words are not tried.
        if (contains_word(text, format::to_upper(word))) return std::nullopt;
        return word;
    }
    return std::nullopt;
}

bool is_vague_question(std::string_view text) {
    // Removing white space makes "compile ?" and "compile?" end alike, with a no-break space
    // before the mark as well. The listed phrases must therefore contain no spaces.
    const std::string normal = remove_whitespace(straighten_apostrophes(format::to_lower(text)));
    return std::any_of(VAGUE_PHRASES.begin(), VAGUE_PHRASES.end(),
                       [&](std::string_view phrase) { return std::string_view(normal).ends_with(phrase); });
}

bool is_meta_option(std::string_view text) {
    // Spaces inside the text stay here, unlike in is_vague_question, and only the start is
    // compared, so a final period or extra words do not prevent a match.
    const std::string normal = straighten_apostrophes(format::to_lower(format::trim(text)));
    return std::any_of(META_PHRASES.begin(), META_PHRASES.end(),
                       [&](std::string_view phrase) { return std::string_view(normal).starts_with(phrase); });
}

std::string remove_whitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {  // ASCII white space: tab to carriage return, and space
            if (!(byte == ' ' || (byte >= 0x09 && byte <= 0x0D))) out.push_back(static_cast<char>(byte));
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t cp = format::next_code_point(text, pos);
        if (cp != format::kInvalidCodePoint && format::is_white_space(cp)) continue;
        // Copies the original bytes, so a sequence that cannot be decoded passes through
        // unchanged.
        out.append(text.substr(start, pos - start));
    }
    return out;
}

std::string straighten_apostrophes(std::string_view text) {
    static constexpr std::string_view kRightQuote = "\xE2\x80\x99";  // U+2019
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // Each replacement turns three bytes into one, so the result fits the space reserved above.
    for (std::size_t at; (at = text.find(kRightQuote, from)) != std::string_view::npos;
         from = at + kRightQuote.size()) {
        out.append(text.substr(from, at - from));
        out.push_back('\'');
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace kiv::lint
