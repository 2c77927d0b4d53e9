#include "sessions.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "kiv/crypto/copy.hpp"
#include "kiv/engine/saved_session.hpp"
#include "kiv/player/storage.hpp"
#include "kiv/ui/base64.hpp"
#include "kiv/ui/eval.hpp"

namespace kiv::player {

namespace {

// Writes key := value (and key-at := now), each on disk when it returns; a
// refused write (a full disk, a folder that cannot be written) shows the exam
// notice and keeps the old value (false).
bool write_checked(const std::string& key, const std::string& value, bool stamp, const PlayerState& s) {
    if (!storable(key) || !storable(value)) return false;
    const bool ok = local_storage_set(key, value) && (!stamp || local_storage_stamp(key));
    if (!ok) s.notice.set(player_texts(s.lang.peek())[169]);
    return ok;
}

std::optional<engine::ExamSession> decode_stored(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto bytes = ui::base64_decode(*text);
    if (!bytes) return std::nullopt;
    auto session = engine::decode_session(*bytes);
    if (!session) return std::nullopt;
    return std::move(*session);
}

// The seconds since the session's stamp; 0 for a stamp that is missing,
// zero, unreadable or in the future.
std::uint32_t seconds_since_stamp(const std::string& key) {
    const std::optional<std::string> stamp = local_storage_get(key + std::string(kStampSuffix));
    if (!stamp) return 0;
    // Read without exceptions: a damaged stamp out of range must not stop the
    // paper from opening under this name, now or at any later try.
    long long then = 0;
    const char* const end = stamp->data() + stamp->size();
    const auto [stop, failure] = std::from_chars(stamp->data(), end, then);
    if (failure != std::errc() || stop != end) return 0;
    const long long now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (then <= 0 || now <= then) return 0;
    const long long gap = now - then;
    return gap >= 4294967295LL ? engine::kMaxSeconds : static_cast<std::uint32_t>(gap);
}

bool is_session_value_key(std::string_view key) {
    return !key.ends_with(kStampSuffix) && !key.ends_with(kCopySuffix) && !key.ends_with(kSavedSuffix);
}

}  // namespace

void persist_session(const engine::ExamSession& session, const PlayerState& s) {
    write_checked(session_storage_key(session.package_id, session.name),
                  ui::base64_encode(engine::encode_session(session)), true, s);
}

void go_to_question(const PlayerState& s, std::size_t index) {
    if (!s.session.peek()) return;
    s.session.update([&](std::optional<engine::ExamSession>& session) {
        if (index < session->questions.size()) session->current = index;
    });
    persist_session(*s.session.peek(), s);
}

bool store_copy(const std::string& session_key, const HeldCopy& copy, const PlayerState& s) {
    return write_checked(session_key + std::string(kCopySuffix), ui::base64_encode(copy.bytes), false, s);
}

bool store_handed_in(const engine::ExamSession& finished, const HeldCopy& copy, const PlayerState& s) {
    const std::string key = session_storage_key(finished.package_id, finished.name);
    // The copy first: a finished session stored without it would stand for a
    // copy that nothing holds, where the unfinished one can still be handed in.
    if (!store_copy(key, copy, s)) return false;
    persist_session(finished, s);
    return true;
}

void mark_copy_saved(const std::string& session_key) {
    local_storage_set(session_key + std::string(kSavedSuffix), "1");
}

void forget_session(const std::string& session_key) {
    local_storage_remove(session_key);
    local_storage_remove(session_key + std::string(kCopySuffix));
    local_storage_remove(session_key + std::string(kSavedSuffix));
    remove_marker_of(session_key);
}

void remove_marker_of(const std::string& session_key) {
    if (!storable(session_key)) return;
    const std::optional<std::string> marker = local_storage_get(kInProgressKey);
    if (marker && marker->substr(0, marker->find('.')) == session_key) local_storage_remove(kInProgressKey);
}

namespace {

// The whole of the resume, which waits for nothing: a plain function, since
// g++ 12 mishandles a coroutine that never suspends around a conditional of
// temporaries.
void take_stored_session(engine::ExamSession fresh, const PlayerState& s) {
    const std::string key = session_storage_key(fresh.package_id, fresh.name);
    const std::optional<std::string> kept_session = local_storage_get(key);
    std::optional<engine::ExamSession> stored = decode_stored(kept_session);
    const bool taken = stored && stored->package_id == fresh.package_id &&
                       stored->questions.size() == fresh.questions.size();
    if (taken) {
        const std::uint32_t gap = seconds_since_stamp(key);
        engine::account_gap(*stored, gap);
        persist_session(*stored, s);
    }
    engine::ExamSession chosen = taken ? std::move(*stored) : std::move(fresh);
    const std::shared_ptr<const ExamView> view = s.exam_view.peek();
    const std::string title = view ? view->paper.title : std::string();
    s.restored.set(taken);
    // A copy saved or shared before stays known as in the teacher's hands.
    s.saved.set(chosen.finished && local_storage_get(key + std::string(kSavedSuffix)).has_value());
    s.erased.set(false);
    if (!chosen.finished) mark_in_progress(key, title);
    if (chosen.finished) {
        // The copy handed in from this session is offered again exactly as it
        // was sealed, once its framing reads whole as a copy of this package;
        // a copy never kept, or kept damaged, is sealed anew.
        std::optional<HeldCopy> copy;
        bool stored = false;
        const std::optional<std::string> kept = local_storage_get(key + std::string(kCopySuffix));
        if (auto bytes = kept ? ui::base64_decode(*kept) : std::nullopt;
            bytes && view && crypto::check_copy_layout(view->header, *bytes)) {
            copy = HeldCopy{*bytes, crypto::copy_receipt(*bytes)};
            stored = true;
        }
        if (!copy && view) {
            engine::ExamSession again = chosen;
            if (auto sealed =
                    crypto::seal_copy(view->header, engine::finish_session(again), crypto::os_random())) {
                copy = HeldCopy{std::move(sealed->bytes), std::move(sealed->receipt)};
                stored = store_copy(key, *copy, s);
            }
        }
        s.sealed_copy.set(std::move(copy));
        s.copy_stored.set(stored);
    }
    const bool finished = chosen.finished;
    s.session.set(std::move(chosen));
    s.screen.set(finished ? Screen::CopyFinished : Screen::Intro);
}

}  // namespace

ui::Task<void> resume_session(engine::ExamSession fresh, PlayerState s) {
    take_stored_session(std::move(fresh), s);
    co_return;
}

bool has_unfinished_session(const std::vector<std::string>& stored, const format::PackageId& package_id) {
    return std::any_of(stored.begin(), stored.end(), [&](const std::string& text) {
        const auto session = decode_stored(text);
        return session && session->package_id == package_id && !session->finished;
    });
}

namespace {
std::vector<std::string> saved_session_values(const format::PackageId& package_id) {
    std::vector<std::string> values;
    for (const std::string& key : local_storage_keys(std::string(kSessionKeyPrefix) + hex_encode(package_id) + "-"))
        if (is_session_value_key(key)) values.push_back(local_storage_get(key).value_or(std::string()));
    return values;
}
}  // namespace

ui::Task<void> list_saved_sessions(format::PackageId package_id, PlayerState s) {
    s.resumable.set(has_unfinished_session(saved_session_values(package_id), package_id));
    co_return;
}

}  // namespace kiv::player
