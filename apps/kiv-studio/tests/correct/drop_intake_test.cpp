// A drop of many sealed files reaches the correction as the window gives it
// (its list of names, one message per file, its end) and is one change: one
// class analysis and one report drawing whatever the number of files, the
// files opened off the window's thread and kept in arrival order, the status
// line counting them meanwhile. Also: files waiting for the identity, files
// dropped during the tour, the copies line, and the pages of the marks
// table and of the anomaly list.
#include <gtest/gtest.h>

#include <glib.h>

#include <cctype>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <kiv/analysis/decision.hpp>
#include <kiv/edit/paper.hpp>
#include <kiv/format/base64.hpp>
#include <kiv/testing/growth.hpp>
#include <kiv/ui/runtime.hpp>

#include "correct/batch_intake.hpp"
#include "correct/class_analysis.hpp"
#include "correct/class_report.hpp"
#include "correct/correct_view.hpp"
#include "correct/file_opening.hpp"
#include "correct/marks_table.hpp"
#include "files/drop_paste.hpp"
#include "intake_fixture.hpp"
#include "page_model.hpp"
#include "state/work_state.hpp"

namespace kiv::studio {
namespace {

using testing::Bytes;
using testing::copy_of;
using testing::package_of;
using testing::teacher;
using Files = std::vector<std::pair<std::string, Bytes>>;

// What the test root shares with the test.
struct RootSignals {
    std::optional<ui::Signal<CorrectionSet>> correction;
    std::optional<ui::Signal<IdentityHandle>> identity;
    std::optional<ui::Signal<Notice>> notice;
    std::optional<ui::Signal<std::optional<CorrectionSet>>> kept;
    std::optional<ui::Signal<WorkState>> work;
};
RootSignals root;
IdentityHandle start_identity;
bool start_in_tour = false;

// The studio's root reduced to what the correction needs: the page-wide
// listener, the shared analysis and the Correct view when it is chosen.
ui::Node drop_root() {
    auto ready = ui::use_signal(true);
    auto lang = ui::use_signal(false);
    auto work = ui::use_signal(new_work_state(edit::new_paper("", ""), {}));
    auto notice = ui::use_signal(Notice{});
    auto identity = ui::use_signal(start_identity);
    auto correction = ui::use_signal(CorrectionSet{});
    auto kept = ui::use_signal(start_in_tour ? std::optional<CorrectionSet>(CorrectionSet{}) : std::nullopt);
    auto published = ui::use_signal(PublicationHandle{});
    auto analysis = use_class_analysis(correction, work);
    ui::use_task(&listen_drops_and_pastes, ready, lang, work, notice, identity, correction, kept);
    root = {correction, identity, notice, kept, work};
    if (work.get().view != View::Correct) return ui::empty();
    return ui::component(&CorrectSpace, CorrectSpaceProps{correction, identity, published, analysis, notice,
                                                          &texts_for(Lang::En), Lang::En});
}

class Window {
  public:
    explicit Window(IdentityHandle identity, bool in_tour = false) {
        start_identity = std::move(identity);
        start_in_tour = in_tour;
        rt.attach(&page);
        rt.page_ready();
        listener = listener_in(page);
        EXPECT_NE(listener, 0u);
    }

    void send(ui::Json value) {
        rt.page_message(ui::Json{{"t", "msg"}, {"id", listener}, {"value", std::move(value)}}.dump());
    }
    void begin(const Files& files) {
        ui::Json names = ui::Json::array();
        for (const auto& f : files) names.push_back(f.first);
        send(ui::Json::array({std::string("\0files", 6), names}));
    }
    void file(const std::pair<std::string, Bytes>& f) {
        send(ui::Json::array({f.first, format::base64_encode(f.second)}));
    }
    // Files handed over together, named in one message.
    void some(const Files& files, std::size_t from, std::size_t to, ui::Json junk = ui::Json::array()) {
        ui::Json list = std::move(junk);
        for (std::size_t i = from; i < to; ++i)
            list.push_back(ui::Json::array({files[i].first, format::base64_encode(files[i].second)}));
        send(ui::Json::array({std::string("\0some", 5), list}));
    }
    void end() { send(ui::Json::array({std::string("\0end", 4), ""})); }
    void drop(const Files& files) {
        begin(files);
        for (const auto& f : files) file(f);
        end();
    }

    // Runs the main loop until the opened files are in (the progress line
    // gone), noting every progress line seen on the way.
    std::vector<std::string> settle() {
        std::vector<std::string> seen;
        for (int turn = 0; turn < 200000; ++turn) {
            const Notice& n = root.notice->peek();
            if (!n) break;
            if (seen.empty() || seen.back() != *n) seen.push_back(*n);
            if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
        }
        rt.flush();
        return seen;
    }

    // The id of the listener script evaluated in this page.
    static std::uint64_t listener_in(const ui::testing::PageModel& page) {
        for (const ui::Json& m : page.messages)
            if (m["t"] == "eval" && m["src"].get<std::string>().find("dragover") != std::string::npos)
                return m["id"].get<std::uint64_t>();
        return 0;
    }

    ui::testing::PageModel page;
    ui::Runtime rt{&drop_root};
    std::uint64_t listener = 0;
};

IdentityHandle unlocked() {
    return std::make_shared<const crypto::TeacherIdentity>(teacher());
}

Files class_of(const Bytes& package, std::size_t copies) {
    Files files{{"paper.kivpack", package}};
    for (std::size_t i = 0; i < copies; ++i)
        files.emplace_back("c" + std::to_string(i) + ".kivres",
                           copy_of(package, "Student " + std::to_string(i)));
    return files;
}

// The status line as the opening starts: a worker may already have opened
// the first file.
void expect_counting_from_the_start(std::size_t total) {
    const Notice& first = root.notice->peek();
    ASSERT_TRUE(first);
    EXPECT_TRUE(*first == "Opening copies: 0 of " + std::to_string(total) ||
                *first == "Opening copies: 1 of " + std::to_string(total))
        << *first;
}

// Every line seen counts up towards the total.
void expect_counting_up(const std::vector<std::string>& progress, std::size_t total) {
    const std::regex line("Opening copies: ([0-9]+) of ([0-9]+)");
    std::size_t last = 0;
    for (const std::string& p : progress) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(p, m, line)) << p;
        EXPECT_EQ(m[2], std::to_string(total));
        EXPECT_GE(std::stoul(m[1]), last);
        last = std::stoul(m[1]);
    }
}

TEST(DropIntake, OneDropIsOneAnalysisAndOneReportAtEverySize) {
    const Bytes package = package_of(teacher());
    // Each file in a message of its own, or many named together (entries
    // of another form among them are passed over).
    const ui::Json junk = ui::Json::array({"not a pair", ui::Json::array({5, "x"}), ui::Json::array({"a.kivres"})});
    for (const auto& [n, together] : {std::pair<std::size_t, std::size_t>{6, 1}, {48, 1}, {48, 16}}) {
        SCOPED_TRACE(n);
        SCOPED_TRACE(together);
        Window w(unlocked());
        const Files files = class_of(package, n);
        const CorrectionWorkCounts before = correction_work_counts();
        w.begin(files);
        w.file(files[0]);
        // Counted from the first file, against the names the drop listed.
        expect_counting_from_the_start(n + 1);
        for (std::size_t i = 1; i < files.size(); i += together) {
            if (together == 1) w.file(files[i]);
            else w.some(files, i, std::min(files.size(), i + together), junk);
        }
        w.end();
        const std::vector<std::string> progress = w.settle();

        const CorrectionSet& set = root.correction->peek();
        ASSERT_TRUE(set.package);
        ASSERT_EQ(set.copies.size(), n);
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(set.copies[i].record.name, "Student " + std::to_string(i));
        EXPECT_EQ(correction_work_counts().analyses - before.analyses, 1u);
        EXPECT_EQ(correction_work_counts().reports - before.reports, 1u);
        EXPECT_FALSE(root.notice->peek());

        expect_counting_up(progress, n + 1);
        const std::string html = w.page.html();
        EXPECT_NE(html.find(std::to_string(n) + " copies opened."), std::string::npos);
    }
}

TEST(DropIntake, FilesOfOneDropKeepTheirOrderAndTheIntakeRules) {
    const auto& id = teacher();
    const Bytes package = package_of(id);
    const Bytes ann = copy_of(package, "Ann");
    const Bytes cleo = copy_of(package, "Cleo");
    Window w(unlocked());
    w.drop({{"paper.kivpack", package}, {"ann.kivres", ann}, {"ben.kivres", copy_of(package, "Ben")}});
    w.settle();
    const CorrectionWorkCounts before = correction_work_counts();
    // Ann again (in from the first drop), a file that only has the name,
    // another teacher's copy, and Cleo twice within this drop.
    w.drop({{"ann-again.kivres", ann},
            {"junk.kivres", testing::text_bytes("not sealed")},
            {"other.kivres", copy_of(package_of(teacher(1)), "Zoe")},
            {"cleo.kivres", cleo},
            {"dave.kivres", copy_of(package, "Dave")},
            {"cleo-again.kivres", cleo}});
    w.settle();
    const CorrectionSet& set = root.correction->peek();
    std::vector<std::string> names;
    for (const auto& c : set.copies) names.push_back(c.record.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Ben", "Cleo", "Dave"}));
    const std::vector<RefusedFile> refused{{"ann-again.kivres", NotTakenReason::AlreadyIn},
                                           {"junk.kivres", NotTakenReason::NotSealed},
                                           {"other.kivres", NotTakenReason::OtherIdentity},
                                           {"cleo-again.kivres", NotTakenReason::AlreadyIn}};
    EXPECT_EQ(set.refused, refused);
    EXPECT_EQ(correction_work_counts().analyses - before.analyses, 1u);
    EXPECT_EQ(correction_work_counts().reports - before.reports, 1u);
}

TEST(DropIntake, AFileOnItsOwnLeavesTheStatusLineAsItWas) {
    const Bytes package = package_of(teacher());
    Window w(unlocked());
    root.notice->set(std::string("Paper imported."));
    w.drop({{"paper.kivpack", package}});
    for (int turn = 0; turn < 200000 && !root.correction->peek().package; ++turn)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
    ASSERT_TRUE(root.correction->peek().package);
    EXPECT_EQ(root.notice->peek(), "Paper imported.");
}

// The web view's process ends in the middle of a drop: the files that came
// join the correction, and the page that comes back with the state listens
// again.
TEST(DropIntake, APageLostWithItsProcessKeepsTheFilesThatCameAndListensAgainWhenBack) {
    const Files files = class_of(package_of(teacher()), 2);
    Window w(unlocked());
    w.begin(files);
    w.file(files[0]);
    w.file(files[1]);
    ui::testing::PageModel back;
    w.rt.attach(&back);
    w.settle();
    ASSERT_TRUE(root.correction->peek().package);
    EXPECT_EQ(root.correction->peek().copies.size(), 1u);

    w.rt.page_restored();
    w.listener = Window::listener_in(back);
    ASSERT_NE(w.listener, 0u);
    w.drop({files[2]});
    for (int turn = 0; turn < 200000 && root.correction->peek().copies.size() < 2; ++turn)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
    EXPECT_EQ(root.correction->peek().copies.size(), 2u);
}

// At the unlock the waiting files are opened as a drop is: the window's
// thread goes on at once while the workers open them (still waiting, the
// status line counting them), then they leave the waiting list and join the
// set in one write, analysed and drawn once.
TEST(DropIntake, LockedFilesWaitAsOneChangeAndOpenAtTheUnlockOffTheWindowsThread) {
    const Bytes package = package_of(teacher());
    for (const std::size_t n : {5u, 40u}) {
        SCOPED_TRACE(n);
        Window w(nullptr);
        w.drop(class_of(package, n));
        EXPECT_EQ(root.correction->peek().waiting.size(), n + 1);
        EXPECT_FALSE(root.notice->peek());  // nothing is being opened
        const CorrectionWorkCounts before = correction_work_counts();
        const std::uint64_t version = root.correction->version();
        root.identity->set(unlocked());
        w.rt.flush();  // the Correct view's effect starts the opening
        EXPECT_EQ(root.correction->peek().waiting.size(), n + 1);
        EXPECT_TRUE(root.correction->peek().copies.empty());
        expect_counting_from_the_start(n + 1);
        // A change of the set meanwhile asks again: the files still join once.
        root.correction->update(
            [](CorrectionSet& set) { set.decisions.push_back(analysis::neutralise_decision("q1")); });
        w.rt.flush();
        expect_counting_up(w.settle(), n + 1);

        const CorrectionSet& set = root.correction->peek();
        EXPECT_TRUE(set.waiting.empty());
        EXPECT_TRUE(set.refused.empty());
        ASSERT_TRUE(set.package);
        ASSERT_EQ(set.copies.size(), n);
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(set.copies[i].record.name, "Student " + std::to_string(i));
        EXPECT_EQ(set.decisions.size(), 1u);
        EXPECT_EQ(root.correction->version() - version, 2u);  // the decision, then the files
        EXPECT_EQ(correction_work_counts().analyses - before.analyses, 1u);
        EXPECT_EQ(correction_work_counts().reports - before.reports, 1u);
        EXPECT_FALSE(root.notice->peek());
        EXPECT_EQ(w.page.html().find("waiting for your identity"), std::string::npos);
    }
}

TEST(DropIntake, FilesDroppedDuringTheTourAreKeptForAfterItWithANotice) {
    const Bytes package = package_of(teacher());
    Window w(unlocked(), true);
    w.drop({{"a.kivres", copy_of(package, "Ann")}, {"b.kivres", copy_of(package, "Ben")}});
    EXPECT_TRUE(root.correction->peek().copies.empty());
    EXPECT_TRUE(root.correction->peek().waiting.empty());
    ASSERT_TRUE(root.kept->peek());
    EXPECT_EQ(root.kept->peek()->waiting.size(), 2u);  // unopened, in the teacher's own set
    EXPECT_EQ(root.notice->peek(),
              "2 files kept for after the sample class: they open in your own correction when you leave it.");
    w.drop({{"c.kivres", copy_of(package, "Cleo")}});
    EXPECT_EQ(root.notice->peek(),
              "1 file kept for after the sample class: it opens in your own correction when you leave it.");
}

TEST(DropIntake, TheCopiesLineCountsTheCopiesOfAnotherPaperLeftOut) {
    const Bytes package = package_of(teacher());
    Window w(unlocked());
    Files files = class_of(package, 3);
    files.emplace_back("stray.kivres", copy_of(package_of(teacher()), "Stray"));  // same teacher, other paper
    w.drop(files);
    w.settle();
    ASSERT_EQ(root.correction->peek().copies.size(), 4u);
    const std::string html = w.page.html();
    EXPECT_NE(html.find("4 copies opened, 1 of another paper left out of the marks."), std::string::npos);
}

TEST(ClassAnalysis, ComputedOncePerChangeAndOnlyWhileAViewShowsTheClass) {
    const Bytes package = package_of(teacher());
    Window w(unlocked());
    auto view = [&](View v) {
        root.work->update([&](WorkState& s) { s.view = v; });
        w.rt.flush();
    };
    auto analyses = [] { return correction_work_counts().analyses; };
    view(View::Settings);
    std::size_t before = analyses();
    // Dropped while the settings are shown: the drop shows the Correct view,
    // which analyses the class once.
    w.drop(class_of(package, 4));
    w.settle();
    EXPECT_EQ(analyses() - before, 1u);

    // A change while no view shows the class costs nothing; choosing a view
    // that shows it, one analysis; going between two that do, none.
    view(View::Publish);
    before = analyses();
    root.correction->update(
        [](CorrectionSet& set) { set.decisions.push_back(analysis::neutralise_decision("q1")); });
    w.rt.flush();
    EXPECT_EQ(analyses() - before, 0u);
    view(View::Write);
    EXPECT_EQ(analyses() - before, 1u);
    view(View::Correct);
    EXPECT_EQ(analyses() - before, 1u);
    // Typing keeps the view: nothing is analysed again.
    root.work->update([](WorkState& s) { ++s.revision; });
    w.rt.flush();
    EXPECT_EQ(analyses() - before, 1u);
    // A decision in the report's view: one analysis, one report drawing.
    const CorrectionWorkCounts counts = correction_work_counts();
    root.correction->update([](CorrectionSet& set) { set.decisions.clear(); });
    w.rt.flush();
    EXPECT_EQ(correction_work_counts().analyses - counts.analyses, 1u);
    EXPECT_EQ(correction_work_counts().reports - counts.reports, 1u);
}

TEST(FileOpening, ManyFilesOnSeveralThreadsComeBackInTheirOrder) {
    const Bytes package = package_of(teacher());
    FileOpening opening(unlocked());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 40; ++i) {
        names.push_back(std::to_string(i));
        opening.add(names.back(), i % 7 == 3 ? testing::text_bytes("KIVR and junk")
                                             : copy_of(package, "S" + std::to_string(i)));
    }
    std::size_t last = 0;
    opening.on_progress([&](std::size_t done) {
        EXPECT_GE(done, last);
        last = done;
    });
    for (int turn = 0; turn < 200000 && opening.opened() < opening.added(); ++turn)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
    ASSERT_EQ(opening.opened(), 40u);
    const std::vector<OpenedFile> files = opening.take();
    ASSERT_EQ(files.size(), 40u);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].name, names[i]);
        EXPECT_EQ(std::holds_alternative<NotTakenReason>(files[i].outcome), i % 7 == 3) << i;
    }
}

// A class of n copies already in and n more given in one change, one in
// four of them again a copy that is in: the check for copies already in
// must not compare every new copy with every copy.
TEST(AddOpenedFiles, WorkGrowsWithTheFilesNotWithTheirProduct) {
    struct Input {
        CorrectionSet set;
        std::vector<OpenedFile> files;
    };
    const auto make = [](std::size_t n) {
        Input in;
        auto copy = [](std::size_t i) {
            crypto::OpenedCopy c;
            c.record.name = "S" + std::to_string(i);
            c.receipt = "receipt-" + std::to_string(i * 2654435761u % 1000003) + "-" + std::to_string(i);
            return c;
        };
        for (std::size_t i = 0; i < n; ++i) in.set.copies.push_back(copy(i));
        for (std::size_t i = 0; i < n; ++i)
            in.files.push_back({"f.kivres", copy(i % 4 == 0 ? i / 4 : n + i)});
        return in;
    };
    const auto run = [](const Input& in) {
        CorrectionSet set = in.set;
        add_opened_files(set, in.files);
        return set.copies.size();
    };
    {
        const Input in = make(8);
        CorrectionSet set = in.set;
        add_opened_files(set, in.files);
        EXPECT_EQ(set.copies.size(), 8u + 6u);
        EXPECT_EQ(set.refused.size(), 2u);
    }
    EXPECT_LT(kiv::testing::growth(make, run, 500, 32000), kiv::testing::linear_growth_bound(64));
}

// An analysis with this many candidates, named so that their order shows.
analysis::ClassAnalysis class_with(std::size_t candidates) {
    analysis::ClassAnalysis a;
    for (std::size_t i = 0; i < candidates; ++i) {
        analysis::CandidateRow row;
        row.name = "N" + std::to_string(1000 + i);
        row.receipt = "r" + std::to_string(i);
        a.rows.push_back(row);
    }
    return a;
}

// An analysis with this many anomalies and no candidate row, the first
// names of the anomalies in the same order as those of the candidates above.
analysis::ClassAnalysis anomalies_with(std::size_t anomalies) {
    analysis::ClassAnalysis a;
    for (std::size_t i = 0; i < anomalies; ++i)
        a.anomalies.push_back(analysis::IdenticalAnswers{"N" + std::to_string(1000 + i), "P", 4, "r", "s"});
    return a;
}

// The anomalies of k copies all alike: one pair for every two of them.
analysis::ClassAnalysis identical_copies(std::size_t k) {
    analysis::ClassAnalysis a = class_with(k);
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = i + 1; j < k; ++j)
            a.anomalies.push_back(analysis::IdenticalAnswers{a.rows[i].name, a.rows[j].name, 5, a.rows[i].receipt,
                                                             a.rows[j].receipt});
    return a;
}

std::size_t count_of(const std::string& html, const std::string& what) {
    std::size_t n = 0;
    for (auto at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
}

// Every element of the page (text is escaped, so each "<" and a letter opens one).
std::size_t elements_of(const std::string& html) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < html.size(); ++i)
        if (html[i] == '<' && std::isalpha(static_cast<unsigned char>(html[i + 1]))) ++n;
    return n;
}

SharedAnalysis analysed_as(analysis::ClassAnalysis a) {
    return std::make_shared<const AnalysedClass>(AnalysedClass{std::move(a), testing::small_paper()});
}

SharedAnalysis paged_class;
ui::Node paged_report() {
    return class_report(paged_class, texts_for(Lang::En), {});
}

// The report's two long lists, drawn and walked alike.
struct PagedList {
    const char* items;                         // the range's first word
    analysis::ClassAnalysis (*make)(std::size_t);
    const char* item;                          // how one of its items begins in the page
    const char* nav;                           // the class of its pager
};
const PagedList marks_list{"Candidates", &class_with, "<th scope=\"row\">", "marks-pages"};
const PagedList anomaly_list{"Anomalies", &anomalies_with, "<li>", "anomaly-pages"};

std::string range_of(const PagedList& list, std::size_t from, std::size_t to, std::size_t n) {
    return std::string(list.items) + " " + std::to_string(from) + " to " + std::to_string(to) + " of " +
           std::to_string(n);
}

TEST(ReportPages, ALongListIsDrawnAPageAtATime) {
    struct Case {
        const PagedList* list;
        std::size_t items;
        std::size_t first;  // items drawn at first
        bool paged;         // a range line and buttons after the list
    };
    const Case cases[] = {
        {&marks_list, 1, 1, false},
        {&marks_list, MARKS_PAGE_ROWS, MARKS_PAGE_ROWS, false},
        {&marks_list, MARKS_PAGE_ROWS + 1, MARKS_PAGE_ROWS, true},
        {&marks_list, 2000, MARKS_PAGE_ROWS, true},
        {&anomaly_list, 1, 1, false},
        {&anomaly_list, REPORT_PAGE_ITEMS, REPORT_PAGE_ITEMS, false},
        {&anomaly_list, REPORT_PAGE_ITEMS + 1, REPORT_PAGE_ITEMS, true},
        {&anomaly_list, 5000, REPORT_PAGE_ITEMS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list->items) + " " + std::to_string(c.items));
        paged_class = analysed_as(c.list->make(c.items));
        ui::testing::PageModel page;
        ui::Runtime rt{&paged_report};
        rt.attach(&page);
        rt.page_ready();
        const std::string html = page.html();
        EXPECT_EQ(count_of(html, c.list->item), c.first);
        EXPECT_EQ(count_of(html, "<table"), 1u);
        if (!c.paged) {
            EXPECT_EQ(page.find("class", "small page-next"), 0u);
            continue;
        }
        const std::string range = range_of(*c.list, 1, c.first, c.items);
        EXPECT_NE(html.find(range), std::string::npos);
        EXPECT_NE(html.find("aria-label=\"" + range + "\""), std::string::npos);
        EXPECT_NE(page.find("class", std::string("actions report-pages ") + c.list->nav), 0u);
    }
}

// Copies all alike make a pair of every two: the page holds as many
// elements for 808 such copies (325,828 pairs) as for 101 (5,050).
TEST(ReportPages, CopiesAllAlikePutABoundedListInThePage) {
    std::size_t elements[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::size_t k = i == 0 ? 101 : 808;
        paged_class = analysed_as(identical_copies(k));
        ui::testing::PageModel page;
        ui::Runtime rt{&paged_report};
        rt.attach(&page);
        rt.page_ready();
        const std::string html = page.html();
        EXPECT_EQ(count_of(html, "<li>"), REPORT_PAGE_ITEMS);
        EXPECT_NE(html.find("Anomalies 1 to 100 of " + std::to_string(k * (k - 1) / 2)), std::string::npos);
        EXPECT_NE(html.find("N1000 and N1001: the same answers, 5 identical mistakes among them"),
                  std::string::npos);
        elements[i] = elements_of(html);
    }
    EXPECT_EQ(elements[0], elements[1]);
}

TEST(ReportPages, NextAndPreviousWalkThePages) {
    for (const PagedList* list : {&marks_list, &anomaly_list}) {
        SCOPED_TRACE(list->items);
        paged_class = analysed_as(list->make(250));
        ui::testing::PageModel page;
        ui::Runtime rt{&paged_report};
        rt.attach(&page);
        rt.page_ready();
        auto click = [&](const char* which) {
            const auto id = page.find("class", which);
            ASSERT_NE(id, 0u) << which;
            rt.page_message(page.event(id, "click"));
            rt.flush();
        };
        const auto shows = [&](std::size_t from, std::size_t to) {
            return page.html().find(range_of(*list, from, to, 250)) != std::string::npos;
        };
        // On the first page Previous says it does nothing, and does nothing.
        EXPECT_NE(page.html_of_id(page.find("class", "small page-previous")).find("aria-disabled=\"true\""),
                  std::string::npos);
        click("small page-previous");
        EXPECT_TRUE(shows(1, 100));
        click("small page-next");
        std::string html = page.html();
        EXPECT_TRUE(shows(101, 200));
        EXPECT_NE(html.find("N1100"), std::string::npos);
        EXPECT_EQ(html.find("N1099"), std::string::npos);
        click("small page-next");
        html = page.html();
        EXPECT_TRUE(shows(201, 250));
        EXPECT_EQ(count_of(html, list->item), 50u);
        EXPECT_NE(page.html_of_id(page.find("class", "small page-next")).find("aria-disabled=\"true\""),
                  std::string::npos);
        click("small page-next");
        EXPECT_TRUE(shows(201, 250));
        click("small page-previous");
        EXPECT_TRUE(shows(101, 200));
    }
}

}  // namespace
}  // namespace kiv::studio
