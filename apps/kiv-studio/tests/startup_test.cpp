// Start-up with what the store may hold under "current": nothing, a draft, a
// damaged file, an empty file or a folder. None of them may start a new
// paper without a word.
#include "startup/startup.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <kiv/edit/paper.hpp>

#include "app.hpp"
#include "page_model.hpp"
#include "platform/bridges.hpp"

namespace {

namespace fs = std::filesystem;
using namespace kiv;

// A store in a fresh folder, removed with it.
struct TempStore {
    std::shared_ptr<ui::Store> store;
    TempStore() {
        std::string tmpl = (fs::temp_directory_path() / "kiv-startup-XXXXXX").string();
        EXPECT_NE(::mkdtemp(tmpl.data()), nullptr);
        store = ui::Store::open(tmpl, "kiv-test").value();
    }
    ~TempStore() { fs::remove_all(store->folder()); }
};

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder where the draft's file goes, holding a file of its own.
void make_folder_entry(const ui::Store& store) {
    fs::create_directory(store.file_of(studio::KEY_CURRENT));
    write_file(store.file_of(studio::KEY_CURRENT) / "note.txt", "kept");
}

TEST(StoredDraft, EveryEntryThatGivesNoDraftIsReportedAsUnreadable) {
    {
        TempStore t;
        const auto read = studio::read_stored_draft(*t.store);
        EXPECT_FALSE(read.loaded);
        EXPECT_FALSE(read.unreadable) << "nothing stored is no fault";
    }
    {
        TempStore t;
        ASSERT_TRUE(studio::store_draft(*t.store, edit::new_paper("Stored", "en")));
        const auto read = studio::read_stored_draft(*t.store);
        ASSERT_TRUE(read.loaded);
        EXPECT_EQ(read.loaded->draft.paper.title, "Stored");
    }
    {
        TempStore t;
        write_file(t.store->file_of(studio::KEY_CURRENT), "PK\x03\x04 broken");
        const auto read = studio::read_stored_draft(*t.store);
        ASSERT_TRUE(read.unreadable);
        EXPECT_EQ(std::string(read.unreadable->begin(), read.unreadable->end()), "PK\x03\x04 broken");
    }
    {
        TempStore t;
        write_file(t.store->file_of(studio::KEY_CURRENT), "");
        const auto read = studio::read_stored_draft(*t.store);
        EXPECT_FALSE(read.loaded);
        ASSERT_TRUE(read.unreadable) << "an empty draft file";
        EXPECT_TRUE(read.unreadable->empty());
    }
}

// A folder can be neither read nor written over: it goes aside whole, under a
// name that takes nothing else's place, and the draft can be stored again.
TEST(StoredDraft, AFolderEntryIsMovedAsideWholeAndTheDraftStoredAgain) {
    TempStore t;
    const ui::Store& store = *t.store;
    for (const char* aside : {"current.aside", "current.aside-2"}) {
        make_folder_entry(store);
        ASSERT_FALSE(studio::store_draft(store, edit::new_paper("Blocked", "en")));
        const auto read = studio::read_stored_draft(store);
        EXPECT_FALSE(read.loaded);
        ASSERT_TRUE(read.unreadable) << aside;
        EXPECT_TRUE(read.unreadable->empty());
        EXPECT_FALSE(fs::exists(store.file_of(studio::KEY_CURRENT)));
        std::ifstream note(store.file_of(aside) / "note.txt");
        std::string kept;
        note >> kept;
        EXPECT_EQ(kept, "kept") << aside;
        ASSERT_TRUE(studio::store_draft(store, edit::new_paper("Again", "en")));
        EXPECT_EQ(studio::read_stored_draft(store).loaded->draft.paper.title, "Again");
        fs::remove(store.file_of(studio::KEY_CURRENT));
    }
}

// Answers the last script the page was asked to evaluate that reads `part`.
bool answer_eval(ui::Runtime& rt, const ui::testing::PageModel& page, std::string_view part,
                 const ui::Json& value) {
    for (auto it = page.messages.rbegin(); it != page.messages.rend(); ++it) {
        if ((*it)["t"] == "eval" && (*it)["id"] != 0 &&
            (*it)["src"].get<std::string>().find(part) != std::string::npos) {
            ui::Json done = {{"t", "done"}, {"id", (*it)["id"]}, {"ok", true}, {"value", value}};
            rt.page_message(done.dump());
            return true;
        }
    }
    return false;
}

// The whole start-up, in English, over a store prepared by `prepare`: the
// status line it ends with.
std::string status_line_after_start(void (*prepare)(const ui::Store&)) {
    ui::testing::PageModel page;
    prepare(*page.store());
    ui::Runtime rt{&studio::StudioApp};
    rt.attach(&page);
    rt.page_ready();
    rt.flush();
    EXPECT_TRUE(answer_eval(rt, page, "get('lang')", "en"));
    const std::string unreadable(studio::texts_for(studio::Lang::En)[255]);
    // The stored draft is read on the store's thread.
    for (int i = 0; i < 10000; ++i) {
        const auto line = page.find("class", "status-line");
        if (line != 0 && page.html_of_id(line).find(unreadable) != std::string::npos) break;
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
        rt.flush();
    }
    const auto line = page.find("class", "status-line");
    return line == 0 ? std::string() : page.html_of_id(line);
}

TEST(StudioStartup, AnEmptyDraftOrAFolderEntryIsReportedAndOfferedAsTheUnreadableDraft) {
    const studio::Texts& texts = studio::texts_for(studio::Lang::En);
    const std::string empty = status_line_after_start(
        [](const ui::Store& store) { write_file(store.file_of(studio::KEY_CURRENT), ""); });
    EXPECT_NE(empty.find(texts[255]), std::string::npos) << empty;
    EXPECT_NE(empty.find(texts[256]), std::string::npos) << empty;
    const std::string folder = status_line_after_start(&make_folder_entry);
    EXPECT_NE(folder.find(texts[255]), std::string::npos) << folder;
    EXPECT_NE(folder.find(texts[256]), std::string::npos) << folder;
}

}  // namespace
