/*
 * Turns diagnostics into plain rows and the rows into list markup, in the language carried by the
 * interface texts. The wording is left to the text functions of issue_text, which receive just the
 * strings they need instead of the whole table. IssueList builds the rows first and draws them
 * afterwards, so the content of a row can be compared without any node.
 */
#include "write/issue_list.hpp"

#include "write/issue_text.hpp"

namespace kiv::studio {

using namespace kiv::ui;

namespace {

Wording wording_of(const Texts& texts) {
    return texts.lang == Lang::Fr ? Wording::French : Wording::English;
}

std::string_view severity_class(format::Severity s) {
    switch (s) {
        case format::Severity::Error:
            return "error";
        case format::Severity::Warning:
            return "warning";
        // Info leaves the switch and shares the final return, which also gives a result for a
        // value outside the enum.
        case format::Severity::Info:
            break;
    }
    return "info";
}

std::string_view severity_label(const Texts& texts, format::Severity s) {
    switch (s) {
        case format::Severity::Error:
            return texts[157];
        case format::Severity::Warning:
            return texts[158];
        case format::Severity::Info:
            break;
    }
    return texts[159];
}

// The key is the row's position, so it identifies a place in the list and not a particular
// finding. The message ends with a space to keep it apart from the link that may follow.
Node issue_row_view(const IssueRow& row, std::size_t index, const Texts& texts) {
    Children body{span({class_("issue-level")}, {std::string(row.severity_label)}),
                  span({}, {row.place + row.message + " "})};
    if (!row.link.empty())
        body.push_back(a({class_("issue-code"), href(row.link), attr("target", "_blank"),
                          attr("rel", "noopener"), title(row.code)},
                         {std::string(texts[25])}));
    return li({key(std::to_string(index)), class_("issue " + std::string(row.severity_class))},
              std::move(body));
}

}  // namespace

// The hints are filled by position, so their order must match the fields of HintTexts: rule,
// review, level, title, settings.
std::string issue_message(const Texts& texts, const format::Diagnostic& d) {
    const HintTexts hints{texts[147], texts[148], texts[104], texts[169], texts[2]};
    return issue_message_text(d, wording_of(texts), hints);
}

std::string issue_place(const Texts& texts, const format::Diagnostic& d) {
    return issue_place_text(d, wording_of(texts), {texts[160], texts[161], texts[162], texts[163]});
}

std::string issue_counts(const Texts& texts, std::span<const format::Diagnostic> findings) {
    return issue_counts_text(findings, wording_of(texts));
}

// The severity class and label are views, the label into the storage behind texts, so rows must
// not outlive it. The other fields are owned strings.
std::vector<IssueRow> build_issue_rows(std::span<const format::Diagnostic> findings, const Texts& texts,
                                       Places places) {
    std::vector<IssueRow> rows;
    rows.reserve(findings.size());
    for (const auto& d : findings)
        rows.push_back({places == Places::Shown ? issue_place(texts, d) : std::string(),
                        issue_message(texts, d), severity_class(d.severity),
                        severity_label(texts, d.severity), d.code,
                        rules_guide_link(d.code, wording_of(texts))});
    return rows;
}

Node IssueList(std::span<const format::Diagnostic> findings, const Texts& texts, Places places) {
    if (findings.empty()) return p({class_("ok-note")}, {std::string(texts[156])});
    Children rows;
    std::size_t i = 0;
    for (const auto& row : build_issue_rows(findings, texts, places))
        rows.push_back(issue_row_view(row, i++, texts));
    return ul({class_("issues")}, std::move(rows));
}

}  // namespace kiv::studio
