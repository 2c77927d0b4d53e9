/*
 * Reads a bank of plain lines in one pass, holding at most one unfinished question. Text lines
 * build its stem, lettered lines its options, and an `ANSWER:` line closes it: the question is
 * checked, then handed to the builder or left out with a note. Text that follows options, or the
 * end of the input, drops a question still waiting for its answer line, also with a note. Every
 * path ends in finish_import, so the caller gets a result even from an empty text.
 */
#include <string>
#include <vector>

#include "kiv/convert/builder.hpp"
#include "kiv/convert/imported_text.hpp"
#include "kiv/format/text.hpp"
#include "readers.hpp"
#include "util.hpp"

namespace kiv::convert {

using namespace detail;
using format::AtLine;

// Gives zero-based indexes in the order written and passes over anything but ASCII letters: "B, d"
// gives 1 and 3. Repeated letters stay repeated, and the range is left for the caller to check
// against its options.
std::vector<std::size_t> parse_answer_letters(std::string_view letters) {
    std::vector<std::size_t> indexes;
    for (char c : letters) {
        if (c >= 'A' && c <= 'Z') indexes.push_back(static_cast<std::size_t>(c - 'A'));
        else if (c >= 'a' && c <= 'z') indexes.push_back(static_cast<std::size_t>(c - 'a'));
    }
    return indexes;
}

namespace {

struct Pending {
    std::vector<std::string> stem;
    std::vector<std::string> options;
    // Counted from 1, the line where the stem begins; the notes name the question by it.
    std::uint32_t start = 0;
};

// Line numbers too large for 32 bits stay at the maximum instead of wrapping round to small ones.
std::uint32_t line_number(std::size_t n) { return n > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(n); }

void note_no_answer_line(ImportBuilder& builder, std::uint32_t start) {
    const std::string n = std::to_string(start);
    note_skipped(builder, AtLine{start}, "The question of line " + n + " has no `ANSWER:` line.",
                 "La question de la ligne " + n + " n'a pas de ligne `ANSWER:`.");
}

void import_question(ImportBuilder& builder, const Pending& q, const std::vector<std::size_t>& named) {
    ImportedQuestion imported;
    imported.question.blocks = plain_text_blocks(join(q.stem, "\n"));
    for (std::size_t i = 0; i < q.options.size(); ++i) {
        bool correct = false;
        // Looks through all the indexes for each option, so a letter named twice marks its option
        // once.
        for (std::size_t index : named) correct = correct || index == i;
        push_import_option(imported, squash_whitespace(escape_inline_markdown(q.options[i])), correct, {});
    }
    add_imported_question(builder, default_theme_id(builder), std::move(imported));
}

}  // namespace

ImportResult read_aiken(std::string_view text, const ImportSource& source) {
    ImportBuilder builder = import_builder_new(source);
    const std::string normalized = replace_all(skip_boms(text), "\r\n", "\n");
    const std::string_view body = normalized;

    Pending pending;
    std::size_t number = 0;
    std::size_t start = 0;
    while (start <= body.size()) {
        const std::size_t end = find_line_end(body, start);
        ++number;
        const std::string_view t = format::trim(body.substr(start, end - start));
        start = end + 1;
        if (t.empty()) {
            if (end == body.size()) break;
            continue;
        }
        const std::uint32_t n = line_number(number);
        if (t.starts_with("ANSWER:")) {
            // Emptied before the checks, so that a refused question leaves nothing behind for the
            // next one.
            Pending q = std::move(pending);
            pending = Pending{};
            const std::string start_line = std::to_string(q.start);
            if (q.options.size() < 2) {
                note_skipped(builder, AtLine{n}, "The question of line " + start_line + " has fewer than two options.",
                             "La question de la ligne " + start_line + " a moins de deux réponses.");
                continue;
            }
            const std::string_view letters = t.substr(7);
            const auto named = parse_answer_letters(letters);
            bool valid = !named.empty();
            // One letter out of range refuses the whole question: with two options, "AC" gives 0
            // and 2, and 2 is not below 2.
            for (std::size_t index : named) valid = valid && index < q.options.size();
            if (!valid) {
                const std::string l(letters);
                note_skipped(builder, AtLine{n},
                             "The question of line " + start_line + ": `ANSWER:" + l + "` names no option of the question.",
                             "La question de la ligne " + start_line + " : `ANSWER:" + l +
                                 "` ne désigne aucune de ses réponses.");
                continue;
            }
            import_question(builder, q, named);
            continue;
        }
        if (t.size() >= 2 && t[0] >= 'A' && t[0] <= 'Z' && (t[1] == '.' || t[1] == ')')) {
            // The letter is dropped and an option counts by its position, which is what the
            // answer's indexes are compared with.
            if (!pending.stem.empty()) {
                pending.options.push_back(trimmed(t.substr(2)));
            } else {
                const std::string ns = std::to_string(n);
                note_skipped(builder, AtLine{n}, "Line " + ns + ": an option before any question.",
                             "Ligne " + ns + " : une réponse avant toute question.");
            }
            continue;
        }
        // Some writers say how the options are lettered between the last
        // option and the answer line; the paper letters them itself.
        if (!pending.options.empty() && t.starts_with("NUMBERING:")) continue;
        // A stem cannot go on after its options, so this line opens a new question; without the
        // reset it would join the old stem.
        if (!pending.options.empty()) {
            note_no_answer_line(builder, pending.start);
            pending = Pending{};
        }
        if (pending.stem.empty()) pending.start = n;
        pending.stem.emplace_back(t);
    }
    if (!pending.stem.empty()) note_no_answer_line(builder, pending.start);
    return finish_import(std::move(builder));
}

}  // namespace kiv::convert
