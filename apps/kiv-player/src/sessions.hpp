#pragma once
// The candidate's session in the program's store: saved after every change,
// restored when the same candidate opens the same package again, with the
// sealed copy kept beside it once handed in.
#include <optional>
#include <string>
#include <vector>

#include "kiv/engine/session.hpp"
#include "kiv/ui/task.hpp"
#include "state.hpp"

namespace kiv::player {

// Saves the session and its stamp, on disk when it returns; a refused write
// (a full disk) sets the exam notice "Your answers could not be saved on this device."
void persist_session(const engine::ExamSession& session, const PlayerState& s);
// Makes question i current when there is one, then saves (also when not).
void go_to_question(const PlayerState& s, std::size_t index);

// Keeps the sealed copy beside its session (key + "-copy"), with the same
// notice on a refusal (false).
bool store_copy(const std::string& session_key, const HeldCopy& copy, const PlayerState& s);
// At the hand-in: keeps the copy, then the finished session. When the copy is
// refused (false), the stored session stays as it was, unfinished, so that a
// restart offers it again rather than a copy that is gone.
bool store_handed_in(const engine::ExamSession& finished, const HeldCopy& copy, const PlayerState& s);
// Removes kiv-in-progress only when it names this session.
void remove_marker_of(const std::string& session_key);
// Remembers beside the session that its copy reached the teacher (saved or
// shared), so that a reopened copy says so and offers the end code.
void mark_copy_saved(const std::string& session_key);
// Erases the session, its stamp, its copy, its saved mark and its marker.
void forget_session(const std::string& session_key);

// Replaces the new session by the stored one of the same package and name,
// charges the closed time as time away, marks an unfinished copy in progress,
// offers again the copy a finished one handed in, and moves to Intro or
// CopyFinished. A kept copy is offered only when its framing reads whole as
// a copy of this package; else it is sealed anew from the finished session.
ui::Task<void> resume_session(engine::ExamSession fresh, PlayerState s);

// Whether one of the stored texts is a Base64 saved session of this package
// that is not finished; unreadable values are skipped.
bool has_unfinished_session(const std::vector<std::string>& stored, const format::PackageId& package_id);
// resumable := whether this package has an unfinished stored session.
ui::Task<void> list_saved_sessions(format::PackageId package_id, PlayerState s);

}  // namespace kiv::player
