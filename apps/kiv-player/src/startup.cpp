/*
 * Fills the player's signals when a page starts, reading first the program's store and then the
 * answers of small scripts run in the page. The steps run one after another in a single coroutine:
 * theme, sharing, unfinished copy, query keys, language, and last the paper to fetch. The
 * candidate can act while a script is awaited, so the name and the screen are looked at again just
 * before they matter. A script that fails or answers with an unexpected type falls back to a
 * default.
 */
#include "startup.hpp"

#include "actions.hpp"
#include "kiv/engine/saved_session.hpp"
#include "kiv/format/text.hpp"
#include "kiv/player/storage.hpp"
#include "kiv/player/theme_switch.hpp"
#include "kiv/ui/base64.hpp"
#include "kiv/ui/eval.hpp"

namespace kiv::player {

namespace {

// The script is taken by value so that the coroutine owns its text across the wait. A failed
// evaluation becomes nullopt, which callers treat like a missing answer.
ui::Task<std::optional<ui::Json>> answer_of(std::string script) {
    ui::Eval e = ui::eval(script);
    auto r = co_await e.join();
    if (!r) co_return std::nullopt;
    co_return std::move(*r);
}

// The title of an unfinished copy named by the marker; a marker whose session
// is absent or unreadable is stale and removed, a malformed one is kept.
ui::Task<std::optional<std::string>> unfinished_copy() {
    const std::optional<std::string> marker = local_storage_get(kInProgressKey);
    if (!marker) co_return std::nullopt;
    // The marker is the session key, a dot, then the title in Base64: a title "Algebra" ends it
    // with ".QWxnZWJyYQ==". The part before the dot is used below to look up the session itself.
    const std::size_t dot = marker->find('.');
    if (dot == std::string::npos) co_return std::nullopt;
    auto title = ui::base64_decode(std::string_view(*marker).substr(dot + 1));
    if (!title) co_return std::nullopt;
    std::string text(title->begin(), title->end());
    if (!format::is_valid_utf8(text)) co_return std::nullopt;
    const std::optional<std::string> stored = local_storage_get(marker->substr(0, dot));
    auto bytes = stored ? ui::base64_decode(*stored) : std::nullopt;
    if (!bytes || !engine::decode_session(*bytes)) {
        local_storage_remove(kInProgressKey);
        co_return std::nullopt;
    }
    // A finished copy keeps its marker until it is saved, shared or erased.
    co_return text;
}

}  // namespace

ui::Task<void> startup_task(PlayerState s) {
    const std::optional<std::string> theme = local_storage_get(kThemeKey);
    s.dark.set(dark_from_stored(theme ? &*theme : nullptr));

    // The one-byte file is a probe: canShare only tells whether such a file could be shared, and
    // opens nothing.
    const auto share = co_await answer_of(
        "try { const f = new File([new Uint8Array(1)], 'copy.kivres', { type: 'application/octet-stream' });"
        " return !!(navigator.canShare && navigator.canShare({ files: [f] })); } catch (e) { return false; "
        "}");
    s.can_share.set(share && share->is_boolean() && share->get<bool>());

    std::optional<std::string> unfinished = co_await unfinished_copy();
    s.unfinished_title.set(std::move(unfinished));

    // The source is resolved against the page's address and kept only when it has the same origin,
    // as a bare path: "papers/a?x=1" on a page under /exam/ gives "/exam/papers/a". Anything else
    // leaves it empty.
    const auto query = co_await answer_of(
        "const q = new URLSearchParams(location.search); let src = '';"
        " try { const v = q.get('source'); if (v !== null) { const u = new URL(v, location.href);"
        " if (u.origin === location.origin) src = u.pathname; } } catch (e) {}"
        " return [q.get('name') || '', q.get('lang') || '', src];");
    std::string query_name, query_lang, query_source;
    // All three answers are taken or none, so a malformed reply leaves the strings empty.
    if (query && query->is_array() && query->size() == 3 && (*query)[0].is_string() &&
        (*query)[1].is_string() && (*query)[2].is_string()) {
        query_name = (*query)[0].get<std::string>();
        query_lang = (*query)[1].get<std::string>();
        query_source = (*query)[2].get<std::string>();
    }

    std::string tag = query_lang;
    // The query's language wins; the browser's is asked only without one, and "en" stands in when
    // that fails too.
    if (tag.empty()) {
        const auto browser = co_await answer_of("return navigator.language || 'en';");
        tag = browser && browser->is_string() ? browser->get<std::string>() : "en";
    }
    const Lang lang = tag_is_french(tag) ? Lang::French : Lang::English;
    s.asked_lang.set(lang);
    s.lang.set(lang);
    // A name already typed during the waits above is not overwritten by the query's.
    if (s.name.peek().empty()) s.name.set(query_name);
    s.source.set(query_source);

    // The file comes back as Base64 text, and an absent key, a refused answer or a failed fetch
    // all come back as the empty string. Encoding in pieces also bounds the number of arguments
    // given to apply: 40000 bytes become one piece of 32769 and one of 7231, and only the last is
    // padded.
    const auto fetched = co_await answer_of(
        "const p = new URLSearchParams(location.search).get('paper'); if (p === null) return '';"
        " try { const r = await fetch(p); if (!r.ok) return ''; const b = new Uint8Array(await "
        "r.arrayBuffer());"
        // Pieces of whole groups of three bytes: no padding falls between them.
        " let out = ''; for (let i = 0; i < b.length; i += 32769)"
        " out += btoa(String.fromCharCode.apply(null, b.subarray(i, i + 32769))); return out; }"
        " catch (e) { return ''; }");
    if (!fetched || !fetched->is_string() || fetched->get<std::string>().empty()) co_return;
    auto bytes = ui::base64_decode(fetched->get<std::string>());
    if (!bytes) co_return;
    // Only while the welcome screen still shows: a package the candidate
    // opened meanwhile is not replaced under them.
    if (s.screen.peek() != Screen::Welcome) co_return;
    take_package(s, std::move(*bytes), true);
}

}  // namespace kiv::player
