#pragma once
// The player's whole state: the signals the root creates once, in this order,
// and the shared values they hold (replaced whole, never changed in place;
// only the session is changed through its signal).
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/crypto/copy.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/engine/session.hpp"
#include "kiv/grade/grade.hpp"
#include "kiv/math/formula_map.hpp"
#include "kiv/player/exam_view.hpp"
#include "kiv/player/screen.hpp"
#include "kiv/player/texts.hpp"
#include "kiv/ui/signal.hpp"

namespace kiv::player {

// The picked package file, its header read and checked, nothing opened. The
// opening decrypts the paper inside these bytes (the exam view then keeps
// what the correction needs); they are wiped when the last holder goes.
struct PickedPackage {
    std::shared_ptr<std::vector<std::uint8_t>> bytes;
    crypto::PackageHeader header;
};

// The answer key opened, with the grade of this copy.
struct CorrectionView {
    format::Paper paper;
    grade::CopyGrade grade;
    math::FormulaMap formulas;  // the exam's, completed with the answer key's
};

// The handed-in copy, sealed for the teacher.
struct HeldCopy {
    std::vector<std::uint8_t> bytes;
    std::string receipt;
    bool operator==(const HeldCopy&) const = default;
};

enum class ReviewFilter : std::uint8_t { MyMistakes = 0, All = 1, MyRightAnswers = 2 };

struct ReviewState {
    std::uint64_t cursor = 0;          // position in the filtered list
    std::set<std::size_t> understood;  // session indices marked "Got it"
    ReviewFilter filter = ReviewFilter::MyMistakes;
    bool operator==(const ReviewState&) const = default;
};

struct ReviewAction {
    enum class Kind : std::uint8_t {
        Filter = 0,
        GoTo = 1,
        Previous = 2,
        Next = 3,
        GotIt = 4,
        DownloadSheet = 5
    };
    Kind kind = Kind::Next;
    ReviewFilter filter = ReviewFilter::MyMistakes;  // Filter
    std::size_t index = 0;                           // GoTo: a session index
    bool operator==(const ReviewAction&) const = default;
};

// A fixed interface text, kept in the language it was set in.
using FixedText = std::optional<std::string_view>;

struct PlayerState {
    ui::Signal<Lang> lang;
    ui::Signal<Lang> asked_lang;
    ui::Signal<std::vector<Lang>> languages;
    ui::Signal<Screen> screen;
    ui::Signal<std::shared_ptr<const PickedPackage>> package;
    ui::Signal<std::shared_ptr<const ExamView>> exam_view;
    ui::Signal<std::optional<engine::ExamSession>> session;
    ui::Signal<std::optional<HeldCopy>> sealed_copy;
    ui::Signal<std::shared_ptr<const CorrectionView>> correction;
    ui::Signal<FixedText> error;
    ui::Signal<FixedText> notice;
    ui::Signal<bool> restored;
    ui::Signal<bool> saved;
    ui::Signal<bool> erased;
    ui::Signal<bool> dark;
    ui::Signal<std::uint32_t> text_size;
    ui::Signal<bool> shortcuts;
    ui::Signal<std::string> name;
    ui::Signal<std::string> code;
    ui::Signal<std::string> end_code;
    ui::Signal<std::optional<std::uint32_t>> away_seconds;
    ui::Signal<ReviewState> review_state;
    ui::Signal<std::string> source;
    ui::Signal<bool> from_link;
    ui::Signal<FixedText> result_status;
    ui::Signal<std::optional<std::string>> unfinished_title;
    ui::Signal<bool> can_share;
    ui::Signal<bool> resumable;
    ui::Signal<std::size_t> focused_question;
    ui::Signal<Screen> last_screen;
    ui::Signal<bool> opening;  // a picked paper is being opened: the form says so
    // The sealed copy is in the store beside its session. Until it is, or
    // until the candidate saved or shared it, the copy screen says that
    // nothing else holds it.
    ui::Signal<bool> copy_stored;
    bool operator==(const PlayerState&) const = default;

    const PlayerTexts& texts() const { return player_texts(lang.peek()); }
};

// The root's signals 1 to 28, 31 and 32, made in their fixed order (hooks of the
// calling component); 29 and 30 are made with their effects.
PlayerState use_player_state();

}  // namespace kiv::player
