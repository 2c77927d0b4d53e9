/*
 * Finds a media type from the text after the last dot of a file name, looked up in a fixed table,
 * with one generic type for a name that matches nothing; the file's content is not read.
 */
#include "state/media_type.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

// Stands in for the player's mime_for_extension until its page helpers land.
namespace kiv::studio {

std::string_view mime_type_of(std::string_view file_name) {
    // Keep the size equal to the number of rows: a larger one would add a pair with an empty key,
    // which a name ending in a dot would match.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> types{{
        {"png", "image/png"},     {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"},     {"gif", "image/gif"},
        {"svg", "image/svg+xml"}, {"webp", "image/webp"}, {"avif", "image/avif"},     {"mp3", "audio/mpeg"},
        {"ogg", "audio/ogg"},     {"oga", "audio/ogg"},   {"opus", "audio/ogg"},      {"wav", "audio/wav"},
        {"m4a", "audio/mp4"},     {"flac", "audio/flac"}, {"weba", "audio/webm"},     {"mp4", "video/mp4"},
        {"ogv", "video/ogg"},     {"webm", "video/webm"}, {"mov", "video/quicktime"},
    }};
    const auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    std::string ext(file_name.substr(dot + 1));
    // The table's keys are lower case, so "PNG" must become "png" first; only ASCII letters
    // change, whatever the locale.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); });
    for (const auto& [e, mime] : types)
        if (e == ext) return mime;
    return "application/octet-stream";
}

}  // namespace kiv::studio
