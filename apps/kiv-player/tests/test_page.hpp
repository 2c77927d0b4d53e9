#pragma once
// A runtime over the page stand-in, for the player's components and handlers.
#include <functional>
#include <string>
#include <vector>

#include "kiv/ui/runtime.hpp"
#include "page_model.hpp"

namespace kiv::player::testing {

using kiv::ui::Json;
using kiv::ui::testing::PageModel;

inline std::function<ui::Node()> draw_root;
inline ui::Node root() {
    return draw_root();
}

struct TestPage {
    PageModel page;
    ui::Runtime rt{&root};
    explicit TestPage(std::function<ui::Node()> draw) {
        draw_root = std::move(draw);
        rt.attach(&page);
        rt.page_ready();
        rt.flush();
    }
    void event(std::uint64_t id, const std::string& type, Json extra = Json::object()) {
        rt.page_message(page.event(id, type, std::move(extra)));
        rt.flush();
    }
    // Clicks the first element with this attribute value.
    void click(const std::string& attr, const std::string& value) {
        const std::uint64_t id = page.find(attr, value);
        ASSERT_NE(id, 0u) << attr << "=" << value;
        event(id, "click");
    }
    // The sources of the scripts evaluated so far (fire and forget or not).
    std::vector<std::string> scripts() const {
        std::vector<std::string> out;
        for (const Json& m : page.messages)
            if (m["t"] == "eval") out.push_back(m["src"].get<std::string>());
        return out;
    }
};

}  // namespace kiv::player::testing
