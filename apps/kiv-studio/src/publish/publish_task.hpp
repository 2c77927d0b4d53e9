#pragma once
// The task behind the Publish button: the package prepared and sealed with
// the teacher's keys on a thread of its own (the page shows
// "Encrypting..."), offered for saving, recorded as this run's publication
// and remembered under "published" for the correction after a restart.
#include <cstddef>
#include <optional>
#include <string>

#include <kiv/publish/prepare.hpp>
#include <kiv/ui/signal.hpp>
#include <kiv/ui/task.hpp>

#include "publish/publication.hpp"
#include "shell/focus.hpp"
#include "state/work_state.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

inline constexpr const char* KEY_PUBLISHED = "published";
inline constexpr const char* PUBLISH_BUTTON_ID = "publish-button";

// The choices of the Publish screen as the sealing takes them: practice wins
// over both code boxes, which keep their state for a switch back to exam.
struct PublishChoice {
    bool practice = false;
    bool opening_code = false;
    bool end_code = false;
    bool operator==(const PublishChoice&) const = default;
};
publish::PublishMode publish_mode(const PublishChoice& choice);
publish::EndCode end_code_request(const PublishChoice& choice);

struct PublishSignals {
    ui::Signal<IdentityHandle> identity;
    ui::Signal<bool> publishing;
    ui::Signal<PublishChoice> choice;
    ui::Signal<WorkState> work;
    ui::Signal<PublicationHandle> publication;
    ui::Signal<std::optional<std::string>> publish_error;
    // The result's first action once published, the Publish button again after a failure.
    FocusRequest focus;
    bool operator==(const PublishSignals&) const = default;
};

ui::Task<void> publish_task(PublishSignals s, const Texts* texts);

// The errors notice: text 200 and the number of errors in brackets.
std::string errors_notice_text(const Texts& texts, std::size_t errors);

// The error line of a failed publication in the interface's language: the
// errors notice for a paper with errors, the missing media file by its path,
// or TEXT_PUBLISH_NOT_SEALED followed by the sealed-file layer's own English
// reason. The library's English text never stands alone.
std::string publish_failure_text(const publish::PublishError& error, const Texts& texts);

// Offers the publication's package again; once written, the publication says so.
ui::Task<void> download_package_again(ui::Signal<PublicationHandle> publication);

}  // namespace kiv::studio
