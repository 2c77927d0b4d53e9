// Grading allocates per copy and per answer at most, never per chosen option.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "kiv/grade/grade.hpp"

namespace {
// Counts calls to the replaced operator new, whoever makes them, so the test compares differences
// and not totals.
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    ++g_allocations;
    // malloc(0) may return null, which would pass for a failure; hence at least one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The replacement pair allocates with malloc, so free is its match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using kiv::format::CopyAnswer;
using kiv::format::Paper;

TEST(GradeAllocations, IndependentOfChosenOptions) {
    Paper paper;
    paper.partial = true;
    paper.themes = {{"t", "", "", ""}};
    for (int i = 0; i < 50; ++i) {
        kiv::format::Question q;
        q.id = "q" + std::to_string(i);
        q.theme_id = "t";
        for (int j = 0; j < 8; ++j)
            q.options.push_back({q.id + "-o" + std::to_string(j + 1), "", "", j % 2 == 0});
        paper.questions.push_back(q);
    }
    const auto copy_with = [&](int picks) {
        std::vector<CopyAnswer> answers;
        for (const auto& q : paper.questions) {
            CopyAnswer a;
            a.question_id = q.id;
            for (int j = 0; j < picks; ++j) a.option_ids.push_back(q.options[j].id);
            answers.push_back(a);
        }
        return answers;
    };
    // Both lists are built before any measurement, so their own allocations stay out of the
    // counts.
    const auto one = copy_with(1);
    const auto eight = copy_with(8);
    const auto count = [&](const std::vector<CopyAnswer>& answers) {
        const long before = g_allocations.load();
        const auto grade = kiv::grade::grade_copy(paper, answers, 100, kiv::format::TimeExtension::None);
        // Read before the assertion, so that nothing the test framework allocates is counted as
        // grading.
        const long used = g_allocations.load() - before;
        EXPECT_EQ(grade.answers_seen, 50u);
        return used;
    };
    const long with_one = count(one);
    // Eight picks stay under the 32 ids from which `for_each_distinct` turns to a hash set, so one
    // pick and eight must cost the same.
    EXPECT_EQ(count(eight), with_one);
    EXPECT_LE(with_one, 8);  // the lookup, the result and tally lists: nothing per answer for short ids

    long scoring = g_allocations.load();
    float sum = 0;
    // Each answer is scored against the first question, so the picks of the other 49 are unknown
    // ids: that path must not allocate either.
    for (const auto& a : eight)
        sum += kiv::grade::score_question(paper.questions[0], a.option_ids, true).score;
    EXPECT_EQ(g_allocations.load() - scoring, 0);
    EXPECT_GE(sum, 0.0f);
}

}  // namespace
