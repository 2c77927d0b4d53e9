#include "startup/startup.hpp"

#include <filesystem>

#include <kiv/demo/recognise.hpp>
#include <kiv/edit/bundle.hpp>
#include <kiv/edit/paper.hpp>
#include <kiv/format/base64.hpp>
#include <kiv/format/text.hpp>
#include <kiv/player/storage.hpp>
#include <kiv/player/theme_switch.hpp>
#include <kiv/ui/eval.hpp>
#include <kiv/ui/store.hpp>

#include "files/save.hpp"
#include "platform/bridges.hpp"
#include "publish/background.hpp"
#include "tour/sample_class.hpp"

namespace kiv::studio {

namespace {

ui::Task<std::optional<ui::Json>> evaluate(std::string script) {
    ui::Eval e = ui::eval(script);
    auto r = co_await e.join();
    if (!r) co_return std::nullopt;
    co_return std::move(*r);
}

ui::Task<std::string> text_of(std::string script) {
    auto r = co_await evaluate(std::move(script));
    co_return r && r->is_string() ? r->get<std::string>() : std::string();
}

ui::Task<std::string> pick_language_tag() {
    auto tag = co_await text_of("return new URLSearchParams(location.search).get('lang') || '';");
    if (!tag.empty()) co_return tag;
    auto browser = co_await evaluate("return navigator.language || 'en';");
    co_return browser && browser->is_string() ? browser->get<std::string>() : std::string("en");
}

using Bytes = std::vector<std::uint8_t>;

// Read and opened on the store's thread: the page keeps painting meanwhile.
OffThread<StoredDraft> restoring(std::shared_ptr<ui::Store> store) {
    return off_thread<StoredDraft>([store = std::move(store)] { return read_stored_draft(*store); }, Lane::Store);
}

// The bundle is built and stored on the store's thread, from a copy of the
// draft taken in the turn that read its revision.
OffThread<bool> storing(std::shared_ptr<ui::Store> store, edit::Draft draft) {
    return off_thread<bool>([store = std::move(store), draft = std::move(draft)] { return store_draft(*store, draft); },
                            Lane::Store);
}

ui::Task<std::optional<edit::LoadedDraft>> restore_draft(StartupSignals s, const Texts& texts,
                                                         std::optional<Bytes>& unreadable) {
    auto store = ui::store();
    if (!store) co_return std::nullopt;
    // A large draft takes a noticeable time to read: the status line says so.
    const bool large = stored_size(KEY_CURRENT) > LARGE_DRAFT_BYTES;
    if (large) s.notice.set(std::string(texts[TEXT_RESTORING_DRAFT]));
    StoredDraft stored = co_await restoring(std::move(store));
    if (large) s.notice.set(std::nullopt);
    unreadable = std::move(stored.unreadable);
    co_return std::move(stored.loaded);
}

constexpr const char* open_key_script = R"(
const q = new URLSearchParams(location.search);
const v = q.get('open');
if (!v) return '';
q.delete('open');
const s = q.toString();
history.replaceState(history.state, '', location.pathname + (s ? '?' + s : '') + location.hash);
try {
  const u = new URL(v, location.href);
  return u.origin === location.origin ? u.pathname : '-';
} catch (e) { return '-'; }
)";

constexpr const char* fetch_script = R"(
const path = await kiv.recv();
try {
  const r = await fetch(path);
  if (!r.ok) return '';
  const b = new Uint8Array(await r.arrayBuffer());
  let s = '';
  for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));
  return btoa(s);
} catch (e) { return ''; }
)";

ui::Task<void> open_linked_paper(StartupSignals s, Lang lang) {
    const Texts& texts = texts_for(lang);
    auto path = co_await evaluate(open_key_script);
    if (!path || !path->is_string() || path->get<std::string>().empty()) co_return;
    const std::string p = path->get<std::string>();
    if (!is_open_path(p)) {
        s.notice.set(std::string(texts[47]));
        co_return;
    }
    ui::Eval fetch = ui::eval(fetch_script);
    fetch.send(p);
    auto body = co_await fetch.join();
    std::optional<std::vector<std::uint8_t>> bytes;
    if (body && body->is_string()) bytes = format::base64_decode(body->get<std::string>());
    if (!bytes || bytes->empty()) {
        s.notice.set(std::string(texts[47]));
        co_return;
    }
    co_await import_file(p.substr(p.rfind('/') + 1), std::move(*bytes), s.work, s.notice, lang);
}

// Stores the draft whenever the revision moved, for the rest of the run. A
// store that fails says so on the status line until the next one succeeds.
// While an unreadable stored draft could not be kept elsewhere, "current"
// is never overwritten.
ui::Task<void> autosave_loop(StartupSignals s, std::uint64_t last_saved, std::optional<Bytes> unkept) {
    for (;;) {
        co_await ui::sleep(AUTOSAVE_PERIOD_MS);
        if (unkept) {
            if (!co_await put_stored_bytes(KEY_UNREADABLE, *unkept)) {
                if (s.work.peek().revision != last_saved) s.saved.set(DraftStored::Failed);
                continue;
            }
            unkept.reset();
        }
        const WorkState& w = s.work.peek();
        const auto revision = w.revision;
        if (revision == last_saved) continue;
        auto store = ui::store();
        if (!store) {
            s.saved.set(DraftStored::Failed);
            continue;
        }
        // "Saved on this computer" only once the bundle is on disk.
        const bool stored = co_await storing(std::move(store), w.draft);
        if (stored) last_saved = revision;
        s.saved.set(stored ? DraftStored::Saved : DraftStored::Failed);
    }
}

// Moves an entry that is not a file out of the way of the draft's file.
void move_aside(const ui::Store& store, const std::string& key) {
    const std::filesystem::path entry = store.file_of(key);
    for (int n = 1; n < 100; ++n) {
        const std::string aside = key + ".aside" + (n == 1 ? std::string() : "-" + std::to_string(n));
        std::error_code ec;
        const auto taken = std::filesystem::symlink_status(store.file_of(aside), ec).type();
        if (taken != std::filesystem::file_type::not_found) continue;
        std::filesystem::rename(entry, store.file_of(aside), ec);
        return;
    }
}

}  // namespace

StoredDraft read_stored_draft(const ui::Store& store) {
    StoredDraft out;
    auto bytes = store.get(KEY_CURRENT);
    if (!bytes) {
        out.unreadable = store.get_damaged(KEY_CURRENT);
        if (out.unreadable) return out;
        // An entry that gives no bytes at all is no draft either, and is
        // reported as one that does not read rather than taken for nothing.
        std::error_code ec;
        const auto type = std::filesystem::symlink_status(store.file_of(KEY_CURRENT), ec).type();
        if (type == std::filesystem::file_type::not_found) return out;
        if (type != std::filesystem::file_type::regular) move_aside(store, KEY_CURRENT);
        out.unreadable.emplace();
        return out;
    }
    if (auto loaded = edit::read_zuvz(*bytes))
        out.loaded = std::move(*loaded);
    else
        out.unreadable = std::move(*bytes);
    return out;
}

bool store_draft(const ui::Store& store, const edit::Draft& draft) {
    auto bytes = edit::write_zuvz(draft);
    return bytes && store.put(KEY_CURRENT, *bytes);
}

bool tag_is_french(std::string_view tag) {
    return format::ascii_lower(format::trim(tag)).starts_with("fr");
}

bool is_open_path(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.starts_with("//")) return false;
    if (path.find("..") != std::string_view::npos) return false;
    for (unsigned char c : path) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.' || c == '/' || c == '_' || c == '~';
        if (!ok) return false;
    }
    return true;
}

ui::Task<void> save_unreadable_draft(std::string stored, ui::Signal<std::optional<std::string>> unreadable) {
    const auto outcome = co_await offer_file("unreadable-draft.zuvz", Bytes(stored.begin(), stored.end()));
    if (outcome == ui::SaveOutcome::Saved) unreadable.set(std::nullopt);
}

ui::Task<void> run_startup(StartupSignals s) {
    const bool french = tag_is_french(co_await pick_language_tag());
    s.lang.set(french);
    const Lang lang = french ? Lang::Fr : Lang::En;
    const Texts& texts = texts_for(lang);

    const auto theme = player::local_storage_get(player::kThemeKey);
    s.dark.set(player::dark_from_stored(theme ? &*theme : nullptr));

    std::optional<Bytes> stored;
    std::optional<edit::LoadedDraft> restored = co_await restore_draft(s, texts, stored);
    std::optional<Bytes> unkept;
    // The view buttons answer while the draft is read: a view picked meanwhile
    // stays the one shown.
    const auto in_place = [&](WorkState w) {
        w.view = s.work.peek().view;
        s.work.set(std::move(w));
    };
    if (restored) {
        in_place(new_work_state(std::move(restored->draft), std::move(restored->diagnostics)));
        s.notice.set(std::string(texts[45]));
    } else {
        in_place(new_work_state(edit::new_paper(texts[5], french ? "fr" : "en"), {}));
        if (stored) {
            // Never overwritten: kept under its own key before the first store
            // (an empty entry has nothing to keep, and an empty value would
            // remove the key).
            if (!stored->empty() && !co_await put_stored_bytes(KEY_UNREADABLE, *stored)) unkept = *stored;
            s.unreadable.set(std::string(stored->begin(), stored->end()));
            s.notice.set(std::string(texts[255]));
        }
    }
    s.welcome.set(!kiv::demo::has_content(s.work.peek().draft));
    s.ready.set(true);
    const std::uint64_t last_saved = s.work.peek().revision;

    co_await open_linked_paper(s, lang);

    auto demo = co_await evaluate("return new URLSearchParams(location.search).get('demo') === 'teacher';");
    if ((demo && demo->is_boolean() && demo->get<bool>()) || co_await get_aside_draft()) {
        // Named: g++ 12 destroys a braced temporary of a co_await expression twice.
        const TourSignals tour{s.work, s.correction, s.notice, s.tour, s.kept};
        co_await start_demo_task(tour, lang);
    }

    co_await autosave_loop(s, last_saved, std::move(unkept));
}

}  // namespace kiv::studio
