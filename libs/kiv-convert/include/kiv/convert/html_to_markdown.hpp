#pragma once
// A small forgiving HTML-to-Markdown converter for bank texts: keeps lines,
// bold and italic, inline code, preformatted code and the media a bank
// carries; flattens everything else to plain lines. Never fails.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/convert/import.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::convert {

struct ConvertedText {
    std::vector<format::Block> blocks;
    std::vector<BilingualText> notes;  // what the conversion had to leave out
};

// Maps a media reference (a src or href value, entities decoded) to the path of
// a media file of the new paper, or none.
using MediaResolver = std::function<std::optional<std::string>(std::string_view)>;

// The resolver that finds nothing.
std::optional<std::string> null_resolver(std::string_view reference);

// `auto_format`: every line feed ends a line (Moodle auto-format, GIFT moodle
// texts); otherwise line feeds are plain white space.
ConvertedText html_to_markdown(std::string_view html, bool auto_format, const MediaResolver& resolver);

// Whether the bank carries the medium a reference names.
using CarriedMedia = std::function<bool(std::string_view)>;

// For a text that holds no media (an option's explanation): every medium is
// left out as by null_resolver, and the note of one that `carried` finds in
// the bank says that explanations hold no media instead of that it is not
// inside the file.
ConvertedText html_to_markdown_without_media(std::string_view html, bool auto_format, const CarriedMedia& carried);

// The line of a field that needs no full walk (text with bold and italic
// elements at most, in one paragraph at most, without references), exactly
// as html_to_markdown's one Text block holds it, written into `line` (which
// it replaces) without making blocks; empty when the field makes no block.
// False for any other field, `line` then holding nothing to keep. `own_form`,
// when given, tells whether the line is the field's text (or its paragraph's)
// as it stands, already its own squashed and escaped form.
bool html_short_line(std::string_view html, bool auto_format, std::string& line, bool* own_form = nullptr);

// Numeric references to Unicode scalar values and 30 named ones; any other "&"
// stays as it is.
std::string decode_entities(std::string_view text);

}  // namespace kiv::convert
