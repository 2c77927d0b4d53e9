#pragma once
// The list of the validator's findings, on the editor card (without places)
// and on the settings page (with them).
#include <span>
#include <string>
#include <vector>

#include "kiv/format/paper.hpp"
#include "kiv/ui/node.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

enum class Places : bool { Hidden = false, Shown = true };

std::string issue_message(const Texts& texts, const format::Diagnostic& d);
std::string issue_place(const Texts& texts, const format::Diagnostic& d);
std::string issue_counts(const Texts& texts, std::span<const format::Diagnostic> findings);

struct IssueRow {
    std::string place;  // empty when places are hidden
    std::string message;
    std::string_view severity_class;  // "error", "warning", "info"
    std::string_view severity_label;
    std::string code;
    std::string link;  // empty: no link is drawn
    bool operator==(const IssueRow&) const = default;
};

std::vector<IssueRow> build_issue_rows(std::span<const format::Diagnostic> findings, const Texts& texts,
                                       Places places);

// A ul of class "issues", one row per finding in the order given, or the
// "ok-note" paragraph for none.
ui::Node IssueList(std::span<const format::Diagnostic> findings, const Texts& texts, Places places);

}  // namespace kiv::studio
