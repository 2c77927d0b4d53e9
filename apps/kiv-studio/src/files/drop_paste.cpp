#include "files/drop_paste.hpp"

#include <kiv/format/base64.hpp>
#include <kiv/format/text.hpp>

#include <kiv/ui/eval.hpp>

#include "files/media.hpp"

namespace kiv::studio {

namespace {

constexpr std::string_view PASTED_TEXT{"\0text", 5};

constexpr const char* listener_script = R"(
// Files are read one after the other so that they reach the program in the
// order they were dropped, whatever their sizes.
let queue = Promise.resolve();
const send = (f) => {
  queue = queue.then(() => new Promise((done) => {
    const r = new FileReader();
    r.onload = () => { const u = String(r.result); kiv.send([f.name || 'pasted', u.slice(u.indexOf(',') + 1)]); done(); };
    r.onerror = () => done();
    r.readAsDataURL(f);
  }));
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
  for (const f of Array.from(e.dataTransfer.files)) send(f);
});
document.addEventListener('paste', (e) => {
  const data = e.clipboardData;
  if (!data) return;
  if (data.files && data.files.length) {
    e.preventDefault();
    for (const f of Array.from(data.files)) send(f);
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

// While the sample class is open (`kept` holds the teacher's own correction)
// a sealed file joins the teacher's correction, unopened: it waits for the
// teacher's identity, out of reach of the sample's screen, and is there once
// the tour is left.
void hand_to_correction(ui::Signal<CorrectionSet> correction, ui::Signal<IdentityHandle> identity,
                        ui::Signal<std::optional<CorrectionSet>> kept, ui::Signal<WorkState> work,
                        std::string name, std::vector<std::uint8_t> bytes) {
    if (kept.peek()) {
        kept.update([&](std::optional<CorrectionSet>& own) {
            add_correction_file(*own, std::move(name), std::move(bytes), nullptr);
        });
    } else {
        const IdentityHandle unlocked = identity.peek();
        correction.update([&](CorrectionSet& set) {
            add_correction_file(set, std::move(name), std::move(bytes), unlocked.get());
        });
    }
    work.update([](WorkState& w) { w.view = View::Correct; });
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
    for (;;) {
        auto message = co_await page.recv();
        if (!message) co_return;  // the page went away
        const ui::Json& m = *message;
        if (!m.is_array() || m.size() != 2 || !m[0].is_string() || !m[1].is_string()) continue;
        const Lang language = lang.peek() ? Lang::Fr : Lang::En;
        std::string name = m[0].get<std::string>();
        if (name == PASTED_TEXT) {
            co_await import_pasted_text(m[1].get<std::string>(), work, notice, language);
            continue;
        }
        auto bytes = format::base64_decode(m[1].get<std::string>());
        if (!bytes) continue;
        if (is_importable_name(name)) {
            co_await import_file(std::move(name), std::move(*bytes), work, notice, language);
        } else if (is_sealed_file_name(name)) {
            hand_to_correction(correction, identity, kept, work, std::move(name), std::move(*bytes));
        } else if (const auto selected = work.peek().selected) {
            add_media_file(work, notice, texts_for(language), *selected, name, std::move(*bytes));
        } else {
            notice.set(std::string(texts_for(language)[50]));
        }
    }
}

}  // namespace kiv::studio
