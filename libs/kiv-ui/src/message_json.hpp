#pragma once
// Reading and writing the page channel's JSON texts. Both give exactly what
// nlohmann's own parse (no callback, no exceptions) and compact dump (no
// ASCII escaping, invalid UTF-8 replaced) give; they only take a short cut
// for long texts that need no escaping, such as file bytes in Base64, which
// the general code would copy byte by byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kiv::ui::detail {

using Json = nlohmann::json;

// Texts at least this long are taken whole when they need no escaping.
inline constexpr std::size_t long_text = 1024;

// The value of a JSON text, or a discarded value when it is malformed.
[[nodiscard]] Json parse_message(std::string_view text);

// The compact JSON text of a value.
[[nodiscard]] std::string dump_message(const Json& value);
void append_message(const Json& value, std::string& out);

// A JSON text with every character past ASCII written as its escape (a pair
// of them past U+FFFF), which within a JSON text stands for the same
// character; bytes that are no UTF-8 stay as they are.
void append_ascii_json(std::string_view json, std::string& out);

// A text as a JSON string, as the compact dump writes it.
void append_json_text(std::string_view s, std::string& out);

// The operations of one patch, written as the JSON text of their list as
// they are added, with no value built for each: a first drawing is thousands
// of them. Each is an array of its kind, then numbers, texts and flags.
class PatchOps {
  public:
    template <class... A>
    void add(std::string_view kind, const A&... args) {
        text_ += count_++ == 0 ? '[' : ',';
        text_ += '[';
        append_json_text(kind, text_);
        (put(args), ...);
        text_ += ']';
    }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    // The list's JSON text; the operations start anew.
    std::string take();
    void clear();

  private:
    void put_number(std::uint64_t n);
    void put(std::uint32_t n) { put_number(n); }
    void put(std::uint64_t n) { put_number(n); }
    void put(std::string_view s) {
        text_ += ',';
        append_json_text(s, text_);
    }
    void put(const std::string& s) { put(std::string_view(s)); }
    void put(const char* s) { put(std::string_view(s)); }
    void put(bool b) { text_ += b ? ",true" : ",false"; }
    std::string text_;
    std::size_t count_ = 0;
};

// The position of the quote that closes the text opened at `open`, or the
// end of the message.
[[nodiscard]] std::size_t text_end(std::string_view text, std::size_t open);

}  // namespace kiv::ui::detail
