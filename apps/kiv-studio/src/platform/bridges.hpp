#pragma once
// The studio's bridges: its key-value store (the program's durable store,
// kiv/ui/store.hpp), and in the page the confirmation box, the choice
// dialog, the paint pause and the clipboard. Each is awaited from a task;
// every failure (refused, thrown, page gone, an answer of the wrong type)
// becomes one neutral result, and none shows anything itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <kiv/ui/task.hpp>

namespace kiv::studio {

// Store keys.
inline constexpr const char* KEY_CURRENT = "current";        // the autosaved draft
inline constexpr const char* KEY_ASIDE = "aside";            // the draft set aside for the sample class
inline constexpr const char* KEY_UNREADABLE = "unreadable";  // a stored draft that could not be read

// The text under the key; none when absent, empty, unreadable or without a
// store.
ui::Task<std::optional<std::string>> get_stored_text(std::string key);
// An empty text deletes the key. True once the value is on disk.
ui::Task<bool> put_stored_text(std::string key, std::string text);

// Large values (drafts, kept as their .zuvz bytes, and the published
// package) are read and written on the store's own thread so that the window
// goes on while megabytes reach the disk; the awaiting task learns the
// outcome on the main loop.
ui::Task<std::optional<std::vector<std::uint8_t>>> get_stored_bytes(std::string key);
// An empty value deletes the key. True once the value is on disk.
ui::Task<bool> put_stored_bytes(std::string key, std::vector<std::uint8_t> bytes);
// The set-aside draft's bytes, as get_stored_bytes; a damaged entry gives
// its bytes as they are (they then fail to read as a bundle and are offered
// as a file, never lost).
ui::Task<std::optional<std::vector<std::uint8_t>>> get_aside_draft();
// The bytes of a stored entry that is there but does not read whole.
std::optional<std::vector<std::uint8_t>> get_damaged_entry(const std::string& key);
// The size of what the key holds on disk; 0 when absent.
std::uint64_t stored_size(const std::string& key);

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
