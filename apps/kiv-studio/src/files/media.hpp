#pragma once
// Material brought in or out through the page: a media file added to a
// question's statement, a sound recorded with the microphone, and the AI
// prompt copied to the clipboard (or saved as a file when the clipboard is
// refused).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/ui/signal.hpp>
#include <kiv/ui/task.hpp>

#include <kiv/edit/draft.hpp>

#include "files/import.hpp"

namespace kiv::studio {

// Adds the file to the question's statement; an unknown question or a file
// that is no image, sound or video gives notice 49, and a file the bundle
// could not hold (over 100 MiB, or the draft over 200 MiB) notice 257.
void add_media_file(ui::Signal<WorkState> work, ui::Signal<Notice> notice, const Texts& texts,
                    std::string_view question_id, std::string_view file_name,
                    std::vector<std::uint8_t> bytes);

// Whether the bundle reader would refuse the draft once a file of that size
// is added: over 100 MiB for the file, or over 200 MiB for the paper and all
// its media.
bool too_large_for_bundle(const edit::Draft& draft, std::uint64_t added);

// Records until window.kivStopRecording() is called, then adds the sound to
// the question that was selected when it started. Clears `recording` in every
// case; any failure gives notice 51.
ui::Task<void> record_audio(ui::Signal<WorkState> work, ui::Signal<Notice> notice, ui::Signal<bool> recording,
                            Lang lang, std::string question_id);

// The Record control: sets `recording` and starts record_audio.
void start_recording(std::string question_id, ui::Signal<WorkState> work, ui::Signal<bool> recording,
                     ui::Signal<Notice> notice, Lang lang);
// The Stop recording control.
void stop_recording();

// The prompt that asks an AI for a paper in the studio's text format.
std::string_view ai_prompt(Lang lang);
ui::Task<void> copy_ai_prompt(ui::Signal<Notice> notice, Lang lang);

}  // namespace kiv::studio
