#pragma once
// The candidate's exam as one plain record, and the operations that change it.
// No operation fails: one that does not apply leaves the session unchanged and
// says so by its result. Seconds arrive from the caller; nothing here reads a
// clock, a page or a store.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/paper.hpp"
#include "kiv/format/records.hpp"

namespace kiv::engine {

using kiv::format::PackageId;

inline constexpr std::uint32_t kMaxSeconds = 4294967295u;

struct QuestionState {
    std::string question_id;
    std::vector<std::string> shown;   // every option id, in display order
    std::vector<std::string> ticked;  // in tick order; a subset of `shown`, no repeats
    std::uint32_t seconds = 0;        // saturating
    bool flagged = false;             // the candidate's own mark; not in the copy
    bool reported = false;            // goes into the copy
    bool operator==(const QuestionState&) const = default;
};

struct ExamSession {
    PackageId package_id{};
    std::string name;           // as normalize_name returned it
    std::size_t current = 0;    // in session order; below max(1, questions.size())
    std::uint32_t elapsed = 0;  // saturating
    bool finished = false;
    std::uint32_t departures = 0;
    std::uint32_t away = 0;  // saturating
    bool behind = false;     // behind-pace latch, written only by refresh_clock
    kiv::format::TimeExtension extension = kiv::format::TimeExtension::None;
    std::vector<QuestionState> questions;  // in session order
    std::vector<kiv::format::CopyEvent> events;
    // Number of questions whose `ticked` is not empty, so that the clock needs
    // no walk over the questions on every tick. Kept by start_session,
    // toggle_option and decode_session: change `ticked` only through them.
    std::uint32_t answered = 0;
    bool operator==(const ExamSession&) const = default;
};

// Words split at Unicode White_Space and joined with one space; case kept.
// Bytes that are not UTF-8 are kept (they are not white space). Empty: no name.
std::string normalize_name(std::string_view text);

// The session of `name` (normalised here) for the package, in the order seeded
// by the package id and the name; every counter 0, no event.
ExamSession start_session(const kiv::format::Paper& paper, const PackageId& package_id,
                          std::string_view name);

// Ticks or unticks a shown option of the current question and logs Select /
// Deselect at `elapsed`. A single-answer question (also one the paper lacks)
// keeps one tick. False, with no change, when finished, when `current` is out
// of range or when the option is not shown there.
bool toggle_option(ExamSession& session, const kiv::format::Paper& paper, std::string_view option_id);

// Both do nothing on a finished session.
void note_window_left(ExamSession& session);
void note_window_back(ExamSession& session, std::uint32_t seconds_away);

// Charges the time the program was closed as exam time and time away, logged
// as one departure and its return. Nothing when finished, when `gap` is 0 or
// when no second was ever counted.
void account_gap(ExamSession& session, std::uint32_t gap);

// Moves to the next flagged question, cyclically from the following one and
// the current one last. False, with no change, when none is flagged.
bool next_flagged(ExamSession& session);

std::size_t count_flagged(const ExamSession& session);
std::size_t count_answered(const ExamSession& session);  // O(1)

// The copy of the session. Marks it finished and logs Finished only the first
// time, so finishing again gives an equal record.
kiv::format::CopyRecord finish_session(ExamSession& session);

// Advice class 0 to 3 shown under the scoring rules (32-bit float arithmetic):
// 0 guessing is free, 1 a blind guess costs no more than a blank, 2 answer
// when in doubt, 3 blind guesses lose points.
int scoring_advice(const kiv::format::Paper& paper);

// More than one answer expected and some but not all of them chosen.
bool is_incomplete_answer(const kiv::format::Question& question, std::size_t chosen);

}  // namespace kiv::engine
