#pragma once
// Markdown written for other programs to show, in which raw HTML stays text
// as the programs themselves show it: every "<" that some reader would take
// as the start of markup gets a backslash before it, or, inside a formula,
// becomes "\lt " (the same formula, and no tag to a reader without formulas).
// Code spans and code blocks, where no markup is read, are left as they are.
#include <string>
#include <string_view>
#include <vector>

namespace kiv::convert::detail {

class InertMarkdown {
  public:
    // Syntax of the writer's own (headings, list markers, fences and their
    // code), written as it is.
    void syntax(std::string_view s);
    // A text of the paper: Markdown with formulas, found as the paper's
    // renderer finds them.
    void paper_text(std::string_view s);
    // The text, made inert.
    std::string finish() &&;

  private:
    std::string text_;
    std::vector<bool> formula_;  // per byte of text_: inside a formula
};

}  // namespace kiv::convert::detail
