#include "kiv/format/pasted.hpp"

#include <gtest/gtest.h>

#include <random>

namespace kiv::format {
namespace {

const std::string kPaper = "---\ntitle: T\n---\n## Q q1\n```py\nx = 1\n```\n- [x] a\n";

TEST(PastedPaper, WholeTextAndFencedReply) {
    EXPECT_EQ(extract_pasted_paper(kPaper), kPaper);

    const std::string reply = "Here is your paper.\n\n```markdown\n" + kPaper + "```\nGood luck!\n";
    const auto got = extract_pasted_paper(reply);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, kPaper);  // the inner code fence does not close it
    // A slice of the given text, not a copy.
    EXPECT_EQ(got->data(), reply.data() + reply.find("---"));
}

TEST(PastedPaper, FenceForms) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::string tail = "```\nbye\n";
    const Case cases[] = {
        // Two backquotes, or a mixed run, are no fence: the paper runs to the end.
        {"hi\n``markdown\n" + kPaper + tail, kPaper + tail},
        {"hi\n`~~\n" + kPaper + tail, kPaper + tail},
        // Four backquotes: only a line of exactly four closes.
        {"````\n" + kPaper + "````\nbye\n", kPaper},
        {"  ~~~~ md  \n\n \n" + kPaper + "~~~~~\n", kPaper + "~~~~~\n"},
        {"~~~\n" + kPaper + "  ~~~  \nafter\n", kPaper},
        // Nothing closes: to the end; with an inner fence, that last fence line closes.
        {"```\n---\ntitle: T\n---\n## Q q\n", "---\ntitle: T\n---\n## Q q\n"},
        {"```\n" + kPaper, "---\ntitle: T\n---\n## Q q1\n```py\nx = 1\n"},
        // A sentence right above the header is not a fence.
        {"Paper:\n" + kPaper + tail, kPaper + tail},
        // Carriage returns: "---\r" is a dash line.
        {"```\r\n---\r\ntitle: T\r\n---\r\n```\r\n", "---\r\ntitle: T\r\n---\r\n"},
    };
    for (const Case& c : cases) {
        const auto got = extract_pasted_paper(c.text);
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(*got, c.expected) << c.text;
    }
}

TEST(PastedPaper, NoPaper) {
    for (std::string_view text :
         {"", "no dashes here", "---\nonly one\n", "  ---\ntitle: x\n  ---\n", "text\n ---\n---\n"}) {
        EXPECT_EQ(extract_pasted_paper(text), std::nullopt) << text;
    }
}

TEST(PastedPaper, FirstDashLineIsTheOnlyOpening) {
    // The first dash line opens even when a fence sits above a later one.
    const std::string text = "---\nintro\n```\n---\ntitle: T\n---\n```\n";
    EXPECT_EQ(extract_pasted_paper(text), text);
}

TEST(PastedPaper, RandomizedTextsGiveSlicesOfTheInput) {
    const std::string alphabet = "-`~\n \t\r#x\xC3\xA9\xFF";
    std::mt19937 rng(1112);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const std::size_t len = rng() % 80;
        for (std::size_t i = 0; i < len; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
        const auto got = extract_pasted_paper(text);
        if (!got) continue;
        ASSERT_GE(got->data(), text.data());
        ASSERT_LE(got->data() + got->size(), text.data() + text.size());
        ASSERT_TRUE(got->starts_with("---"));
    }
}

}  // namespace
}  // namespace kiv::format
