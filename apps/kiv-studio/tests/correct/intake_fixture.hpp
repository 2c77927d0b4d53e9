#pragma once
// Real sealed files for the correction tests: two teachers, packages and
// copies sealed with the cheapest key settings and a deterministic source.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <kiv/crypto/copy.hpp>
#include <kiv/crypto/identity.hpp>
#include <kiv/crypto/kdf.hpp>
#include <kiv/crypto/package.hpp>
#include <kiv/demo/rng.hpp>
#include <kiv/format/reader.hpp>
#include <kiv/ui/runtime.hpp>

#include "page_model.hpp"

namespace kiv::studio::testing {

using Bytes = std::vector<std::uint8_t>;

inline const crypto::TeacherIdentity& teacher(int which = 0) {
    static const crypto::TeacherIdentity ids[2] = {
        [] {
            demo::DemoRng g = demo::demo_rng_from_text("teacher one");
            return crypto::generate_identity(g);
        }(),
        [] {
            demo::DemoRng g = demo::demo_rng_from_text("teacher two");
            return crypto::generate_identity(g);
        }(),
    };
    return ids[which];
}

inline format::Paper small_paper(const std::string& title = "Small") {
    return format::parse_paper(
               "---\ntitle: " + title +
               "\n---\n# THEME t | T\n## Q q1\nOne?\n- [x] a\n- [ ] b\n## Q q2\nTwo?\n- [ ] c\n- [x] d\n")
        .paper;
}

// A fresh package each call (its id comes from the running source).
inline Bytes package_of(const crypto::TeacherIdentity& id, const std::string& title = "Small") {
    static demo::DemoRng random = demo::demo_rng_from_text("packages");
    crypto::PackageOptions options;
    options.kdf_params = crypto::kSmallestKdf;
    return *crypto::seal_package(id, small_paper(title), {}, {}, options, random);
}

inline Bytes copy_of(const Bytes& package, const std::string& name) {
    static demo::DemoRng random = demo::demo_rng_from_text("copies");
    const crypto::PackageHeader header = *crypto::read_package_header(package);
    format::CopyRecord record;
    record.package_id = header.package_id;
    record.name = name;
    record.elapsed = 60;
    record.answers = {{"q1", {"q1-o1"}, 30, false}, {"q2", {"q2-o1"}, 30, false}};
    return crypto::seal_copy(header, record, random)->bytes;
}

inline Bytes text_bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// The page a drawing makes, drawn by a runtime as the window would (the
// report holds components with state of their own).
inline std::string drawn_html(std::function<ui::Node()> draw) {
    static std::function<ui::Node()> current;
    current = std::move(draw);
    ui::testing::PageModel page;
    ui::Runtime rt{[] { return current(); }};
    rt.attach(&page);
    rt.page_ready();
    return page.html();
}

}  // namespace kiv::studio::testing
