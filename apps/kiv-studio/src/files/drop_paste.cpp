#include "files/drop_paste.hpp"

#include <algorithm>
#include <optional>

#include <kiv/format/base64.hpp>
#include <kiv/format/text.hpp>

#include <kiv/ui/eval.hpp>
#include <kiv/ui/media.hpp>

#include "correct/batch_intake.hpp"
#include "files/media.hpp"

namespace kiv::studio {

namespace {

constexpr std::string_view PASTED_TEXT{"\0text", 5};
// Around the files of one drop or paste: the names first, then the files one
// message each, then the end, so that the sealed ones become one change.
constexpr std::string_view FILES_START{"\0files", 6};
constexpr std::string_view FILES_END{"\0end", 4};

constexpr const char* listener_script = R"(
// The files of one drop or paste reach the program in the order they were
// dropped, whatever their sizes, between their list of names and an end;
// one drop is sent whole before the next. The page hands them over a few
// requests ahead of the one being sent, small ones many to a request, never
// all at once (a drop of large media would be held in the page whole).
// Each file is handed over to the program apart from the messages, which
// name it by the id the program gave.
let queue = Promise.resolve();
const sendAll = (files) => {
  const names = files.map((f) => f.name || 'pasted');
  queue = queue.then(async () => {
    kiv.send(['\u0000files', names]);
    const ids = window.kivHandOverEach(files);
    for (let i = 0; i < files.length; i += 1) {
      const id = await ids[i];
      ids[i] = null;
      if (id) kiv.send([names[i], { upload: id }]);
    }
    kiv.send(['\u0000end', '']);
  });
};
const hasFiles = (e) => !!(e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files'));
document.addEventListener('dragover', (e) => {
  if (!hasFiles(e)) return;
  e.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) document.body.classList.remove('dropping'); });
document.addEventListener('drop', (e) => {
  document.body.classList.remove('dropping');
  if (!hasFiles(e)) return;
  e.preventDefault();
  sendAll(Array.from(e.dataTransfer.files));
});
document.addEventListener('paste', (e) => {
  const data = e.clipboardData;
  if (!data) return;
  if (data.files && data.files.length) {
    e.preventDefault();
    sendAll(Array.from(data.files));
    return;
  }
  const t = e.target;
  if (t && t.closest && t.closest('input, textarea, select, [contenteditable]')) return;
  const text = data.getData('text/plain');
  if (!text) return;
  e.preventDefault();
  kiv.send(['\u0000text', text]);
});
await new Promise(() => {});
)";

std::size_t sealed_names(const ui::Json& names) {
    if (!names.is_array()) return 0;
    return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [](const ui::Json& n) {
        return n.is_string() && is_sealed_file_name(n.get_ref<const std::string&>());
    }));
}

void show_correction(ui::Signal<WorkState> work) {
    if (work.peek().view != View::Correct) work.update([](WorkState& w) { w.view = View::Correct; });
}

}  // namespace

bool is_sealed_file_name(std::string_view name) {
    const std::string lower = format::ascii_lower(name);
    return lower.ends_with(".kivpack") || lower.ends_with(".kivres");
}

ui::Task<void> listen_drops_and_pastes(ui::Signal<bool> ready, ui::Signal<bool> lang,
                                       ui::Signal<WorkState> work, ui::Signal<Notice> notice,
                                       ui::Signal<IdentityHandle> identity,
                                       ui::Signal<CorrectionSet> correction,
                                       ui::Signal<std::optional<CorrectionSet>> kept) {
    ui::Eval page = ui::eval(listener_script);
    while (!ready.peek()) co_await ui::sleep(20);
    // The sealed files of the drop being read: they join the correction as
    // one change at its end.
    std::optional<CorrectionIntake> sealed;
    for (;;) {
        auto message = co_await page.recv();
        if (!message) co_return;  // the page went away
        const ui::Json& m = *message;
        if (!m.is_array() || m.size() != 2 || !m[0].is_string()) continue;
        const Lang language = lang.peek() ? Lang::Fr : Lang::En;
        const IntakeTargets targets{correction, identity, notice, kept, language};
        const std::string& head = m[0].get_ref<const std::string&>();
        if (head == FILES_START) {
            sealed.emplace(targets, sealed_names(m[1]));
            continue;
        }
        if (head == FILES_END) {
            if (!sealed) continue;
            ui::Task<void> finish = finish_intake(*sealed);
            co_await finish;
            sealed.reset();
            continue;
        }
        std::string name = head;
        if (name == PASTED_TEXT) {
            if (m[1].is_string()) co_await import_pasted_text(m[1].get<std::string>(), work, notice, language);
            continue;
        }
        // A file handed over by the page ({"upload": id}), or its Base64.
        std::optional<std::vector<std::uint8_t>> bytes;
        if (m[1].is_object() && m[1].contains("upload") && m[1]["upload"].is_string())
            bytes = ui::take_handed_over(m[1]["upload"].get_ref<const std::string&>());
        else if (m[1].is_string())
            bytes = format::base64_decode(m[1].get_ref<const std::string&>());
        if (!bytes) continue;
        if (is_importable_name(name)) {
            co_await import_file(std::move(name), std::move(*bytes), work, notice, language);
        } else if (is_sealed_file_name(name)) {
            show_correction(work);
            if (sealed) {
                sealed->add(std::move(name), std::move(*bytes));
                continue;
            }
            CorrectionIntake one(targets, 1);  // a file that came on its own
            one.add(std::move(name), std::move(*bytes));
            ui::Task<void> finish = finish_intake(one);
            co_await finish;
        } else if (const auto selected = work.peek().selected) {
            add_media_file(work, notice, texts_for(language), *selected, name, std::move(*bytes));
        } else {
            notice.set(std::string(texts_for(language)[50]));
        }
    }
}

}  // namespace kiv::studio
