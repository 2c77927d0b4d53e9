/*
 * Answers queries on a paper by scanning its lists at each call, with no index or cache, so
 * results follow any edit. Pointers returned lead into the paper or question given and are valid
 * only while its list is neither resized nor destroyed. Zero in a numeric field means not given: a
 * value set by the teacher wins, otherwise one is derived from the level or the correct flags.
 */
#include "kiv/format/paper.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "kiv/format/text.hpp"

namespace kiv::format {

std::string fill_message(std::string_view tmpl, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(tmpl.size() + 16);
    auto arg = args.begin();
    std::size_t pos = 0;
    while (pos < tmpl.size()) {
        const std::size_t hole = tmpl.find("{}", pos);
        // Once the arguments run out, the rest is copied as is; arguments left over are ignored.
        if (hole == std::string_view::npos || arg == args.end()) {
            out.append(tmpl.substr(pos));
            break;
        }
        out.append(tmpl.substr(pos, hole - pos));
        out.append(*arg++);
        // Moves on in the template only, so a "{}" inside an argument is never filled.
        pos = hole + 2;
    }
    return out;
}

const Question* question_by_id(const Paper& paper, std::string_view id) {
    for (const Question& q : paper.questions)
        if (q.id == id) return &q;
    return nullptr;
}

const Theme* theme_by_id(const Paper& paper, std::string_view id) {
    for (const Theme& t : paper.themes)
        if (t.id == id) return &t;
    return nullptr;
}

const AnswerOption* option_by_id(const Question& question, std::string_view id) {
    for (const AnswerOption& o : question.options)
        if (o.id == id) return &o;
    return nullptr;
}

// Starting from 2 also covers a paper without questions.
std::size_t max_option_count(const Paper& paper) {
    std::size_t most = 2;
    for (const Question& q : paper.questions) most = std::max(most, q.options.size());
    return most;
}

std::uint32_t estimate_seconds(const Paper& paper) {
    // Summed wide and saturated: a wrapped 32-bit sum would give a short estimate
    // for an absurdly long paper instead of the longest one.
    std::uint64_t sum = 0;
    for (const Question& q : paper.questions) {
        // A level above 5 would index past the table, so it takes the default of level 0.
        const std::uint8_t level = q.level <= 5 ? q.level : 0;
        sum += q.seconds != 0 ? q.seconds : LEVEL_DEFAULT_SECONDS[level];
    }
    // Multiplied before dividing, so that only the final fraction is lost: a question of 33
    // seconds gives 198 / 5 = 39.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum * 6 / 5, UINT32_MAX));
}

std::size_t correct_option_count(const Question& question) {
    return static_cast<std::size_t>(std::count_if(question.options.begin(), question.options.end(),
                                                  [](const AnswerOption& o) { return o.correct; }));
}

const AnswerOption* first_correct_option(const Question& question) {
    for (const AnswerOption& o : question.options)
        if (o.correct) return &o;
    return nullptr;
}

// The announced number wins even when it differs from the options marked correct.
std::size_t expected_answer_count(const Question& question) {
    if (question.answers != 0) return question.answers;
    return correct_option_count(question);
}

// Follows the same precedence: 1 announced with two correct options is a single answer.
bool is_multiple_answer(const Question& question) {
    if (question.answers != 0) return question.answers > 1;
    return correct_option_count(question) > 1;
}

namespace {

// The words a and b must be given in lower case, since only the text is folded.
bool reads_as(std::string_view text, std::string_view a, std::string_view b) {
    const std::string folded = to_lower(trim(text));
    return folded == a || folded == b;
}

}  // namespace

// Order matters: "Faux" then "Vrai" is not a pair. The correct flags play no part.
bool is_true_false_pair(const Question& question) {
    if (question.options.size() != 2) return false;
    return reads_as(question.options[0].text, "true", "vrai") &&
           reads_as(question.options[1].text, "false", "faux");
}

std::string statement_text(const Question& question) {
    std::string out;
    bool first = true;
    for (const Block& block : question.blocks) {
        const auto* text = std::get_if<TextBlock>(&block);
        if (text == nullptr) continue;
        // A flag rather than a test for empty output, so that an empty first text block still gets
        // its line break.
        if (!first) out.push_back('\n');
        out += text->text;
        first = false;
    }
    return out;
}

std::optional<MediaKind> media_kind_of_path(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // No dot, or a dot at the very end, leaves no extension to look up.
    if (dot == std::string_view::npos || dot + 1 == path.size()) return std::nullopt;
    // Only the last extension counts, in either case: "a.png.MP3" is a sound.
    const std::string ext = ascii_lower(path.substr(dot + 1));
    struct Entry {
        std::string_view ext;
        MediaKind kind;
    };
    static constexpr std::array<Entry, 19> table{{
        {"png", MediaKind::Image},  {"jpg", MediaKind::Image},  {"jpeg", MediaKind::Image},
        {"gif", MediaKind::Image},  {"svg", MediaKind::Image},  {"webp", MediaKind::Image},
        {"avif", MediaKind::Image}, {"mp3", MediaKind::Sound},  {"ogg", MediaKind::Sound},
        {"oga", MediaKind::Sound},  {"wav", MediaKind::Sound},  {"m4a", MediaKind::Sound},
        {"opus", MediaKind::Sound}, {"flac", MediaKind::Sound}, {"weba", MediaKind::Sound},
        {"mp4", MediaKind::Video},  {"ogv", MediaKind::Video},  {"mov", MediaKind::Video},
        {"webm", MediaKind::Video},
    }};
    for (const Entry& e : table)
        if (e.ext == ext) return e.kind;
    return std::nullopt;
}

}  // namespace kiv::format
