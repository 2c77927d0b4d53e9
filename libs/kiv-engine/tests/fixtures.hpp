#pragma once
// Small papers for the engine's tests.
#include <initializer_list>
#include <string>
#include <vector>

#include "kiv/format/paper.hpp"
#include "kiv/format/records.hpp"

namespace kiv::engine::testing {

// A question "<id>" of theme `theme` with options "<id>-o1".. reading `texts`;
// the options listed in `correct` (numbers from 1) are marked correct.
inline kiv::format::Question question(const std::string& id, const std::string& theme,
                                      std::vector<std::string> texts,
                                      std::initializer_list<int> correct = {1}) {
    kiv::format::Question q;
    q.id = id;
    q.theme_id = theme;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        kiv::format::AnswerOption o;
        o.id = id + "-o" + std::to_string(i + 1);
        o.text = texts[i];
        for (int c : correct) o.correct = o.correct || c == static_cast<int>(i + 1);
        q.options.push_back(o);
    }
    return q;
}

inline kiv::format::Question four(const std::string& id, const std::string& theme = "",
                                  std::initializer_list<int> correct = {1}) {
    return question(id, theme, {"a", "b", "c", "d"}, correct);
}

inline kiv::format::PackageId package_id(std::uint8_t first = 0) {
    kiv::format::PackageId id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(first + i);
    return id;
}

}  // namespace kiv::engine::testing
