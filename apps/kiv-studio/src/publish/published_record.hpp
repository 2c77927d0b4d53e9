#pragma once
// The last package the studio published, as remembered under the store key
// "published": its file name, the paper's title and the package bytes, so the
// correction can start from it after a restart too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::studio {

struct PublishedRecord {
    std::string name;  // as offered for saving: the paper's export stem and ".kivpack"
    std::string title;
    std::vector<std::uint8_t> bytes;  // the whole .kivpack
    bool operator==(const PublishedRecord&) const = default;
};

// Three Base64 pieces (name, title, bytes) joined by line feeds, no line feed
// at the end.
std::string encode_published(const PublishedRecord& record);

// None for anything but three pieces whose first two are Base64 of UTF-8 and
// whose third is Base64 of bytes starting with "KIVP". White space around a
// piece is ignored.
std::optional<PublishedRecord> decode_published(std::string_view text);

}  // namespace kiv::studio
