// Entering and leaving the sample class.
#include <algorithm>

#include <kiv/demo/recognise.hpp>
#include <kiv/edit/bundle.hpp>
#include <kiv/edit/paper.hpp>
#include <kiv/format/base64.hpp>
#include <kiv/ui/eval.hpp>

#include "files/save.hpp"
#include "platform/bridges.hpp"
#include "platform/busy_mark.hpp"
#include "tour/sample_class.hpp"

namespace kiv::studio {

namespace {

constexpr const char* drop_demo_key_script = R"(
const q = new URLSearchParams(location.search); q.delete('demo'); const s = q.toString();
history.replaceState(history.state, '', location.pathname + (s ? '?' + s : '') + location.hash);
return 0;
)";

ui::Task<void> drop_demo_key() {
    ui::Eval e = ui::eval(drop_demo_key_script);
    (void)co_await e.join();
}

std::optional<edit::LoadedDraft> read_aside(const std::vector<std::uint8_t>& stored) {
    auto loaded = edit::read_zuvz(stored);
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
}

bool same_draft(const edit::Draft& a, const edit::Draft& b) {
    return a.media == b.media && kiv::demo::paper_eq(a.paper, b.paper);
}

// The state of another paper at the old revision plus one.
WorkState replaced(const WorkState& old, edit::Draft draft, std::vector<format::Diagnostic> diagnostics,
                   View view) {
    WorkState next = new_work_state(std::move(draft), std::move(diagnostics));
    next.revision = old.revision + 1;
    next.view = view;
    return next;
}

// A draft set aside earlier comes back when the class could not be opened,
// unless own work is in the editor (the draft then stays in the store).
ui::Task<void> give_back_aside(TourSignals s, std::optional<std::vector<std::uint8_t>> aside) {
    if (!aside || kiv::demo::has_own_work(s.work.peek().draft)) co_return;
    auto loaded = read_aside(*aside);
    if (!loaded) co_return;
    const View view = s.work.peek().view;
    s.work.set(replaced(s.work.peek(), std::move(loaded->draft), std::move(loaded->diagnostics), view));
    (void)co_await put_stored_text(KEY_ASIDE, "");
}

// The package ids of the sample class in each language, built once.
const std::vector<format::PackageId>& sample_package_ids() {
    static const std::vector<format::PackageId> ids = [] {
        std::vector<format::PackageId> out;
        for (const Lang lang : {Lang::En, Lang::Fr})
            if (auto sample = build_demo_class(lang); sample && sample->correction.package)
                out.push_back(sample->correction.package->package_id);
        return out;
    }();
    return ids;
}

bool is_sample_package(const format::PackageId& id) {
    const auto& ids = sample_package_ids();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// What the teacher gave the sample's screen of their own goes back to their
// correction: files waiting for an identity, and copies (and a package)
// opened there with the teacher's identity.
void give_back_own_files(CorrectionSet& own, const CorrectionSet& sample) {
    for (const auto& f : sample.waiting) own.waiting.push_back(f);
    if (sample.package && !own.package && !is_sample_package(sample.package->package_id))
        own.package = sample.package;
    for (const auto& c : sample.copies) {
        if (is_sample_package(c.record.package_id)) continue;
        const bool in = std::any_of(own.copies.begin(), own.copies.end(),
                                    [&](const crypto::OpenedCopy& o) { return o.receipt == c.receipt; });
        if (!in) own.copies.push_back(c);
    }
}

// One leave at a time: a second click while the first still awaits the
// store would give the teacher an empty correction in place of their own.
bool leaving = false;

}  // namespace

ui::Task<void> start_demo_task(TourSignals s, Lang lang) {
    const Texts& texts = texts_for(lang);
    const TourTexts& tour = texts.tour();
    const auto aside = co_await get_aside_draft();
    const auto action = kiv::demo::aside_action(s.work.peek().draft,
                                                aside ? kiv::demo::AsideHeld::Yes : kiv::demo::AsideHeld::No);
    if (action == kiv::demo::AsideAction::AskAndSetAside) {
        std::vector<std::string> answers{std::string(tour[23]), std::string(texts[22])};
        const auto answer = co_await ask_choice(std::string(tour[22]), std::move(answers));
        if (answer != 0u) {
            co_await drop_demo_key();
            co_return;
        }
    }
    s.notice.set(std::string(tour[0]));
    co_await pause_frame();
    auto sample = build_demo_class(lang);
    if (!sample) {
        s.notice.set(std::string(tour[2]));
        co_await give_back_aside(s, aside);
        co_return;
    }
    switch (action) {
        case kiv::demo::AsideAction::AskAndSetAside: {
            // The draft as it is now: it may have changed while the dialog was open.
            auto bytes = edit::write_zuvz(s.work.peek().draft);
            if (!bytes || !co_await put_stored_bytes(KEY_ASIDE, std::move(*bytes))) {
                s.notice.set(std::string(tour[2]));
                co_return;
            }
            s.work.set(replaced(s.work.peek(), std::move(sample->draft), {}, s.work.peek().view));
            break;
        }
        case kiv::demo::AsideAction::KeepWhereItIs:
            break;
        case kiv::demo::AsideAction::Nothing:
            if (!same_draft(s.work.peek().draft, sample->draft))
                s.work.set(replaced(s.work.peek(), std::move(sample->draft), {}, s.work.peek().view));
            break;
    }
    // Opened again (from the welcome card during the tour): the teacher's
    // correction is already kept.
    if (!s.tour.peek()) s.kept.set(s.correction.peek());
    s.correction.set(std::move(sample->correction));
    s.tour.set(true);
    s.notice.set(std::string(tour[1]));
}

ui::Task<void> welcome_demo_task(TourSignals s, ui::Signal<bool> welcome, Lang lang) {
    co_await start_demo_task(s, lang);
    welcome.set(false);
}

void spawn_demo_task(TourSignals s, ui::Signal<bool> welcome, Lang lang) {
    ui::spawn(&welcome_demo_task, s, welcome, lang);
}

ui::Task<void> leave_tour_task(TourSignals s, Lang lang) {
    const Texts& texts = texts_for(lang);
    const TourTexts& tour = texts.tour();
    if (leaving || !s.tour.peek()) co_return;
    const BusyMark mark(leaving);
    if (!is_sample_or_changed_sample(s.work.peek().draft) && !co_await ask_confirm(std::string(tour[25])))
        co_return;

    const auto aside = co_await get_aside_draft();
    std::optional<edit::LoadedDraft> restored;
    if (aside) restored = read_aside(*aside);
    const bool unreadable = aside && !restored;
    if (restored)
        s.work.set(replaced(s.work.peek(), std::move(restored->draft), std::move(restored->diagnostics),
                            View::Write));
    else
        s.work.set(replaced(s.work.peek(), edit::new_paper(texts[5], lang == Lang::Fr ? "fr" : "en"), {},
                            View::Write));
    // Deleted only once read back.
    if (restored) (void)co_await put_stored_text(KEY_ASIDE, "");
    co_await drop_demo_key();

    CorrectionSet own = s.kept.peek().value_or(CorrectionSet{});
    // Files dropped during the tour are in the kept correction already. Those
    // still waiting open, as any file that waited for the identity, when the
    // Correct view shows the class again.
    give_back_own_files(own, s.correction.peek());
    s.correction.set(std::move(own));
    s.kept.set(std::nullopt);
    s.tour.set(false);
    s.notice.set(std::string(unreadable ? texts[255] : tour[26]));

    if (unreadable) {
        // Never lost: offered as a file, and kept in the store until saved.
        if (co_await offer_file("unreadable-draft.zuvz", *aside) == ui::SaveOutcome::Saved) {
            (void)co_await put_stored_text(KEY_ASIDE, "");
            s.notice.set(std::nullopt);
        }
    }
}

}  // namespace kiv::studio
