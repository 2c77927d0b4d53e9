/*
 * Turns a chosen file or a microphone recording into media of the draft, and hands the AI prompt
 * to the user. start_recording raises the shared `recording` signal and spawns record_audio, whose
 * page script answers only once stop_recording has called the function the script left on
 * `window`. The sound then passes through add_media_file, which tests the size limits before it
 * changes the work state. Failures on these paths are told through the `notice` signal.
 */
#include "files/media.hpp"

#include <kiv/edit/bundle.hpp>
#include <kiv/edit/paper.hpp>
#include <kiv/format/base64.hpp>
#include <kiv/ui/eval.hpp>
#include <kiv/ui/media.hpp>
#include <kiv/ui/runtime.hpp>

#include "files/prompts.hpp"
#include "files/save.hpp"
#include "platform/bridges.hpp"

namespace kiv::studio {

namespace {

// The Stop control is drawn as soon as Record is pressed, while the
// microphone may still be opening: a Stop pressed then is remembered and ends
// the recording as soon as it has started, instead of being lost.
constexpr const char* recording_script = R"(
let stopAsked = false;
window.kivStopRecording = () => { stopAsked = true; };
let stream;
try { stream = await navigator.mediaDevices.getUserMedia({ audio: true }); } catch (e) {
  window.kivStopRecording = null;
  return ['', ''];
}
const formats = [['audio/ogg;codecs=opus', 'ogg'], ['audio/webm;codecs=opus', 'weba'],
                 ['audio/webm', 'weba'], ['audio/mp4', 'm4a']];
const chosen = window.MediaRecorder ? formats.find(([m]) => MediaRecorder.isTypeSupported(m)) : undefined;
if (!chosen) { window.kivStopRecording = null; stream.getTracks().forEach((t) => t.stop()); return ['', '']; }
const [mime, ext] = chosen;
let rec;
try { rec = new MediaRecorder(stream, { mimeType: mime }); } catch (e) {
  window.kivStopRecording = null;
  stream.getTracks().forEach((t) => t.stop());
  return ['', ''];
}
const chunks = [];
rec.ondataavailable = (e) => { if (e.data && e.data.size) chunks.push(e.data); };
const stopped = new Promise((r) => { rec.onstop = r; });
rec.start();
await new Promise((r) => { if (stopAsked) r(); else window.kivStopRecording = r; });
window.kivStopRecording = null;
rec.stop();
await stopped;
stream.getTracks().forEach((t) => t.stop());
// The sound is handed over to the program apart from the answer, which
// names it by the id the program gave.
const id = await window.kivHandOver(new Blob(chunks, { type: mime }));
return [ext, id ? { upload: id } : ''];
)";

}  // namespace

bool too_large_for_bundle(const edit::Draft& draft, std::uint64_t added) {
    // A huge `added` returns here, before it could wrap the 64-bit sum below.
    if (added > edit::MAX_ENTRY_BYTES) return true;
    // The paper counts with the size of its text form. Both limits are inclusive: with a total
    // limit of 200 MiB, a draft of 150 MiB still takes a file of exactly 50 MiB, and one byte more
    // is refused.
    std::uint64_t total = edit::paper_text(draft.paper).size() + added;
    for (const auto& [path, bytes] : draft.media) total += bytes.size();
    return total > edit::MAX_TOTAL_BYTES;
}

void add_media_file(ui::Signal<WorkState> work, ui::Signal<Notice> notice, const Texts& texts,
                    std::string_view question_id, std::string_view file_name,
                    std::vector<std::uint8_t> bytes) {
    // Measured first, because `bytes` is moved away in the update below.
    if (too_large_for_bundle(work.peek().draft, bytes.size())) {
        notice.set(std::string(texts[257]));
        return;
    }
    // Filled by the lambda through a reference, so the test after the update relies on the lambda
    // having run by then. It stays empty when the work state takes no file.
    std::optional<std::string> path;
    work.update(
        [&](WorkState& w) { path = w.add_media_to_selected(question_id, file_name, std::move(bytes)); });
    if (!path) notice.set(std::string(texts[49]));
}

ui::Task<void> record_audio(ui::Signal<WorkState> work, ui::Signal<Notice> notice, ui::Signal<bool> recording,
                            Lang lang, std::string question_id) {
    ui::Eval e = ui::eval(recording_script);
    // The script answers with a pair, extension then sound; its own failures answer with two empty
    // strings.
    auto answer = co_await e.join();
    // Cleared before the answer is examined, so a failed recording also ends the recording state.
    recording.set(false);
    const Texts& texts = texts_for(lang);
    // The shape is tested in full before anything is read from it, as the join may give nothing or
    // another kind of value.
    if (answer && answer->is_array() && answer->size() == 2 && (*answer)[0].is_string()) {
        const auto ext = (*answer)[0].get<std::string>();
        // The sound handed over by the page ({"upload": id}), or its Base64.
        const ui::Json& sound = (*answer)[1];
        // Stays unset when the sound has neither form. The script's failure pair takes the Base64
        // branch with an empty string, and the empty extension then keeps it from being added.
        std::optional<std::vector<std::uint8_t>> bytes;
        if (sound.is_object() && sound.contains("upload") && sound["upload"].is_string())
            bytes = ui::take_handed_over(sound["upload"].get_ref<const std::string&>());
        else if (sound.is_string())
            bytes = format::base64_decode(sound.get_ref<const std::string&>());
        // A recorder that gave nothing at all made no sound to keep.
        if (!ext.empty() && bytes && !bytes->empty()) {
            // An extension of "ogg" gives the name "recording.ogg". The return after this call
            // keeps notice 51 from replacing a notice that add_media_file has set.
            add_media_file(work, notice, texts, question_id, "recording." + ext, std::move(*bytes));
            co_return;
        }
    }
    notice.set(std::string(texts[51]));
}

void start_recording(std::string question_id, ui::Signal<WorkState> work, ui::Signal<bool> recording,
                     ui::Signal<Notice> notice, Lang lang) {
    // Set before the task is spawned: record_audio clears the signal, and a clear that came first
    // would be undone here.
    recording.set(true);
    ui::spawn(&record_audio, work, notice, recording, lang, std::move(question_id));
}

void stop_recording() {
    // The test makes a Stop harmless when no recording waits for one, since the script sets the
    // function back to null when it ends or fails.
    ui::run_script("if (window.kivStopRecording) window.kivStopRecording();");
}

std::string_view ai_prompt(Lang lang) {
    return lang == Lang::Fr ? prompt_french() : prompt_english();
}

ui::Task<void> copy_ai_prompt(ui::Signal<Notice> notice, Lang lang) {
    const Texts& texts = texts_for(lang);
    const std::string_view prompt = ai_prompt(lang);
    // A refused clipboard comes back as false, and the same prompt is then offered as a file, byte
    // for byte.
    if (co_await write_clipboard_text(std::string(prompt))) {
        notice.set(std::string(texts[35]));
        co_return;
    }
    (void)co_await offer_file(std::string(texts[37]),
                              std::vector<std::uint8_t>(prompt.begin(), prompt.end()));
    notice.set(std::string(texts[36]));
}

}  // namespace kiv::studio
