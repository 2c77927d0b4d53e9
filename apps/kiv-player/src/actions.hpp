#pragma once
// What the candidate's clicks, typing and keys do: the handlers the root
// gives its screens. Each reads and writes the root's signals; the slow or
// waiting parts (files, key derivations, dialogs, page answers) run as tasks.
#include <cstddef>
#include <string>
#include <vector>

#include "kiv/format/records.hpp"
#include "kiv/ui/node.hpp"
#include "kiv/ui/task.hpp"
#include "state.hpp"

namespace kiv::player {

// Welcome and open form.
ui::Task<void> open_picked_package(std::vector<ui::FileData> files, PlayerState s);
// Reads a package's header into `package` and moves to the open form; otherwise
// the error names the file's kind (empty, a sealed copy, an identity) or is text 5.
bool take_package(const PlayerState& s, std::vector<std::uint8_t> bytes, bool from_link);
void submit_open_form(const PlayerState& s);

// Exam.
void answer_option(const PlayerState& s, const std::string& option_id);
void toggle_flag(const PlayerState& s);
void toggle_reported(const PlayerState& s);
void previous_question(const PlayerState& s);
void next_question(const PlayerState& s);
void next_flagged_question(const PlayerState& s);
void choose_extra_time(const PlayerState& s, format::TimeExtension extension);
void open_hand_in(const PlayerState& s);
void keep_working(const PlayerState& s);
void go_back_to_question(const PlayerState& s, std::size_t index);
void hand_in(const PlayerState& s);

// Copy finished and review.
void save_copy(const PlayerState& s);
void share_copy_clicked(const PlayerState& s);
void erase_answers(const PlayerState& s);
void submit_end_code(const PlayerState& s, bool practice);
void handle_result_action(const PlayerState& s, bool share);
void review_action(const PlayerState& s, const ReviewAction& action);

// "copy.kivres" without a session, else the session's name + ".kivres".
std::string copy_file_name(const std::optional<engine::ExamSession>& session);

}  // namespace kiv::player
