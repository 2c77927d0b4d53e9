// The publish screen's step lists and its result card's buttons.
#include <gtest/gtest.h>

#include "../correct/node_walk.hpp"
#include "publish/step_lists.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio::testing;

// Builds the step lists and buttons from the interface texts, renders them to HTML and compares
// the result with the same texts passed through the library's escaping. Escaping the expected text
// matters because a translation may hold characters that markup writes differently. Both lists
// have four items whether or not there is an opening code, and what changes is the item at index
// 2. The buttons are checked by their labels first and then by the callbacks they run.
std::string escaped(std::string_view text) {
    return ui::SafeMarkup::escaped(text).markup().str();
}

TEST(PublishSteps, TheOpeningCodeStepOnlyWithACode) {
    for (studio::Lang lang : {studio::Lang::En, studio::Lang::Fr}) {
        const studio::Texts& t = studio::texts_for(lang);
        const auto steps = studio::publish_steps(t);
        const auto with_code =
            studio::publish_step_items(steps, "my-paper.kivpack", std::string("ABCD-EFGH-JKMN"));
        // Stops the test here if the count is wrong, since the indexing below would read past the
        // end.
        ASSERT_EQ(with_code.size(), 4u);
        const std::string all = html(with_code);
        EXPECT_NE(all.find("my-paper.kivpack"), std::string::npos);
        EXPECT_NE(all.find(escaped(studio::fill_text(t[221], {{"file", "my-paper.kivpack"}}))),
                  std::string::npos);
        EXPECT_NE(all.find(escaped(t[223])), std::string::npos);

        // Without a code, item 2 renders as nothing instead of being left out, so the last step
        // keeps index 3, key "3" and the same HTML as with a code.
        const auto without = studio::publish_step_items(steps, "my-paper.kivpack", std::nullopt);
        ASSERT_EQ(without.size(), 4u);
        EXPECT_EQ(html({without[2]}), "") << "a placeholder that shows nothing";
        EXPECT_EQ(without[3].data().key.str(), "3") << "the others keep their places";
        EXPECT_EQ(html({without[3]}), html({with_code[3]}));
    }
}

// Unlike the publishing list, this one puts another sentence at index 2 when there is no code.
// Setting the code on the same summary switches that item to text 249.
TEST(RoomSheetSteps, TypeYourNameWithoutCode) {
    const studio::Texts& t = studio::texts_for(studio::Lang::Fr);
    publish::PublishSummary summary;
    const auto without = studio::room_sheet_step_items(studio::room_sheet_steps(t), summary, t[251]);
    ASSERT_EQ(without.size(), 4u);
    EXPECT_EQ(html({without[2]}), "<li>Saisissez votre nom.</li>");
    summary.opening_code = "ABCD-EFGH-JKMN";
    const auto with_code = studio::room_sheet_step_items(studio::room_sheet_steps(t), summary, t[251]);
    EXPECT_EQ(html({with_code[2]}), "<li>" + escaped(t[249]) + "</li>");
    EXPECT_EQ(html({with_code[1]}), "<li>" + escaped(t[248]) + "</li>");
}

TEST(ResultCard, PrintThenDownload) {
    const studio::Texts& t = studio::texts_for(studio::Lang::En);
    // Both callbacks write to one list, so its order shows that each button runs its own action,
    // print before download.
    std::vector<std::string> clicked;
    const auto buttons = studio::result_card_buttons(
        t, [&] { clicked.push_back("print"); }, [&] { clicked.push_back("download"); });
    ASSERT_EQ(buttons.size(), 2u);
    const std::string print = html({buttons[0]});
    EXPECT_NE(print.find("primary"), std::string::npos);
    EXPECT_NE(print.find("Print the room sheet"), std::string::npos);
    EXPECT_NE(html({buttons[1]}).find("Download the package again"), std::string::npos);
    click_all(buttons);
    EXPECT_EQ(clicked, (std::vector<std::string>{"print", "download"}));
}

}  // namespace
