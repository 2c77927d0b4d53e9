#include "sessions.hpp"

#include <algorithm>

#include "kiv/crypto/copy.hpp"
#include "kiv/engine/saved_session.hpp"
#include "kiv/player/storage.hpp"
#include "kiv/ui/base64.hpp"
#include "kiv/ui/eval.hpp"

namespace kiv::player {

namespace {

// Writes key := value and key-at := now, answering whether the page took
// both. Keys and values are storable (checked), so they stay inside quotes.
ui::Task<void> write_checked(std::string key, std::string value, bool stamp, PlayerState s) {
    if (!storable(key) || !storable(value)) co_return;
    std::string script = "try { localStorage.setItem('" + key + "', '" + value + "');";
    if (stamp) script += " localStorage.setItem('" + key + "-at', String(Math.floor(Date.now() / 1000)));";
    script += " return true; } catch (e) { return false; }";
    ui::Eval e = ui::eval(script);
    auto r = co_await e.join();
    if (r && r->is_boolean() && !r->get<bool>()) s.notice.set(player_texts(s.lang.peek())[169]);
}

std::optional<engine::ExamSession> decode_stored(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto bytes = ui::base64_decode(*text);
    if (!bytes) return std::nullopt;
    auto session = engine::decode_session(*bytes);
    if (!session) return std::nullopt;
    return std::move(*session);
}

ui::Task<std::uint32_t> seconds_since_stamp(std::string key) {
    if (!storable(key)) co_return 0;
    ui::Eval e = ui::eval(
        "try { const t = Number(localStorage.getItem(await kiv.recv() + '-at'));"
        " if (!(t > 0)) return 0; return Math.max(0, Math.floor(Date.now() / 1000) - t); }"
        " catch (e) { return 0; }");
    e.send(key);
    auto r = co_await e.join();
    if (!r || !r->is_number()) co_return 0;
    const double v = r->get<double>();
    if (!(v > 0)) co_return 0;
    co_return v >= 4294967295.0 ? engine::kMaxSeconds : static_cast<std::uint32_t>(v);
}

}  // namespace

void persist_session(const engine::ExamSession& session, const PlayerState& s) {
    ui::spawn(&write_checked, session_storage_key(session.package_id, session.name),
              ui::base64_encode(engine::encode_session(session)), true, s);
}

void go_to_question(const PlayerState& s, std::size_t index) {
    if (!s.session.peek()) return;
    s.session.update([&](std::optional<engine::ExamSession>& session) {
        if (index < session->questions.size()) session->current = index;
    });
    persist_session(*s.session.peek(), s);
}

void store_copy(const std::string& session_key, const HeldCopy& copy, const PlayerState& s) {
    ui::spawn(&write_checked, session_key + std::string(kCopySuffix), ui::base64_encode(copy.bytes), false,
              s);
}

void remove_marker_of(const std::string& session_key) {
    if (!storable(session_key)) return;
    ui::run_script(
        "try { const m = localStorage.getItem('kiv-in-progress');"
        " if (m !== null && m.split('.')[0] === '" +
        session_key +
        "') { localStorage.removeItem('kiv-in-progress'); localStorage.removeItem('kiv-in-progress-at'); } }"
        " catch (e) {}");
}

ui::Task<void> resume_session(engine::ExamSession fresh, PlayerState s) {
    const std::string key = session_storage_key(fresh.package_id, fresh.name);
    // Every co_await stands alone in its statement: g++ 12 mishandles one
    // inside a larger expression.
    const std::optional<std::string> kept_session = co_await local_storage_get(key);
    std::optional<engine::ExamSession> stored = decode_stored(kept_session);
    const bool taken = stored && stored->package_id == fresh.package_id &&
                       stored->questions.size() == fresh.questions.size();
    if (taken) {
        const std::uint32_t gap = co_await seconds_since_stamp(key);
        engine::account_gap(*stored, gap);
        persist_session(*stored, s);
    }
    engine::ExamSession chosen = taken ? std::move(*stored) : std::move(fresh);
    const std::shared_ptr<const ExamView> view = s.exam_view.peek();
    const std::string title = view ? view->paper.title : std::string();
    s.restored.set(taken);
    s.saved.set(false);
    s.erased.set(false);
    if (!chosen.finished) mark_in_progress(key, title);
    if (chosen.finished) {
        // The copy handed in from this session is offered again exactly as it
        // was sealed; only a copy that was never kept is sealed anew.
        std::optional<HeldCopy> copy;
        const std::optional<std::string> kept = co_await local_storage_get(key + std::string(kCopySuffix));
        if (auto bytes = kept ? ui::base64_decode(*kept) : std::nullopt; bytes && !bytes->empty())
            copy = HeldCopy{*bytes, crypto::copy_receipt(*bytes)};
        if (!copy && view) {
            engine::ExamSession again = chosen;
            if (auto sealed =
                    crypto::seal_copy(view->header, engine::finish_session(again), crypto::os_random())) {
                copy = HeldCopy{std::move(sealed->bytes), std::move(sealed->receipt)};
                store_copy(key, *copy, s);
            }
        }
        s.sealed_copy.set(std::move(copy));
    }
    const bool finished = chosen.finished;
    s.session.set(std::move(chosen));
    s.screen.set(finished ? Screen::CopyFinished : Screen::Intro);
}

bool has_unfinished_session(const std::vector<std::string>& stored, const format::PackageId& package_id) {
    return std::any_of(stored.begin(), stored.end(), [&](const std::string& text) {
        const auto session = decode_stored(text);
        return session && session->package_id == package_id && !session->finished;
    });
}

ui::Task<void> list_saved_sessions(format::PackageId package_id, PlayerState s) {
    ui::Eval e = ui::eval(
        "const prefix = await kiv.recv(); const out = [];"
        " try { for (let i = 0; i < localStorage.length; i++) { const k = localStorage.key(i);"
        " if (k === null || !k.startsWith(prefix) || k.endsWith('-at') || k.endsWith('-copy')) continue;"
        " const v = localStorage.getItem(k); out.push(v === null ? '' : v); } } catch (e) { return []; }"
        " return out;");
    e.send(std::string(kSessionKeyPrefix) + hex_encode(package_id) + "-");
    auto r = co_await e.join();
    std::vector<std::string> values;
    if (r && r->is_array())
        for (const ui::Json& v : *r)
            if (v.is_string()) values.push_back(v.get<std::string>());
    s.resumable.set(has_unfinished_session(values, package_id));
}

}  // namespace kiv::player
