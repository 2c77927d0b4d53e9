/*
 * Builds questions, answers and copies whose ids agree by construction: make_question numbers its
 * options from 1 as "<id>-oN", and pick composes the same form, so a test can write an answer as
 * "2". make_copy wraps the answers in a record under a package id. Class keeps records and
 * receipts side by side and turns them into the views that analyse_class takes.
 */
#pragma once
// Small builders for papers and copies in tests.
#include <string>
#include <vector>

#include "kiv/analysis/analysis.hpp"

namespace kiv::analysis::testing {

// Options "<id>-o1".."<id>-oN" with texts "opt N"; key 'x' marks a correct option.
inline format::Question make_question(const std::string& id, const std::string& theme, const std::string& key,
                                      const std::string& statement = "") {
    format::Question q;
    q.id = id;
    q.theme_id = theme;
    if (!statement.empty()) q.blocks.push_back(format::TextBlock{statement});
    for (std::size_t i = 0; i < key.size(); ++i) {
        format::AnswerOption o;
        o.id = id + "-o" + std::to_string(i + 1);
        o.text = "opt " + std::to_string(i + 1);
        o.correct = key[i] == 'x';
        q.options.push_back(o);
    }
    return q;
}

// "2" picks option 2 of the question, "" leaves it blank; "2,3" picks both.
inline format::CopyAnswer pick(const std::string& qid, const std::string& picks, std::uint32_t seconds = 20,
                               bool reported = false) {
    format::CopyAnswer a;
    a.question_id = qid;
    a.seconds = seconds;
    a.reported = reported;
    std::size_t start = 0;
    // For "2,3" the first pass takes "2" and moves start to 2; the second finds no comma, takes
    // "3" and ends with start at 4. Numbers are not checked against the question.
    while (start < picks.size()) {
        std::size_t end = picks.find(',', start);
        if (end == std::string::npos) end = picks.size();
        a.option_ids.push_back(qid + "-o" + picks.substr(start, end - start));
        start = end + 1;
    }
    return a;
}

// Equal fills give equal ids, so the default copy matches package(7).
inline format::PackageId package(std::uint8_t fill) {
    format::PackageId id;
    id.fill(fill);
    return id;
}

inline format::CopyRecord make_copy(const std::string& name, std::vector<format::CopyAnswer> answers,
                                    std::uint32_t elapsed = 300, std::uint8_t package_fill = 7) {
    format::CopyRecord c;
    c.package_id = package(package_fill);
    c.name = name;
    c.elapsed = elapsed;
    c.answers = std::move(answers);
    return c;
}

struct Class {
    std::vector<format::CopyRecord> records;
    std::vector<std::string> receipts;
    // Views point into records, so the Class must outlive them and records must not grow
    // meanwhile. Each record needs a receipt at the same index.
    std::vector<CopyView> views() const {
        std::vector<CopyView> v;
        for (std::size_t i = 0; i < records.size(); ++i) v.push_back({&records[i], receipts[i]});
        return v;
    }
};

}  // namespace kiv::analysis::testing
