#include "kiv/ui/store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;
using kiv::ui::Store;
using kiv::ui::StoreError;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

struct StoreTest : ::testing::Test {
    fs::path root;
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "kiv-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
    }
    void TearDown() override { fs::remove_all(root); }
    std::shared_ptr<Store> open(const std::string& program = "kiv-player") {
        auto s = Store::open(root / program, program);
        EXPECT_TRUE(s.has_value());
        return s ? *s : nullptr;
    }
};

TEST_F(StoreTest, KeepsValuesDurablyInPrivateFiles) {
    auto s = open();
    EXPECT_EQ(mode_of(s->folder()), 0700u);
    EXPECT_EQ(s->get("kiv-theme"), std::nullopt);
    ASSERT_TRUE(s->put_text("kiv-theme", "dark"));
    ASSERT_TRUE(s->put_text("kiv-theme", "light"));  // replaces
    ASSERT_TRUE(s->put_text("kiv-session-ab-cd", "QUJD"));
    EXPECT_EQ(s->get_text("kiv-theme"), "light");
    EXPECT_EQ(mode_of(s->file_of("kiv-theme")), 0600u);
    EXPECT_EQ(s->keys(), (std::vector<std::string>{"kiv-session-ab-cd", "kiv-theme"}));

    // A stored empty value does not exist; removing an absent key succeeds.
    ASSERT_TRUE(s->put_text("kiv-theme", ""));
    EXPECT_EQ(s->get("kiv-theme"), std::nullopt);
    EXPECT_TRUE(s->remove("kiv-theme"));
    EXPECT_TRUE(s->remove("kiv-session-ab-cd"));
    EXPECT_TRUE(s->keys().empty());

    // Another opening of the same folder (the program started again) reads
    // what was written, and a folder left too open is closed again.
    ASSERT_TRUE(s->put_text("current", "draft"));
    ::chmod(s->folder().c_str(), 0755);
    s.reset();  // the first run ended
    auto again = open();
    EXPECT_EQ(again->get_text("current"), "draft");
    EXPECT_EQ(mode_of(again->folder()), 0700u);
}

TEST_F(StoreTest, ATornOrForeignFileReadsAsAbsent) {
    auto s = open();
    const Bytes value = bytes_of("a value long enough to be cut in several places");
    const Bytes good = Store::encode(value);
    auto flipped = [&](std::size_t at) {
        Bytes b = good;
        b[at] ^= 0x01;
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty file", {}},
        {"header only", Bytes(good.begin(), good.begin() + Store::HEADER_BYTES)},
        {"cut in the header", Bytes(good.begin(), good.begin() + 11)},
        {"cut in the value", Bytes(good.begin(), good.end() - 7)},
        {"one byte short", Bytes(good.begin(), good.end() - 1)},
        {"a byte too many", [&] { Bytes b = good; b.push_back(0); return b; }()},
        {"value altered", flipped(Store::HEADER_BYTES + 3)},
        {"checksum altered", flipped(17)},
        {"length altered", flipped(8)},
        {"magic altered", flipped(0)},
        {"the value without its header", value},
        {"garbage", Bytes(200, 0xA5)},
    };
    for (const Case& c : cases) {
        write_file(s->file_of("current"), c.file);
        EXPECT_EQ(s->get("current"), std::nullopt) << c.what;
        // What is there can still be kept aside, as it is.
        EXPECT_EQ(s->get_damaged("current"), c.file.empty() ? std::nullopt : std::optional(c.file)) << c.what;
    }
    write_file(s->file_of("current"), good);
    EXPECT_EQ(s->get("current"), value);
    EXPECT_EQ(s->get_damaged("current"), std::nullopt);
    EXPECT_EQ(s->get_damaged("absent"), std::nullopt);
}

TEST_F(StoreTest, ACrashBeforeTheRenameLeavesTheOldValue) {
    auto s = open();
    ASSERT_TRUE(s->put_text("kiv-session-ab-cd", "b2xk"));
    // The new value was written to its temporary file, whole or in part, and
    // the program died before the rename: the key still reads the old value.
    const Bytes next = Store::encode(bytes_of("bmV3"));
    write_file(s->folder() / ".tmp-Ab12Cd", next);
    write_file(s->folder() / ".tmp-Ef34Gh", Bytes(next.begin(), next.begin() + 9));
    EXPECT_EQ(s->get_text("kiv-session-ab-cd"), "b2xk");
    EXPECT_EQ(s->keys(), std::vector<std::string>{"kiv-session-ab-cd"});
    // The next start clears what the crash left and keeps the value.
    s.reset();
    auto again = open();
    EXPECT_EQ(again->get_text("kiv-session-ab-cd"), "b2xk");
    EXPECT_FALSE(fs::exists(again->folder() / ".tmp-Ab12Cd"));
    EXPECT_FALSE(fs::exists(again->folder() / ".tmp-Ef34Gh"));
    // A write that fails (the folder cannot take files) keeps the old value.
    ::chmod(again->folder().c_str(), 0500);
    if (!again->put_text("kiv-session-ab-cd", "bmV3")) {
        EXPECT_EQ(again->get_text("kiv-session-ab-cd"), "b2xk");
    }
    ::chmod(again->folder().c_str(), 0700);
}

TEST_F(StoreTest, TheCharacterRuleDecidesTheKeys) {
    auto s = open();
    const char* refused[] = {"", "a value", "it's", "back\\slash", "\xC3\xA9", "k'); alert(1); ('", "tab\t",
                             "semi;colon", "per%cent"};
    for (const char* k : refused) {
        EXPECT_FALSE(Store::key_allowed(k)) << k;
        EXPECT_FALSE(s->put_text(k, "v")) << k;
        EXPECT_EQ(s->get(k), std::nullopt) << k;
    }
    EXPECT_FALSE(s->put_text(std::string("nul\0byte", 8), "v"));
    EXPECT_TRUE(s->keys().empty());

    // Every allowed sign, and keys that look like paths: each is a plain file
    // of the folder, never one outside it, a hidden one or another key's.
    const char* allowed[] = {"ab+/09=_.-", "../escape", "..", ".", "/", "a/b", "a%2Fb-not-a-key-char", ".hidden"};
    int n = 0;
    for (const char* k : allowed) {
        if (!Store::key_allowed(k)) continue;
        ASSERT_TRUE(s->put_text(k, "v" + std::to_string(n++))) << k;
        EXPECT_EQ(s->file_of(k).parent_path(), s->folder()) << k;
    }
    n = 0;
    for (const char* k : allowed) {
        if (Store::key_allowed(k)) {
            EXPECT_EQ(s->get_text(k), "v" + std::to_string(n++)) << k;
        }
    }
    EXPECT_FALSE(fs::exists(root / "kiv-player" / ".." / "escape"));
    EXPECT_FALSE(fs::exists(root / "escape"));
    std::vector<std::string> keys = s->keys();
    EXPECT_EQ(keys, (std::vector<std::string>{".", "..", "../escape", ".hidden", "/", "a/b", "ab+/09=_.-"}));
}

TEST_F(StoreTest, TwoProgramsNeverShareAFolder) {
    auto player = open("kiv-player");
    auto studio = open("kiv-studio");
    ASSERT_TRUE(player->put_text("kiv-theme", "light"));
    EXPECT_NE(player->folder(), studio->folder());
    EXPECT_EQ(studio->get("kiv-theme"), std::nullopt);
    // The studio pointed at the player's folder is refused, and the other way.
    EXPECT_EQ(Store::open(player->folder(), "kiv-studio").error(), StoreError::OtherProgram);
    EXPECT_EQ(Store::open(studio->folder(), "kiv-player").error(), StoreError::OtherProgram);
    const fs::path player_folder = player->folder();
    player.reset();
    EXPECT_TRUE(Store::open(player_folder, "kiv-player").has_value());
    // A file in the folder's place is no folder.
    write_file(root / "plain", {1});
    EXPECT_EQ(Store::open(root / "plain", "kiv-player").error(), StoreError::CannotCreate);
}

TEST(StoreFolder, TheUserDataFolderOfEachProgram) {
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const std::string saved_xdg = old_xdg ? old_xdg : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    struct Case {
        const char* xdg;  // null: unset
        fs::path want;
    } cases[] = {
        {"/data/x", "/data/x/kiv-player"},
        {nullptr, fs::path(home) / ".local/share/kiv-player"},
        {"", fs::path(home) / ".local/share/kiv-player"},
        {"relative/x", fs::path(home) / ".local/share/kiv-player"},  // not absolute: ignored
    };
    for (const Case& c : cases) {
        if (c.xdg)
            ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(Store::data_folder("kiv-player"), c.want) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_NE(Store::data_folder("kiv-player"), Store::data_folder("kiv-studio"));
    }
    if (old_xdg)
        ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST_F(StoreTest, WritesFromSeveralThreadsStayWhole) {
    auto s = open("kiv-studio");
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([s, t] {
            const Bytes value(4096 + t, static_cast<std::uint8_t>(t));
            for (int i = 0; i < 5; ++i) {
                EXPECT_TRUE(s->put("current", value));
                EXPECT_TRUE(s->put("aside-" + std::to_string(t), value));
            }
        });
    for (auto& th : threads) th.join();
    const auto last = s->get("current");
    ASSERT_TRUE(last.has_value());
    const std::size_t t = last->size() - 4096;
    ASSERT_LT(t, 6u);
    EXPECT_EQ(*last, Bytes(4096 + t, static_cast<std::uint8_t>(t)));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s->get("aside-" + std::to_string(i))->size(), 4096u + i);
    for (const auto& e : fs::directory_iterator(s->folder()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".tmp-")) << e.path();
}

}  // namespace

// A program holding a store in another process: it opens the folder, says
// so through a pipe, and waits there until it is killed.
struct Holder {
    pid_t pid = -1;
    int to_parent[2] = {-1, -1};

    bool start(const fs::path& folder, const std::string& program) {
        if (::pipe(to_parent) != 0) return false;
        pid = ::fork();
        if (pid == 0) {
            ::close(to_parent[0]);
            auto s = Store::open(folder, program);
            const char said = s ? 'y' : 'n';
            if (::write(to_parent[1], &said, 1) != 1) ::_exit(2);
            for (;;) ::pause();
        }
        ::close(to_parent[1]);
        char said = 0;
        return pid > 0 && ::read(to_parent[0], &said, 1) == 1 && said == 'y';
    }
    void end() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(to_parent[0]);
        pid = -1;
    }
    ~Holder() { end(); }
};

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(StoreTest, OneRunningProgramHoldsAFolder) {
    const fs::path folder = root / "kiv-player";
    {
        auto first = open();
        ASSERT_TRUE(first->put_text("kiv-theme", "dark"));
    }
    Holder holder;
    ASSERT_TRUE(holder.start(folder, "kiv-player"));
    // The holder is writing a value at this moment: its temporary file.
    write_file(folder / ".tmp-Wr1tng", Store::encode(bytes_of("half")));
    const auto before = names_in(folder);

    // A second start is refused, clears nothing and writes nothing.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Store::open(folder, "kiv-player").error(), StoreError::InUse);
    EXPECT_EQ(names_in(folder), before);
    EXPECT_EQ(read_file(folder / ".tmp-Wr1tng"), Store::encode(bytes_of("half")));
    // Another program's folder is still named as such.
    EXPECT_EQ(Store::open(folder, "kiv-studio").error(), StoreError::OtherProgram);

    // Once the holder is gone, however it ended, the next start takes the
    // folder, reads what was kept and clears what was left half written.
    holder.end();
    auto next = Store::open(folder, "kiv-player");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ((*next)->get_text("kiv-theme"), "dark");
    EXPECT_FALSE(fs::exists(folder / ".tmp-Wr1tng"));
    EXPECT_EQ((*next)->keys(), std::vector<std::string>{"kiv-theme"});
    // In one process too, a second store of the folder waits for the first.
    EXPECT_EQ(Store::open(folder, "kiv-player").error(), StoreError::InUse);
    next->reset();
    EXPECT_TRUE(Store::open(folder, "kiv-player").has_value());
}

TEST_F(StoreTest, KeysOfAnyLengthAreKept) {
    auto s = open();
    // Session keys as the player makes them: a prefix and the name in hex,
    // so a name of n letters is a key of about 2n (Latin) or 4n (Cyrillic)
    // bytes; and keys whose escapes triple their names.
    struct Case {
        const char* what;
        std::string key;
    };
    const std::string hex_prefix = "kiv-session-00112233445566778899aabbccddeeff-";
    std::vector<Case> cases;
    for (std::size_t letters : {1, 100, 200, 1000}) {
        std::string latin = hex_prefix, cyrillic = hex_prefix;
        for (std::size_t i = 0; i < letters; ++i) latin += "41", cyrillic += "d090";
        cases.push_back({"latin", latin});
        cases.push_back({"cyrillic", cyrillic});
    }
    cases.push_back({"255 bytes, the longest plain name", std::string(255, 'k')});
    cases.push_back({"256 bytes", std::string(256, 'k')});
    cases.push_back({"slashes", "." + std::string(300, '/')});
    cases.push_back({"an escape at the cut", std::string(119, 'a') + std::string(200, '/')});
    cases.push_back({"same start, other end", std::string(256, 'k') + "2"});

    std::vector<std::string> want;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(Store::key_allowed(c.key)) << c.what;
        ASSERT_TRUE(s->put_text(c.key, "v" + std::to_string(i))) << c.what << " " << c.key.size();
        const std::string name = s->file_of(c.key).filename().string();
        EXPECT_LE(name.size(), 255u) << c.what;
        EXPECT_EQ(s->file_of(c.key).parent_path(), s->folder()) << c.what;
        EXPECT_NE(name.front(), '.') << c.what;
        // A readable start.
        if (c.key.front() != '.' && c.key.front() != '/') {
            EXPECT_EQ(name.substr(0, 8), c.key.substr(0, 8)) << c.what;
        }
        want.push_back(c.key);
    }
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(s->get_text(cases[i].key), "v" + std::to_string(i)) << cases[i].what;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(s->keys(), want);

    // A short key's file is what it always was: the key as its name, the
    // value as encode() makes it, so stored files of earlier runs read.
    EXPECT_EQ(s->file_of(std::string(255, 'k')).filename().string(), std::string(255, 'k'));
    EXPECT_EQ(read_file(s->file_of(std::string(255, 'k'))), Store::encode(bytes_of("v8")));

    // A long key's file that holds another key, or is torn, reads as absent
    // and is kept aside as it is; keys() gives no key its file does not hold.
    const std::string& long_key = cases[7].key;  // 1000 Cyrillic letters
    const std::string& other = cases[6].key;
    const Bytes good = read_file(s->file_of(long_key));
    write_file(s->file_of(long_key), read_file(s->file_of(other)));
    EXPECT_EQ(s->get(long_key), std::nullopt);
    EXPECT_EQ(s->get_damaged(long_key), read_file(s->file_of(other)));
    EXPECT_EQ(s->keys().size(), want.size() - 1);
    for (std::size_t cut : {std::size_t{5}, std::size_t{100}, good.size() - 1}) {
        write_file(s->file_of(long_key), Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_EQ(s->get(long_key), std::nullopt) << cut;
    }
    write_file(s->file_of(long_key), good);
    EXPECT_EQ(s->get_text(long_key), "v7");

    // Removed like any other key.
    for (const Case& c : cases) EXPECT_TRUE(s->remove(c.key)) << c.what;
    EXPECT_TRUE(s->keys().empty());
}
