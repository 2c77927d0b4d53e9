/*
 * Derives from a session and its grade what the results screen and the revision sheet show, and
 * moves the review cursor. review_indices turns a filter into a list of session indices, and the
 * cursor is a position in that list, not a question number; review_step changes it and
 * review_current turns it back into a question. The list is computed anew at each call, so both
 * must be given the same session and grade to mean the same question. Rounding, theme levels and
 * time limits are decided here once, for screen and sheet alike.
 */
#include "review.hpp"

#include <algorithm>
#include <cmath>

#include "kiv/format/text.hpp"

namespace kiv::player {

namespace {

// The tally must have questions, since their number is the divisor: theme_rows skips empty tallies
// and weak_themes those below three. A sum of 2.5 over 4 questions gives 0.625.
float rate_of(const grade::ThemeTally& t) {
    return t.score_sum / static_cast<float>(t.questions);
}

std::string theme_name(const format::Paper& paper, const std::string& id) {
    const format::Theme* th = format::theme_by_id(paper, id);
    // A theme that the paper does not list is shown by its id.
    return th ? th->title : id;
}

std::string option_lines(const format::AnswerOption& o) {
    std::string out = "- " + o.text + "\n";
    // The two spaces before the quote mark keep the explanation inside its list item. One made of
    // blanks alone is left out.
    const std::string_view expl = format::trim(o.explanation);
    if (!expl.empty()) out += "  > " + std::string(expl) + "\n";
    return out;
}

}  // namespace

std::optional<grade::QuestionOutcome> outcome_of(const grade::CopyGrade& grade,
                                                 std::string_view question_id) {
    for (const grade::QuestionResult& r : grade.results)
        if (r.question_id == question_id) return r.outcome;
    // No result for the question; callers treat this as not right, and the screen shows it as
    // blank.
    return std::nullopt;
}

std::vector<std::size_t> review_indices(const engine::ExamSession& session, const grade::CopyGrade& grade,
                                        ReviewFilter filter) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < session.questions.size(); ++i) {
        // Comparing with an empty optional gives false, so partial, blank and ungraded questions
        // all count as not right.
        const bool right =
            outcome_of(grade, session.questions[i].question_id) == grade::QuestionOutcome::Right;
        // Keeps a question when "right answers wanted" and "is right" agree: MyRightAnswers keeps
        // the right ones, MyMistakes all the others. The indices come out in rising order.
        if (filter == ReviewFilter::All || (filter == ReviewFilter::MyRightAnswers) == right)
            out.push_back(i);
    }
    return out;
}

void review_step(ReviewState& state, const ReviewAction& action, const engine::ExamSession& session,
                 const grade::CopyGrade& grade) {
    const std::vector<std::size_t> kept = review_indices(session, grade, state.filter);
    // With an empty list, size() - 1 would wrap round to a huge number; 0 keeps the cursor at the
    // start.
    const std::uint64_t last = kept.empty() ? 0 : kept.size() - 1;
    switch (action.kind) {
        case ReviewAction::Kind::Filter:
            state.filter = action.filter;
            // A position in the old list means nothing in the new one.
            state.cursor = 0;
            return;
        case ReviewAction::Kind::GoTo: {
            // Turns a session index into a position: with {1, 4, 7} kept, going to 4 sets the
            // cursor to 1.
            const auto at = std::find(kept.begin(), kept.end(), action.index);
            if (at != kept.end()) {
                state.cursor = static_cast<std::uint64_t>(at - kept.begin());
            } else {
                // The filter hides the question asked for, so it is dropped. The full list holds
                // every index in order, which makes the position equal to the session index.
                state.filter = ReviewFilter::All;
                state.cursor = action.index;
            }
            return;
        }
        case ReviewAction::Kind::Previous:
            // The cursor is unsigned: taking one from 0 would wrap round.
            if (state.cursor > 0) --state.cursor;
            return;
        case ReviewAction::Kind::Next:
            state.cursor = std::min(state.cursor + 1, last);
            return;
        case ReviewAction::Kind::GotIt:
            // Records the session index before the cursor moves on. The cursor is limited just as
            // in review_current, so the question recorded is the one on display. An empty list
            // records nothing.
            if (!kept.empty()) state.understood.insert(kept[std::min(state.cursor, last)]);
            state.cursor = std::min(state.cursor + 1, last);
            return;
        case ReviewAction::Kind::DownloadSheet:
            return;
    }
}

std::optional<std::pair<std::size_t, std::size_t>> review_current(const ReviewState& state,
                                                                  const std::vector<std::size_t>& kept) {
    if (kept.empty()) return std::nullopt;
    // A cursor beyond the end falls back to the last kept question. The result holds the session
    // index first, then its position in `kept`.
    const std::size_t p = static_cast<std::size_t>(std::min<std::uint64_t>(state.cursor, kept.size() - 1));
    return std::pair{kept[p], p};
}

// Follows the session's order and includes questions without a tick, whose list of ticked ids is
// then empty.
std::vector<format::CopyAnswer> answers_for_grading(const engine::ExamSession& session) {
    std::vector<format::CopyAnswer> out;
    out.reserve(session.questions.size());
    for (const engine::QuestionState& q : session.questions)
        out.push_back({q.question_id, q.ticked, q.seconds, q.reported});
    return out;
}

float rounded_mark(const grade::CopyGrade& grade) {
    // One decimal: 13.26 becomes 132.6, rounds to 133 and gives 13.3.
    return std::round(grade::mark_out_of_20(grade) * 10.0f) / 10.0f;
}

std::string format_mark(float mark, const PlayerTexts& texts) {
    // Works on whole tenths so that no float digits leak into the text: 13.3 gives 133, then "13"
    // and "3". A whole mark keeps its zero, as in "12.0".
    const long tenths = std::lround(static_cast<double>(mark) * 10.0);
    std::string out = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    // Text 0 is the decimal sign of the interface; with a comma, "13.3" becomes "13,3".
    if (texts[0] != ".") out.replace(out.find('.'), 1, texts[0]);
    return out;
}

std::string_view appreciation(float mark, const PlayerTexts& texts) {
    // The bounds belong to the upper class, and the order of the tests matters: 13.0 passes the
    // second test, 12.9 drops to the third.
    if (mark >= 16.0f) return texts[129];
    if (mark >= 13.0f) return texts[130];
    if (mark >= 10.0f) return texts[131];
    if (mark >= 6.0f) return texts[132];
    return texts[133];
}

std::vector<ThemeRow> theme_rows(const grade::CopyGrade& grade, const format::Paper& paper,
                                 const PlayerTexts& texts) {
    std::vector<ThemeRow> out;
    for (const grade::ThemeTally& t : grade.themes) {
        // Nothing was asked on this theme, and its rate would divide by zero.
        if (t.questions == 0) continue;
        const float rate = rate_of(t);
        const float pct = std::round(rate * 100.0f);
        // The negated test also sends a rate that is not a number to 0. The upper limit comes
        // before the cast because converting a float outside the integer's range is undefined.
        const std::uint32_t percent = !(pct > 0.0f)          ? 0u
                                      : pct >= 4294967295.0f ? 4294967295u
                                                             : static_cast<std::uint32_t>(pct);
        // The level uses the rate before rounding: 0.746 is printed as 75 percent but stays below
        // 0.75 and counts as fragile.
        const bool acquired = rate >= 0.75f;
        const bool fragile = !acquired && rate >= 0.5f;
        out.push_back({theme_name(paper, t.theme_id),
                       std::string(texts[acquired  ? 114
                                         : fragile ? 115
                                                   : 116]),
                       percent,
                       acquired  ? "acquired"
                       : fragile ? "fragile"
                                 : "relearn"});
    }
    return out;
}

std::vector<WeakTheme> weak_themes(const format::Paper& paper, const grade::CopyGrade& grade) {
    std::vector<WeakTheme> out;
    for (const grade::ThemeTally& t : grade.themes) {
        // Below three questions a rate says too little. The limit is the one for an acquired theme
        // in theme_rows: 2 out of 3 is listed, 3 out of 4 is not.
        if (t.questions < 3 || !(rate_of(t) < 0.75f)) continue;
        const format::Theme* th = format::theme_by_id(paper, t.theme_id);
        out.push_back({th ? th->title : t.theme_id, th ? th->course : std::string(), rate_of(t)});
    }
    // Lowest rate first; a stable sort leaves equal themes in the order of the grade.
    std::stable_sort(out.begin(), out.end(), [](const WeakTheme& a, const WeakTheme& b) {
        return std::strong_order(a.rate, b.rate) < 0;
    });
    // Cut after sorting, so that the five lowest rates are the ones that stay.
    if (out.size() > 5) out.resize(5);
    return out;
}

std::uint32_t expected_seconds(const format::Paper& paper, const engine::ExamSession& session,
                               const format::Question& question) {
    // An overall time limit comes first and is shared evenly: 3600 seconds for 40 questions give
    // 90 each, with any remainder dropped. Without a limit the question's own time counts, and
    // failing that the default for its level.
    const std::uint32_t allowed = grade::allowed_seconds(paper.duration, session.extension);
    if (allowed != 0 && !session.questions.empty())
        return allowed / static_cast<std::uint32_t>(session.questions.size());
    if (question.seconds != 0) return question.seconds;
    // Levels above 5 use the entry for 5, which keeps the index within the levels the table is
    // read for.
    return format::LEVEL_DEFAULT_SECONDS[std::min<std::uint8_t>(question.level, 5)];
}

std::optional<std::string_view> time_tag(std::uint32_t spent, std::uint32_t expected,
                                         const PlayerTexts& texts) {
    // Without a recorded time or an expected one there is nothing to compare.
    if (spent == 0 || expected == 0) return std::nullopt;
    // With 90 seconds expected, less than 30 gets the first tag and more than 180 the second;
    // exactly 30 or 180 gets none. The ull factors widen the products to 64 bits, since 32 could
    // overflow.
    if (3ull * spent < expected) return texts[145];
    if (spent > 2ull * expected) return texts[146];
    return std::nullopt;
}

std::string revision_sheet_markdown(const format::Paper& paper, const engine::ExamSession& session,
                                    const grade::CopyGrade& grade, const PlayerTexts& t) {
    const float mark = rounded_mark(grade);
    std::string md = "# " + std::string(t[157]) + " : " + paper.title + "\n\n";
    md += session.name + " · " + format_mark(mark, t) + " / 20 · " + std::string(appreciation(mark, t)) +
          "\n\n";
    md += "## " + std::string(t[158]) + "\n\n";
    md += "| " + std::string(t[161]) + " | " + std::string(t[162]) + " | " + std::string(t[163]) +
          " |\n|---|---|---|\n";
    // The rows must follow the header without a blank line, or Markdown would end the table; the
    // newline that closes it comes with the next heading.
    for (const ThemeRow& r : theme_rows(grade, paper, t))
        md += "| " + r.name + " | " + std::to_string(r.percent) + " % | " + r.label + " |\n";
    // The sheet lists the mistakes whatever filter the screen is using.
    const std::vector<std::size_t> mistakes = review_indices(session, grade, ReviewFilter::MyMistakes);
    md += "\n## " + std::string(t[159]) + " (" + std::to_string(mistakes.size()) + ")\n\n";
    if (mistakes.empty()) md += std::string(t[164]) + "\n\n";
    for (std::size_t i : mistakes) {
        const engine::QuestionState& st = session.questions[i];
        const format::Question* q = format::question_by_id(paper, st.question_id);
        if (!q) continue;
        // The number is the place in the session, as on the screen, so it can skip values between
        // mistakes.
        md += "### " + std::string(t[44]) + " " + std::to_string(i + 1) + "\n\n";
        // Text, code and media are the three kinds handled. The last branch takes for granted that
        // the rest is media: std::get throws on another kind, so a new one needs its own branch.
        // Media appears as its alternative text.
        for (const format::Block& b : q->blocks) {
            if (const auto* text = std::get_if<format::TextBlock>(&b))
                md += std::string(format::trim(text->text)) + "\n\n";
            else if (const auto* code = std::get_if<format::CodeBlock>(&b))
                md += "```" + code->language + "\n" + code->code + "\n```\n\n";
            else
                md += "*(" + std::get<format::MediaBlock>(b).alt + ")*\n\n";
        }
        std::string ticked;
        // Walks the shown options and not the ticks, so the answers are listed in the order they
        // had on screen. The correct answers below follow the order of the paper.
        for (const std::string& id : st.shown) {
            if (std::find(st.ticked.begin(), st.ticked.end(), id) == st.ticked.end()) continue;
            if (const format::AnswerOption* o = format::option_by_id(*q, id)) ticked += option_lines(*o);
        }
        md += "**" + std::string(t[139]) + "**";
        // With no tick the text follows on the same line; a list needs a blank line before it to
        // be read as one.
        md += ticked.empty() ? " " + std::string(t[142]) + "\n\n" : "\n\n" + ticked + "\n";
        md += "**" + std::string(t[140]) + "**\n\n";
        for (const format::AnswerOption& o : q->options)
            if (o.correct) md += option_lines(o);
        md += "\n";
        if (!q->rule.empty()) md += "**" + std::string(t[122]) + "** " + q->rule + "\n\n";
        if (!q->review.empty()) md += "*" + std::string(t[123]) + " " + q->review + "*\n\n";
    }
    const std::vector<WeakTheme> weak = weak_themes(paper, grade);
    // Without a weak theme the section is left out, heading included.
    if (!weak.empty()) {
        md += "## " + std::string(t[160]) + "\n\n";
        for (std::size_t i = 0; i < weak.size(); ++i) {
            md += std::to_string(i + 1) + ". " + weak[i].name;
            if (!weak[i].course.empty()) md += " (" + weak[i].course + ")";
            md += "\n";
        }
    }
    return md;
}

}  // namespace kiv::player
