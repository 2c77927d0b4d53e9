/*
 * Checks the player's file names, media types, storage keys, local storage and file saving. The
 * pure functions run through tables of input and expected output. Storage and saving need a
 * TestPage: it attaches a runtime to a page model, whose store, recorded saves and evaluated
 * scripts the tests then inspect. Saving is asynchronous, so its tasks are spawned first, the main
 * loop is drained, and only then are the results read.
 */
#include "kiv/player/storage.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "kiv/ui/task.hpp"
#include "test_page.hpp"

namespace {

using namespace kiv::player;
using kiv::player::testing::TestPage;

// One output character stands for one input character, not one byte: the two-byte É becomes a
// single E. A letter without a fold in the table gives one underscore, so "Straße æœ" ends as
// "Stra_e___": ß, the space, æ and œ each give one. Ø folds to O, while Ł does not fold to L.
TEST(FileNameForm, FoldsAndReplacesOneCharacterPerCharacter) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Élodie Dupré.kivres", "Elodie_Dupre.kivres"},
        {"Zoë O'Neil", "Zoe_O_Neil"},
        {"Łukasz", "_ukasz"},
        {"e\xCC\x81", "e_"},  // e and a combining acute accent
        {"Éva Noël.kivres", "Eva_Noel.kivres"},
        {"Ÿves Šimon Žak ýÿšž", "Yves_Simon_Zak_yysz"},
        {"a/b\\c:d\"e", "a_b_c_d_e"},
        {"Straße æœ", "Stra_e___"},
        {"ÀÅĂçČÈĘìĪñŃòØōùŮ", "AAAcCEEiInNoOouU"},
        {"", ""},
        {"  .x_y-z", "__.x_y-z"},
        {"\xFF", "_"},  // a byte that is no character
    };
    for (const Case& c : cases) EXPECT_EQ(file_name_form(c.in), c.out) << c.in;
}

// Only the text after the last dot counts, in either case. "a.png.exe" is therefore looked up as
// exe and gets the general binary type, as do a name without a dot and one ending in a dot.
TEST(MimeForExtension, Table) {
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {{"media/Photo.JPG", "image/jpeg"},
                 {"media/clip.webm", "video/webm"},
                 {"media/voice.weba", "audio/webm"},
                 {"media/readme", "application/octet-stream"},
                 {"media/x.", "application/octet-stream"},
                 {"a.svg", "image/svg+xml"},
                 {"a.OPUS", "audio/ogg"},
                 {"a.mov", "video/quicktime"},
                 {"a.tar.gz", "application/octet-stream"},
                 {"a.png.exe", "application/octet-stream"},
                 {"b.m4a", "audio/mp4"},
                 {"c.avif", "image/avif"}};
    for (const Case& c : cases) EXPECT_EQ(mime_for_extension(c.name), c.type) << c.name;
    // Registered media are served with the type of their name, from the
    // caller's own bytes.
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
    const kiv::ui::MediaRef ref = register_media_file("m/a.png", bytes);
    const auto served = kiv::ui::find_media(ref.address());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->mime, "image/png");
    // Pointers are compared, not contents, so a registration that copied the three bytes would
    // fail here.
    EXPECT_EQ(served->bytes.get(), bytes.get());
}

TEST(StorageKeys, HexAndSessionKey) {
    EXPECT_EQ(hex_encode({}), "");
    const std::uint8_t b[] = {0x00, 0x0f, 0xab, 0xff};
    EXPECT_EQ(hex_encode(b), "000fabff");
    kiv::format::PackageId id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(i);
    // The sixteen id bytes 0 to 15 give 32 hex digits. The name is put in upper case before it is
    // encoded: "Ana" becomes "ANA", whose bytes are 41 4e 41.
    EXPECT_EQ(session_storage_key(id, "Ana"), "kiv-session-000102030405060708090a0b0c0d0e0f-414e41");
    EXPECT_EQ(session_storage_key(id, "ana"), session_storage_key(id, "ANA"));
    // Upper-casing turns ß into SS, so both spellings reach the same key. A mapping of one
    // character to one character would separate them.
    EXPECT_EQ(session_storage_key(id, "Straße"), session_storage_key(id, "STRASSE"));
    // The name enters the key as hex digits, so its accents, quotes and spaces cannot make the key
    // unstorable.
    EXPECT_TRUE(storable(session_storage_key(id, "Émile O'Brien \"x\"")));
}

TEST(Storage, WritersKeepOnlyStorableKeysAndValues) {
    TestPage p([] { return kiv::ui::div(); });
    const auto store = p.page.store();
    // This value must survive the refused writes below, which shows that a refusal leaves the
    // entry alone instead of clearing it.
    EXPECT_TRUE(local_storage_set("kiv-x", "old"));
    struct Refused {
        const char* key;
        const char* value;
    } refused[] = {
        {"kiv-x", "a value"},         // a space
        {"kiv-x", "it's"},            // a quote
        {"kiv-x", "back\\slash"},
        {"kiv-x", "é"},               // non-ASCII
        {"k'); alert(1); ('", "v"},
        {"no way", "v"},
    };
    for (const Refused& r : refused) EXPECT_FALSE(local_storage_set(r.key, r.value)) << r.key << " " << r.value;
    EXPECT_EQ(local_storage_get("kiv-x"), "old");  // the old value stays
    EXPECT_EQ(local_storage_get("no way"), std::nullopt);

    EXPECT_TRUE(local_storage_set("kiv-b64", "ab+/09=_.-"));  // every allowed sign
    // The stamp goes into a second entry, named after the key with "-at" added. Removing the key
    // below takes that entry away too.
    EXPECT_TRUE(local_storage_stamp("kiv-b64"));
    EXPECT_EQ(local_storage_get("kiv-b64"), "ab+/09=_.-");
    const auto stamp = local_storage_get("kiv-b64-at");
    ASSERT_TRUE(stamp.has_value());
    EXPECT_GT(std::stoll(*stamp), 1700000000);  // whole seconds since 1970
    // kiv-x is still stored at this point and is left out because it does not start with the
    // prefix.
    EXPECT_EQ(local_storage_keys("kiv-b"), (std::vector<std::string>{"kiv-b64", "kiv-b64-at"}));
    local_storage_remove("kiv-b64");
    local_storage_remove("no way");
    EXPECT_EQ(local_storage_get("kiv-b64"), std::nullopt);
    EXPECT_EQ(local_storage_get("kiv-b64-at"), std::nullopt);

    // An empty title leaves the marker ending with its dot; a bad key writes nothing.
    mark_in_progress("kiv-session-ab-cd", "");
    mark_in_progress("bad key", "t");
    EXPECT_EQ(local_storage_get("kiv-in-progress"), "kiv-session-ab-cd.");
    mark_in_progress("kiv-session-ab-cd", "Quiz");
    // The title is stored as Base64, which uses only storable signs: the bytes of "Quiz" give
    // UXVpeg==. The new marker replaces the former one.
    EXPECT_EQ(local_storage_get("kiv-in-progress"), "kiv-session-ab-cd.UXVpeg==");
    // A stored empty value reads as absent.
    EXPECT_TRUE(local_storage_set("kiv-x", ""));
    EXPECT_EQ(local_storage_get("kiv-x"), std::nullopt);
    // The marker is the one key left, so writing an empty value to kiv-x left no entry behind.
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"kiv-in-progress"}));
    EXPECT_TRUE(p.scripts().empty());  // nothing of it goes through the page
}

// The strings are taken by value because the coroutine can outlive the spawning statement, where
// references to temporaries would dangle. The vector behind the pointer must live until the task
// ends.
kiv::ui::Task<void> save_and_note(std::string name, std::string base64,
                                  std::vector<kiv::ui::SaveOutcome>* out) {
    out->push_back(co_await save_file_as(std::move(name), std::move(base64)));
}

TEST(SaveFileAs, ProposesTheSafeNameAndReportsTheOutcome) {
    std::vector<kiv::ui::SaveOutcome> outcomes;
    TestPage p([] { return kiv::ui::div(); });
    kiv::ui::spawn(&save_and_note, std::string("Éva Noël.kivres"), std::string("AQID"), &outcomes);
    kiv::ui::spawn(&save_and_note, std::string("empty"), std::string(""), &outcomes);
    kiv::ui::spawn(&save_and_note, std::string("bad"), std::string("not base64!"), &outcomes);
    // The answer changes between spawns, before the loop is drained. The expected outcomes
    // therefore need each save to meet its answer before the next assignment; otherwise the later
    // saves would all report Cancelled.
    p.page.save_answer = kiv::ui::SaveOutcome::Failed;
    kiv::ui::spawn(&save_and_note, std::string("x.md"), std::string("AA=="), &outcomes);
    p.page.save_answer = kiv::ui::SaveOutcome::Cancelled;
    kiv::ui::spawn(&save_and_note, std::string("y.md"), std::string("AA=="), &outcomes);
    kiv::ui::testing::drain();
    ASSERT_EQ(p.page.saved.size(), 4u);  // no dialog for what is not Base64
    EXPECT_EQ(p.page.saved[0].first, "Eva_Noel.kivres");
    EXPECT_EQ(p.page.saved[0].second, (std::vector<std::uint8_t>{1, 2, 3}));
    // Empty text is valid Base64 for zero bytes, so an empty file is still offered for saving,
    // unlike the malformed text of "bad".
    EXPECT_TRUE(p.page.saved[1].second.empty());
    using O = kiv::ui::SaveOutcome;
    EXPECT_EQ(outcomes, (std::vector<O>{O::Saved, O::Saved, O::Failed, O::Failed, O::Cancelled}));
    const auto s = p.scripts();
    // Two outcomes are Failed, but this alert may appear only once. The whole script source is
    // compared, so a change of wording fails here too.
    ASSERT_EQ(std::count(s.begin(), s.end(), "window.alert('The file could not be written there.');"), 1);
}

}  // namespace
