#pragma once
// The class analysis: from the opened copies of one package and the teacher's
// decisions, marks out of 20, item and theme statistics, findings and anomalies.
// Computed in one call and never changed afterwards.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kiv/analysis/decision.hpp"
#include "kiv/format/paper.hpp"
#include "kiv/format/records.hpp"
#include "kiv/grade/grade.hpp"

namespace kiv::analysis {

// An opened copy as the analysis reads it: the record and the receipt text of its
// file (the receipt breaks ties in the name order and identifies the copy's row).
// Borrows both: they must outlive the call.
struct CopyView {
    const format::CopyRecord* record = nullptr;
    std::string_view receipt;
};

struct CandidateRow {
    std::string name;
    std::string receipt;
    grade::CopyGrade grade;
    float mark = 0.0f;  // out of 20, never below 0
    std::uint32_t elapsed_seconds = 0;
    std::uint32_t window_departures = 0;
    std::uint32_t away_seconds = 0;
    format::TimeExtension time_extension = format::TimeExtension::None;
    bool operator==(const CandidateRow&) const = default;
};

struct OptionStats {
    std::string option_id;
    double share = 0.0;        // picks / (asked - blank)
    double upper_share = 0.0;  // picks in the upper group / its size
    double lower_share = 0.0;
    std::uint32_t picks = 0;
    bool correct = false;  // after the decisions
    bool operator==(const OptionStats&) const = default;
};

struct QuestionStats {
    std::string question_id;
    std::string theme_id;
    std::vector<OptionStats> options;
    std::uint32_t asked = 0;
    std::uint32_t blank = 0;
    std::uint32_t reports = 0;
    double success_rate = 0.0;
    double mean_seconds = 0.0;
    std::optional<double> discrimination;
    std::optional<double> item_rest_correlation;
    bool operator==(const QuestionStats&) const = default;
};

struct ThemeStats {
    std::string theme_id;
    std::string title;
    std::string where_to_revise;
    std::uint64_t counted_questions = 0;
    double mean_rate = 0.0;
    std::uint32_t acquired = 0;
    std::uint32_t fragile = 0;
    std::uint32_t to_relearn = 0;
    bool operator==(const ThemeStats&) const = default;
};

enum class ThemeLevel : std::uint8_t { None = 0, ToRelearn = 1, Fragile = 2, Acquired = 3 };

// Acquired from 0.75, Fragile from 0.5, else ToRelearn (single precision).
ThemeLevel theme_level(float rate);

// --- Findings (variant order is the tag order) -------------------------------

struct Reported {
    std::uint32_t students = 0;
    std::string question_id;
    bool operator==(const Reported&) const = default;
};
struct ReteachTheme {
    double mean_rate = 0.0;
    std::string theme_id;
    std::vector<std::string> question_ids;  // questions to check first, paper order
    bool operator==(const ReteachTheme&) const = default;
};
struct SharedConfusion {
    double share = 0.0;
    std::string question_id;
    std::string option_id;
    bool operator==(const SharedConfusion&) const = default;
};
struct KeyToCheck {
    double discrimination = 0.0;
    std::optional<std::string> rival_option_id;
    std::string question_id;
    bool operator==(const KeyToCheck&) const = default;
};
struct MissedByMost {
    double success_rate = 0.0;
    double blank_rate = 0.0;
    std::string question_id;
    bool operator==(const MissedByMost&) const = default;
};
struct UnchosenOptions {
    std::uint64_t count = 0;
    std::string question_id;
    bool operator==(const UnchosenOptions&) const = default;
};
struct SucceededByAll {
    double success_rate = 0.0;
    std::string question_id;
    bool operator==(const SucceededByAll&) const = default;
};
struct PoorSeparation {
    double discrimination = 0.0;
    std::string question_id;
    bool operator==(const PoorSeparation&) const = default;
};

using ClassFinding = std::variant<Reported, ReteachTheme, SharedConfusion, KeyToCheck, MissedByMost,
                                  UnchosenOptions, SucceededByAll, PoorSeparation>;

// Only while the alerts are ordered; the findings keep the finding alone.
struct ItemAlert {
    std::uint8_t priority = 0;
    ClassFinding finding;
};

// --- Anomalies (variant order is the tag order) ------------------------------
// Names are as typed. `receipt` names the copy an entry concerns, so rows of two
// candidates with the same name are told apart (the CSV export matches by it).

struct AnotherPaper {
    std::string name;
    std::string receipt;
    bool operator==(const AnotherPaper&) const = default;
};
struct SameName {
    std::string name;
    std::uint32_t copies = 0;
    bool operator==(const SameName&) const = default;
};
struct UnknownQuestions {
    std::string name;
    std::uint64_t answers = 0;
    std::string receipt;
    bool operator==(const UnknownQuestions&) const = default;
};
struct IdenticalAnswers {
    std::string first_name;
    std::string second_name;
    std::uint64_t shared_wrong = 0;
    std::string first_receipt;
    std::string second_receipt;
    bool operator==(const IdenticalAnswers&) const = default;
};
struct WindowExits {
    std::string name;
    std::uint32_t exits = 0;
    std::uint32_t away_seconds = 0;
    std::string receipt;
    bool operator==(const WindowExits&) const = default;
};
struct Overtime {
    std::string name;
    std::uint32_t seconds_over = 0;
    std::string receipt;
    bool operator==(const Overtime&) const = default;
};
struct ExtraTime {
    std::string name;
    format::TimeExtension extension = format::TimeExtension::None;
    std::string receipt;
    bool operator==(const ExtraTime&) const = default;
};
struct UnusuallyFast {
    std::string name;
    std::uint32_t elapsed_seconds = 0;
    std::string receipt;
    bool operator==(const UnusuallyFast&) const = default;
};

using CopyAnomaly = std::variant<AnotherPaper, SameName, UnknownQuestions, IdenticalAnswers, WindowExits,
                                 Overtime, ExtraTime, UnusuallyFast>;

struct ClassAnalysis {
    std::optional<double> reliability;
    std::optional<double> mean_mark;
    std::optional<double> median_mark;
    std::optional<double> mean_elapsed_seconds;
    std::vector<CandidateRow> rows;          // name order
    std::vector<QuestionStats> questions;    // paper order, neutralised included
    std::vector<ThemeStats> themes;          // paper theme order
    std::vector<ClassFinding> findings;      // reteach, confusions, then alerts
    std::vector<CopyAnomaly> anomalies;      // AnotherPaper first, in input order
    std::vector<TeacherDecision> decisions;  // as applied
    bool small_class = true;                 // fewer than 30 rows
    bool has_groups = false;                 // 8 rows or more
    bool operator==(const ClassAnalysis&) const = default;
};

// Never fails; an empty copy list gives an analysis too. Copies of another
// package only give an AnotherPaper anomaly.
ClassAnalysis analyse_class(const format::Paper& paper, const format::PackageId& package_id,
                            std::span<const CopyView> copies, const std::vector<TeacherDecision>& decisions);

// --- Row builders ------------------------------------------------------------

// The answers without those of neutralised questions, in copy order.
std::vector<format::CopyAnswer> counted_answers(std::span<const format::CopyAnswer> answers,
                                                const std::vector<TeacherDecision>& applied);

// What the class grades: the counted answers where only the first answer to a
// question of the paper counts, and every counted question of the paper that the
// copy leaves out counts as one blank answer (appended in paper order). Answers
// to questions the paper lacks stay. A copy with one answer per question is unchanged.
std::vector<format::CopyAnswer> class_answers(const format::Paper& decided,
                                              std::span<const format::CopyAnswer> answers,
                                              const std::vector<TeacherDecision>& applied);

// The class's marks and the candidate's own come from one function.
using grade::mark_out_of_20;

// The row of one copy: `class_answers` of it graded against the paper after
// decisions, with the copy's elapsed seconds and time extension.
CandidateRow candidate_row(const CopyView& copy, const format::Paper& decided,
                           const std::vector<TeacherDecision>& applied);

struct QuestionCounters {
    std::span<const std::uint32_t> picks;
    std::span<const std::uint32_t> upper_picks;
    std::span<const std::uint32_t> lower_picks;
    std::uint32_t answered = 0;  // entries that chose at least one option
};
OptionStats option_row(const format::AnswerOption& option, std::size_t position,
                       const QuestionCounters& counters, std::size_t upper_size, std::size_t lower_size);

ReteachTheme reteach_entry(const ThemeStats& theme, std::span<const QuestionStats> questions,
                           std::span<const ItemAlert> alerts);

}  // namespace kiv::analysis
