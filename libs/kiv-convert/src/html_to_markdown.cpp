#include "kiv/convert/html_to_markdown.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <utility>

#include "kiv/convert/imported_text.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/format/text.hpp"
#include "byte_runs.hpp"
#include "text_steps.hpp"
#include "util.hpp"

namespace kiv::convert {

using namespace detail;

namespace {

struct Attribute {
    std::string name;
    std::string value;
};

// What the converter does with an element, told once from its lower-case
// name so that each token is dispatched without comparing names again.
enum class TagRole : std::uint8_t {
    Other, Mark, CodeSpan, Break, Item, Cell, Block, Pre, Image, Sound, Link, Source
};

TagRole tag_role(std::string_view n) {
    if (n.empty()) return TagRole::Other;
    const auto is = [&n](std::string_view name) { return n == name; };
    switch (n[0]) {
        case 'a':
            if (is("a")) return TagRole::Link;
            if (is("audio")) return TagRole::Sound;
            if (is("article")) return TagRole::Block;
            break;
        case 'b':
            if (is("b")) return TagRole::Mark;
            if (is("br")) return TagRole::Break;
            if (is("blockquote")) return TagRole::Block;
            break;
        case 'c':
            if (is("code")) return TagRole::CodeSpan;
            if (is("center")) return TagRole::Block;
            break;
        case 'd':
            if (is("div") || is("dl") || is("dt") || is("dd")) return TagRole::Block;
            break;
        case 'e':
            if (is("em")) return TagRole::Mark;
            break;
        case 'f':
            if (is("figure")) return TagRole::Block;
            break;
        case 'h':
            if (n.size() == 2 && ((n[1] >= '1' && n[1] <= '6') || n[1] == 'r')) return TagRole::Block;
            break;
        case 'i':
            if (is("i")) return TagRole::Mark;
            if (is("img")) return TagRole::Image;
            break;
        case 'k':
            if (is("kbd")) return TagRole::CodeSpan;
            break;
        case 'l':
            if (is("li")) return TagRole::Item;
            break;
        case 'o':
            if (is("ol")) return TagRole::Block;
            break;
        case 'p':
            if (is("p")) return TagRole::Block;
            if (is("pre")) return TagRole::Pre;
            break;
        case 's':
            if (is("strong")) return TagRole::Mark;
            if (is("section")) return TagRole::Block;
            if (is("source")) return TagRole::Source;
            break;
        case 't':
            if (is("td") || is("th")) return TagRole::Cell;
            if (is("tt")) return TagRole::CodeSpan;
            if (is("table") || is("tr")) return TagRole::Block;
            break;
        case 'u':
            if (is("ul")) return TagRole::Block;
            break;
        case 'v':
            if (is("video")) return TagRole::Sound;
            break;
        default:
            break;
    }
    return TagRole::Other;
}

// Only these elements are read for their attributes (a code element for the
// language of a preformatted block); any other tag's attributes are stepped
// over by the same rules, without being kept.
bool reads_attributes(TagRole role) {
    return role == TagRole::CodeSpan || role == TagRole::Pre || role == TagRole::Image || role == TagRole::Sound ||
           role == TagRole::Link || role == TagRole::Source;
}

struct StartTag {
    std::string name;
    TagRole role = TagRole::Other;
    std::vector<Attribute> attributes;
};
struct EndTag {
    std::string name;
    TagRole role = TagRole::Other;
};
// Text between tags goes to the sink as a view of the input, or of its
// decoded copy when it held a reference.
template <typename Sink>
void send_text(Sink& sink, std::string_view raw) {
    if (raw.find('&') == std::string_view::npos) {
        sink.text(raw);
        return;
    }
    const std::string decoded = decode_entities(raw);
    sink.text(decoded);
}

std::string lower_ascii(std::string_view s) { return format::ascii_lower(s); }

// The first attribute of that name; a missing one reads as empty.
std::string attribute(const StartTag& tag, std::string_view name) {
    for (const Attribute& a : tag.attributes)
        if (a.name == name) return a.value;
    return {};
}
bool is_name_char(char c) { return ascii_alpha(c) || ascii_digit(c) || c == '-'; }

// Position of `needle` at or after `from`, compared in ASCII lower case.
std::size_t find_lower(std::string_view s, std::string_view needle, std::size_t from) {
    for (std::size_t i = from; i + needle.size() <= s.size(); ++i)
        if (iequals_ascii(s.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

// Hands each token to `sink` as it is read: `text`, `start` and `end`.
template <typename Sink>
void tokenize(std::string_view s, Sink& sink) {
    std::size_t pos = 0;
    const std::size_t n = s.size();
    while (pos < n) {
        const std::size_t lt = s.find('<', pos);
        if (lt == std::string_view::npos) {
            send_text(sink, s.substr(pos));
            break;
        }
        if (lt > pos) send_text(sink, s.substr(pos, lt - pos));
        pos = lt;
        if (pos + 1 == n) {
            sink.text("<");
            break;
        }
        const char next = s[pos + 1];
        if (s.substr(pos).starts_with("<!--")) {
            const std::size_t end = s.find("-->", pos + 4);
            if (end == std::string_view::npos) break;
            pos = end + 3;
            continue;
        }
        if (next == '?' || next == '!') {
            const std::size_t end = s.find('>', pos + 2);
            if (end == std::string_view::npos) break;
            pos = end + 1;
            continue;
        }
        if (next == '/') {
            const std::size_t end = s.find('>', pos + 2);
            const std::size_t stop = end == std::string_view::npos ? n : end;
            std::string name = lower_ascii(trim_text(s.substr(pos + 2, stop - pos - 2)));
            const TagRole role = tag_role(name);
            sink.end(EndTag{std::move(name), role});
            pos = end == std::string_view::npos ? n : end + 1;
            continue;
        }
        if (!ascii_alpha(next)) {
            sink.text("<");
            pos += 1;
            continue;
        }
        StartTag tag;
        std::size_t p = pos + 1;
        while (p < n && is_name_char(s[p])) ++p;
        tag.name = lower_ascii(s.substr(pos + 1, p - pos - 1));
        tag.role = tag_role(tag.name);
        const bool keep = reads_attributes(tag.role);
        while (p < n) {
            while (p < n && (ascii_space(s[p]) || s[p] == '/')) ++p;
            if (p >= n) break;
            if (s[p] == '>') {
                ++p;
                break;
            }
            const std::size_t name_start = p;
            while (p < n && !ascii_space(s[p]) && s[p] != '/' && s[p] != '=' && s[p] != '>') ++p;
            const bool named = p > name_start;
            std::string name = keep ? lower_ascii(s.substr(name_start, p - name_start)) : std::string();
            std::size_t q = p;
            while (q < n && ascii_space(s[q])) ++q;
            std::string value;
            if (q < n && s[q] == '=') {
                ++q;
                while (q < n && ascii_space(s[q])) ++q;
                if (q < n && (s[q] == '"' || s[q] == '\'')) {
                    const char quote = s[q];
                    const std::size_t close = s.find(quote, q + 1);
                    const std::size_t stop = close == std::string_view::npos ? n : close;
                    if (keep) value = decode_entities(s.substr(q + 1, stop - q - 1));
                    p = close == std::string_view::npos ? n : close + 1;
                } else {
                    const std::size_t start = q;
                    while (q < n && !ascii_space(s[q]) && s[q] != '>') ++q;
                    if (keep) value = decode_entities(s.substr(start, q - start));
                    p = q;
                }
            } else if (!named) {
                // A stray character that starts no name: step over it.
                ++p;
            }
            if (keep && named) tag.attributes.push_back({std::move(name), std::move(value)});
        }
        pos = p;
        const std::string_view raw_text_end = tag.name == "style" ? "</style" : tag.name == "script" ? "</script" : "";
        sink.start(tag);
        if (!raw_text_end.empty()) {
            const std::size_t end = find_lower(s, raw_text_end, pos);
            if (end == std::string_view::npos) break;
            pos = end;
        }
    }
}

struct NamedEntity {
    std::string_view name;
    std::string_view text;
};
constexpr NamedEntity kEntities[] = {
    {"amp", "&"},        {"lt", "<"},          {"gt", ">"},         {"quot", "\""},       {"apos", "'"},
    {"nbsp", " "},       {"laquo", "«"},  {"raquo", "»"}, {"lsquo", "‘"},  {"rsquo", "’"},
    {"ldquo", "“"}, {"rdquo", "”"},  {"hellip", "…"}, {"ndash", "–"}, {"mdash", "—"},
    {"eacute", "é"}, {"egrave", "è"}, {"ecirc", "ê"}, {"agrave", "à"}, {"acirc", "â"},
    {"ugrave", "ù"}, {"ocirc", "ô"},  {"icirc", "î"}, {"euro", "\u20AC"},  {"deg", "\u00B0"},
    {"times", "\u00D7"},  {"divide", "\u00F7"}, {"le", "\u2264"},    {"ge", "\u2265"},    {"ccedil", "ç"},
};

std::optional<char32_t> numeric_reference(std::string_view body) {
    // body is what follows "&#"
    int base = 10;
    if (!body.empty() && (body.front() == 'x' || body.front() == 'X')) {
        base = 16;
        body.remove_prefix(1);
    }
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    if (body.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : body) {
        int digit;
        if (ascii_digit(c)) digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        if (value > 0x10FFFF) return std::nullopt;
    }
    if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
    return static_cast<char32_t>(value);
}

constexpr std::size_t kMaxOpenMarks = 32;

struct OpenMark {
    std::string_view tag;  // "b", "strong", "i" or "em"
    std::string_view mark;
    bool written = false;
};

// The mark element's name as a lasting text.
std::string_view mark_tag(std::string_view n) {
    if (n == "b") return "b";
    if (n == "strong") return "strong";
    if (n == "i") return "i";
    return "em";
}

struct OpenCode {
    std::string language;
    std::vector<std::uint32_t> lines;
    std::string code;
};

struct OpenMedia {
    std::string tag;
    std::string source;
    std::string alt;
    std::string inner;
    std::optional<std::string> resolved;  // known at open for links
};

std::string language_from_class(std::string_view value) {
    std::size_t pos = 0;
    while (pos < value.size()) {
        while (pos < value.size() && ascii_space(value[pos])) ++pos;
        std::size_t end = pos;
        while (end < value.size() && !ascii_space(value[end])) ++end;
        const std::string_view word = value.substr(pos, end - pos);
        if (word.starts_with("language-")) return std::string(word.substr(9));
        if (word.starts_with("lang-")) return std::string(word.substr(5));
        pos = end;
    }
    return {};
}

void trim_end_in_place(std::string& s) { s.resize(format::trim_end(s).size()); }

// The paper text holds a media block on one line, "![alt](path)", and reads
// the alt up to the first "](": a line break or that pair inside an
// alternative would turn the block into text once the paper is read back.
std::string media_line_alt(std::string_view alt) {
    return replace_all(squash_whitespace(alt), "](", "] (");
}

class HtmlConverter {
public:
    HtmlConverter(bool auto_format, const MediaResolver& resolver, const CarriedMedia* carried = nullptr)
        : auto_format_(auto_format), resolver_(resolver), carried_(carried) {}

    // The tokenizer's three calls: inside a preformatted block or a medium
    // they go to that, else to the text.
    void text(std::string_view t) {
        if (code_) code_->code += t;
        else if (media_) media_->inner += t;
        else append_text(t);
    }

    void start(const StartTag& tag) {
        if (code_) {
            if (tag.role == TagRole::Break) code_->code += '\n';
            else if (tag.name == "code" && code_->language.empty())
                code_->language = language_from_class(attribute(tag, "class"));
        } else if (media_) {
            if (tag.role == TagRole::Source && media_->source.empty()) media_->source = attribute(tag, "src");
        } else {
            on_start(tag);
        }
    }

    void end(const EndTag& tag) {
        if (code_) {
            if (tag.role == TagRole::Pre) finish_code();
        } else if (media_) {
            if (tag.name == media_->tag) finish_media();
        } else {
            on_end(tag);
        }
    }

    ConvertedText run(std::string_view html) {
        tokenize(html, *this);
        if (code_) finish_code();
        end_line();
        close_text_block();
        media_.reset();
        return std::move(result_);
    }

private:
    void on_start(const StartTag& tag) {
        const std::string& n = tag.name;
        switch (tag.role) {
            case TagRole::Mark:
                // Marks nested deeper than any real text are not kept: each line
                // writes every open mark, so thousands of them would make every
                // line thousands of marks long.
                if (open_marks_ < kMaxOpenMarks)
                    marks_[open_marks_++] = {mark_tag(n), n == "b" || n == "strong" ? "**" : "*", false};
                break;
            case TagRole::CodeSpan:
                write_pending_marks();
                line_ += '`';
                ++code_span_depth_;
                break;
            case TagRole::Break:
                end_line();
                break;
            case TagRole::Item:
                end_line();
                line_ = "- ";
                item_line_ = true;
                break;
            case TagRole::Cell:
                if (!line_.empty() && line_.back() != ' ') line_ += ' ';
                break;
            case TagRole::Block:
                end_line();
                break;
            case TagRole::Pre:
                end_line();
                close_text_block();
                code_ = OpenCode{language_from_class(attribute(tag, "class")),
                                 format::parse_line_list(attribute(tag, "data-lines")), {}};
                break;
            case TagRole::Image:
                media_ = OpenMedia{"img", attribute(tag, "src"), attribute(tag, "alt"), {}, std::nullopt};
                finish_media();
                break;
            case TagRole::Sound:
                media_ = OpenMedia{n, attribute(tag, "src"), attribute(tag, "title"), {}, std::nullopt};
                break;
            case TagRole::Link: {
                const std::string href = attribute(tag, "href");
                if (!format::media_kind_of_path(href)) return;
                auto path = resolver_(href);
                if (!path) return;
                media_ = OpenMedia{"a", href, {}, {}, std::move(path)};
                break;
            }
            default:
                break;
        }
    }

    void on_end(const EndTag& tag) {
        switch (tag.role) {
            case TagRole::Mark:
                close_mark(tag.name);
                break;
            case TagRole::CodeSpan:
                if (code_span_depth_ == 0) return;
                --code_span_depth_;
                if (!line_.empty() && line_.back() == '`') line_.pop_back();
                else line_ += '`';
                break;
            case TagRole::Item:
            case TagRole::Block:
                end_line();
                break;
            default:
                break;
        }
    }

    void finish_code() {
        // A lone carriage return would end the line once the paper is read back.
        std::string code = replace_all(replace_all(replace_all(code_->code, "\r\n", "\n"), "\r", "\n"), "\t", "    ");
        std::size_t start = 0;
        while (start < code.size() && code[start] == '\n') ++start;
        code.erase(0, start);
        trim_end_in_place(code);
        result_.blocks.push_back(format::CodeBlock{std::move(code_->language), std::move(code_->lines), std::move(code)});
        code_.reset();
    }

    void finish_media() {
        OpenMedia media = std::move(*media_);
        media_.reset();
        std::string alt(trim_text(media.alt));
        if (alt.empty()) alt = std::string(trim_text(media.inner));
        std::optional<std::string> path = media.resolved ? std::move(media.resolved) : resolver_(media.source);
        if (!path) {
            const bool image = media.tag == "img";
            if (carried_ && (*carried_)(media.source))
                result_.notes.push_back({"the " + std::string(image ? "image" : "media") + " `" + media.source +
                                             "` is in the file, but explanations hold no media: its text "
                                             "alternative is kept",
                                         std::string(image ? "l'image" : "le média") + " `" + media.source +
                                             "` est dans le fichier, mais les explications ne contiennent pas de "
                                             "média : son texte alternatif est conservé"});
            else
                result_.notes.push_back(
                {"the " + std::string(image ? "image" : "media") + " `" + media.source +
                     "` is not inside the file: its text alternative is kept",
                 std::string(image ? "l'image" : "le média") + " `" + media.source +
                     "` n'est pas dans le fichier : son texte alternatif est conservé"});
            if (!alt.empty()) append_text("[" + alt + "] ");
            return;
        }
        end_line();
        close_text_block();
        const auto kind = format::media_kind_of_path(*path).value_or(format::MediaKind::Image);
        result_.blocks.push_back(format::MediaBlock{std::move(*path), media_line_alt(alt), kind});
    }

    void append_text(std::string_view text) {
        if (!auto_format_) {
            append_inline(text);
            return;
        }
        std::size_t start = 0;
        bool first = true;
        while (true) {
            const std::size_t end = text.find('\n', start);
            if (!first) end_line();
            first = false;
            append_inline(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }

    void append_inline(std::string_view piece) {
        const auto ascii_word_byte = [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x80 && !white_space(byte);
        };
        // A piece of ASCII words between single spaces, the usual case, is
        // its own squashed form; its ends are at most one space each.
        bool squashed_already = true;
        for (std::size_t i = 0; i < piece.size() && squashed_already; ++i)
            squashed_already = ascii_word_byte(piece[i]) || (piece[i] == ' ' && (i == 0 || piece[i - 1] != ' '));
        if (squashed_already) {
            append_squashed(piece);
            return;
        }
        std::string& squashed = scratch_;
        squashed.clear();
        bool in_space = false;
        std::size_t pos = 0;
        while (pos < piece.size()) {
            // A run of ASCII bytes that are not white space is copied whole.
            if (ascii_word_byte(piece[pos])) {
                std::size_t end = pos + 1;
                while (end < piece.size() && ascii_word_byte(piece[end])) ++end;
                squashed.append(piece, pos, end - pos);
                pos = end;
                in_space = false;
                continue;
            }
            const std::size_t at = pos;
            const auto byte = static_cast<unsigned char>(piece[pos]);
            const char32_t cp = byte < 0x80 ? piece[pos++] : format::next_code_point(piece, pos);
            if (white_space(cp)) {
                if (!in_space) squashed += ' ';
                in_space = true;
                continue;
            }
            in_space = false;
            squashed.append(piece.substr(at, pos - at));
        }
        append_squashed(squashed);
    }

    // A piece whose white space is single spaces: a space at its start or end
    // separates it from what is around it, the words go in escaped.
    void append_squashed(std::string_view squashed) {
        if (squashed.empty()) return;
        if (squashed.front() == ' ' && !line_.empty() && line_.back() != ' ') line_ += ' ';
        const std::string_view t = trim_text(squashed);
        if (t.empty()) return;
        write_pending_marks();
        if (code_span_depth_ > 0) line_.append(t);
        else append_escaped_inline(line_, t);
        if (squashed.back() == ' ') line_ += ' ';
    }

    std::span<OpenMark> marks() { return {marks_.data(), open_marks_}; }

    void write_pending_marks() {
        for (OpenMark& mark : marks()) {
            if (mark.written) continue;
            line_.append(mark.mark);
            mark.written = true;
        }
    }

    void close_mark(std::string_view tag) {
        for (std::size_t i = open_marks_; i-- > 0;) {
            if (marks_[i].tag != tag) continue;
            const OpenMark mark = marks_[i];
            std::copy(marks_.begin() + static_cast<std::ptrdiff_t>(i + 1),
                      marks_.begin() + static_cast<std::ptrdiff_t>(open_marks_),
                      marks_.begin() + static_cast<std::ptrdiff_t>(i));
            --open_marks_;
            if (!mark.written) return;
            const bool space = !line_.empty() && line_.back() == ' ';
            trim_end_in_place(line_);
            line_.append(mark.mark);
            if (space) line_ += ' ';
            return;
        }
    }

    void end_line() {
        for (std::size_t i = open_marks_; i-- > 0;) {
            if (!marks_[i].written) continue;
            trim_end_in_place(line_);
            line_.append(marks_[i].mark);
            marks_[i].written = false;
        }
        const std::string_view t = trim_text(line_);
        if (!t.empty() && t != "-") {
            std::string& kept = kept_line_;
            kept.assign(t);
            // Only the item marker the converter wrote is read as a list; the
            // text after it, like any other text, shows as it stands.
            protect_plain_line(kept, item_line_ && kept.starts_with("- ") ? 2 : 0);
            if (!block_.empty()) block_ += '\n';
            block_ += kept;
        }
        line_.clear();
        item_line_ = false;
    }

    void close_text_block() {
        if (block_.empty()) return;
        result_.blocks.push_back(format::TextBlock{std::move(block_)});
        block_.clear();
    }

    bool auto_format_;
    const MediaResolver& resolver_;
    const CarriedMedia* carried_;  // set for a text that holds no media
    ConvertedText result_;
    std::string block_;      // the lines of the text block being made, joined
    std::string kept_line_;  // the line being protected before it joins them
    std::string line_;
    std::string scratch_;  // reused by append_inline
    std::array<OpenMark, kMaxOpenMarks> marks_{};
    std::size_t open_marks_ = 0;
    std::size_t code_span_depth_ = 0;
    bool item_line_ = false;  // the line began with the marker of an `li`
    std::optional<OpenCode> code_;
    std::optional<OpenMedia> media_;
};

}  // namespace

std::optional<std::string> null_resolver(std::string_view) { return std::nullopt; }

std::string decode_entities(std::string_view s) {
    if (s.find('&') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t amp = s.find('&', pos);
        if (amp == std::string_view::npos) {
            out.append(s.substr(pos));
            break;
        }
        out.append(s.substr(pos, amp - pos));
        const std::size_t window = s.substr(amp + 1, 12).find(';');
        const std::size_t semi = window == std::string_view::npos ? std::string_view::npos : amp + 1 + window;
        if (semi != std::string_view::npos) {
            const std::string_view body = s.substr(amp + 1, semi - amp - 1);
            if (body.starts_with('#')) {
                if (const auto cp = numeric_reference(body.substr(1))) {
                    format::append_utf8(out, *cp);
                    pos = semi + 1;
                    continue;
                }
            } else {
                bool found = false;
                for (const NamedEntity& e : kEntities) {
                    if (e.name != body) continue;
                    out.append(e.text);
                    found = true;
                    break;
                }
                if (found) {
                    pos = semi + 1;
                    continue;
                }
            }
        }
        out += '&';
        pos = amp + 1;
    }
    return out;
}

namespace {

// The field without the one paragraph around it ("<p>...</p>", which is how
// Moodle's editor writes nearly every field; white space around it ends no
// line and adds nothing), or the field itself when it is not so wrapped.
std::string_view paragraph_inner(std::string_view html) {
    constexpr std::string_view kOpen = "<p>", kClose = "</p>";
    std::string_view field = html;
    while (!field.empty() && ascii_white_space(field.front())) field.remove_prefix(1);
    if (field.empty()) return html;
    while (ascii_white_space(field.back())) field.remove_suffix(1);
    if (field.size() < kOpen.size() + kClose.size() || std::memcmp(field.data(), kOpen.data(), kOpen.size()) != 0 ||
        std::memcmp(field.data() + field.size() - kClose.size(), kClose.data(), kClose.size()) != 0)
        return html;
    return field.substr(kOpen.size(), field.size() - kOpen.size() - kClose.size());
}

// The one line a short road made, ended in place as the walk ends a line:
// empty when the walk would keep none.
void finish_line(std::string& line) {
    if (line.empty() || (line.size() == 1 && line[0] == '-')) {
        line.clear();
        return;
    }
    protect_plain_line(line);
}

// A text squashed and escaped, appended to `line`: the usual word or phrase,
// its own form, as it stands (then true).
bool append_inline_form(std::string& line, std::string_view text) {
    if (own_inline_form(text)) {
        line.append(text);
        return true;
    }
    if (already_squashed(text)) {
        append_escaped_inline(line, text);
        return false;
    }
    append_escaped_inline(line, squash_whitespace(text));
    return false;
}

// The one line of a plain field, exactly as the walk makes it, in `line`.
// True when the text was its own form.
bool plain_field_line(std::string_view plain, std::string& line) {
    line.clear();
    const bool own = append_inline_form(line, plain);
    finish_line(line);  // squashed and escaped: nothing to trim
    return own;
}

// Bold and italic elements as Moodle's editor writes them, and their marks.
struct SimpleMark {
    std::string_view open, close, mark;
};
constexpr SimpleMark kSimpleMarks[] = {
    {"<strong>", "</strong>", "**"}, {"<em>", "</em>", "*"}, {"<b>", "</b>", "**"}, {"<i>", "</i>", "*"}};

// Whether `rest` begins with mark `I`'s opening (or closing) tag, compared
// with a tag of known length, which is a word load or two.
template <std::size_t I, bool Closing>
[[gnu::always_inline]] inline bool mark_tag_at(std::string_view rest) {
    constexpr std::string_view tag = Closing ? kSimpleMarks[I].close : kSimpleMarks[I].open;
    return rest.size() >= tag.size() && std::memcmp(rest.data(), tag.data(), tag.size()) == 0;
}

const SimpleMark* simple_mark_at(std::string_view html, std::size_t at) {
    if (at + 1 >= html.size()) return nullptr;
    const std::string_view rest = html.substr(at);
    switch (rest[1]) {
        case 's': return mark_tag_at<0, false>(rest) ? &kSimpleMarks[0] : nullptr;
        case 'e': return mark_tag_at<1, false>(rest) ? &kSimpleMarks[1] : nullptr;
        case 'b': return mark_tag_at<2, false>(rest) ? &kSimpleMarks[2] : nullptr;
        case 'i': return mark_tag_at<3, false>(rest) ? &kSimpleMarks[3] : nullptr;
        default: return nullptr;
    }
}

// Whether `rest` begins with the closing tag of `mark`.
bool closes_mark(std::string_view rest, const SimpleMark* mark) {
    switch (mark - kSimpleMarks) {
        case 0: return mark_tag_at<0, true>(rest);
        case 1: return mark_tag_at<1, true>(rest);
        case 2: return mark_tag_at<2, true>(rest);
        default: return mark_tag_at<3, true>(rest);
    }
}

// The piece of text between tags as the walk adds it to a line: its white
// space squashed, and one space kept at an end that had any.
void append_piece(std::string& line, std::string_view piece) {
    if (piece.empty()) return;
    const std::string_view core = trim_text(piece);
    if (core.empty()) {
        if (!line.empty() && line.back() != ' ') line += ' ';
        return;
    }
    const bool space_before = core.data() != piece.data();
    const bool space_after = core.data() + core.size() != piece.data() + piece.size();
    if (space_before && !line.empty() && line.back() != ' ') line += ' ';
    append_inline_form(line, core);
    if (space_after) line += ' ';
}

// A run of text from one tag to the next, looked at in one pass: where it
// ends (at a '<' or the end of the field), whether it holds what keeps the
// field from the short road (a reference, or a line break for auto-format),
// and whether it is its own inline form once a single space at either end
// is cut, which is what nearly every run of a bank is.
struct TextRun {
    std::size_t end;
    bool refused;
    bool own_form;
};

TextRun text_run(std::string_view s, std::size_t pos, bool auto_format) {
    bool own = true, space = false;
    for (; pos < s.size(); ++pos) {
        const auto byte = static_cast<unsigned char>(s[pos]);
        // The usual byte, a letter or a digit, is one look in the table.
        if (kOwnFormByte[byte]) {
            space = false;
            continue;
        }
        if (byte == ' ') {
            own = own && !space;
            space = true;
            continue;
        }
        if (byte == '<') break;
        if (byte == '&' || (auto_format && byte == '\n')) return {pos, true, false};
        space = false;
        own = false;
    }
    return {pos, false, own};
}

// append_piece of a run that is its own form but for a single space at
// either end: those spaces are all the squashing and escaping it needs.
void append_own_form_piece(std::string& line, std::string_view piece) {
    if (piece.empty()) return;
    const bool space_before = piece.front() == ' ';
    const bool space_after = piece.size() > 1 && piece.back() == ' ';
    const std::string_view core =
        piece.substr(space_before ? 1 : 0, piece.size() - (space_before ? 1 : 0) - (space_after ? 1 : 0));
    if (core.empty() || space_before) {
        if (!line.empty() && line.back() != ' ') line += ' ';
        if (core.empty()) return;
    }
    line.append(core);
    if (space_after) line += ' ';
}

// The one line of a field of text and bold or italic elements (one paragraph
// at most, no reference, none of the elements inside another and each around
// words with no white space at its ends), exactly as the walk makes it; none
// for any other field. Each run of text is looked at once, for where it ends,
// for what refuses the field and for whether it is its own form; only a run
// that is not takes the squashing and escaping.
bool marked_field_line(std::string_view inner, bool auto_format, std::string& line) {
    line.clear();
    // Room at once for a line longer than a short string holds; a short
    // field's line stays in the string itself.
    if (inner.size() > 32) line.reserve(inner.size());
    std::size_t pos = 0;
    while (true) {
        const TextRun run = text_run(inner, pos, auto_format);
        if (run.refused) return false;
        const std::string_view piece = inner.substr(pos, run.end - pos);
        if (run.own_form) append_own_form_piece(line, piece);
        else append_piece(line, piece);
        if (run.end == inner.size()) break;
        const std::size_t lt = run.end;
        const SimpleMark* mark = simple_mark_at(inner, lt);
        if (!mark) return false;
        const std::size_t start = lt + mark->open.size();
        const TextRun inside = text_run(inner, start, auto_format);
        if (inside.refused || inside.end == inner.size() || !closes_mark(inner.substr(inside.end), mark))
            return false;
        const std::string_view words = inner.substr(start, inside.end - start);
        if (words.empty() || trim_text(words).size() != words.size()) return false;
        line += mark->mark;
        if (inside.own_form) line.append(words);
        else append_inline_form(line, words);
        line += mark->mark;
        pos = inside.end + mark->close.size();
    }
    if (!line.empty() && line.back() == ' ') line.pop_back();
    finish_line(line);
    return true;
}

// The blocks of a field that takes a short road, or none.
std::optional<ConvertedText> short_road(std::string_view html, bool auto_format) {
    std::string line;
    if (!html_short_line(html, auto_format, line)) return std::nullopt;
    ConvertedText result;
    if (!line.empty()) result.blocks.push_back(format::TextBlock{std::move(line)});
    return result;
}

}  // namespace

// A plain field, which the walk turns into one line of its text alone, is a
// text with no tag, no reference and (for auto-format) no line break, as most
// bank texts are, or such a text as the one paragraph of the field.
bool html_short_line(std::string_view html, bool auto_format, std::string& line, bool* own_form) {
    if (own_form) *own_form = false;
    // A field that is its own inline form (most answers) holds no markup at
    // all: its line is the field, without a search for each kind of markup.
    if (own_inline_form(html)) {
        line.assign(html);
        finish_line(line);
        if (own_form) *own_form = true;
        return true;
    }
    // Markup: a tag, a reference, and for auto-format a line break.
    const auto holds_markup = [auto_format](std::string_view field) {
        const char* const end = field.data() + field.size();
        return (auto_format ? find_first_of<'<', '&', '\n'>(field.data(), end)
                            : find_first_of<'<', '&'>(field.data(), end)) != end;
    };
    if (!holds_markup(html)) {
        const bool own = plain_field_line(html, line);
        if (own_form) *own_form = own;
        return true;
    }
    const std::string_view inner = paragraph_inner(html);
    if (inner.size() != html.size() && !holds_markup(inner)) {
        const bool own = plain_field_line(inner, line);
        if (own_form) *own_form = own;
        return true;
    }
    return marked_field_line(inner, auto_format, line);
}

ConvertedText html_to_markdown_without_media(std::string_view html, bool auto_format, const CarriedMedia& carried) {
    if (auto fast = short_road(html, auto_format)) return std::move(*fast);
    const MediaResolver none = null_resolver;
    return HtmlConverter(auto_format, none, &carried).run(html);
}

ConvertedText html_to_markdown(std::string_view html, bool auto_format, const MediaResolver& resolver) {
    if (auto fast = short_road(html, auto_format)) return std::move(*fast);
    return HtmlConverter(auto_format, resolver).run(html);
}

}  // namespace kiv::convert
