#include "message_json.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "kiv/format/text.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kiv::ui::detail {

namespace {

// Whether every byte stands for itself inside a JSON text: printable ASCII
// other than the quote and the backslash (and DEL, which the general code
// takes too; leaving it to the general code changes nothing).
bool plain_byte(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }

bool plain_text(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a signed comparison below ' ' also catches
    // every byte from 0x80 up.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7f);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; i + 64 <= s.size(); i += 64) {
        __m128i bad = _mm_setzero_si128();
        for (std::size_t k = 0; k < 64; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k));
            bad = _mm_or_si128(bad, _mm_cmplt_epi8(v, space));
            bad = _mm_or_si128(bad, _mm_cmpeq_epi8(v, del));
            bad = _mm_or_si128(bad, _mm_cmpeq_epi8(v, quote));
            bad = _mm_or_si128(bad, _mm_cmpeq_epi8(v, backslash));
        }
        if (_mm_movemask_epi8(bad) != 0) return false;
    }
#endif
    for (; i < s.size(); ++i)
        if (!plain_byte(p[i])) return false;
    return true;
}

// Appends a text that needs no escaping, with its quotes, growing the
// output geometrically so that the bytes are copied once.
void append_plain(std::string_view s, std::string& out) {
    const std::size_t need = out.size() + s.size() + 2;
    if (out.capacity() < need) out.reserve(std::max(need + need / 8 + 64, 2 * out.capacity()));
    out += '"';
    out += s;
    out += '"';
}

bool json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Builds the value from the parser's events the way nlohmann's own DOM
// parser does (a repeated member name keeps the last value), putting the
// long texts that were cut out of the message back in their places: the
// n-th text value of the events is the n-th text value of the message.
class Builder {
  public:
    struct Cut {
        std::size_t index;  // among the message's text values
        std::string_view text;
    };
    Builder(Json& root, const std::vector<Cut>& cuts) : root_(root), cuts_(cuts) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
    bool string(std::string& v) {
        if (next_cut_ < cuts_.size() && cuts_[next_cut_].index == texts_) {
            v.assign(cuts_[next_cut_].text);
            ++next_cut_;
        }
        ++texts_;
        return put(Json(std::move(v)));
    }
    bool binary(Json::binary_t& v) { return put(Json(Json::binary_t(std::move(v)))); }
    bool start_object(std::size_t) {
        stack_.push_back(put_ref(Json(Json::value_t::object)));
        return true;
    }
    bool key(std::string& k) {
        member_ = &(*stack_.back())[std::move(k)];
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        stack_.push_back(put_ref(Json(Json::value_t::array)));
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        errored_ = true;
        return false;
    }
    bool errored() const { return errored_; }

  private:
    bool put(Json v) {
        put_ref(std::move(v));
        return true;
    }
    Json* put_ref(Json v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        *member_ = std::move(v);
        return member_;
    }

    Json& root_;
    const std::vector<Cut>& cuts_;
    std::vector<Json*> stack_;
    Json* member_ = nullptr;
    std::size_t next_cut_ = 0;
    std::size_t texts_ = 0;
    bool errored_ = false;
};

Json parse_general(std::string_view text) {
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

bool holds_long_text(const Json& v) {
    switch (v.type()) {
        case Json::value_t::string:
            return v.get_ref<const std::string&>().size() >= long_text;
        case Json::value_t::array:
        case Json::value_t::object:
            for (const Json& e : v)
                if (holds_long_text(e)) return true;
            return false;
        default:
            return false;
    }
}

void append_general(const Json& value, std::string& out) {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

void append_json_text(std::string_view s, std::string& out) {
    if (plain_text(s)) {
        append_plain(s, out);
    } else {
        append_general(Json(s), out);
    }
}

void append_ascii_json(std::string_view json, std::string& out) {
    out.reserve(out.size() + json.size() + 64);
    static constexpr char hex[] = "0123456789abcdef";
    const auto escape = [&](std::uint32_t u) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(u >> shift) & 0xf];
    };
    std::size_t i = 0;
    while (i < json.size()) {
        const std::size_t plain = i;
        while (i < json.size() && static_cast<unsigned char>(json[i]) < 0x80) ++i;
        out.append(json, plain, i - plain);
        if (i == json.size()) break;
        const std::size_t at = i;
        std::uint32_t c = format::next_code_point(json, i);
        if (c == format::kInvalidCodePoint) {
            out += json[at];
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            escape(0xd800 + (c >> 10));
            escape(0xdc00 + (c & 0x3ff));
        } else {
            escape(c);
        }
    }
}

void PatchOps::put_number(std::uint64_t n) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    text_ += ',';
    text_.append(digits, end);
}

std::string PatchOps::take() {
    std::string out = count_ == 0 ? std::string("[") : std::move(text_);
    out += ']';
    clear();
    return out;
}

void PatchOps::clear() {
    text_.clear();
    count_ = 0;
}

std::size_t text_end(std::string_view text, std::size_t open) {
    // The next quote is searched for again only when an escape took it, so
    // that a text full of escapes is still read once.
    const char* const base = text.data();
    std::size_t i = open + 1;
    std::size_t quote = open;
    while (i < text.size()) {
        if (quote < i) {
            const void* q = std::memchr(base + i, '"', text.size() - i);
            quote = q ? static_cast<std::size_t>(static_cast<const char*>(q) - base) : text.size();
        }
        const void* escape = std::memchr(base + i, '\\', quote - i);
        if (!escape) return quote;
        i = static_cast<std::size_t>(static_cast<const char*>(escape) - base) + 2;
    }
    return text.size();
}

Json parse_message(std::string_view text) {
    if (text.size() < long_text) return parse_general(text);
    // Long texts that need no escaping are cut out of the message, leaving
    // their quotes, and put back whole once the rest is parsed. Only what a
    // text holds changes, never where the tokens are, so the rest parses
    // (or fails) as the whole message would.
    std::vector<Builder::Cut> cuts;
    std::size_t texts = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        const std::size_t open = i;
        i = text_end(text, open);
        std::size_t next = i + 1;
        while (next < text.size() && json_space(text[next])) ++next;
        if (next < text.size() && text[next] == ':') continue;  // a member name
        const std::string_view inside = text.substr(open + 1, i - open - 1);
        if (i < text.size() && inside.size() >= long_text && plain_text(inside))
            cuts.push_back({texts, inside});
        ++texts;
    }
    if (cuts.empty()) return parse_general(text);

    std::string rest;
    std::size_t from = 0;
    for (const auto& cut : cuts) {
        const auto at = static_cast<std::size_t>(cut.text.data() - text.data());
        rest.append(text.substr(from, at - from));
        from = at + cut.text.size();
    }
    rest.append(text.substr(from));

    Json result;
    Builder builder(result, cuts);
    Json::sax_parse(rest.begin(), rest.end(), &builder, Json::input_format_t::json, true, false);
    if (builder.errored()) return Json(Json::value_t::discarded);
    return result;
}

void append_message(const Json& value, std::string& out) {
    // Values without a long text are written by nlohmann in one go; the
    // others are walked down to their long texts, writing what lies between
    // as nlohmann would.
    if (!holds_long_text(value)) {
        append_general(value, out);
        return;
    }
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (plain_text(s)) {
            append_plain(s, out);
        } else {
            append_general(value, out);
        }
        return;
    }
    const bool object = value.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        if (object) {
            append_json_text(it.key(), out);
            out += ':';
        }
        append_message(*it, out);
    }
    out += object ? '}' : ']';
}

std::string dump_message(const Json& value) {
    std::string out;
    append_message(value, out);
    return out;
}

}  // namespace kiv::ui::detail
