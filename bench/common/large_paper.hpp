#pragma once
// A paper of 5,000 questions in 20 themes, as a large bank makes it: each
// question a statement with emphasis, four options with their explanations,
// a rule and a place to revise; every fifth statement holds a formula of its
// own and every tenth a code block. No media. The large publishing case.
#include <cstddef>
#include <string>

#include <kiv/edit/draft.hpp>

namespace kiv::bench {

constexpr std::size_t kLargeQuestions = 5000;

inline const edit::Draft& large_draft() {
    static const edit::Draft d = [] {
        edit::Draft out;
        format::Paper& p = out.paper;
        p.title = "Five thousand questions";
        const auto n = [](std::size_t i) { return std::to_string(i); };
        for (std::size_t t = 0; t < 20; ++t)
            p.themes.push_back({"theme-" + n(t), "Theme " + n(t), "Chapter " + n(t), ""});
        for (std::size_t i = 0; i < kLargeQuestions; ++i) {
            format::Question q;
            q.id = "q" + n(i + 1);
            q.theme_id = "theme-" + n(i % 20);
            std::string statement = "Which value of *x* makes the **statement " + n(i) + "** true?";
            if (i % 5 == 0) statement += " Use $x_{" + n(i) + "} = \\frac{" + n(i) + "}{2}$.";
            q.blocks.push_back(format::TextBlock{std::move(statement)});
            if (i % 10 == 0)
                q.blocks.push_back(format::CodeBlock{"python", {1}, "x = " + n(i) + "\nprint(x * 2)"});
            for (std::size_t o = 0; o < 4; ++o)
                q.options.push_back({q.id + "-o" + n(o + 1), n(i + o), "Because " + n(i + o) + " is what it gives.",
                                     o == i % 4});
            q.rule = "Move the constant to the other side.";
            q.review = "Chapter " + n(i % 20);
            q.seconds = 60;
            p.questions.push_back(std::move(q));
        }
        return out;
    }();
    return d;
}

}  // namespace kiv::bench
