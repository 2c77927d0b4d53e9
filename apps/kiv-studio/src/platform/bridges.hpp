#pragma once
// The studio's bridges to the page: its key-value store (IndexedDB database
// "kiv-studio", object store "drafts"), the confirmation box, the choice
// dialog, the paint pause and the clipboard. Each is awaited from a task;
// every failure (refused, thrown, page gone, an answer of the wrong type)
// becomes one neutral result, and none shows anything itself.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <kiv/ui/task.hpp>

namespace kiv::studio {

// Store keys.
inline constexpr const char* KEY_CURRENT = "current";        // the autosaved draft
inline constexpr const char* KEY_ASIDE = "aside";            // the draft set aside for the sample class
inline constexpr const char* KEY_UNREADABLE = "unreadable";  // a stored draft that could not be read

// The text under the key; none when absent, empty or on any failure.
ui::Task<std::optional<std::string>> get_stored_text(std::string key);
ui::Task<std::optional<std::string>> get_aside_draft();
// An empty text deletes the key. True once the transaction completed.
ui::Task<bool> put_stored_text(std::string key, std::string text);

// window.confirm; false on any failure.
ui::Task<bool> ask_confirm(std::string message);
// The choice dialog built in the page (the first answer primary and
// focused); the index clicked, none when dismissed or on any failure.
ui::Task<std::optional<std::size_t>> ask_choice(std::string message, std::vector<std::string> answers);
// Lets the page paint before a long step (30 ms in the page).
ui::Task<void> pause_frame();
// The page's pause of `ms` milliseconds, awaited.
ui::Task<void> page_sleep(int ms);

// The clipboard's text (empty included); none when refused.
ui::Task<std::optional<std::string>> read_clipboard_text();
ui::Task<bool> write_clipboard_text(std::string text);

}  // namespace kiv::studio
