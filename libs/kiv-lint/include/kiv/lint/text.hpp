#pragma once
// Text tests behind the stem and option rules: question sentences, whole
// words, unemphasised negations, vague questions and "all of the above".
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kiv::lint {

// In this order: the first one found is the one reported.
inline constexpr std::array<std::string_view, 12> NEGATION_WORDS = {
    "pas",        "jamais", "sauf",  "aucun",  "aucune", "fausse",
    "incorrecte", "not",    "never", "except", "none",   "incorrect",
};
// Lower case, without white space.
inline constexpr std::array<std::string_view, 6> VAGUE_PHRASES = {
    "quesepasse-t-il?", "qu'obtient-on?", "quelestlerésultat?",
    "whathappens?",     "whatdoweget?",   "whatistheresult?",
};
inline constexpr std::array<std::string_view, 9> META_PHRASES = {
    "toutes les réponses",    "toutes ces réponses", "aucune des réponses",
    "aucune de ces réponses", "all of the above",    "all the above",
    "none of the above",      "all of these",        "none of these",
};

// Whether `word` occurs with no letter (Unicode Alphabetic) right before or
// after it; occurrences are tried left to right without overlap. Case-sensitive.
bool contains_word(std::string_view text, std::string_view word);

// The sentences ending with "?", each trimmed and followed by one space. A line
// feed, "!" or "." ends a sentence; text after the last "?" is dropped.
std::string question_sentences(std::string_view statement);

// The first NEGATION_WORDS entry the lower-cased text holds as a word, unless
// it also stands in capitals; none as soon as the text holds "**" (bold).
std::optional<std::string_view> unemphasized_negation(std::string_view text);

// Ends with a VAGUE_PHRASES entry once lower-cased, apostrophes straightened
// and white space removed.
bool is_vague_question(std::string_view text);

// Starts with a META_PHRASES entry once trimmed, lower-cased and apostrophes
// straightened.
bool is_meta_option(std::string_view text);

std::string remove_whitespace(std::string_view text);
// U+2019 becomes "'".
std::string straighten_apostrophes(std::string_view text);

}  // namespace kiv::lint
