#include "correct/batch_intake.hpp"

#include <algorithm>

#include "platform/busy_mark.hpp"

namespace kiv::studio {

namespace {

// While the waiting files are being opened: the Correct view's effect asks
// again at every change of the set, and they must be opened once.
bool opening_waiting = false;

}  // namespace

CorrectionIntake::CorrectionIntake(IntakeTargets targets, std::size_t expected)
    : t_(std::move(targets)), expected_(expected), to_kept_(t_.kept && t_.kept->peek()) {
    if (to_kept_) return;
    if (IdentityHandle identity = t_.identity.peek()) {
        opening_.emplace(std::move(identity));
        opening_->on_progress([this](std::size_t opened) { show_progress(opened); });
    }
}

void CorrectionIntake::add(std::string name, std::vector<std::uint8_t> bytes) {
    if (!opening_) {
        unopened_.push_back(WaitingFile{std::move(name), std::move(bytes)});
        return;
    }
    opening_->add(std::move(name), std::move(bytes));
    if (opening_->added() == 1) show_progress(opening_->opened());
}

std::size_t CorrectionIntake::size() const {
    return opening_ ? opening_->added() : unopened_.size();
}

void CorrectionIntake::show_progress(std::size_t opened) {
    const std::size_t total = std::max(expected_, opening_->added());
    // A file on its own opens at once: no count, and the status line keeps
    // what it said.
    if (total < 2) return;
    // In fiftieths of the total at most: each new count is a patch the page
    // applies while it is still reading the files.
    const std::size_t step = std::max<std::size_t>(1, total / 50);
    if (!progress_.empty() && opened < shown_ + step && opened != total) return;
    shown_ = opened;
    progress_ = fill_text(texts_for(t_.lang).correct()[CORRECT_OPENING_COPIES],
                          {{"n", std::to_string(opened)}, {"total", std::to_string(total)}});
    t_.notice.set(progress_);
}

ui::Task<void> finish_intake(CorrectionIntake& in) {
    if (in.size() == 0) co_return;
    if (in.opening_) {
        FileOpening::AllOpened all = in.opening_->all_opened();
        co_await all;
        std::vector<OpenedFile> files = in.opening_->take();
        if (in.taken_.empty()) {
            in.t_.correction.update([&](CorrectionSet& set) { add_opened_files(set, std::move(files)); });
        } else if (waits_first(in.t_.correction.peek(), in.taken_)) {
            in.t_.correction.update(
                [&](CorrectionSet& set) { take_opened_waiting_files(set, in.taken_, std::move(files)); });
        }
        // The count is done: the line goes unless something else took it.
        if (!in.progress_.empty() && in.t_.notice.peek() == in.progress_) in.t_.notice.set(std::nullopt);
        co_return;
    }
    const std::size_t count = in.unopened_.size();
    auto add_all = [&](CorrectionSet& set) {
        for (WaitingFile& f : in.unopened_) add_correction_file(set, f.name, std::move(f.bytes), nullptr);
    };
    if (in.to_kept_ && in.t_.kept->peek()) {
        in.t_.kept->update([&](std::optional<CorrectionSet>& own) { add_all(*own); });
        in.t_.notice.set(fill_text(texts_for(in.t_.lang).correct()[CORRECT_KEPT_FOR_TOUR],
                                   {{"n", std::to_string(count)}}));
        co_return;
    }
    in.t_.correction.update(add_all);
}

ui::Task<void> open_waiting_files_task(IntakeTargets targets) {
    const std::vector<WaitingFile>& waiting = targets.correction.peek().waiting;
    if (opening_waiting || waiting.empty() || !targets.identity.peek()) co_return;
    const BusyMark mark(opening_waiting);
    targets.kept.reset();
    CorrectionIntake intake(std::move(targets), waiting.size());
    for (const WaitingFile& f : waiting) {
        intake.taken_.push_back(WaitingMark{f.name, f.bytes.size()});
        intake.add(f.name, f.bytes);
    }
    ui::Task<void> finish = finish_intake(intake);
    co_await finish;
}

}  // namespace kiv::studio
