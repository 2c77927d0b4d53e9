/*
 * Supplies shared input for the package tests: a paper, its media entries, repeatable teachers and
 * ready-made options. The expected_ functions turn the paper that went in into the one that must
 * come out, so tests compare whole papers. resign() lets a test alter a sealed package and still
 * get past the signature check.
 */
#pragma once
// A small paper, a teacher and the package options of the tests.
#include "kiv/crypto/package.hpp"
#include "kiv/format/candidate.hpp"
#include "kiv/format/reader.hpp"
#include "test_support.hpp"

namespace kiv::crypto::test {

inline constexpr std::string_view kOpeningCode = "7K3M-Q9TV-2XHB";
inline constexpr std::string_view kEndCode = "D4RW-8NPE-6FJZ";
inline constexpr std::string_view kPassphrase = "a long enough phrase";

inline format::Paper sample_paper() {
    // q1 carries a level, a time, a code block, feedback, RULE and REVIEW, while q2 has none of
    // these but two right options. Together they show losses in optional parts and in multiple
    // answers.
    const std::string text =
        "---\n"
        "title: Sample\n"
        "lang: en\n"
        "duration: 10\n"
        "---\n"
        "\n"
        "# THEME t1 | First\n"
        "COURSE: Chapter 1\n"
        "\n"
        "## Q q1 | level 3 | 30s\n"
        "What is 2+2?\n"
        "\n"
        "```py {2}\n"
        "a = 2\n"
        "b = 2\n"
        "```\n"
        "\n"
        "- [x] 4\n"
        "  > Two and two.\n"
        "- [ ] 5\n"
        "  > Off by one.\n"
        "\n"
        "RULE: Count carefully.\n"
        "REVIEW: Chapter 1\n"
        "\n"
        "## Q q2\n"
        "Pick the even ones.\n"
        "\n"
        "- [x] 2\n"
        "- [ ] 3\n"
        "- [x] 8\n";
    format::Paper paper = format::parse_paper(text).paper;
    // Notes are set after parsing, so that the round trip has something to lose.
    paper.notes = "author notes, never sealed";
    if (!paper.themes.empty()) paper.themes[0].notes = "theme notes, never sealed";
    return paper;
}

// What the readers must give back: no notes, no source lines.
inline format::Paper expected_answer_paper(const format::Paper& paper) {
    format::Paper p = paper;
    p.notes.clear();
    for (auto& t : p.themes) t.notes.clear();
    // Line numbers belong to the text first parsed. decode_paper_text sets them to 0, so the
    // expectation must too.
    for (auto& q : p.questions) q.source_line = 0;
    return p;
}
inline format::Paper expected_content_paper(const format::Paper& paper) {
    return format::candidate_copy(expected_answer_paper(paper));
}

inline TeacherIdentity teacher(std::uint8_t seed) {
    // Generation draws 32 and 32 bytes, which uses up the script exactly. The same number gives
    // the same teacher again, and different numbers give different ones.
    ScriptedRandom random(Bytes(64, seed));
    return generate_identity(random);
}

// Checks nothing itself, so tests can also build combinations that seal_package must refuse.
inline PackageOptions options(Opening opening, std::optional<std::string_view> end_code, bool practice) {
    PackageOptions o;
    o.opening = std::move(opening);
    if (end_code) o.end_code = SecretBytes(format::as_bytes(*end_code));
    o.kdf_params = kSmallestKdf;
    o.practice = practice;
    return o;
}

inline std::vector<format::MediaEntry> content_entries() {
    return {{"code.tokens", Bytes{1, 2, 3}}, {"formulas.mathml", Bytes{4}}, {"media/a.png", Bytes(50, 0x89)}};
}
// Shares a path with a content entry but holds other bytes, so a mix-up of the two bundles shows.
inline std::vector<format::MediaEntry> answer_entries() { return {{"formulas.mathml", Bytes{9, 9}}}; }

// The package with a changed body, signed again by its teacher, so that the
// checks behind the signature can be reached.
inline Bytes resign(Bytes body_and_old_signature, const TeacherIdentity& id) {
    // Needs at least kSignatureBytes bytes. The parameter is a copy, so the caller's package stays
    // as it was. The id isn't compared with the key in the header, which allows a signature by the
    // wrong teacher.
    body_and_old_signature.resize(body_and_old_signature.size() - kSignatureBytes);
    const Signature sig = sign_bytes(id, body_and_old_signature);
    body_and_old_signature.insert(body_and_old_signature.end(), sig.begin(), sig.end());
    return body_and_old_signature;
}

}  // namespace kiv::crypto::test
