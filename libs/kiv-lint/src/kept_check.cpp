/*
 * Keeps the findings of a draft in pieces and remakes only the pieces a change can reach. A
 * question's content is checked alone into a shared Entry; its Slot adds what depends on the rest
 * of the paper, such as themes and repeated ids, and holds the resulting findings. Refresh brings
 * entries and totals up to date first, then contexts and findings, then the paper-wide groups,
 * which read those totals. The query methods read the stored groups, and findings() joins them in
 * the order full_check uses.
 */
#include "kiv/lint/kept_check.hpp"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "kiv/lint/lint.hpp"
#include "messages.hpp"
#include "question_checks.hpp"

namespace kiv::lint {

using format::Diagnostic;
using format::Question;
using format::Severity;

// None leaves the other change as it is. Two changes at position 2 stay a change at 2, but
// positions 2 and 3 together become any, as one position is all this type can hold.
QuestionChange QuestionChange::and_then(const QuestionChange& next) const {
    if (kind_ == Kind::None) return next;
    if (next.kind_ == Kind::None) return *this;
    if (kind_ == Kind::One && next.kind_ == Kind::One && position_ == next.position_) return *this;
    return any();
}

namespace detail {

namespace {

// The result depends on the order of the calls, so the same values in another order normally give
// another hash.
void mix(std::size_t& h, std::size_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

void mix(std::size_t& h, std::string_view s) {
    mix(h, std::hash<std::string_view>{}(s));
}

// Every field of the question: content that hashes alike is then compared
// whole, so the hash only sorts questions into buckets.
std::size_t hash_question(const Question& q) {
    // Leaving a field out would only put more questions in the same bucket: equality decides a
    // match, so the findings would stay right.
    std::size_t h = 0;
    mix(h, q.id);
    mix(h, q.theme_id);
    for (const auto& block : q.blocks) {
        // The kind of block goes in as well, so a text block and a code block with the same words
        // tend to differ.
        mix(h, block.index());
        if (const auto* t = std::get_if<format::TextBlock>(&block)) mix(h, t->text);
        if (const auto* c = std::get_if<format::CodeBlock>(&block)) {
            mix(h, c->language);
            mix(h, c->code);
            for (const auto line : c->lines) mix(h, line);
        }
        if (const auto* m = std::get_if<format::MediaBlock>(&block)) {
            mix(h, m->path);
            mix(h, m->alt);
            mix(h, static_cast<std::size_t>(m->kind));
        }
    }
    for (const auto& o : q.options) {
        mix(h, o.id);
        mix(h, o.text);
        mix(h, o.explanation);
        mix(h, static_cast<std::size_t>(o.correct));
    }
    mix(h, q.rule);
    mix(h, q.review);
    mix(h, static_cast<std::size_t>(q.source_line));
    mix(h, static_cast<std::size_t>(q.seconds));
    mix(h, static_cast<std::size_t>(q.answers));
    mix(h, static_cast<std::size_t>(q.level));
    return h;
}

// Lets a change of media skip the questions that can't be affected by it.
bool has_media_block(const Question& q) {
    return std::any_of(q.blocks.begin(), q.blocks.end(),
                       [](const format::Block& b) { return std::holds_alternative<format::MediaBlock>(b); });
}

}  // namespace

// What one question's content gives, made once and shared by every slot (and
// every copy of the check) that holds the same content.
struct Entry {
    // A copy of the content, since the draft may be edited or gone by the next refresh. Entries
    // are shared as const: changed content gets a new entry, and copies of the check keep the old
    // one.
    Question question;
    std::size_t hash = 0;
    QuestionPart part;
    bool has_media = false;
    // Given once when the entry is made; it stays with the content when the question moves.
    std::uint64_t serial = 0;
};

// One question of the paper: its content's entry, what it takes from the rest
// of the paper, and its findings as full_check places them.
struct Slot {
    std::shared_ptr<const Entry> entry;
    // Compared with a newly made context to tell whether the findings must be made again.
    QuestionContext context;
    // Three groups, because the full order runs through all questions once for each of them, with
    // paper-wide findings in between.
    Findings own, aids, media;
    std::optional<Severity> worst;
};

// Of a theme, what the questions' findings read.
struct ThemeKey {
    std::string id;
    // Rewriting a course that stays non-blank leaves this key equal, so typing in it does not
    // bring every question's context up again.
    bool blank_course = false;
    bool operator==(const ThemeKey&) const = default;
};

// Content serials are unique across every check of the process, so that two
// checks (the one before a paper is replaced and the one after) never give
// the same number to different content.
static std::atomic<std::uint64_t> next_content_serial{1};

struct KeptState {
    std::vector<Slot> slots;
    // The sum of the summaries of the entries now in the slots. Any step that swaps an entry must
    // take the old summary out and put the new one in.
    Totals totals;
    Findings head;  // NO_TITLE, NO_QUESTION
    // Tells a description not yet checked from an empty one already checked, which the stored text
    // alone can't do.
    bool described = false;
    std::string description;
    Findings description_findings;
    Findings before_aids, after_aids, heavy;
    std::vector<ThemeKey> themes;
    // Only paths are kept: whether a block's file is missing does not depend on its bytes. Sizes
    // are looked at again in every refresh.
    std::vector<std::string> media_paths;
    std::size_t checked = 0;
    std::size_t read = 0;
    bool ids_distinct = true;  // every question has an id no other has

    std::shared_ptr<const Entry> make_entry(const Question& q, std::size_t hash) {
        auto e = std::make_shared<Entry>();
        e->question = q;
        e->hash = hash;
        e->part = check_alone(q);
        e->has_media = has_media_block(q);
        // Relaxed order is enough, as the number only has to be unique and guards no other data.
        e->serial = next_content_serial.fetch_add(1, std::memory_order_relaxed);
        ++checked;
        return e;
    }

    // Needs the slot's entry and context to be current, since all three groups are made from them.
    void emit(Slot& slot, const edit::MediaFiles& media) const {
        const Question& q = slot.entry->question;
        slot.own.clear();
        slot.aids.clear();
        slot.media.clear();
        emit_question(slot.own, q, slot.entry->part, slot.context);
        emit_teaching_aids(slot.aids, q, slot.entry->part, slot.context);
        emit_missing_media(slot.media, q, media);
        slot.worst.reset();
        // A lower Severity value is more severe, so the smallest one found wins; with no finding
        // it stays empty.
        for (const Findings* group : {&slot.own, &slot.aids, &slot.media})
            for (const auto& d : *group)
                if (!slot.worst || d.severity < *slot.worst) slot.worst = d.severity;
    }

    // Every question taken as it comes: known content keeps its entry. A
    // question whose content stayed at its position keeps that position's
    // entry first: where a paper holds the same content twice, either entry
    // would do for the findings, but only that one keeps the position's
    // content serial.
    void rebuild_questions(const format::Paper& paper) {
        // Works in two passes: content that stayed in place first, then the rest looked up by
        // hash. Going from A, B, C to A, C, B, the first pass keeps A and the second finds C and
        // B, so nothing is checked again.
        const std::size_t n = paper.questions.size();
        std::vector<Slot> next(n);
        std::vector<std::size_t> hashes(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Question& q = paper.questions[i];
            hashes[i] = hash_question(q);
            if (i < slots.size() && slots[i].entry->hash == hashes[i] && slots[i].entry->question == q)
                next[i].entry = std::move(slots[i].entry);
        }
        std::unordered_multimap<std::size_t, std::shared_ptr<const Entry>> known;
        known.reserve(slots.size());
        // Entries claimed by the first pass were moved out and are null here, so only the
        // unclaimed ones are offered.
        for (auto& slot : slots)
            if (slot.entry) known.emplace(slot.entry->hash, std::move(slot.entry));
        totals = Totals{};
        read += n;
        for (std::size_t i = 0; i < n; ++i) {
            if (!next[i].entry) {
                const Question& q = paper.questions[i];
                auto [from, to] = known.equal_range(hashes[i]);
                auto match = std::find_if(from, to, [&](const auto& k) { return k.second->question == q; });
                if (match != to) {
                    // Removed once used, so one old entry serves one position. When a question is
                    // duplicated, the second copy gets a new entry and its own serial.
                    next[i].entry = std::move(match->second);
                    known.erase(match);
                } else {
                    next[i].entry = make_entry(q, hashes[i]);
                }
            }
            totals.add(next[i].entry->part.summary);
        }
        // The new slots have entries but no contexts or findings yet; the caller must have every
        // one of them emitted.
        slots = std::move(next);
    }

    // Which questions repeat the id of an earlier one.
    std::vector<bool> repeated_ids() const {
        std::vector<bool> repeated(slots.size(), false);
        // The views point into ids owned by the entries, which outlive this function. Ids "q1",
        // "", "q1", "" give only the third as repeated: empty ids don't count.
        std::unordered_set<std::string_view> seen;
        seen.reserve(slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const std::string& id = slots[i].entry->question.id;
            repeated[i] = !id.empty() && !seen.insert(id).second;
        }
        return repeated;
    }

    // Every slot's context again; slots whose context or media findings may
    // have changed are emitted again.
    void recontext_all(const format::Paper& paper, const edit::MediaFiles& media, bool media_changed,
                       const std::vector<bool>* fresh) {
        // `fresh` marks slots to emit whatever their context says, and null marks none. The slots
        // must already hold their new entries, as ids are read from there.
        const ThemeIndex index = index_themes(paper);
        const std::vector<bool> repeated = repeated_ids();
        // Empty ids are not repeats, so they need a test of their own.
        ids_distinct = std::none_of(repeated.begin(), repeated.end(), [](bool r) { return r; }) &&
                       std::none_of(slots.begin(), slots.end(),
                                    [](const Slot& slot) { return slot.entry->question.id.empty(); });
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Slot& slot = slots[i];
            const QuestionContext context = context_of(index, slot.entry->question, repeated[i]);
            // The comparison catches effects at a distance: when the first of two questions named
            // "q1" is renamed, the second stops being a repeat and is emitted again although its
            // content is the same.
            const bool must = (fresh && (*fresh)[i]) || !(context == slot.context) ||
                              (media_changed && slot.entry->has_media);
            slot.context = context;
            if (must) emit(slot, media);
        }
    }

    void refresh(const edit::Draft& draft, QuestionChange change) {
        const format::Paper& paper = draft.paper;
        const std::size_t n = paper.questions.size();

        std::vector<ThemeKey> theme_keys;
        theme_keys.reserve(paper.themes.size());
        for (const auto& th : paper.themes) theme_keys.push_back({th.id, is_blank(th.course)});
        // Compares order as well as content, so moving a theme counts as a change.
        const bool themes_changed = theme_keys != themes;
        if (themes_changed) themes = std::move(theme_keys);

        // With equal counts, the paths are compared pair by pair in the map's order; one renamed
        // file is enough to differ. A file replaced under the same path is no change here.
        bool media_changed = media_paths.size() != draft.media.size();
        if (!media_changed) {
            std::size_t k = 0;
            for (const auto& [path, bytes] : draft.media)
                if (media_paths[k++] != path) {
                    media_changed = true;
                    break;
                }
        }
        if (media_changed) {
            media_paths.clear();
            for (const auto& [path, bytes] : draft.media) media_paths.push_back(path);
        }

        // Protects the indexing below, which needs as many slots as questions. It also turns a
        // first refresh of a non-empty paper into a full one, whatever the caller said.
        if (change.kind() != QuestionChange::Kind::Any && slots.size() != n) change = QuestionChange::any();
        if (change.kind() == QuestionChange::Kind::One && change.position() >= n)
            change = QuestionChange::any();

        if (change.kind() == QuestionChange::Kind::Any) {
            rebuild_questions(paper);
            // Emitted again: every slot, as positions, ids and themes may all
            // have moved.
            std::vector<bool> fresh(slots.size(), true);
            recontext_all(paper, draft.media, media_changed, &fresh);
        } else if (change.kind() == QuestionChange::Kind::One) {
            const std::size_t i = change.position();
            Slot& slot = slots[i];
            const Question& q = paper.questions[i];
            // Holds the old entry alive after the slot gets a new one, as its summary and id are
            // still needed below.
            const std::shared_ptr<const Entry> old = slot.entry;
            ++read;
            // Content that compares equal keeps its entry and serial, so a reported change that
            // changed nothing costs one comparison.
            if (!(old->question == q)) {
                slot.entry = make_entry(q, hash_question(q));
                totals.remove(old->part.summary);
                totals.add(slot.entry->part.summary);
            }
            const bool id_changed = old->question.id != q.id;
            // A new id can make other questions repeats or stop them being so, and themes and
            // media reach across questions too, so all the contexts are worked out again. Only
            // this question is sure to be emitted.
            if (themes_changed || id_changed || media_changed) {
                std::vector<bool> fresh(slots.size(), false);
                fresh[i] = true;
                recontext_all(paper, draft.media, media_changed, &fresh);
            } else if (slot.entry != old) {
                const ThemeIndex index = themes_for(paper, q);
                // No id changed on this path, so the repeated flag is still right and the other
                // questions need not be read.
                slot.context = context_of(index, q, slot.context.repeated_id);
                emit(slot, draft.media);
            }
        } else if (themes_changed || media_changed) {
            // No content changed, so only slots with a different context, or with media blocks
            // after a media change, are emitted.
            recontext_all(paper, draft.media, media_changed, nullptr);
        }

        // Made again each time, as the title may change without any question changing.
        head.clear();
        if (is_blank(paper.title)) push(head, rules::NO_TITLE, format::Nowhere{});
        if (n == 0) push(head, rules::NO_QUESTION, format::Nowhere{});

        before_aids.clear();
        after_aids.clear();
        // Without questions these groups stay empty, which leaves only the head and the heavy
        // media, as in a full check.
        if (n != 0) {
            // The description is checked again only when its text differs from the kept one.
            if (!described || description != paper.description) {
                description = paper.description;
                description_findings = check_description(paper);
                described = true;
            }
            // Must come after the questions are dealt with, because it reads the totals.
            emit_paper_before_aids(before_aids, paper, description_findings, totals);
            emit_paper_after_aids(after_aids, totals);
        }
        heavy.clear();
        emit_heavy_media(heavy, draft.media);
    }

    // Only the theme the question names: its lookup needs no index of all.
    static ThemeIndex themes_for(const format::Paper& paper, const Question& q) {
        // Holds one theme, or none when the question names no known theme; the lookup then fails
        // just as it would in the full index.
        ThemeIndex index;
        if (const format::Theme* theme = format::theme_by_id(paper, q.theme_id))
            index.emplace(theme->id, theme);
        return index;
    }
};

}  // namespace detail

KeptCheck::KeptCheck() : s_(std::make_unique<detail::KeptState>()) {}
// The copy has its own slots and findings but shares the entries, so no question is checked again
// and the serials stay equal.
KeptCheck::KeptCheck(const KeptCheck& o) : s_(std::make_unique<detail::KeptState>(*o.s_)) {}
KeptCheck& KeptCheck::operator=(const KeptCheck& o) {
    // Replaces the state whole, so pointers given out earlier by at_question or about_paper are no
    // longer valid.
    if (this != &o) s_ = std::make_unique<detail::KeptState>(*o.s_);
    return *this;
}
KeptCheck::KeptCheck(KeptCheck&& o) noexcept
    : s_(std::exchange(o.s_, std::make_unique<detail::KeptState>())) {}
KeptCheck& KeptCheck::operator=(KeptCheck&& o) noexcept {
    // The other check ends up with this one's former state.
    std::swap(s_, o.s_);
    return *this;
}
KeptCheck::~KeptCheck() = default;

void KeptCheck::refresh(const edit::Draft& draft, QuestionChange change) {
    s_->refresh(draft, change);
}

std::vector<Diagnostic> KeptCheck::findings() const {
    const auto& s = *s_;
    // With two questions the order is head, own 0, own 1, before aids, aids 0, aids 1, after aids,
    // media 0, media 1, heavy. Joining slot by slot would give the same findings in another order.
    std::vector<Diagnostic> out = s.head;
    for (const auto& slot : s.slots) out.insert(out.end(), slot.own.begin(), slot.own.end());
    out.insert(out.end(), s.before_aids.begin(), s.before_aids.end());
    for (const auto& slot : s.slots) out.insert(out.end(), slot.aids.begin(), slot.aids.end());
    out.insert(out.end(), s.after_aids.begin(), s.after_aids.end());
    for (const auto& slot : s.slots) out.insert(out.end(), slot.media.begin(), slot.media.end());
    out.insert(out.end(), s.heavy.begin(), s.heavy.end());
    return out;
}

std::vector<const Diagnostic*> KeptCheck::at_question(std::size_t position) const {
    std::vector<const Diagnostic*> out;
    if (position >= s_->slots.size()) return out;
    const auto& slot = s_->slots[position];
    // Here the three groups of one question follow each other directly, and the pointers lead into
    // the slot itself.
    for (const auto* group : {&slot.own, &slot.aids, &slot.media})
        for (const auto& d : *group) out.push_back(&d);
    return out;
}

std::optional<Severity> KeptCheck::worst_at(std::size_t position) const {
    if (position >= s_->slots.size()) return std::nullopt;
    return s_->slots[position].worst;
}

std::uint64_t KeptCheck::content_serial(std::size_t position) const {
    // Serials start at 1, so 0 can't be taken for real content.
    if (position >= s_->slots.size()) return 0;
    return s_->slots[position].entry->serial;
}

std::vector<const Diagnostic*> KeptCheck::about_paper() const {
    const auto& s = *s_;
    std::vector<const Diagnostic*> out;
    // The paper's groups keep the relative order they have in findings(), with the questions'
    // groups left out.
    for (const auto* group : {&s.head, &s.before_aids, &s.after_aids, &s.heavy})
        for (const auto& d : *group) out.push_back(&d);
    return out;
}

std::size_t KeptCheck::count(Severity severity) const {
    std::size_t k = 0;
    // Goes over the same groups as findings() but builds no list.
    const auto tally = [&](const std::vector<Diagnostic>& group) {
        for (const auto& d : group) k += d.severity == severity ? 1 : 0;
    };
    for (const auto& slot : s_->slots) {
        tally(slot.own);
        tally(slot.aids);
        tally(slot.media);
    }
    for (const auto* group : {&s_->head, &s_->before_aids, &s_->after_aids, &s_->heavy}) tally(*group);
    return k;
}

bool KeptCheck::ids_distinct() const {
    // True before the first refresh, when there are no questions.
    return s_->ids_distinct;
}

std::size_t KeptCheck::questions_read() const {
    // A full refresh adds the number of questions, and a change at one position adds one, even if
    // its content proves equal.
    return s_->read;
}

std::size_t KeptCheck::questions_checked() const {
    // Grows only when an entry is made, so recognised questions don't count. A copied check starts
    // from the count it copied.
    return s_->checked;
}

}  // namespace kiv::lint
