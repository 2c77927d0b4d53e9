#include <gtest/gtest.h>

#include "actions.hpp"
#include "exam_loop.hpp"
#include "kiv/engine/saved_session.hpp"
#include "kiv/ui/base64.hpp"
#include "screens/screens.hpp"
#include "sessions.hpp"

namespace {

using namespace kiv::player;

TEST(ParseTick, DecimalSecondsOnly) {
    EXPECT_EQ(parse_tick("tick:5"), 5u);
    EXPECT_EQ(parse_tick("tick:+5"), 5u);
    EXPECT_EQ(parse_tick("tick:4294967295"), 4294967295u);
    for (const char* bad :
         {"tick:", "tick:-5", "tick: 5", "tick:4294967296", "tick:5x", "tock:5", "tick", "k:5"})
        EXPECT_EQ(parse_tick(bad), std::nullopt) << bad;
}

TEST(StoredSessions, UnfinishedOfThisPackageOnly) {
    kiv::format::PackageId id{};
    id[0] = 7;
    kiv::engine::ExamSession open;
    open.package_id = id;
    open.name = "Ana";
    kiv::engine::ExamSession done = open;
    done.finished = true;
    kiv::engine::ExamSession other = open;
    other.package_id[0] = 8;
    const auto b64 = [](const kiv::engine::ExamSession& s) {
        return kiv::ui::base64_encode(kiv::engine::encode_session(s));
    };
    EXPECT_FALSE(has_unfinished_session({}, id));
    EXPECT_FALSE(has_unfinished_session(
        {"not base64!", kiv::ui::base64_encode(std::vector<std::uint8_t>{1, 2, 3})}, id));
    EXPECT_FALSE(has_unfinished_session({b64(done), b64(other)}, id));
    std::string cut = b64(open);
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(has_unfinished_session({cut}, id));
    EXPECT_TRUE(has_unfinished_session({"junk", b64(done), b64(open)}, id));
}

TEST(CopyFileName, NameOrDefault) {
    EXPECT_EQ(copy_file_name(std::nullopt), "copy.kivres");
    kiv::engine::ExamSession s;
    s.name = "Éva Noël";
    EXPECT_EQ(copy_file_name(s), "Éva Noël.kivres");
}

TEST(FormatCost, ThreeDecimalsTrimmed) {
    EXPECT_EQ(format_cost(0.25f, "."), "0.25");
    EXPECT_EQ(format_cost(0.25f, ","), "0,25");
    EXPECT_EQ(format_cost(1.0f, "."), "1");
    EXPECT_EQ(format_cost(2.0f / 3.0f, "."), "0.667");
    EXPECT_EQ(format_cost(20.0f / 3.0f, ","), "6,667");
    EXPECT_EQ(format_cost(0.0f, "."), "0");
}

}  // namespace
