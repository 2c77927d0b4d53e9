#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kiv/convert/builder.hpp"
#include "kiv/convert/html_to_markdown.hpp"
#include "kiv/convert/imported_text.hpp"
#include "kiv/edit/draft.hpp"
#include "kiv/format/text.hpp"
#include "byte_runs.hpp"
#include "readers.hpp"
#include "text_steps.hpp"
#include "util.hpp"
#include "xml_tree.hpp"

namespace kiv::convert {

using namespace detail;
using format::AtQuestion;

namespace {

using EmbeddedFiles = std::map<std::string, std::vector<std::uint8_t>>;
EmbeddedFiles collect_embedded_files(const XmlNode& element);
std::optional<std::string> pluginfile_name(std::string_view reference);

// --- XML access: names compare by their local part, namespaces unread ----------
// Every lookup below compares the local part of a name, so that a prefixed
// bank reads like the same bank without prefixes.

std::string_view local_name(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Calls `visit` on every descendant of `root` in document order, without
// recursion: a bank nested a million levels deep must not exhaust the stack.
template <typename Visit>
void for_each_descendant(const XmlNode& root, Visit visit) {
    XmlNode node = root.first_child();
    while (node) {
        visit(node);
        if (XmlNode first = node.first_child()) {
            node = first;
            continue;
        }
        while (node && node != root && !node.next_sibling()) node = node.parent();
        if (!node || node == root) return;
        node = node.next_sibling();
    }
}

// Whether `raw` has `name` as its local part. An unprefixed name, the usual
// case, is compared as it stands; only a name that differs is looked at for a
// prefix. Asked for every child and attribute looked up, so made in place.
// (`name`, a name looked up, has no colon: the raw name has it as its local
// part when it ends with it right after a colon.)
[[gnu::always_inline]] inline bool local_name_is(std::string_view raw, std::string_view name) {
    if (same_text(raw, name)) return true;
    if (raw.size() <= name.size()) return false;
    const std::size_t local = raw.size() - name.size();
    return raw[local - 1] == ':' && same_text(raw.substr(local), name);
}

[[gnu::always_inline]] inline bool named(const XmlNode& node, std::string_view name) {
    return node.is_element() && local_name_is(node.name(), name);
}

XmlNode child(const XmlNode& node, std::string_view name) {
    for (XmlNode c = node.first_child(); c; c = c.next_sibling())
        if (named(c, name)) return c;
    return {};
}

// The value as the document holds it, valid while the document lives.
std::optional<std::string_view> attribute(const XmlNode& node, std::string_view name) {
    for (const XmlAttribute& a : node.attributes())
        if (local_name_is(a.name, name)) return a.value;
    return std::nullopt;
}

void gather_text(const XmlNode& node, std::string& out) {
    for_each_descendant(node, [&](const XmlNode& c) {
        if (c.is_text()) out += c.value();
    });
}

// The text of the child `name` of `node` (of `node` itself when `name` is
// empty); empty when there is no such child. The text, trimmed, is viewed in
// the document when the element holds one run of character data (most do),
// else gathered into `scratch`.
std::string_view text_of(XmlNode node, std::string_view name, std::string& scratch) {
    if (!name.empty()) {
        node = child(node, name);
        if (!node) return {};
    }
    const XmlNode only = node.first_child();
    if (only.is_text() && !only.next_sibling()) return trim_text(only.value());
    scratch.clear();
    gather_text(node, scratch);
    return trim_text(scratch);
}

std::string element_text(const XmlNode& node, std::string_view name) {
    std::string scratch;
    return std::string(text_of(node, name, scratch));
}

// --- Texts ------------------------------------------------------------------------

ConvertedText read_moodle_text(const XmlNode& element, const MediaResolver& resolver) {
    std::string scratch;
    return convert_moodle_text(text_of(element, "text", scratch), attribute(element, "format").value_or("html"),
                               resolver);
}

// Whether Moodle's `format` of a text is read as HTML.
bool html_format(std::string_view format) {
    return format != "markdown" && format != "wiki_like" && format != "plain_text";
}

// The one line of a text, as flatten_moodle_text(convert_moodle_text(...))
// gives it, written into `line` (the paper's own field); a field that takes a
// short road makes its line there without blocks.
void moodle_line(std::string_view text, std::string_view format, std::vector<BilingualText>& reasons,
                 std::string& line) {
    bool own_form = false;
    if (html_format(format) && html_short_line(text, format == "moodle_auto_format", line, &own_form)) {
        if (!own_form && !already_squashed(line)) line = squash_whitespace(line);
        return;
    }
    line = flatten_moodle_text(convert_moodle_text(text, format, null_resolver), reasons);
}

// An answer's line and explanation, written into the two empty strings that
// hold them (an option's own, or an ImportedAnswer's); gives its weight.
double read_moodle_answer(const XmlNode& answer, std::string_view default_format,
                          std::vector<BilingualText>& reasons, std::string& text_line,
                          std::string& feedback_line) {
    // The two attributes and the two children read, each the first of its
    // name, found in one pass over each.
    std::optional<std::string_view> format_attribute, fraction;
    for (const XmlAttribute& a : answer.attributes()) {
        if (!format_attribute && local_name_is(a.name, "format")) format_attribute = a.value;
        else if (!fraction && local_name_is(a.name, "fraction")) fraction = a.value;
    }
    XmlNode text_element, feedback;
    for (XmlNode c = answer.first_child(); c && !(text_element && feedback); c = c.next_sibling()) {
        if (!text_element && named(c, "text")) text_element = c;
        else if (!feedback && named(c, "feedback")) feedback = c;
    }
    const std::string_view fmt = format_attribute.value_or(default_format);
    std::string scratch;
    const std::string_view text = text_element ? text_of(text_element, "", scratch) : std::string_view();
    if (feedback) {
        const std::string_view feedback_format = attribute(feedback, "format").value_or(fmt);
        std::string feedback_scratch;
        const std::string_view explanation = text_of(feedback, "text", feedback_scratch);
        // A short road's line is one line without carriage returns: the
        // explanation's text as it stands.
        if (!html_format(feedback_format) ||
            !html_short_line(explanation, feedback_format == "moodle_auto_format", feedback_line)) {
            // Looked up only when the feedback refers to a medium, which is rare.
            const CarriedMedia carried = [&feedback](std::string_view reference) {
                const auto name = pluginfile_name(reference);
                return name && collect_embedded_files(feedback).contains(*name);
            };
            ConvertedText converted = convert_moodle_explanation(explanation, feedback_format, carried);
            for (BilingualText& note : converted.notes) reasons.push_back(std::move(note));
            feedback_line = take_blocks_text(std::move(converted.blocks));
        }
    }
    const double weight = parse_f64(trim_text(fraction.value_or(""))).value_or(0.0);
    moodle_line(text, fmt, reasons, text_line);
    return weight;
}

// The `count` answers of a question, from its first on among the children.
std::vector<ImportedAnswer> read_moodle_answers(XmlNode first, std::size_t count,
                                                std::string_view default_format,
                                                std::vector<BilingualText>& reasons) {
    std::vector<ImportedAnswer> answers;
    answers.reserve(count);
    for (XmlNode answer = first; answer && answers.size() < count; answer = answer.next_sibling()) {
        if (!named(answer, "answer")) continue;
        ImportedAnswer& a = answers.emplace_back();
        a.weight = read_moodle_answer(answer, default_format, reasons, a.text, a.feedback);
    }
    return answers;
}

// The same answers read straight into the question's options, each text
// written once where the paper keeps it, and marked right or wrong by their
// weights (kept in `weights`, which the caller lends so that no room is made
// per question).
void read_moodle_options(XmlNode first, std::size_t count, std::string_view default_format, AnswerMode mode,
                         ImportedQuestion& imported, std::vector<double>& weights,
                         std::vector<BilingualText>& reasons) {
    std::vector<format::AnswerOption>& options = imported.question.options;
    const std::size_t before = options.size();
    options.reserve(before + count);
    weights.clear();
    for (XmlNode answer = first; answer && weights.size() < count; answer = answer.next_sibling()) {
        if (!named(answer, "answer")) continue;
        format::AnswerOption& option = options.emplace_back();
        weights.push_back(read_moodle_answer(answer, default_format, reasons, option.text, option.explanation));
    }
    mark_weighted_options(imported, before, weights, mode, reasons);
}

// --- Embedded media ---------------------------------------------------------------

EmbeddedFiles collect_embedded_files(const XmlNode& element) {
    EmbeddedFiles files;
    for_each_descendant(element, [&](const XmlNode& c) {
        if (!named(c, "file")) return;
        const auto name = attribute(c, "name");
        if (!name) return;
        std::string data;
        gather_text(c, data);
        if (auto bytes = decode_base64(data)) files[std::string(*name)] = std::move(*bytes);
    });
    return files;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t at = pos;
        const char32_t cp = format::next_code_point(bytes, pos);
        if (cp == format::kInvalidCodePoint) format::append_utf8(out, 0xFFFD);
        else out.append(bytes.substr(at, pos - at));
    }
    return out;
}

// The embedded file name a "@@PLUGINFILE@@/" reference names, or none.
std::optional<std::string> pluginfile_name(std::string_view reference) {
    constexpr std::string_view kPrefix = "@@PLUGINFILE@@/";
    if (!reference.starts_with(kPrefix)) return std::nullopt;
    std::string_view rest = reference.substr(kPrefix.size());
    if (const std::size_t slash = rest.rfind('/'); slash != std::string_view::npos) rest = rest.substr(slash + 1);
    std::string raw;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
            raw += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
            i += 2;
            continue;
        }
        raw += rest[i];
    }
    return utf8_lossy(raw);
}

std::optional<std::string> resolve_pluginfile(ImportBuilder& builder, const EmbeddedFiles& files,
                                              std::string_view reference) {
    const auto name = pluginfile_name(reference);
    if (!name) return std::nullopt;
    const auto found = files.find(*name);
    if (found == files.end()) return std::nullopt;
    return add_import_media(builder, *name, found->second);
}

// --- Questions ----------------------------------------------------------------------

struct MoodleCategory {
    std::vector<std::string> parts;
    std::string info;
    std::string idnumber;
};

struct KindWords {
    std::string_view en, fr;
};

KindWords kind_words(std::string_view type) {
    if (type == "essay") return {"an essay question", "une question à développement"};
    if (type == "cloze" || type == "ddwtos" || type == "gapselect") return {"a fill-in question", "une question à trous"};
    if (type == "matching") return {"a matching question", "une question d'appariement"};
    if (type == "numerical") return {"a numerical answer question", "une question à réponse numérique"};
    if (type == "calculated" || type == "calculatedmulti" || type == "calculatedsimple")
        return {"a calculated question", "une question calculée"};
    if (type == "shortanswer") return {"a short answer question", "une question à réponse courte"};
    return {"another kind of question", "un autre genre de question"};
}

void read_tags(const XmlNode& tags, format::Question& q) {
    if (!tags) return;
    std::string scratch;
    for (XmlNode tag = tags.first_child(); tag; tag = tag.next_sibling()) {
        if (!named(tag, "tag")) continue;
        const std::string_view t = text_of(tag, "text", scratch);
        if (t.starts_with("kiv-level-")) {
            if (const auto n = parse_u32(t.substr(10))) q.level = *n <= 5 ? static_cast<std::uint8_t>(*n) : 0;
        } else if (t.starts_with("kiv-time-")) {
            if (const auto n = parse_u32(t.substr(9))) q.seconds = *n;
        }
    }
}

// Where `tag`, which begins with '<', first stands in `t` from `from` on, or
// npos: each '<' is looked at in place, without a call to memchr for each.
std::size_t find_tag(std::string_view t, std::string_view tag, std::size_t from) {
    const char* const end = t.data() + t.size();
    for (const char* p = find_first_of<'<'>(t.data() + from, end); p != end; p = find_first_of<'<'>(p + 1, end))
        if (begins_with(std::string_view(p, static_cast<std::size_t>(end - p)), tag))
            return static_cast<std::size_t>(p - t.data());
    return std::string_view::npos;
}

// The rule and the review of a question's general feedback, written into the
// question's own two fields.
void read_general_feedback(const XmlNode& feedback, std::string_view question_format,
                           std::vector<BilingualText>& reasons, std::string& rule, std::string& review) {
    constexpr std::string_view kOpen = "<p class=\"kiv-review\">";
    std::string scratch;
    const std::string_view t = text_of(feedback, "text", scratch);
    // The rule is the text around the review, viewed in place when the review
    // ends it (as the export writes it), else the two sides joined.
    std::string_view rule_html = t;
    std::string joined;
    if (const std::size_t open = find_tag(t, kOpen, 0); open != std::string_view::npos) {
        const std::size_t inner_start = open + kOpen.size();
        const std::size_t close = find_tag(t, "</p>", inner_start);
        const std::size_t inner_end = close == std::string_view::npos ? t.size() : close;
        std::vector<BilingualText> dropped;
        moodle_line(t.substr(inner_start, inner_end - inner_start), "html", dropped, review);
        rule_html = t.substr(0, open);
        if (close != std::string_view::npos && close + 4 < t.size()) {
            joined = std::string(rule_html);
            joined.append(t.substr(close + 4));
            rule_html = joined;
        }
    }
    const std::string_view fmt = attribute(feedback, "format").value_or(question_format);
    moodle_line(rule_html, fmt, reasons, rule);
}

std::optional<BilingualText> grade_reason(const XmlNode& defaultgrade) {
    std::string scratch;
    const auto grade = parse_f64(text_of(defaultgrade, "", scratch));
    if (!grade || !(std::fabs(*grade - 1.0) > 0.000001)) return std::nullopt;
    const std::string en = shortest_fixed(*grade);
    const std::string fr = replace_all(en, ".", ",");
    return BilingualText{"it is worth " + en + " points in Moodle, 1 here", "elle vaut " + fr + " points dans Moodle, 1 ici"};
}

void true_false_options(ImportBuilder& builder, ImportedQuestion& imported, const std::vector<ImportedAnswer>& answers) {
    const ImportedAnswer* t = nullptr;
    const ImportedAnswer* f = nullptr;
    for (const ImportedAnswer& a : answers) {
        if (!t && iequals_ascii(trim_text(a.text), "true")) t = &a;
        if (!f && iequals_ascii(trim_text(a.text), "false")) f = &a;
    }
    if (!t || !f) {
        t = answers.size() > 0 ? &answers[0] : nullptr;
        f = answers.size() > 1 ? &answers[1] : nullptr;
    }
    bool statement_true = false;
    if (t && std::fabs(t->weight - 100) < 0.000001) statement_true = true;
    else if (f && !(std::fabs(f->weight - 100) < 0.000001)) statement_true = true;
    const TrueFalseLabels labels = true_false_labels(builder);
    push_import_option(imported, labels.true_label, statement_true, t ? t->feedback : std::string());
    push_import_option(imported, labels.false_label, !statement_true, f ? f->feedback : std::string());
}

AnswerMode answer_mode(const XmlNode& single_element) {
    std::string scratch;
    const std::string_view single = text_of(single_element, "", scratch);
    if (single.empty() || single == "0" || single == "false")
        return single_element ? AnswerMode::Multiple : AnswerMode::Single;
    return AnswerMode::Single;
}

// The children of a question that its reading looks up, each the first of its
// name, and where its answers start and how many there are, found in one
// pass instead of one search of the children per name.
struct QuestionChildren {
    XmlNode name, idnumber, questiontext, image, image_base64, generalfeedback, tags, defaultgrade, single,
        shuffleanswers;
    XmlNode first_answer;
    std::size_t answers = 0;
};

// The slot of a child's local name in `c`, or none for a child not read.
XmlNode* child_slot(QuestionChildren& c, std::string_view name) {
    const auto is = [&name](std::string_view wanted) { return name == wanted; };
    switch (name.empty() ? '\0' : name[0]) {
        case 'n': return is("name") ? &c.name : nullptr;
        case 'q': return is("questiontext") ? &c.questiontext : nullptr;
        case 'g': return is("generalfeedback") ? &c.generalfeedback : nullptr;
        case 't': return is("tags") ? &c.tags : nullptr;
        case 'd': return is("defaultgrade") ? &c.defaultgrade : nullptr;
        case 'i':
            if (is("idnumber")) return &c.idnumber;
            if (is("image")) return &c.image;
            return is("image_base64") ? &c.image_base64 : nullptr;
        case 's':
            if (is("single")) return &c.single;
            return is("shuffleanswers") ? &c.shuffleanswers : nullptr;
        default: return nullptr;
    }
}

QuestionChildren children_of(const XmlNode& question) {
    QuestionChildren c;
    for (XmlNode n = question.first_child(); n; n = n.next_sibling()) {
        if (!n.is_element()) continue;
        // Most names have no prefix and are one the reading looks for: only
        // a name that is none is looked at (a word at a time) for a prefix.
        std::string_view name = n.name();
        XmlNode* slot = nullptr;
        for (int look = 0; look < 2; ++look) {
            if (name == "answer") {
                if (c.answers++ == 0) c.first_answer = n;
                break;
            }
            slot = child_slot(c, name);
            if (slot || look == 1 || !holds_byte(name, ':')) break;
            name = local_name(name);
        }
        if (slot && !*slot) *slot = n;
    }
    return c;
}

struct MoodleReader {
    ImportBuilder builder;
    std::vector<MoodleCategory> categories;
    std::optional<std::size_t> current;
    std::vector<std::size_t> used_categories;  // of each question read, in `categories`
    std::vector<bool> shuffles;
    // The theme of the category last asked about: the questions of one
    // category, which come together, take it without asking again.
    std::optional<std::size_t> themed_category;
    std::string category_theme;
    std::vector<double> weights;  // of the answers of the question being read

    void read_category(const XmlNode& question) {
        MoodleCategory category;
        category.parts = split_category_path(element_text(child(question, "category"), "text"));
        // Names are HTML text, as written by an export that escapes them.
        for (std::string& part : category.parts) part = decode_entities(part);
        if (const XmlNode info = child(question, "info")) {
            std::vector<BilingualText> scratch;
            category.info = flatten_moodle_text(read_moodle_text(info, null_resolver), scratch);
        }
        category.idnumber = element_text(question, "idnumber");
        categories.push_back(std::move(category));
        current = categories.size() - 1;
    }

    void read_question(const XmlNode& question, std::string_view type) {
        std::string theme_id;
        if (current && !categories[*current].parts.empty()) {
            const MoodleCategory& category = categories[*current];
            used_categories.push_back(*current);
            if (themed_category != current) {
                category_theme = theme_for_category(builder, category.parts.back(), category.idnumber);
                for (format::Theme& theme : builder.paper.themes)
                    if (theme.id == category_theme && theme.course.empty()) theme.course = category.info;
                themed_category = current;
            }
            theme_id = category_theme;
        } else {
            theme_id = default_theme_id(builder);
        }

        const QuestionChildren c = children_of(question);
        const std::string name = element_text(c.name, "text");
        const std::string idnumber = element_text(c.idnumber, "");
        std::vector<BilingualText> reasons;
        ImportedQuestion imported;
        format::Question& q = imported.question;

        std::string question_format = "html";
        if (const XmlNode text = c.questiontext) {
            question_format = std::string(attribute(text, "format").value_or("html"));
            const EmbeddedFiles files = collect_embedded_files(text);
            const MediaResolver embedded = [&](std::string_view reference) {
                return resolve_pluginfile(builder, files, reference);
            };
            ConvertedText converted = read_moodle_text(text, embedded);
            q.blocks = std::move(converted.blocks);
            for (BilingualText& note : converted.notes) reasons.push_back(std::move(note));
        }

        const std::string picture = element_text(c.image, "");
        if (auto bytes = decode_base64(element_text(c.image_base64, ""))) {
            const std::string_view file = std::string_view(picture).substr(picture.rfind('/') + 1);
            if (!file.empty()) {
                if (auto path = add_import_media(builder, file, std::move(*bytes))) {
                    if (const auto kind = format::media_kind_of_path(*path))
                        q.blocks.push_back(format::MediaBlock{std::move(*path), {}, *kind});
                }
            }
        }

        if (const XmlNode feedback = c.generalfeedback)
            read_general_feedback(feedback, question_format, reasons, q.rule, q.review);
        read_tags(c.tags, q);
        if (auto reason = grade_reason(c.defaultgrade)) reasons.push_back(std::move(*reason));
        imported.wanted_id = !idnumber.empty() ? idnumber : edit::slugify(name);

        if (type == "truefalse") {
            true_false_options(builder, imported,
                               read_moodle_answers(c.first_answer, c.answers, question_format, reasons));
        } else {
            const AnswerMode mode = answer_mode(c.single);
            std::string scratch;
            const std::string_view shuffle = text_of(c.shuffleanswers, "", scratch);
            shuffles.push_back(shuffle == "1" || shuffle == "true");
            read_moodle_options(c.first_answer, c.answers, question_format, mode, imported, weights, reasons);
        }

        if (q.options.size() < 2) {
            note_skipped(builder, AtQuestion{name}, "`" + name + "` has fewer than two answers.",
                         "`" + name + "` a moins de deux réponses.");
            return;
        }
        add_imported_question(builder, theme_id, std::move(imported));
        for (const BilingualText& reason : reasons) note_simplified(builder, AtQuestion{name}, name, reason);
    }

    // One child of the root, the questions in the order of the file.
    void read_child(const XmlNode& question) {
        if (!named(question, "question")) return;
        const std::string_view type = attribute(question, "type").value_or("");
        if (type == "category") {
            read_category(question);
        } else if (type == "truefalse" || type == "multichoice") {
            read_question(question, type);
        } else if (type == "description") {
            const std::string name = element_text(child(question, "name"), "text");
            note_skipped(builder, AtQuestion{name}, "`" + name + "` is a description, not a question.",
                         "`" + name + "` est une description, pas une question.");
        } else {
            const std::string name = element_text(child(question, "name"), "text");
            const KindWords words = kind_words(type);
            note_skipped(builder, AtQuestion{name},
                         "`" + name + "` is " + std::string(words.en) +
                             ": only single, multiple and true or false questions come in.",
                         "`" + name + "` est " + std::string(words.fr) +
                             " : seules les questions à choix unique, à choix multiples et vrai "
                             "ou faux sont importées.");
        }
    }

    // What follows from all the questions read.
    void finish() {
        settle_title();
        if (!shuffles.empty()) {
            bool any = false;
            for (bool s : shuffles) any = any || s;
            if (!any) builder.paper.shuffle_options = false;
        }
    }

    void settle_title() {
        if (used_categories.empty()) return;
        std::vector<std::string> common = categories[used_categories.front()].parts;
        common.pop_back();
        for (const std::size_t used : used_categories) {
            const std::vector<std::string>& entry = categories[used].parts;
            std::size_t shared = 0;
            while (shared < common.size() && shared < entry.size() && common[shared] == entry[shared]) ++shared;
            common.resize(std::min(shared, entry.size() - 1));
        }
        if (common.empty()) return;
        const std::string& last = common.back();
        if (last == "Default" || last == "top" || last.starts_with("Default for ") ||
            last.starts_with("Défaut pour "))
            return;
        builder.paper.title = squash_whitespace(last);
        builder.paper.description.clear();
        for (const MoodleCategory& category : categories) {
            if (category.parts != common) continue;
            builder.paper.description = category.info;
            break;
        }
    }
};

void note_unreadable(ImportBuilder& builder, std::string en, std::string fr) {
    builder.notes.push_back(format::Diagnostic{format::Nowhere{}, std::move(en), std::move(fr), "IMPORT_UNREADABLE",
                                               format::Severity::Error});
}

void note_not_a_bank(ImportBuilder& builder) {
    note_unreadable(builder, "This XML file is not a Moodle question bank: no <quiz> root.",
                    "Ce fichier XML n'est pas une banque de questions Moodle : pas de racine <quiz>.");
}

}  // namespace

ConvertedText convert_moodle_text(std::string_view text, std::string_view text_format, const MediaResolver& resolver) {
    if (text_format == "markdown") return {markdown_blocks(text), {}};
    if (text_format == "wiki_like" || text_format == "plain_text") return {plain_text_blocks(text), {}};
    return html_to_markdown(text, text_format == "moodle_auto_format", resolver);
}

ConvertedText convert_moodle_explanation(std::string_view text, std::string_view text_format,
                                         const CarriedMedia& carried) {
    if (text_format == "markdown" || text_format == "wiki_like" || text_format == "plain_text")
        return convert_moodle_text(text, text_format, null_resolver);
    return html_to_markdown_without_media(text, text_format == "moodle_auto_format", carried);
}

std::string flatten_moodle_text(ConvertedText converted, std::vector<BilingualText>& reasons) {
    for (BilingualText& note : converted.notes) reasons.push_back(std::move(note));
    return take_blocks_line(std::move(converted.blocks));
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    std::vector<std::uint8_t> out;
    if (text.empty()) return out;  // most questions have no picture: no room to make
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int pending = 0;
    std::size_t significant = 0;
    for (char c : text) {
        if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') continue;
        if (c == '=') break;
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else return std::nullopt;
        ++significant;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> pending) & 0xFF));
        }
    }
    if (significant % 4 == 1) return std::nullopt;
    return out;
}

ImportResult read_moodle_xml(std::string_view text, const ImportSource& source) {
    const std::string_view body = skip_boms(text);
    XmlTree document;
    {
        // An ordinary file is read a question at a time, its tree never
        // larger than one question.
        MoodleReader reader{import_builder_new(source), {}, {}, {}, {}, {}, {}, {}};
        const bool scanned = document.scan_by_child(body, [&reader](const XmlNode& child) {
            if (named(child.parent(), "quiz")) reader.read_child(child);
        });
        if (scanned) {
            if (!named(document.document_element(), "quiz")) {
                note_not_a_bank(reader.builder);
                return finish_import(std::move(reader.builder));
            }
            reader.finish();
            return finish_import(std::move(reader.builder));
        }
    }
    MoodleReader reader{import_builder_new(source), {}, {}, {}, {}, {}, {}, {}};
    // Anything else is read whole, by pugixml.
    if (const auto error = document.read_with_pugixml(body)) {
        note_unreadable(reader.builder, "This is not a readable XML file: " + *error + ".",
                        "Ce fichier XML est illisible : " + *error + ".");
        return finish_import(std::move(reader.builder));
    }
    const XmlNode root = document.document_element();
    if (!root || !named(root, "quiz")) {
        note_not_a_bank(reader.builder);
        return finish_import(std::move(reader.builder));
    }
    for (XmlNode child = root.first_child(); child; child = child.next_sibling()) reader.read_child(child);
    reader.finish();
    return finish_import(std::move(reader.builder));
}

}  // namespace kiv::convert
