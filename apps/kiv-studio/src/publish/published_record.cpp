/*
 * Turns the record of the last published package into one text for the store and back. Base64 has
 * no line feed in its alphabet, so a name or title holding one cannot shift the three pieces.
 * Decoding yields a whole record or none.
 */
#include "publish/published_record.hpp"

#include <algorithm>

#include <kiv/format/base64.hpp>
#include <kiv/format/binary.hpp>
#include <kiv/format/text.hpp>

namespace kiv::studio {

namespace {

constexpr std::string_view kPackageMagic = "KIVP";

std::optional<std::string> decode_text(std::string_view piece) {
    auto bytes = format::base64_decode(piece);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    if (!format::is_valid_utf8(text)) return std::nullopt;
    return text;
}

}  // namespace

std::string encode_published(const PublishedRecord& record) {
    return format::base64_encode(format::as_bytes(record.name)) + "\n" +
           format::base64_encode(format::as_bytes(record.title)) + "\n" + format::base64_encode(record.bytes);
}

std::optional<PublishedRecord> decode_published(std::string_view text) {
    std::vector<std::string_view> pieces;
    // The text after the last line feed counts as a piece even when empty: an empty text gives one
    // piece, and a record with a line feed at its end gives four, so both are refused.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        pieces.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (pieces.size() != 3) return std::nullopt;
    auto name = decode_text(pieces[0]);
    auto title = decode_text(pieces[1]);
    auto bytes = format::base64_decode(pieces[2]);
    if (!name || !title || !bytes) return std::nullopt;
    // The size comes first because std::equal reads four bytes from the start, past the end of
    // anything shorter.
    if (bytes->size() < kPackageMagic.size() ||
        !std::equal(kPackageMagic.begin(), kPackageMagic.end(), bytes->begin()))
        return std::nullopt;
    return PublishedRecord{std::move(*name), std::move(*title), std::move(*bytes)};
}

}  // namespace kiv::studio
