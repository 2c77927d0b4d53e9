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
// Around the files of one drop or paste: the names first, then the files (a
// message each, or one for those handed over together), then the end, so
// that the sealed ones become one change.
constexpr std::string_view FILES_START{"\0files", 6};
constexpr std::string_view FILES_END{"\0end", 4};
// Between them, the files handed over together: [[name, data], ...].
constexpr std::string_view FILES_SOME{"\0some", 5};

constexpr const char* listener_script = R"(
// The files of one drop or paste reach the program in the order they were
// dropped, whatever their sizes, between their list of names and an end;
// one drop is sent whole before the next. The page hands them over a few
// requests ahead of the one being sent, small ones many to a request, never
// all at once (a drop of large media would be held in the page whole).
// Each file is handed over to the program apart from the messages, which
// name it by its id; the files handed over together are named in one
// message as soon as their request is out, before the program has answered
// it (the program waits for each named file to come).
let queue = Promise.resolve();
const sendAll = (files) => {
  const names = files.map((f) => f.name || 'pasted');
  queue = queue.then(async () => {
    kiv.send(['\u0000files', names]);
    await window.kivHandOverInOrder(files, (from, ids) => {
      const some = [];
      ids.forEach((id, i) => { if (id) some.push([names[from + i], { upload: id }]); });
      if (some.length) kiv.send(['\u0000some', some]);
    }, true);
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

// A file handed over by the page ({"upload": id}, claimed here once it has
// come: the page names a batch's files as soon as it has sent them), or its
// Base64.
ui::Task<std::optional<std::vector<std::uint8_t>>> file_bytes(const ui::Json* data) {
    if (data->is_object()) {
        const auto upload = data->find("upload");
        if (upload == data->end() || !upload->is_string()) co_return std::nullopt;
        co_return co_await ui::HandedOverArrival(upload->get<std::string>());
    }
    if (data->is_string()) co_return format::base64_decode(data->get_ref<const std::string&>());
    co_return std::nullopt;
}

std::size_t sealed_names(const ui::Json& names) {
    if (!names.is_array()) return 0;
    return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [](const ui::Json& n) {
        return n.is_string() && is_sealed_file_name(n.get_ref<const std::string&>());
    }));
}

void show_correction(ui::Signal<WorkState> work) {
    if (work.peek().view != View::Correct) work.update([](WorkState& w) { w.view = View::Correct; });
}

// What a view says of a dropped file that is neither a paper, a bank nor a
// sealed file, when it takes no media: a picture dropped on Publish or
// Correct, where no statement is in sight, is not slipped into one.
std::optional<std::size_t> refusal_on(View view) {
    switch (view) {
        case View::Publish:
            return TEXT_DROP_ON_PUBLISH;
        case View::Correct:
            return TEXT_DROP_ON_CORRECT;
        case View::Write:
        case View::Settings:
            break;
    }
    return std::nullopt;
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
        if (!message) {
            if (message.error() != ui::EvalError::PageGone) co_return;
            // The page was lost with its process: the sealed files of a drop
            // that came join the correction, and the listener starts again
            // in the page that comes back.
            if (sealed) {
                ui::Task<void> finish = finish_intake(*sealed);
                co_await finish;
                sealed.reset();
            }
            co_await ui::page_back();
            page = ui::eval(listener_script);
            continue;
        }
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
        if (head == PASTED_TEXT) {
            if (m[1].is_string()) co_await import_pasted_text(m[1].get<std::string>(), work, notice, language);
            continue;
        }
        // One file ([name, data]) or the files handed over together.
        std::vector<std::pair<std::string, const ui::Json*>> files;
        if (head == FILES_SOME) {
            if (!m[1].is_array()) continue;
            files.reserve(m[1].size());
            for (const ui::Json& f : m[1])
                if (f.is_array() && f.size() == 2 && f[0].is_string())
                    files.emplace_back(f[0].get<std::string>(), &f[1]);
                else if (f.is_array() && f.size() == 2)
                    (void)co_await file_bytes(&f[1]);  // let go of a file it names, unnamed
        } else {
            files.emplace_back(head, &m[1]);
        }
        for (auto& [name, data] : files) {
            std::optional<std::vector<std::uint8_t>> bytes = co_await file_bytes(data);
            const Texts& texts = texts_for(language);
            if (!bytes) {
                notice.set(fill_text(texts[TEXT_FILE_NOT_HANDED_OVER], {{"name", name}}));
                continue;
            }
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
            } else if (const auto refused = refusal_on(work.peek().view)) {
                notice.set(std::string(texts[*refused]));
            } else if (const auto selected = work.peek().selected) {
                add_media_file(work, notice, texts, *selected, name, std::move(*bytes));
            } else {
                notice.set(std::string(texts[50]));
            }
        }
    }
}

}  // namespace kiv::studio
