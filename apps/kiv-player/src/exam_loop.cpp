/*
 * Runs the script that reports time, focus and keys from the page, and turns its text messages
 * into state changes. The loop receives a message and hands it to the dispatcher, which picks a
 * handler by the screen shown. The handlers change the session signal in place and then persist
 * it. The dispatcher checks that a session and an exam view exist before it calls the tick and key
 * handlers, which dereference the session unchecked.
 */
#include "exam_loop.hpp"

#include <charconv>

#include "kiv/engine/clock.hpp"
#include "kiv/player/page_effects.hpp"
#include "kiv/ui/eval.hpp"
#include "review.hpp"
#include "sessions.hpp"

namespace kiv::player {

namespace {

// Adds without passing kMaxSeconds. The test compares b with the room left instead of adding
// first, so the sum can't wrap; it relies on a being at most the cap. With a cap of 100, a = 95
// and b = 10, 10 > 5 holds and the result is 100.
std::uint32_t add_saturating(std::uint32_t a, std::uint32_t b) {
    return b > engine::kMaxSeconds - a ? engine::kMaxSeconds : a + b;
}

// An optional '+', then digits only, within `max`.
template <class T>
std::optional<T> read_unsigned(std::string_view text) {
    // from_chars takes no leading plus, so one is removed here. "+5" reads as 5, while "++5" fails
    // the digit test below.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for T ends here through ec: 4294967296 is refused for a 32-bit T.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Adds the seconds to the paper and to the current question. The two flags carry results out of
// the update, so that saving and the notice come after the session has changed.
void on_tick(const PlayerState& s, const format::Paper& paper, std::uint32_t seconds) {
    bool newly_behind = false;
    bool save = false;
    s.session.update([&](std::optional<engine::ExamSession>& session) {
        const std::uint32_t old = session->elapsed;
        // A finished session gains no time, but its clock is still refreshed below.
        if (!session->finished) {
            session->elapsed = add_saturating(session->elapsed, seconds);
            if (session->current < session->questions.size()) {
                std::uint32_t& q = session->questions[session->current].seconds;
                q = add_saturating(q, seconds);
            }
        }
        newly_behind = engine::refresh_clock(*session, paper).newly_behind;
        // True when the elapsed time enters another block of five seconds, which limits how often
        // ticks save. Going from 4 to 5 saves, 5 to 9 doesn't, and a long beat from 4 to 12 saves
        // once.
        save = old / 5 != session->elapsed / 5;
    });
    if (save) persist_session(*s.session.peek(), s);
    // Counts only between an "away" and a "back" message, while the signal holds a value.
    if (const auto away = s.away_seconds.peek()) s.away_seconds.set(add_saturating(*away, seconds));
    if (newly_behind) s.notice.set(player_texts(s.lang.peek())[81]);
}

// Turns a key into a flag, a move or an option, then saves the session even when the key changed
// nothing. The order of the branches matters: M is taken as the flag key before the letters are
// read as options.
void on_key(const PlayerState& s, const format::Paper& paper, std::string_view key) {
    s.session.update([&](std::optional<engine::ExamSession>& session) {
        engine::ExamSession& e = *session;
        const bool in_range = e.current < e.questions.size();
        std::optional<std::size_t> option;
        if (key.empty() || key == "+" || key == "-") {
        } else if (key == " " || key == "m" || key == "M") {
            if (!e.finished && in_range) e.questions[e.current].flagged = !e.questions[e.current].flagged;
        } else if (key.size() == 1 &&
                   ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'))) {
            // Setting bit 0x20 folds upper case into lower case: 'B' (0x42) becomes 'b' (0x62),
            // which gives index 1.
            option = static_cast<std::size_t>((key[0] | 0x20) - 'a');
        } else if (key == "Enter" || key == "ArrowRight" || key == "PageDown") {
            // Adding to current, rather than taking one from the size, keeps an empty question
            // list from wrapping.
            if (e.current + 1 < e.questions.size()) ++e.current;
        } else if (key == "ArrowLeft" || key == "PageUp") {
            if (e.current > 0) --e.current;
        } else if (const auto n = read_unsigned<std::uint64_t>(key); n && *n >= 1) {
            // Numbers count from one, so "3" gives index 2. The n >= 1 test keeps 0 from wrapping
            // to a huge index.
            option = static_cast<std::size_t>(*n - 1);
        }
        // The option is a place in the shown order, and shown turns it into the option's id. A
        // place past the end is ignored.
        if (option && in_range && *option < e.questions[e.current].shown.size())
            engine::toggle_option(e, paper, std::string(e.questions[e.current].shown[*option]));
    });
    persist_session(*s.session.peek(), s);
}

void on_review_key(const PlayerState& s, std::string_view key) {
    ReviewAction action;
    if (key == " ")
        action.kind = ReviewAction::Kind::GotIt;
    else if (key == "Enter" || key == "ArrowRight" || key == "PageDown")
        action.kind = ReviewAction::Kind::Next;
    else if (key == "ArrowLeft" || key == "PageUp")
        action.kind = ReviewAction::Kind::Previous;
    else
        return;
    // This copy of the pointer keeps the correction alive while review_step reads its grade.
    const std::shared_ptr<const CorrectionView> correction = s.correction.peek();
    const std::optional<engine::ExamSession>& session = s.session.peek();
    if (!correction || !session) return;
    s.review_state.update([&](ReviewState& r) { review_step(r, action, *session, correction->grade); });
    run_page_script(PageScript::ReviewGuide);
}

}  // namespace

// The beat measures real time instead of counting timer calls, so a delayed timer loses nothing:
// 2300 ms sends "tick:2" and carries 300 ms over. A clock set back counts as zero. The away flag
// merges blur and visibilitychange into one "away", and the return sends a beat before "back", so
// the last seconds outside are counted first. Keys typed into text fields or with Ctrl, Meta or
// Alt are left to the page. The last line waits on a promise that doesn't resolve, which keeps the
// script from ending.
std::string_view exam_script() {
    return R"JS(let last = Date.now(), carry = 0, away = false;
const beat = () => {
  const now = Date.now();
  const ms = Math.max(0, now - last) + carry;
  last = now;
  const s = Math.floor(ms / 1000);
  carry = ms - 1000 * s;
  if (s > 0) kiv.send('tick:' + s);
};
setInterval(beat, 1000);
window.addEventListener('beforeunload', (e) => {
  if (!document.querySelector('.exam')) return;
  e.preventDefault();
  e.returnValue = '';
});
const leave = () => { if (!away) { away = true; kiv.send('away'); } };
const come = () => { if (away) { beat(); away = false; kiv.send('back'); } };
document.addEventListener('visibilitychange', () => { if (document.hidden) leave(); else come(); });
window.addEventListener('blur', leave);
window.addEventListener('focus', come);
document.addEventListener('keydown', (e) => {
  const t = document.activeElement;
  const tag = t && t.tagName ? t.tagName.toLowerCase() : '';
  const type = tag === 'input' ? (t.type || 'text').toLowerCase() : '';
  if (tag === 'textarea' || (tag === 'input' && (type === 'text' || type === 'password'))) return;
  if (e.ctrlKey || e.metaKey || e.altKey) return;
  // A focused code block or display formula scrolls its long lines with these: they are not the paper's.
  if ((e.key === 'ArrowLeft' || e.key === 'ArrowRight') && t && t.closest && t.closest('figure.code, .formula-block'))
    return;
  const app = document.querySelector('.app');
  if (e.key.length === 1 && app && app.getAttribute('data-shortcuts') === 'off') return;
  const answerBox = tag === 'input' && (type === 'checkbox' || type === 'radio') && !!t.closest('.options');
  const control = ['button', 'input', 'select', 'a', 'summary'].includes(tag);
  if (e.key === ' ' && control) return;
  if (e.key === 'Enter' && control && !answerBox) return;
  if ((e.key === 'Enter' && answerBox) || e.key === ' ' ||
      ((e.key === 'ArrowLeft' || e.key === 'ArrowRight') && type === 'radio')) e.preventDefault();
  kiv.send('k:' + e.key);
});
await new Promise(() => {});)JS";
}

std::optional<std::uint32_t> parse_tick(std::string_view message) {
    if (!message.starts_with("tick:")) return std::nullopt;
    return read_unsigned<std::uint32_t>(message.substr(5));
}

void handle_exam_message(const PlayerState& s, std::string_view message) {
    const Screen screen = s.screen.peek();
    // The review listens to keys alone; ticks and departures are dropped there.
    if (screen == Screen::Review) {
        if (message.starts_with("k:")) on_review_key(s, message.substr(2));
        return;
    }
    if (screen != Screen::Exam && screen != Screen::HandInConfirm) return;
    const std::shared_ptr<const ExamView> view = s.exam_view.peek();
    if (!view || !s.session.peek()) return;
    // Ticks, "away" and "back" are handled before the dialog's branch below, so the clock keeps
    // running while the hand-in question is open.
    if (const auto tick = parse_tick(message)) {
        on_tick(s, view->paper, *tick);
        return;
    }
    if (message == "away") {
        s.session.update([&](std::optional<engine::ExamSession>& e) { engine::note_window_left(*e); });
        persist_session(*s.session.peek(), s);
        // Zero, not an empty value, starts the count: on_tick adds only to a value that is
        // present.
        s.away_seconds.set(0u);
        return;
    }
    if (message == "back") {
        // A "back" with no count running is noted as zero seconds.
        const std::uint32_t away = s.away_seconds.peek().value_or(0);
        s.session.update([&](std::optional<engine::ExamSession>& e) { engine::note_window_back(*e, away); });
        persist_session(*s.session.peek(), s);
        s.away_seconds.set(std::nullopt);
        return;
    }
    // While the dialog is open Escape closes it and the other keys are swallowed, so they can't
    // change the paper behind it.
    if (screen == Screen::HandInConfirm) {
        if (message == "k:Escape") {
            s.screen.set(Screen::Exam);
            run_page_script(PageScript::KeepWorking);
        }
        return;
    }
    // A message without the "k:" prefix is read as the key itself.
    on_key(s, view->paper, message.starts_with("k:") ? message.substr(2) : message);
}

ui::Task<void> exam_event_loop(PlayerState s) {
    for (;;) {
        // Evaluated again on each round of the outer loop, because a page that comes back no
        // longer has the listeners of the lost one.
        ui::Eval script = ui::eval(std::string(exam_script()));
        for (;;) {
            auto message = co_await script.recv();
            if (!message) {
                // PageGone leaves the inner loop to wait for the page; another error ends the
                // task.
                if (message.error() != ui::EvalError::PageGone) co_return;
                break;
            }
            // A value that is not a text is no message of the script: dropped.
            if (message->is_string()) handle_exam_message(s, message->get<std::string>());
        }
        // The page was lost with its process: the clock, the leaving guard
        // and the keys go on in the page that comes back.
        co_await ui::page_back();
    }
}

}  // namespace kiv::player
