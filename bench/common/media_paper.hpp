#pragma once
// A paper with 20 MB of media in four clips, each question with a formula and
// a code block, and a teacher identity to seal it with: the heavy publishing
// case timed by the publishing benchmarks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include <kiv/crypto/identity.hpp>
#include <kiv/crypto/random.hpp>
#include <kiv/edit/draft.hpp>

namespace kiv::bench {

constexpr std::size_t kMediaBytes = 20 * 1000 * 1000;
constexpr std::size_t kMediaFiles = 4;

inline const edit::Draft& media_draft() {
    static const edit::Draft d = [] {
        edit::Draft out;
        out.paper.title = "Twenty megabytes";
        out.paper.themes.push_back({"t", "Theme", "", ""});
        for (std::size_t i = 0; i < kMediaFiles; ++i) {
            const std::string path = "media/clip" + std::to_string(i) + ".mp4";
            edit::Bytes bytes(kMediaBytes / kMediaFiles);
            for (std::size_t b = 0; b < bytes.size(); ++b)
                bytes[b] = static_cast<std::uint8_t>(b * 2654435761u >> 13);
            out.media.emplace(path, std::move(bytes));
            format::Question q;
            q.id = "q" + std::to_string(i + 1);
            q.theme_id = "t";
            q.blocks = {format::MediaBlock{path, "clip", format::MediaKind::Video},
                        format::TextBlock{"What does the clip show, with $x^2$?"},
                        format::CodeBlock{"python", {1}, "for i in range(3):\n    print(i)"}};
            q.options = {{q.id + "-o1", "$a$", "because $$b$$", true}, {q.id + "-o2", "c", "", false}};
            out.paper.questions.push_back(std::move(q));
        }
        return out;
    }();
    return d;
}

inline const crypto::TeacherIdentity& bench_teacher() {
    static const crypto::TeacherIdentity id = crypto::generate_identity(crypto::os_random());
    return id;
}

}  // namespace kiv::bench
