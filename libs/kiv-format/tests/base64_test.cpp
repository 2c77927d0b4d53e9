#include "kiv/format/base64.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

using kiv::format::base64_decode;
using kiv::format::base64_encode;

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesTheRfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, coded] : cases) {
        EXPECT_EQ(base64_encode(bytes_of(plain)), coded) << plain;
        auto back = base64_decode(coded);
        ASSERT_TRUE(back) << coded;
        EXPECT_EQ(*back, bytes_of(plain));
    }
    const std::vector<std::uint8_t> high = {0xfb, 0xff, 0xbf};
    EXPECT_EQ(base64_encode(high), "+/+/");
}

TEST(Base64, ReaderToleratesSpaceAroundPaddingAndLeftoverBits) {
    const std::pair<const char*, const char*> cases[] = {
        {"  Zm9vYg==\n", "foob"},
        {"\t\r\nZm9vYmE=  ", "fooba"},
        {"\xc2\xa0Zm9v\xe2\x80\x83", "foo"},  // no-break space, em space
        {"Zm9vYg", "foob"},                   // padding removed
        {"Zm9vYg=====", "foob"},              // extra padding
        {"Zm9vYh==", "foob"},                 // leftover bits not zero
        {"Zm9vYmF=", "fooba"},
        {"Zm9vY", "foo"},                     // 4k+1 characters lose the last
        {"", ""},
        {"  ==  ", ""},
    };
    for (auto [coded, plain] : cases) {
        auto got = base64_decode(coded);
        ASSERT_TRUE(got) << coded;
        EXPECT_EQ(*got, bytes_of(plain)) << coded;
    }
}

TEST(Base64, ReaderRefusesCharactersInside) {
    for (const char* bad : {"Zm9v Yg==", "Zm9v\nYg==", "Zm=9v", "Zm9v-g==", "Zm9v_g==", "Zm9v*", "=Zm9v"}) {
        EXPECT_FALSE(base64_decode(bad)) << bad;
    }
}

TEST(Base64, RandomRoundTripsAndMutations) {
    std::mt19937 rng(20261221);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> data(rng() % 70);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        const std::string coded = base64_encode(data);
        ASSERT_EQ(coded.size() % 4, 0u);
        auto back = base64_decode(coded);
        ASSERT_TRUE(back);
        ASSERT_EQ(*back, data);
        if (coded.size() < 2) continue;
        // A character outside the alphabet anywhere before the padding fails.
        std::string broken = coded;
        broken[rng() % (coded.find('=') == std::string::npos ? coded.size() : coded.find('='))] = '.';
        EXPECT_FALSE(base64_decode(broken)) << broken;
    }
}

// The coder works on blocks of groups; a text of several blocks with one
// character outside the alphabet anywhere (first, last, at a block's edge)
// still fails whole, and long texts of every tail length read back.
TEST(Base64, LongTextsAcrossBlocks) {
    std::mt19937 rng(5);
    for (const std::size_t size : {255u, 256u, 257u, 258u, 767u, 768u, 769u, 3000u, 3001u, 3002u}) {
        std::vector<std::uint8_t> data(size);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        const std::string coded = base64_encode(data);
        auto back = base64_decode(coded);
        ASSERT_TRUE(back) << size;
        ASSERT_EQ(*back, data) << size;
        const std::size_t body = coded.find('=') == std::string::npos ? coded.size() : coded.find('=');
        for (const std::size_t at :
             {std::size_t(0), std::size_t(255), std::size_t(256), body / 2, body - 1}) {
            for (const char bad : {'.', '\0', '\x80', '\xff', ' ', '='}) {
                // (space is trimmed and '=' dropped at the ends)
                if ((bad == ' ' || bad == '=') && (at == 0 || at == body - 1)) continue;
                std::string broken = coded;
                broken[at] = bad;
                EXPECT_FALSE(base64_decode(broken)) << size << " at " << at << " byte " << int(bad);
            }
        }
        // Lone trailing characters: their bits are dropped, as for short texts.
        auto longer = base64_decode(coded.substr(0, body) + "Q");
        if (body % 4 == 0) {
            ASSERT_TRUE(longer);
            EXPECT_EQ(*longer, data);
        }
    }
}

}  // namespace
