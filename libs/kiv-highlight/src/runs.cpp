/*
 * Turns a tokenizer's JSON reply into merged runs of text, each with one kind. changes_from_reply
 * checks the reply and reduces each scope list to a kind through kind_of_stack; lines_from_changes
 * then cuts each line with runs_from_changes or falls back to plain_line. Offsets in the reply
 * count UTF-16 units while runs hold the line's own bytes, so Utf16Cursor converts between them,
 * and script_text has to replace invalid bytes by the same counting or the cuts would shift.
 */
#include "runs.hpp"

#include <array>
#include <utility>

#include "kiv/format/text.hpp"

namespace kiv::highlight::detail {

namespace {

using format::TokenKind;

// Rows are tried from the top and the first match wins, so a longer row has to stand before its
// own prefix: with "constant" above "constant.numeric", numbers would come out Constant. Escapes
// map to String so that they merge with the literal around them.
constexpr std::array<std::pair<std::string_view, TokenKind>, 22> kScopeTable = {{
    {"comment", TokenKind::Comment},
    {"string", TokenKind::String},
    {"constant.numeric", TokenKind::Number},
    {"constant.character.escape", TokenKind::String},
    {"constant", TokenKind::Constant},
    {"keyword.operator.word", TokenKind::Keyword},
    {"keyword.operator", TokenKind::Operator},
    {"keyword", TokenKind::Keyword},
    {"storage.type.function", TokenKind::Keyword},
    {"storage.type.class", TokenKind::Keyword},
    {"storage.type.struct", TokenKind::Keyword},
    {"storage.type", TokenKind::Type},
    {"storage.modifier", TokenKind::Keyword},
    {"storage", TokenKind::Keyword},
    {"entity.name.function", TokenKind::Function},
    {"support.function", TokenKind::Function},
    {"variable.function", TokenKind::Function},
    {"entity.name", TokenKind::Type},
    {"support.type", TokenKind::Type},
    {"support.class", TokenKind::Type},
    {"variable.language", TokenKind::Constant},
    {"meta.preprocessor", TokenKind::Keyword},
}};

// Atom by atom: "string" matches string.quoted.double, not stringish.
bool row_matches(std::string_view row, std::string_view scope) {
    if (!scope.starts_with(row)) return false;
    return scope.size() == row.size() || scope[row.size()] == '.';
}

void add_piece(format::TokenLine& runs, std::string_view text, TokenKind kind) {
    if (text.empty()) return;
    // Merging here keeps neighbouring runs different in kind, and the return above keeps runs from
    // being empty.
    if (!runs.empty() && runs.back().kind == kind) {
        runs.back().text += text;
        return;
    }
    runs.push_back({kind, std::string(text)});
}

// Byte offsets of the line for UTF-16 offsets given in ascending order. An
// offset between the two units of a surrogate pair lands inside the
// character's four bytes, which is no character boundary.
class Utf16Cursor {
  public:
    explicit Utf16Cursor(std::string_view line) : line_(line) {}

    struct Position {
        std::size_t byte;
        bool boundary;
    };

    // The cursor only moves forward and resumes where the last call stopped, not at the start of
    // the line; an offset smaller than the one before would just give the current position.
    Position seek(std::size_t utf16) {
        while (unit_ < utf16 && byte_ < line_.size()) {
            std::size_t next = byte_;
            const char32_t cp = format::next_code_point(line_, next);
            // The invalid marker is tested before the size so that a bad byte counts as one unit,
            // like the U+FFFD that script_text puts in its place.
            const std::size_t units = (cp != format::kInvalidCodePoint && cp > 0xFFFF) ? 2 : 1;
            // Neither unit_ nor byte_ moves here, so the next seek decodes the same character
            // again. In "a😀b" seek(2) stands at unit 1, byte 1 and returns byte 3, not a boundary.
            if (unit_ + units > utf16) return {byte_ + 2, false};  // between the halves of a pair
            unit_ += units;
            byte_ = next;
        }
        return {byte_, true};
    }

  private:
    std::string_view line_;
    std::size_t unit_ = 0;
    std::size_t byte_ = 0;
};

}  // namespace

TokenKind kind_of_stack(std::span<const std::string> stack) {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        for (const auto& [row, kind] : kScopeTable)
            if (row_matches(row, *it)) return kind;
    return TokenKind::Plain;
}

format::TokenLine runs_from_changes(std::string_view line, std::span<const KindChange> changes) {
    format::TokenLine runs;
    Utf16Cursor cursor(line);
    std::size_t p = 0;
    TokenKind current = TokenKind::Plain;
    for (const auto& change : changes) {
        const auto at = cursor.seek(change.utf16_start);
        const std::size_t e = std::min(at.byte, line.size());
        if (e > p && (at.boundary || e == line.size())) {
            add_piece(runs, line.substr(p, e - p), current);
            p = e;
        }
        // The kind changes even when nothing was cut, which is how the uncut text takes the kind
        // of a later change.
        current = change.kind;
    }
    add_piece(runs, line.substr(p), current);
    return runs;
}

format::TokenLine plain_line(std::string_view line) {
    format::TokenLine runs;
    add_piece(runs, line, TokenKind::Plain);
    return runs;
}

std::string script_text(std::string_view line) {
    if (format::is_valid_utf8(line)) return std::string(line);
    std::string out;
    out.reserve(line.size() + 8);
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t at = pos;
        if (format::next_code_point(line, pos) == format::kInvalidCodePoint) {
            out += "\uFFFD";
            // Going on at the very next byte, however far the decoder moved pos, gives one U+FFFD
            // per bad byte.
            pos = at + 1;
        } else {
            out.append(line.substr(at, pos - at));
        }
    }
    return out;
}

std::optional<std::vector<LineChanges>> changes_from_reply(const nlohmann::json& reply,
                                                           std::size_t line_count) {
    if (!reply.is_object()) return std::nullopt;
    const auto scopes = reply.find("scopes");
    const auto lines = reply.find("lines");
    if (scopes == reply.end() || lines == reply.end() || !scopes->is_array() || !lines->is_array() ||
        lines->size() != line_count)
        return std::nullopt;
    // Each distinct scope list gets its kind once.
    std::vector<TokenKind> kinds;
    kinds.reserve(scopes->size());
    std::vector<std::string> stack;
    for (const auto& list : *scopes) {
        stack.clear();
        if (list.is_array())
            for (const auto& scope : list)
                if (scope.is_string()) stack.push_back(scope.get<std::string>());
        // An entry that is no array still adds a kind, Plain from an empty stack, because lines
        // refer to kinds by position.
        kinds.push_back(kind_of_stack(stack));
    }
    std::vector<LineChanges> out;
    out.reserve(line_count);
    for (const auto& line : *lines) {
        out.emplace_back(std::nullopt);
        if (!line.is_array() || line.size() % 2 != 0) continue;
        std::vector<KindChange> changes;
        changes.reserve(line.size() / 2);
        for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
            const auto& start = line[i];
            const auto& index = line[i + 1];
            if (!start.is_number_unsigned() || !index.is_number_unsigned() ||
                index.get<std::size_t>() >= kinds.size())
                break;
            changes.push_back({start.get<std::size_t>(), kinds[index.get<std::size_t>()]});
        }
        // A break above leaves fewer changes than pairs, so one bad pair fails the whole line. An
        // empty array passes with no changes, and its line comes out Plain.
        if (changes.size() == line.size() / 2) out.back() = std::move(changes);
    }
    return out;
}

std::vector<format::TokenLine> lines_from_changes(std::span<const std::string_view> lines,
                                                  const std::optional<std::vector<LineChanges>>& changes) {
    std::vector<format::TokenLine> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (changes && i < changes->size() && (*changes)[i])
            out.push_back(runs_from_changes(lines[i], *(*changes)[i]));
        else
            out.push_back(plain_line(lines[i]));
    }
    return out;
}

}  // namespace kiv::highlight::detail
