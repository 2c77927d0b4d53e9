#pragma once
// The items of the correction's lists, each drawn from the data it is given:
// a theme's bar, a theme to review first, a row of an answer with its
// explanation, an option of a reviewed question with its mark and tags, and
// the review list that holds the options and the two answer blocks. The
// studio's revision sheet draws its answers and themes with the same items.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kiv/player/texts.hpp"
#include "kiv/ui/node.hpp"

namespace kiv::player {

// "acquired", "fragile" or "relearn", with the level's label.
struct ThemeBarProps {
    std::string name;  // the theme's title, or its id when the paper has no such theme
    std::string level_label;
    std::uint32_t percent = 0;
    std::string level;
    bool operator==(const ThemeBarProps&) const = default;
};
// An li keyed by its running index: name, bar, "75 % (acquired)".
ui::Node ThemeBar(std::size_t index, ThemeBarProps props);

struct WeakThemeEntryProps {
    std::string title;
    std::string course;  // empty: the title alone, no arrow
    float rate = 0.0f;   // chooses and orders the entries; not shown
    bool operator==(const WeakThemeEntryProps&) const = default;
};
// An li keyed by its running index: the title in bold, then " → " and the course.
ui::Node WeakThemeEntry(std::size_t index, WeakThemeEntryProps props);

struct AnswerRowProps {
    ui::SafeMarkup option;       // rendered rich text
    ui::SafeMarkup explanation;  // empty: no explanation element
    bool operator==(const AnswerRowProps&) const = default;
};
// A div keyed by its running index: the option, then its explanation.
ui::Node AnswerRow(std::size_t index, AnswerRowProps props);

struct ReviewOptionRowProps {
    std::string id;
    ui::SafeMarkup option;
    bool correct = false;
    bool chosen = false;
    const PlayerTexts* texts = nullptr;
    bool operator==(const ReviewOptionRowProps&) const = default;
};
// An li keyed by the option id, "right", "wrong" or no class, with its mark
// (✓, ✗ or ·) and the right-answer and chosen tags.
ui::Node ReviewOptionRow(ReviewOptionRowProps props);

struct ReviewListProps {
    std::vector<ReviewOptionRowProps> options = {};  // in the order shown to the candidate
    std::vector<AnswerRowProps> mine = {};           // the candidate's answer; empty: "No answer."
    std::vector<AnswerRowProps> right = {};          // the right answer
    const PlayerTexts* texts = nullptr;
    bool operator==(const ReviewListProps&) const = default;
};
// The options in ul.review-options, then the two answer blocks.
ui::Node ReviewList(ReviewListProps props);

}  // namespace kiv::player
