/*
 * Turns the candidate's actions into changes of the shared PlayerState signals. Quick actions
 * finish at once; opening a paper, grading, saving and sharing are spawned as coroutines that hold
 * their own PlayerState and write their result back through it. The usual path is take_package,
 * submit_open_form, answers and moves saved through change_session, then hand_in, which seals the
 * copy, and submit_end_code, which opens the correction. A practice paper goes from hand_in
 * straight to the correction. State can change while a coroutine waits, so the opening and grading
 * tasks read the signals again before relying on them.
 */
#include "actions.hpp"

#include "background.hpp"
#include "kiv/crypto/copy.hpp"
#include "kiv/crypto/file_kind.hpp"
#include "kiv/crypto/random.hpp"
#include "kiv/crypto/secret.hpp"
#include "kiv/format/text.hpp"
#include "kiv/player/page_effects.hpp"
#include "kiv/player/storage.hpp"
#include "kiv/ui/base64.hpp"
#include "kiv/ui/eval.hpp"
#include "review.hpp"
#include "sessions.hpp"

namespace kiv::player {

namespace {

const PlayerTexts& texts_of(const PlayerState& s) {
    return player_texts(s.lang.peek());
}

// The characters are overwritten before clear(), which by itself only resets the length and leaves
// them in the buffer.
void wipe(std::string& secret) {
    if (!secret.empty()) crypto::secure_wipe(secret.data(), secret.size());
    secret.clear();
}

// Changes the session in place and saves it, also when the change did not apply.
template <class F>
void change_session(const PlayerState& s, F&& change) {
    // With no session the change is never called, so the callers' lambdas can take a real session
    // for granted.
    if (!s.session.peek()) return;
    s.session.update([&](std::optional<engine::ExamSession>& session) { change(*session); });
    persist_session(*s.session.peek(), s);
}

// Parameters are taken by value because the coroutine outlives the call that spawned it. The
// package pointer also serves as the identity of the request: it tells afterwards whether the
// answer still concerns the file on display.
ui::Task<void> open_form_task(std::shared_ptr<const PickedPackage> package, std::string secret,
                              std::string name, PlayerState s) {
    // Named, not a temporary of the co_await expression (g++ 12 mishandles those).
    auto opening = off_thread([package, secret]() { return open_exam_view(package->bytes, secret); });
    auto opened = co_await opening;
    wipe(secret);
    // Cleared before any of the exits below, so that success, a wrong secret and a replaced file
    // all let the form be submitted again.
    s.opening.set(false);
    // Pointers are compared, not contents: take_package makes a new PickedPackage each time, so
    // even the same file picked twice counts as another one.
    if (s.package.peek() != package) co_return;  // another file was picked meanwhile
    if (!opened) {
        s.error.set(texts_of(s)[16]);
        co_return;
    }
    auto view = std::make_shared<const ExamView>(std::move(*opened));
    // The package id comes from the header read when the file was picked, since the file's own
    // bytes are no longer a package after a successful opening.
    engine::ExamSession fresh = engine::start_session(view->paper, package->header.package_id, name);
    // The starting point is the language asked for, which the paper may overrule: with English
    // asked and only "fr" offered, the interface turns French.
    const PaperLanguage chosen =
        choose_paper_language(view->paper.lang, view->paper.languages, s.asked_lang.peek());
    s.lang.set(chosen.lang);
    s.languages.set(chosen.offered);
    s.exam_view.set(view);
    s.error.set(std::nullopt);
    // Only success empties the code field; after a refusal the candidate finds the typed code
    // still there to correct.
    s.code.update([](std::string& c) { wipe(c); });
    co_await resume_session(std::move(fresh), s);
}

// Opens the answer key, grades the session and shows the review. It returns false, with the screen
// and the previous correction untouched, when the package, the view or the session is absent or
// the key does not open; the callers decide what to show then.
ui::Task<bool> show_correction(PlayerState s, bool practice, std::string typed) {
    const std::shared_ptr<const PickedPackage> package = s.package.peek();
    const std::shared_ptr<const ExamView> opened_view = s.exam_view.peek();
    if (!package || !opened_view) co_return false;
    auto opening = off_thread([package, opened_view, practice, typed]() {
        const crypto::AnswerUnlock unlock =
            practice ? crypto::AnswerUnlock::clear() : crypto::AnswerUnlock::with_end_code(typed);
        // The file itself is no package once the exam is open in it.
        return opened_view->answer_key ? crypto::open_answer_key(*opened_view->answer_key, unlock)
                                       : crypto::open_answer_key(*package->bytes, unlock);
    });
    auto opened = co_await opening;
    wipe(typed);
    if (!opened) co_return false;
    // Read after the wait, because the session may have changed or gone meanwhile. No co_await
    // follows, so this reference is never held across a suspension.
    const std::optional<engine::ExamSession>& session = s.session.peek();
    if (!session) co_return false;
    const std::vector<format::CopyAnswer> answers = answers_for_grading(*session);
    auto correction = std::make_shared<CorrectionView>();
    correction->grade = grade::grade_copy(opened->paper, answers, session->elapsed, session->extension);
    const std::shared_ptr<const ExamView> view = s.exam_view.peek();
    correction->formulas = merge_answer_formulas(view ? &view->formulas : nullptr, opened->entries);
    // Moved only now: grade_copy above still needed the paper inside opened.
    correction->paper = std::move(opened->paper);
    s.review_state.set({});
    s.notice.set(std::nullopt);
    s.correction.set(std::move(correction));
    // The screen changes after the correction and a fresh review state are in place, so the review
    // never starts on the data of an earlier one.
    s.screen.set(Screen::Review);
    run_page_script(PageScript::ScrollTop);
    co_return true;
}

// Every false from show_correction gives the same message, whatever the cause, and leaves the end
// code in its field for another try.
ui::Task<void> end_code_task(PlayerState s, bool practice, std::string typed) {
    const bool shown = co_await show_correction(s, practice, typed);
    wipe(typed);
    if (shown) {
        s.error.set(std::nullopt);
        s.end_code.update([](std::string& c) { wipe(c); });
    } else {
        s.error.set(texts_of(s)[16]);
    }
}

// For practice, a correction that opens has already set the Review screen, so the task stops
// there. If it does not open, the candidate lands on the finished-copy screen, as for an ordinary
// exam.
ui::Task<void> hand_in_task(PlayerState s, bool practice) {
    if (practice) {
        // Not inside the condition: g++ 12 loses a co_await in a short-circuit operand.
        const bool shown = co_await show_correction(s, true, std::string());
        if (shown) co_return;
    }
    s.screen.set(Screen::CopyFinished);
}

// The saved flag and the marker follow the copy reaching the teacher's hands.
void copy_delivered(const PlayerState& s) {
    s.saved.set(true);
    const std::optional<engine::ExamSession>& session = s.session.peek();
    if (!session) return;
    const std::string key = session_storage_key(session->package_id, session->name);
    // The candidate's file now holds the copy the store could not keep: the
    // stored session may end, and the copy go beside it if the store takes
    // it by now.
    if (!s.copy_stored.peek()) {
        // The result is put in copy_stored before the session is persisted, as persist_session is
        // given the same state.
        if (const std::optional<HeldCopy>& copy = s.sealed_copy.peek())
            s.copy_stored.set(store_copy(key, *copy, s));
        persist_session(*session, s);
    }
    mark_copy_saved(key);
    remove_marker_of(key);
}

// A cancelled or failed dialog changes nothing: the copy stays unsaved and the session keeps its
// in-progress marker.
ui::Task<void> save_copy_task(std::string name, std::string base64, PlayerState s) {
    const ui::SaveOutcome outcome = co_await save_file_as(std::move(name), std::move(base64));
    if (outcome == ui::SaveOutcome::Saved) copy_delivered(s);
}

ui::Task<void> share_copy(std::string name, std::string base64, PlayerState s) {
    // The storage characters include the whole Base64 alphabet with its padding, so properly
    // encoded bytes pass this test.
    if (base64.empty() || !storable(base64)) co_return;
    // The script ends with 'sent', 'cancelled' when the share sheet was dismissed, or the empty
    // text when sharing files is not possible or failed. The data and the name travel as messages
    // instead of being pasted into the source, so no character of a name can alter the script.
    ui::Eval e = ui::eval(
        "const b64 = await kiv.recv(); const name = await kiv.recv();"
        " const bin = atob(b64); const bytes = new Uint8Array(bin.length);"
        " for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);"
        " const file = new File([bytes], name, { type: 'application/octet-stream' });"
        " if (!navigator.canShare || !navigator.canShare({ files: [file] })) return '';"
        " try { await navigator.share({ files: [file], title: name }); return 'sent'; }"
        " catch (e) { return e && e.name === 'AbortError' ? 'cancelled' : ''; }");
    // The order must match the two kiv.recv() calls: first the Base64, then the name.
    e.send(base64);
    e.send(file_name_form(name));
    auto r = co_await e.join();
    // Only 'sent' counts as delivered; a dismissed or failed share leaves the copy marked as not
    // saved.
    if (r && r->is_string() && r->get<std::string>() == "sent") copy_delivered(s);
}

ui::Task<void> share_paper_link(PlayerState s) {
    // The table is static, so the reference stays good across the wait, and the message comes in
    // the language in use at the click.
    const PlayerTexts& t = texts_of(s);
    // The name parameter and the fragment are dropped from the shared address: "?id=3&name=x#q"
    // becomes "?id=3". The clipboard is the fallback when the browser has no share function or
    // sharing fails, but not when the user dismisses it.
    ui::Eval e = ui::eval(
        "const u = new URL(location.href); u.searchParams.delete('name'); u.hash = ''; const link = "
        "u.toString();"
        " if (navigator.share) { try { await navigator.share({ title: document.title, url: link }); return "
        "'sent'; }"
        " catch (e) { if (e && e.name === 'AbortError') return 'cancelled'; } }"
        " try { await navigator.clipboard.writeText(link); return 'copied'; } catch (e) { return ''; }");
    auto r = co_await e.join();
    const std::string answer = r && r->is_string() ? r->get<std::string>() : std::string();
    // A dismissed share clears the status line; the other outcomes each have their text, with 155
    // for neither shared nor copied.
    if (answer == "cancelled")
        s.result_status.set(std::nullopt);
    else
        s.result_status.set(answer == "sent" ? t[153] : answer == "copied" ? t[154] : t[155]);
}

}  // namespace

namespace {

// A file that is no paper says what it is: a candidate holding their own copy
// or a teacher's identity is told where it goes rather than that it was altered.
std::size_t refusal_text(crypto::FileKind kind) {
    switch (kind) {
        case crypto::FileKind::Empty:
            return TEXT_PICKED_EMPTY;
        case crypto::FileKind::Copy:
            return TEXT_PICKED_COPY;
        case crypto::FileKind::Identity:
            return TEXT_PICKED_IDENTITY;
        // A file recognised as a package still gets here when its header could not be read.
        case crypto::FileKind::Package:
        case crypto::FileKind::Other:
            break;
    }
    return 5;
}

}  // namespace

std::string copy_file_name(const std::optional<engine::ExamSession>& session) {
    return session ? format::bounded_file_name(session->name, ".kivres") : "copy.kivres";
}

// The header is checked first, so a refused file sets only the error and leaves an earlier picked
// package in place. The kind is worked out from the bytes before they are moved into the shared
// file.
bool take_package(const PlayerState& s, std::vector<std::uint8_t> bytes, bool from_link) {
    auto header = crypto::read_package_header(bytes);
    if (!header) {
        s.error.set(texts_of(s)[refusal_text(crypto::file_kind(bytes))]);
        return false;
    }
    // Wiped when the last holder goes: once opened, the file holds the clear paper.
    std::shared_ptr<std::vector<std::uint8_t>> file(new std::vector<std::uint8_t>(std::move(bytes)),
                                                    [](std::vector<std::uint8_t>* f) {
                                                        crypto::secure_wipe(f->data(), f->size());
                                                        delete f;
                                                    });
    s.package.set(std::make_shared<const PickedPackage>(PickedPackage{std::move(file), *header}));
    s.from_link.set(from_link);
    // A package that came from a link leaves an error already on display.
    if (!from_link) s.error.set(std::nullopt);
    s.screen.set(Screen::OpenForm);
    return true;
}

ui::Task<void> open_picked_package(std::vector<ui::FileData> files, PlayerState s) {
    // Only the first of several chosen files is taken.
    if (files.empty()) co_return;
    take_package(s, std::move(files.front().bytes), false);
}

void submit_open_form(const PlayerState& s) {
    const std::string name = engine::normalize_name(s.name.peek());
    if (name.empty()) {
        s.error.set(texts_of(s)[15]);
        return;
    }
    const std::shared_ptr<const PickedPackage> package = s.package.peek();
    // The opening flag bars a second submission while one runs. This matters because the paper is
    // decrypted inside the file's shared bytes, which two tasks must not work on together.
    if (!package || s.opening.peek()) return;
    // A large paper takes a while to open (its keys, its media): said at once.
    s.opening.set(true);
    ui::spawn(&open_form_task, package, s.code.peek(), name, s);
}

void answer_option(const PlayerState& s, const std::string& option_id) {
    const std::shared_ptr<const ExamView> view = s.exam_view.peek();
    if (!view) return;
    change_session(s, [&](engine::ExamSession& e) { engine::toggle_option(e, view->paper, option_id); });
}

// A finished session keeps its flags, and the bounds test covers a session without questions.
void toggle_flag(const PlayerState& s) {
    change_session(s, [](engine::ExamSession& e) {
        if (!e.finished && e.current < e.questions.size())
            e.questions[e.current].flagged = !e.questions[e.current].flagged;
    });
}

void toggle_reported(const PlayerState& s) {
    change_session(s, [](engine::ExamSession& e) {
        if (!e.finished && e.current < e.questions.size())
            e.questions[e.current].reported = !e.questions[e.current].reported;
    });
}

// On the first question nothing moves, which also keeps the unsigned index from wrapping below
// zero.
void previous_question(const PlayerState& s) {
    change_session(s, [](engine::ExamSession& e) {
        if (e.current > 0) --e.current;
    });
}

void next_question(const PlayerState& s) {
    change_session(s, [](engine::ExamSession& e) {
        // Adding to the index avoids subtracting from a size that may be zero. With 10 questions,
        // index 8 moves to 9, and 9 stays, since 10 < 10 is false.
        if (e.current + 1 < e.questions.size()) ++e.current;
    });
}

void next_flagged_question(const PlayerState& s) {
    change_session(s, [](engine::ExamSession& e) { engine::next_flagged(e); });
}

// The extension can change only before the clock has counted anything and while the session is
// unfinished. Choosing the current value again returns early, without a save.
void choose_extra_time(const PlayerState& s, format::TimeExtension extension) {
    const std::optional<engine::ExamSession>& session = s.session.peek();
    if (!session || session->finished || session->elapsed != 0 || session->extension == extension) return;
    s.session.update([&](std::optional<engine::ExamSession>& e) { e->extension = extension; });
    persist_session(*s.session.peek(), s);
}

void open_hand_in(const PlayerState& s) {
    s.screen.set(Screen::HandInConfirm);
    run_page_script(PageScript::OpenHandIn);
}

void keep_working(const PlayerState& s) {
    s.screen.set(Screen::Exam);
    run_page_script(PageScript::KeepWorking);
}

void go_back_to_question(const PlayerState& s, std::size_t index) {
    go_to_question(s, index);
    s.screen.set(Screen::Exam);
}

// Finishes the session, seals its record and tries to store the copy, then leaves the choice of
// screen to hand_in_task. If sealing fails, the finished session is still persisted and an error
// is shown.
void hand_in(const PlayerState& s) {
    const std::shared_ptr<const ExamView> view = s.exam_view.peek();
    if (!view || !s.session.peek()) return;
    format::CopyRecord record;
    std::string key;
    s.session.update([&](std::optional<engine::ExamSession>& session) {
        record = engine::finish_session(*session);
        key = session_storage_key(session->package_id, session->name);
    });
    const bool practice = view->header.practice;
    bool stored = false;
    // Kept apart from stored because a failed sealing also leaves stored false. In practice only a
    // refused copy keeps the in-progress marker; for an ordinary exam the marker stays until
    // copy_delivered removes it.
    bool held_back = false;  // sealed, but the store refused the copy
    if (auto sealed = crypto::seal_copy(view->header, record, crypto::os_random())) {
        HeldCopy copy{std::move(sealed->bytes), std::move(sealed->receipt)};
        // Stored before the copy is moved into the signal below, which keeps it for saving,
        // sharing and a later attempt at storing.
        stored = store_handed_in(*s.session.peek(), copy, s);
        held_back = !stored;
        s.sealed_copy.set(std::move(copy));
    } else {
        persist_session(*s.session.peek(), s);
        s.error.set(texts_of(s)[5]);
    }
    s.copy_stored.set(stored);
    // Until its copy is kept somewhere, the session stays in progress here.
    if (practice && !held_back) remove_marker_of(key);
    s.unfinished_title.set(std::nullopt);
    ui::spawn(&hand_in_task, s, practice);
}

void save_copy(const PlayerState& s) {
    const std::optional<HeldCopy>& copy = s.sealed_copy.peek();
    if (!copy) return;
    ui::spawn(&save_copy_task, copy_file_name(s.session.peek()), ui::base64_encode(copy->bytes), s);
}

void share_copy_clicked(const PlayerState& s) {
    const std::optional<HeldCopy>& copy = s.sealed_copy.peek();
    if (!copy) return;
    ui::spawn(&share_copy, copy_file_name(s.session.peek()), ui::base64_encode(copy->bytes), s);
}

void erase_answers(const PlayerState& s) {
    if (const auto& session = s.session.peek()) {
        forget_session(session_storage_key(session->package_id, session->name));
    }
    s.erased.set(true);
}

// Practice needs no code, so an empty text is passed and the field is not read.
void submit_end_code(const PlayerState& s, bool practice) {
    ui::spawn(&end_code_task, s, practice, practice ? std::string() : s.end_code.peek());
}

void handle_result_action(const PlayerState& s, bool share) {
    if (share) {
        ui::spawn(&share_paper_link, s);
        return;
    }
    save_copy(s);
}

void review_action(const PlayerState& s, const ReviewAction& action) {
    const std::shared_ptr<const CorrectionView> correction = s.correction.peek();
    const std::optional<engine::ExamSession>& session = s.session.peek();
    if (!correction || !session) return;
    if (action.kind == ReviewAction::Kind::DownloadSheet) {
        const PlayerTexts& t = texts_of(s);
        const std::string sheet = revision_sheet_markdown(correction->paper, *session, correction->grade, t);
        // The lambda captures nothing and takes its texts by value: parameters live in the
        // coroutine's own frame, whereas captures would go with the lambda object while the dialog
        // is still open.
        ui::spawn(
            [](std::string name, std::string b64) -> ui::Task<void> {
                const ui::SaveOutcome outcome = co_await save_file_as(name, b64);
                (void)outcome;  // the dialog and its alert say it all
            },
            format::bounded_file_name(session->name, " - " + std::string(t[157]) + ".md"),
            ui::base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(sheet.data()), sheet.size())));
        return;
    }
    s.review_state.update([&](ReviewState& r) { review_step(r, action, *session, correction->grade); });
    run_page_script(PageScript::ReviewGuide);
}

}  // namespace kiv::player
