/*
 * Runs a real Runtime against a PageModel and checks what reaches the page. A test installs its
 * drawing in draw_root, attaches the page and calls page_ready, which makes the first drawing. It
 * then writes signals or passes in page messages, calls flush, and compares the HTML, the node ids
 * or the operations of the last patch. Components given as plain functions read their input from
 * globals. The signals among those globals are made after the test's Runtime and reset before it
 * is destroyed.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <optional>
#include <random>

#include "kiv/ui/media.hpp"
#include "kiv/ui/runtime.hpp"
#include "page_model.hpp"

namespace kiv::ui::testing {
// Runs the default main context without blocking until a turn dispatches nothing. A timeout that
// is not yet due is not waited for, and a source that is ready at every turn would keep this from
// ending.
void drain() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}
}  // namespace kiv::ui::testing

namespace {

using namespace kiv::ui;
using kiv::ui::testing::PageModel;

// Each test installs what its root draws.
std::function<Node()> draw_root;
// The runtime is given this one function, while each test swaps what stands behind it. draw_root
// must be set before the first drawing, because calling an empty std::function throws.
Node root() { return draw_root(); }

// The page is declared before the runtime, so it outlives it. The constructor already draws, so
// draw_root has to be installed before a Page is made.
struct Page {
    PageModel page;
    Runtime rt{&root};
    Page() {
        rt.attach(&page);
        rt.page_ready();
    }
    void event(std::uint64_t id, const std::string& type, Json extra = Json::object()) {
        rt.page_message(page.event(id, type, std::move(extra)));
        rt.flush();
    }
};

// --- keyed diff ----------------------------------------------------------

std::vector<std::string> list_items;
// Made anew for every case once that case's runtime exists, and emptied before the runtime goes.
std::optional<Signal<int>> list_version;

Node keyed_list() {
    // The value is read only to subscribe the component. list_items is a plain vector, and
    // changing it alone would wake nobody.
    list_version->get();
    Children items;
    // The key guides the diff, while data-k puts the same name on the page, where the test can
    // look the node up.
    for (const auto& k : list_items) items.push_back(li({key(k), data("k", k)}, {k}));
    return ul({id("list")}, std::move(items));
}

// The numbers are the operations expected for going from one list to the other: moves within the
// list, insertions into the list itself, and removals.
struct ListCase {
    std::vector<std::string> from, to;
    int moves, inserts, removes;
};

TEST(Diff, KeyedChildrenKeepTheirNodesAndMoveFew) {
    // The fewest moves leave the longest run that is already in order untouched. From a b c d e to
    // b c d e a, the run b c d e stays and only a moves. In the reversed list no two items keep
    // their order, so one stays and four move.
    const ListCase cases[] = {
        {{"a", "b", "c", "d", "e"}, {"b", "c", "d", "e", "a"}, 1, 0, 0},
        {{"a", "b", "c", "d", "e"}, {"e", "a", "b", "c", "d"}, 1, 0, 0},
        {{"a", "b", "c", "d", "e"}, {"e", "d", "c", "b", "a"}, 4, 0, 0},
        {{"a", "b", "c"}, {"a", "x", "b", "c", "y"}, 0, 2, 0},
        {{"a", "b", "c", "d"}, {"d", "b"}, 1, 0, 2},
        {{"a", "b"}, {}, 0, 0, 2},
        {{}, {"a", "b"}, 0, 2, 0},
        {{"a", "b", "c"}, {"c", "z", "a"}, 1, 1, 1},
    };
    for (const auto& c : cases) {
        draw_root = [] { return component(&keyed_list); };
        list_items = c.from;
        Runtime* before = Runtime::current();
        (void)before;
        PageModel page;
        Runtime rt(&root);
        list_version = make_signal(0);
        rt.attach(&page);
        rt.page_ready();
        std::map<std::string, std::uint64_t> ids;
        // Ids are noted before the change, since a kept node must answer to the same id
        // afterwards. Equal HTML alone would not tell a kept node from one made again.
        for (const auto& k : c.from) ids[k] = page.find("data-k", k);

        list_items = c.to;
        // The new list is in place before this write, because the write is what brings the redraw
        // that reads it.
        list_version->set(1);
        rt.flush();
        std::string want = "<ul id=\"list\">";
        for (const auto& k : c.to) want += "<li data-k=\"" + k + "\">" + k + "</li>";
        want += "</ul>";
        EXPECT_EQ(page.html(), want);
        for (const auto& k : c.to)
            if (ids.contains(k)) {
                EXPECT_EQ(page.find("data-k", k), ids[k]) << "node of " << k << " kept";
            }
        int moves = 0, inserts = 0, removes = 0;
        // The first patch is the initial drawing, whose insertions must not be counted as changes.
        if (!page.patches.empty() && page.patches.size() > 1) {
            for (const auto& op : page.patches.back()["ops"]) {
                if (op[0] == "m") ++moves;
                // Only insertions into the ul count. A new li also brings the insertion of its
                // text, but that one has the li as its parent.
                if (op[0] == "i" && op[1] == page.find("id", "list")) ++inserts;
                if (op[0] == "r") ++removes;
            }
        }
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(inserts, c.inserts);
        EXPECT_EQ(removes, c.removes);
        list_version.reset();
    }
}

// Keyed children directly in a fragment: nothing else holds their old
// drawings while they are matched and patched.
std::optional<Signal<std::vector<std::string>>> fragment_keys;
Node keyed_in_fragment() {
    Children kids;
    // Each key is 41 characters long, too long for the in-place buffer of the usual std::string
    // implementations. Its characters therefore live on the heap and go away with the drawing that
    // owns them.
    for (const auto& k : fragment_keys->get()) kids.push_back(span({key(std::string(40, k[0]) + k)}, {k}));
    return fragment(std::move(kids));
}

TEST(Diff, KeyedChildrenOfAFragmentMatchAfterTheirOldDrawingsAreReplaced) {
    PageModel page;
    Runtime rt(&root);
    fragment_keys = make_signal(std::vector<std::string>{"a", "b", "c", "d", "e", "f"});
    draw_root = [] { return div({}, {component(&keyed_in_fragment)}); };
    rt.attach(&page);
    rt.page_ready();
    fragment_keys->set({"f", "e", "d", "c", "b", "a"});
    rt.flush();
    EXPECT_EQ(page.html(), "<div><span>f</span><span>e</span><span>d</span><span>c</span><span>b</span><span>a</span></div>");
    EXPECT_EQ(rt.mounted_nodes(), 13u);  // div, six spans, six texts: all kept
    fragment_keys.reset();
}

// Random lists of keyed items (some drawn by components, some as fragments)
// with unkeyed separators: after every patch the page holds exactly the
// drawing, and an item that stays keeps its node.
struct RandomItem {
    std::string key;
    int form;  // 0 element, 1 component, 2 fragment of two
    std::string text;
    bool operator==(const RandomItem&) const = default;
};
std::optional<Signal<std::vector<RandomItem>>> random_items;
Node random_component(const RandomItem& it) { return li({data("k", it.key)}, {it.text}); }
// Only the first li of a fragment carries data-k, so a lookup finds one node per item. Texts are
// one to five characters long, so a separator follows exactly the items whose text has three.
Node random_list() {
    Children kids;
    for (const auto& it : random_items->get()) {
        if (it.form == 0) kids.push_back(li({key(it.key), data("k", it.key)}, {it.text}));
        if (it.form == 1) kids.push_back(keyed_component(it.key, &random_component, it));
        if (it.form == 2)
            kids.push_back(keyed_fragment(it.key, {li({data("k", it.key)}, {it.text}), li({}, {"+"})}));
        if (it.text.size() % 3 == 0) kids.push_back(li({}, {"sep"}));
    }
    return ul({}, std::move(kids));
}
// Spells out the page that random_list should give, without the runtime. The two must be changed
// together.
std::string expected_html(const std::vector<RandomItem>& items) {
    std::string out = "<ul>";
    for (const auto& it : items) {
        out += "<li data-k=\"" + it.key + "\">" + it.text + "</li>";
        if (it.form == 2) out += "<li>+</li>";
        if (it.text.size() % 3 == 0) out += "<li>sep</li>";
    }
    return out + "</ul>";
}

TEST(Diff, RandomListChangesLeaveThePageEqualToTheDrawing) {
    // The fixed seed makes a run repeatable, so the round number in a failure leads back to the
    // same lists.
    std::mt19937 rng(7321);
    PageModel page;
    Runtime rt(&root);
    random_items = make_signal(std::vector<RandomItem>());
    draw_root = [] { return component(&random_list); };
    rt.attach(&page);
    rt.page_ready();
    for (int round = 0; round < 300; ++round) {
        std::vector<RandomItem> next;
        std::vector<int> pool(12);
        std::iota(pool.begin(), pool.end(), 0);
        std::shuffle(pool.begin(), pool.end(), rng);
        // The first n numbers of a shuffled pool are distinct, so no two siblings share a key. n
        // runs from 0 to 11, so empty lists occur too.
        const std::size_t n = rng() % 12;
        for (std::size_t i = 0; i < n; ++i) {
            const int k = pool[i];
            // The form follows the key mostly, so that most keys survive as the same kind.
            const int form = rng() % 8 == 0 ? int(rng() % 3) : k % 3;
            next.push_back({"k" + std::to_string(k), form, std::string(1 + rng() % 5, char('a' + rng() % 3))});
        }
        // The form is joined to the key because only an item of the same key and kind is expected
        // to keep its node. It is one digit, so k1 with form 0 gives k10 and cannot meet key k10,
        // which gives k100, k101 or k102.
        std::map<std::string, std::uint64_t> before;
        for (const auto& it : random_items->peek()) before[it.key + std::to_string(it.form)] = page.find("data-k", it.key);
        random_items->set(next);
        rt.flush();
        // Each round builds on the page left by the one before, so the first difference ends the
        // test instead of causing a string of later failures.
        ASSERT_EQ(page.html(), expected_html(next)) << "round " << round;
        for (const auto& it : next) {
            auto was = before.find(it.key + std::to_string(it.form));
            if (was != before.end()) {
                EXPECT_EQ(page.find("data-k", it.key), was->second) << "round " << round << " " << it.key;
            }
        }
    }
    random_items.reset();
}

// Keyed items whose own state switches what they draw (an element, a
// fragment of two, nothing) and so redraw alone, between list changes that
// move, add and drop them: the page always holds exactly the drawing.
std::map<std::string, Signal<int>> own_state;
std::optional<Signal<std::vector<std::string>>> own_keys;
struct OwnProps {
    std::string key;
    bool operator==(const OwnProps&) const = default;
};
// Each item reads its own signal, so a write there redraws this item and not the list. Values 0, 3
// and 6 draw one element, 1 and 4 draw two, and 2 and 5 draw nothing.
Node own_item(const OwnProps& p) {
    const int v = own_state.at(p.key).get();
    const std::string t = p.key + ":" + std::to_string(v);
    if (v % 3 == 0) return li({data("k", p.key)}, {t});
    if (v % 3 == 1) return fragment({li({data("k", p.key)}, {t}), li({}, {"+"})});
    return empty();
}
Node own_list() {
    Children kids;
    for (const auto& k : own_keys->get()) {
        kids.push_back(keyed_component(k, &own_item, OwnProps{k}));
        // Keys look like kx0 for even numbers and kxx1 for odd ones, so three or four characters
        // long. The separator therefore follows the even items, and it stays on the page even
        // while its item draws nothing.
        if (k.size() % 2) kids.push_back(li({}, {"sep"}));
    }
    return ul({}, std::move(kids));
}

TEST(Diff, ItemsRedrawnAloneWhileTheListMovesThemStayInOrder) {
    std::mt19937 rng(4242);
    PageModel page;
    Runtime rt(&root);
    own_state.clear();
    for (int k = 0; k < 10; ++k) own_state.emplace("k" + std::string(k % 2 + 1, 'x') + std::to_string(k), make_signal(0));
    std::vector<std::string> all;
    for (auto& [k, s] : own_state) all.push_back(k);
    own_keys = make_signal(std::vector<std::string>());
    // The span after the list shows whether nodes of the last item end up outside the ul or in the
    // wrong place.
    draw_root = [] { return div({}, {component(&own_list), span({}, {"end"})}); };
    rt.attach(&page);
    rt.page_ready();
    for (int round = 0; round < 300; ++round) {
        // 0 changes only the list, 1 only the items' states, and 2 both before the same flush. In
        // that last case an item can be due for its own redraw while the list moves or drops it.
        const int what = rng() % 3;
        if (what != 1) {
            std::vector<std::string> pool = all;
            std::shuffle(pool.begin(), pool.end(), rng);
            // The remainder is below the pool's size, so this only ever shortens the list, to
            // between none and nine of the ten keys.
            pool.resize(rng() % pool.size());
            own_keys->set(pool);
        }
        if (what != 0) {
            for (int i = 0; i < 3; ++i) {
                auto& s = own_state.at(all[rng() % all.size()]);
                // A step of 1 or 2 always changes the remainder by 3, so each write switches what
                // the item draws. The item may be absent from the list at that moment, and then
                // shows its new state when it comes back.
                s.set(s.peek() + 1 + rng() % 2);
            }
        }
        rt.flush();
        std::string want = "<div><ul>";
        for (const auto& k : own_keys->peek()) {
            const int v = own_state.at(k).peek();
            const std::string t = k + ":" + std::to_string(v);
            if (v % 3 == 0) want += "<li data-k=\"" + k + "\">" + t + "</li>";
            if (v % 3 == 1) want += "<li data-k=\"" + k + "\">" + t + "</li><li>+</li>";
            if (k.size() % 2) want += "<li>sep</li>";
        }
        want += "</ul><span>end</span></div>";
        ASSERT_EQ(page.html(), want) << "round " << round;
    }
    own_keys.reset();
    own_state.clear();
}

// A key is matched only together with the kind of element. A div cannot become a p in place, so
// the old node goes and a new one is made under the same key.
TEST(Diff, SameKeyOnAnotherElementIsRemovePlusCreate) {
    auto which = std::make_shared<bool>(false);
    draw_root = [which] {
        Children kids;
        if (*which)
            kids.push_back(p({key("k")}, {"para"}));
        else
            kids.push_back(div({key("k")}, {"div"}));
        return div({}, std::move(kids));
    };
    PageModel page;
    Runtime rt(&root);
    auto s = make_signal(0);
    draw_root = [which, s] {
        // Read only to subscribe. The bool behind which is no signal, so it is changed first and
        // the write to s then brings the redraw that sees it.
        s.get();
        return *which ? div({}, {p({key("k")}, {"para"})}) : div({}, {div({key("k")}, {"div"})});
    };
    rt.attach(&page);
    rt.page_ready();
    *which = true;
    s.set(1);
    rt.flush();
    EXPECT_EQ(page.html(), "<div><p>para</p></div>");
}

// --- attributes, properties, raw markup -------------------------------------

#ifndef NDEBUG
Node two_keyed(const char* k1, const char* k2) {
    // One key sits on an element and the other on a fragment, so the check has to cover both kinds
    // of sibling together.
    return ul({}, {li({key(k1)}, {"1"}), keyed_fragment(k2, {li({}, {"2"})})});
}

// EXPECT_DEATH runs its block in a child process, so the abort does not end the other tests. The
// first block fails while drawing for the first time; the second draws a and b without trouble and
// fails only when the redraw makes both keys a.
TEST(DiffDeathTest, DuplicateSiblingKeysAreCaughtAtTheFirstDrawingAndAtRedraws) {
    EXPECT_DEATH(
        {
            PageModel page;
            Runtime rt(&root);
            draw_root = [] { return two_keyed("a", "a"); };
            rt.attach(&page);
            rt.page_ready();
        },
        "duplicate sibling key");
    EXPECT_DEATH(
        {
            PageModel page;
            Runtime rt(&root);
            auto same = make_signal(false);
            draw_root = [same] { return same.get() ? two_keyed("a", "a") : two_keyed("a", "b"); };
            rt.attach(&page);
            rt.page_ready();
            same.set(true);
            rt.flush();
        },
        "duplicate sibling key");
}
#endif

TEST(Diff, AttributeTextPropertyAndMarkupChangesSendOnlyTheirOp) {
    auto s = std::make_shared<std::optional<Signal<int>>>();
    PageModel page;
    Runtime rt(&root);
    *s = make_signal(0);
    draw_root = [s] {
        // Each value changes its own part of the drawing and returns the part changed by the value
        // before. So the counts below depend on the steps being taken in order from 0 to 5.
        const int v = (*s)->get();
        std::vector<Attr> attrs = {class_(v == 1 ? "on" : "off"), title("t")};
        if (v != 2) attrs.push_back(data("gone", "x"));
        return div({}, {el("span", attrs, {v == 3 ? "three" : "text"}),
                        input({type("text"), value(v == 4 ? "four" : "")}),
                        div({inner_html(SafeMarkup::escaped(v == 5 ? "<b>5</b>" : "plain"))})});
    };
    rt.attach(&page);
    rt.page_ready();
    const std::uint64_t gen0 = rt.generation();

    (*s)->set(1);
    rt.flush();
    // Going from 0 to 1 changes only the class from off to on, so one attribute operation is sent
    // and the unchanged title stays out of the patch.
    ASSERT_EQ(page.ops_in_last_patch(), 1u);
    EXPECT_EQ(page.patches.back()["ops"][0][0], "a");

    (*s)->set(2);  // class back to off, data-gone removed
    rt.flush();
    ASSERT_EQ(page.ops_in_last_patch(), 2u);
    EXPECT_EQ(page.patches.back()["ops"][1][0], "ra");

    (*s)->set(3);
    rt.flush();
    EXPECT_EQ(page.patches.back()["ops"].size(), 2u);  // data-gone back, text
    EXPECT_NE(page.html().find("three"), std::string::npos);

    (*s)->set(4);
    rt.flush();
    // Going from 3 to 4 also turns the span's text back, so the property is searched for among the
    // operations and not expected at a fixed place.
    bool value_set = false;
    for (auto& op : page.patches.back()["ops"]) value_set |= (op[0] == "p" && op[2] == "value" && op[3] == "four");
    EXPECT_TRUE(value_set);

    (*s)->set(5);
    rt.flush();
    EXPECT_NE(page.html().find("&lt;b&gt;5&lt;/b&gt;"), std::string::npos);
    EXPECT_GT(rt.generation(), gen0);

    // An equal write wakes nobody: no patch.
    const auto n = page.patches.size();
    (*s)->set(5);
    // flush tells whether it had anything to send; writing 5 over 5 must leave nothing to do.
    EXPECT_FALSE(rt.flush());
    EXPECT_EQ(page.patches.size(), n);
}

TEST(Diff, UnchangedLargeValueIsComparedByPointer) {
    // The text has 5242880 characters and is captured once, so every drawing passes on the same
    // shared text.
    const SharedText big(std::string(5 << 20, 'A'));
    PageModel page;
    Runtime rt(&root);
    auto s = make_signal(0);
    draw_root = [s, big] { return div({}, {img({src(big)}), span({}, {std::to_string(s.get())})}); };
    rt.attach(&page);
    rt.page_ready();
    s.set(1);
    rt.flush();
    // The only operation is the new text of the span. The size limit below shows that the large
    // value was not sent again.
    EXPECT_EQ(page.ops_in_last_patch(), 1u);
    EXPECT_LT(page.patches.back().dump().size(), 200u);
}

// The same script text is given to href, src and title. It is dropped where it would act as an
// address and kept in title, where it is only text. Handler attributes and srcdoc are dropped in
// any mix of upper and lower case.
TEST(Diff, AttributesThatRunCodeAreNeverSent) {
    PageModel page;
    Runtime rt(&root);
    auto bad = make_signal(std::string("javascript:alert(1)"));
    draw_root = [bad] {
        return div({}, {a({id("l"), href(bad.get())}, {"link"}), img({id("i"), src(bad.get())}),
                        div({id("d"), attr("onclick", "alert(1)"), attr("ONmouseover", "x"), title(bad.get())}),
                        el("iframe", {id("f"), attr("srcDoc", "<img src=x onerror=alert(1)>")})});
    };
    rt.attach(&page);
    rt.page_ready();
    EXPECT_EQ(page.html(), "<div><a id=\"l\">link</a><img id=\"i\"></img><div id=\"d\" title=\"javascript:alert(1)\"></div>"
                           "<iframe id=\"f\"></iframe></div>");
    // Browsers ignore leading spaces and control bytes in an address, tabs inside it and the case
    // of its scheme. A plain comparison with the start of the text would let these forms through.
    for (const char* v : {" JavaScript:x", "java\tscript:x", "\x01vbscript:x"}) {
        bad.set(v);
        rt.flush();
        // count is used because looking up with [] would add an empty href to the map.
        EXPECT_EQ(page.at(page.find("id", "l"))->attrs.count("href"), 0u) << v;
    }
    bad.set("https://example.org/");
    rt.flush();
    EXPECT_EQ(page.at(page.find("id", "l"))->attrs["href"], "https://example.org/");
    bad.set("javascript:void(0)");  // a safe address replaced by a script one is removed
    rt.flush();
    EXPECT_EQ(page.at(page.find("id", "l"))->attrs.count("href"), 0u);
}

// --- components --------------------------------------------------------------

int row_draws = 0;
struct RowProps {
    std::string label;
    bool operator==(const RowProps&) const = default;
};
// Counts its calls, so a test can tell a redraw from a reused drawing. The clicks belong to the
// mounted component and not to its props.
Node row(const RowProps& p) {
    ++row_draws;
    auto clicks = use_signal(0);
    return button({on_click([clicks] { clicks.update([](int& c) { ++c; }); })},
                  {p.label + ":" + std::to_string(clicks.get())});
}

TEST(Components, EqualPropsSkipTheRedrawButLocalStateStillRedraws) {
    PageModel page;
    Runtime rt(&root);
    auto parent = make_signal(0);
    auto label = make_signal(std::string("a"));
    draw_root = [parent, label] {
        return div({}, {span({}, {std::to_string(parent.get())}), component(&row, RowProps{label.get()})});
    };
    rt.attach(&page);
    rt.page_ready();
    // The first drawing has already called row, so counting starts over here.
    row_draws = 0;
    parent.set(1);
    rt.flush();
    EXPECT_EQ(row_draws, 0);  // props equal: reused
    EXPECT_EQ(page.html(), "<div><span>1</span><button>a:0</button></div>");

    // The row's own signal redraws the row alone.
    const auto btn = page.patches.front()["ops"][0];  // any; find the button below
    // The button carries no id attribute, so its node id is taken from the operation that created
    // it. 0 means it was not found.
    std::uint64_t button_id = 0;
    for (auto& op : page.patches.front()["ops"])
        if (op[0] == "c" && op[2] == "button") button_id = op[1];
    ASSERT_NE(button_id, 0u);
    rt.page_message(page.event(button_id, "click"));
    rt.flush();
    EXPECT_EQ(row_draws, 1);
    EXPECT_EQ(page.html(), "<div><span>1</span><button>a:1</button></div>");

    label.set("b");
    rt.flush();
    // Changed props redraw the row once more but do not mount it anew, so the one click counted
    // earlier is still shown.
    EXPECT_EQ(row_draws, 2);
    EXPECT_EQ(page.html(), "<div><span>1</span><button>b:1</button></div>");  // state kept
}

// A component drawing a fragment of its own size, inside a parent that is
// not drawn again: its DOM siblings stay in order around it.
std::optional<Signal<int>> fragment_size;
Node sized_fragment() {
    Children kids;
    for (int i = 0; i < fragment_size->get(); ++i) kids.push_back(span({}, {std::to_string(i)}));
    return fragment(std::move(kids));
}

TEST(Components, ALoneRedrawOfAFragmentKeepsItsSiblingsInOrder) {
    PageModel page;
    Runtime rt(&root);
    fragment_size = make_signal(1);
    draw_root = [] { return div({}, {p({}, {"before"}), component(&sized_fragment), p({}, {"after"})}); };
    rt.attach(&page);
    rt.page_ready();
    // From one span the fragment grows to three, shrinks to none and grows to two. After 0 it has
    // no node left on the page to mark its place, so the new spans must be placed by their
    // siblings.
    for (int n : {3, 0, 2}) {
        fragment_size->set(n);
        rt.flush();
        std::string want = "<div><p>before</p>";
        for (int i = 0; i < n; ++i) want += "<span>" + std::to_string(i) + "</span>";
        want += "<p>after</p></div>";
        EXPECT_EQ(page.html(), want);
    }
    fragment_size.reset();
}

TEST(Diff, SvgChildrenAreCreatedInTheSvgNamespace) {
    PageModel page;
    Runtime rt(&root);
    draw_root = [] {
        return div({}, {svg({}, {el("circle", {}), el("foreignObject", {}, {div({}, {"html"})})}), span({}, {})});
    };
    rt.attach(&page);
    rt.page_ready();
    // Collects, for every tag, the creating operations in the order they were sent. cs makes an
    // SVG element and c an HTML one, so the entry for div shows both of its nodes.
    std::map<std::string, std::string> kind;
    for (auto& op : page.patches[0]["ops"])
        if (op[0] == "c" || op[0] == "cs") kind[op[2]] += op[0].get<std::string>() + " ";
    EXPECT_EQ(kind["svg"], "cs ");
    EXPECT_EQ(kind["circle"], "cs ");
    EXPECT_EQ(kind["foreignObject"], "cs ");
    EXPECT_EQ(kind["div"], "c c ");  // the outer one, and the one inside foreignObject
    EXPECT_EQ(kind["span"], "c ");
}

// --- signals, coalescing, memos, effects -------------------------------------

struct LangRow {
    Signal<std::string> lang;
    bool operator==(const LangRow&) const = default;
};
Node lang_row(const LangRow& p) { return li({}, {p.lang.get()}); }

TEST(Signals, ComponentsThatUnmountLeaveNoObserverOnASignalThatNeverChanges) {
    // Otherwise every mounting of a reader adds to the list that each read
    // searches: a screen that remounts its rows slows down for ever.
    PageModel page;
    Runtime rt(&root);
    // The slot is built by hand instead of with make_signal so that its list of observers can be
    // counted at the end. It needs the core of the current runtime, hence the order after rt.
    auto slot = std::make_shared<detail::Slot<std::string>>("en");
    slot->core = detail::current_core();
    const Signal<std::string> lang(slot);
    auto shown = make_signal(0);
    draw_root = [lang, shown] {
        Children rows;
        // Page 0 has keys 0 to 9, page 1 has 10 to 19 and so on. No key comes back, so every
        // change unmounts ten rows and mounts ten others.
        for (int i = 0; i < 10; ++i)
            rows.push_back(keyed_component(std::to_string(shown.get() * 10 + i), &lang_row, LangRow{lang}));
        return ul({}, std::move(rows));
    };
    rt.attach(&page);
    rt.page_ready();
    for (int page_no = 1; page_no <= 50; ++page_no) {
        shown.set(page_no);
        rt.flush();
    }
    EXPECT_EQ(page.html().substr(0, 15), "<ul><li>en</li>");
    // After 50 changes 510 rows have been mounted, but only the ten on the page may still observe
    // the signal.
    EXPECT_LE(slot->observers.size(), 10u);
}

TEST(Signals, WritesInOneHandlerCoalesceIntoOnePatch) {
    PageModel page;
    Runtime rt(&root);
    auto a = make_signal(0);
    auto b = make_signal(std::string());
    draw_root = [a, b] {
        return button({id("b"), on_click([a, b] {
                           // peek sees the write made just before, though no redraw lies between
                           // them: the count goes 0, 1, 2 in one click.
                           a.set(a.peek() + 1);
                           a.set(a.peek() + 1);
                           b.set("x");
                       })},
                      {std::to_string(a.get()) + b.get()});
    };
    rt.attach(&page);
    rt.page_ready();
    const auto before = page.patches.size();
    rt.page_message(page.event(page.find("id", "b"), "click"));
    // No flush is called here. The writes themselves must have scheduled the patch on the main
    // loop, and one run of it must send them together.
    kiv::ui::testing::drain();
    EXPECT_EQ(page.patches.size(), before + 1);
    EXPECT_EQ(page.html(), "<button id=\"b\">2x</button>");
}

int memo_runs = 0;
int effect_runs = 0;
TEST(Signals, MemoRecomputesOnChangeAndEffectsDoNotWakeThemselves) {
    PageModel page;
    Runtime rt(&root);
    auto word = make_signal(std::string("ab"));
    auto other = make_signal(0);
    auto seen = make_signal(std::string());
    memo_runs = effect_runs = 0;
    draw_root = [=] {
        // The memo subscribes to word and not to the root's other signals, so a redraw caused by
        // other leaves its result in place.
        auto len = use_memo([word] {
            ++memo_runs;
            return word.get().size();
        });
        // The effect runs after the first drawing, which still shows seen as empty. Its write of
        // ab wakes the root, so the flush below draws 2/ab. Were the effect woken by its own
        // write, it would append ab again without end.
        use_effect([word, seen] {
            ++effect_runs;
            seen.set(seen.get() + word.get());  // reads and writes seen
        });
        other.get();
        return span({}, {std::to_string(len.get()) + "/" + seen.get()});
    };
    rt.attach(&page);
    rt.page_ready();
    rt.flush();
    EXPECT_EQ(effect_runs, 1);
    EXPECT_EQ(page.html(), "<span>2/ab</span>");
    EXPECT_EQ(memo_runs, 1);

    other.set(1);  // neither the memo nor the effect read it
    rt.flush();
    EXPECT_EQ(memo_runs, 1);
    EXPECT_EQ(effect_runs, 1);

    word.set("abc");
    rt.flush();  // redraw, then the effect writes seen
    rt.flush();  // redraw for seen; the effect does not run again
    EXPECT_EQ(memo_runs, 2);
    EXPECT_EQ(effect_runs, 2);
    // The memo gives 3 for abc, and the effect added abc to the ab already in seen, which makes
    // ababc.
    EXPECT_EQ(page.html(), "<span>3/ababc</span>");

    word.set("xyz");  // same length: the memo's readers are not woken by it
    // No flush stands between the write and this check, so the memo has already been computed
    // again by the time set returns.
    EXPECT_EQ(memo_runs, 3);
}

// --- events and controlled inputs ------------------------------------------

TEST(Events, RefusedCheckboxClickIsUndoneAndAcceptedTypingIsNotEaten) {
    PageModel page;
    Runtime rt(&root);
    auto box = make_signal(false);
    auto textv = make_signal(std::string());
    draw_root = [=] {
        return div({}, {input({type("checkbox"), id("refuse"), checked(box.get()),
                               on_click([](const Event&) { /* refused */ })}),
                        input({type("text"), id("t"), value(textv.get()),
                               on_input([textv](const Event& e) { textv.set(e.value); })}),
                        input({type("text"), id("digits"), value(""),
                               on_input([](const Event&) { /* refuses every change */ })})});
    };
    rt.attach(&page);
    rt.page_ready();
    const auto box_id = page.find("id", "refuse");
    const auto t_id = page.find("id", "t");
    const auto d_id = page.find("id", "digits");

    // The browser has ticked the box by itself, while the program still holds false. The drawing
    // does not change, so a comparison of drawings alone would send nothing and leave the box
    // ticked.
    rt.page_message(page.event(box_id, "click", {{"checked", true}}));
    EXPECT_TRUE(rt.flush());
    EXPECT_EQ(page.patches.back()["ops"], Json::parse(R"([["p",)" + std::to_string(box_id) + R"(,"checked",false]])"));

    // Accepted typing: the program's value equals what the page reported.
    for (const char* typed : {"a", "ab", "abc"}) {
        // Three reports arrive before any flush, as in quick typing. Sending a value back now
        // could overwrite what the user has typed since.
        rt.page_message(page.event(t_id, "input", {{"value", typed}}));
    }
    const auto n = page.patches.size();
    rt.flush();
    for (std::size_t i = n; i < page.patches.size(); ++i)
        for (auto& op : page.patches[i]["ops"]) EXPECT_NE(op[0], "p") << op.dump();

    // A refused change is put back.
    rt.page_message(page.event(d_id, "input", {{"value", "7"}}));
    rt.flush();
    // The drawing held an empty value all along and the page reported 7, so the empty value must
    // be sent though it is not new to the program.
    EXPECT_EQ(page.patches.back()["ops"][0], Json::parse("[\"p\"," + std::to_string(d_id) + ",\"value\",\"\"]"));
}

// Ticking one radio button clears the others of its group in the browser, but only the ticked one
// reports an event. So both buttons must be set again, not just the one named by the message. A
// select reports its value in the same way, while the choice is held by its options.
TEST(Events, RadioGroupAndSelectAreReassertedAfterARefusal) {
    PageModel page;
    Runtime rt(&root);
    auto pick = make_signal(std::string("a"));
    draw_root = [=] {
        Children radios;
        for (const char* v : {"a", "b"})
            radios.push_back(input({type("radio"), name("g"), id(v), checked(pick.get() == v),
                                    on_change([](const Event&) {})}));
        Children opts;
        for (const char* v : {"a", "b"}) opts.push_back(option({attr("value", v), selected(pick.get() == v)}, {v}));
        radios.push_back(select({id("s"), on_change([](const Event&) {})}, std::move(opts)));
        return div({}, std::move(radios));
    };
    rt.attach(&page);
    rt.page_ready();
    rt.page_message(page.event(page.find("id", "b"), "change", {{"checked", true}}));
    rt.flush();
    EXPECT_EQ(page.at(page.find("id", "a"))->props["checked"], "true");
    EXPECT_EQ(page.at(page.find("id", "b"))->props["checked"], "false");
    rt.page_message(page.event(page.find("id", "s"), "change", {{"value", "b"}}));
    rt.flush();
    EXPECT_NE(page.html().find("<option value=\"a\" .selected=true>"), std::string::npos) << page.html();
    EXPECT_NE(page.html().find("<option value=\"b\" .selected=false>"), std::string::npos) << page.html();
}

TEST(Events, HandlersAreFoundByNodeAcrossRedrawsAndStaleEventsDropped) {
    PageModel page;
    Runtime rt(&root);
    auto count = make_signal(0);
    auto shown = make_signal(true);
    draw_root = [=] {
        const int c = count.get();
        // The handler captures the count as drawn and does not read it at the click. A handler
        // left from an earlier drawing would write the same number again, so reaching 5 shows that
        // each click used the latest one.
        Children kids{button({id("inc"), on_click([count, c] { count.set(c + 1); })}, {std::to_string(c)})};
        if (shown.get()) kids.push_back(button({id("hide"), on_click([shown] { shown.set(false); })}, {"x"}));
        return div({}, std::move(kids));
    };
    rt.attach(&page);
    rt.page_ready();
    const auto inc = page.find("id", "inc");
    for (int i = 0; i < 5; ++i) {
        rt.page_message(page.event(inc, "click"));
        rt.flush();  // each click sees the closure of the latest drawing
    }
    EXPECT_EQ(page.find("id", "inc"), inc);
    EXPECT_EQ(count.peek(), 5);

    const auto hide = page.find("id", "hide");
    rt.page_message(page.event(hide, "click"));
    rt.flush();
    EXPECT_FALSE(page.has(hide));
    // The earlier count is kept because only the difference matters: the event for the removed
    // button must be counted as dropped and must not reach the old handler.
    const auto dropped = rt.dropped_messages();
    rt.page_message(page.event(hide, "click"));  // the node is gone
    EXPECT_EQ(rt.dropped_messages(), dropped + 1);
}

TEST(Events, MalformedMessagesAreDroppedAndTheRuntimeGoesOn) {
    PageModel page;
    Runtime rt(&root);
    auto count = make_signal(0);
    draw_root = [=] { return button({on_click([count] { count.set(count.peek() + 1); })}, {"b"}); };
    rt.attach(&page);
    rt.page_ready();
    // With no id attribute to search for, the button is found through the operation that created
    // it.
    std::uint64_t b = 0;
    for (auto& op : page.patches[0]["ops"])
        if (op[0] == "c") b = op[1];
    // Each message spoils one thing: the JSON itself, the type of a member, an id nobody has, a
    // generation far past the patches sent, files that are no list or no Base64, an answer to an
    // evaluation that does not exist, or bytes that are no UTF-8.
    const std::string bad[] = {
        "", "not json", "[]", "{}", R"({"t":1})", R"({"t":"nope"})", R"({"t":"event"})",
        R"({"t":"event","id":"1","type":"click","gen":1})",
        R"({"t":"event","id":-1,"type":"click","gen":1})",
        R"({"t":"event","id":999999,"type":"click","gen":1})",
        R"({"t":"event","id":)" + std::to_string(b) + R"(,"type":"click","gen":99})",
        R"({"t":"event","id":)" + std::to_string(b) + R"(,"type":"","gen":1})",
        R"({"t":"event","id":)" + std::to_string(b) + R"(,"type":"click","gen":1,"value":5})",
        R"({"t":"event","id":)" + std::to_string(b) + R"(,"type":"change","gen":1,"files":[{"name":"a","type":"","data":"**"}]})",
        R"({"t":"event","id":)" + std::to_string(b) + R"(,"type":"change","gen":1,"files":{}})",
        R"({"t":"msg","id":77,"value":1})", R"({"t":"done","id":"x"})",
        "{\"t\":\"event\",\"id\":1,\"type\":\"\xff\xfe\"}",
    };
    for (const auto& m : bad) rt.page_message(m);
    // Each bad message counts exactly once, however late in the reading its mistake is found.
    EXPECT_EQ(rt.dropped_messages(), std::size(bad));
    EXPECT_EQ(count.peek(), 0);
    rt.page_message(page.event(b, "click"));
    EXPECT_EQ(count.peek(), 1);
}

TEST(Events, MutatedMessagesNeverEndTheRuntime) {
    PageModel page;
    Runtime rt(&root);
    auto count = make_signal(0);
    auto text = make_signal(std::string());
    draw_root = [=] {
        return div({}, {button({id("b"), on_click([count] { count.set(count.peek() + 1); })}, {"b"}),
                        input({id("t"), type("text"), value(text.get()), on_input([text](const Event& e) { text.set(e.value); }),
                               on_change([](const Event& e) { (void)e.files.size(); })})});
    };
    rt.attach(&page);
    rt.page_ready();
    const auto b = page.find("id", "b");
    const auto t = page.find("id", "t");
    // A running evaluation gives the msg and done messages below something to reach, so their
    // changed forms get past the lookup by id.
    Eval pending = rt.eval("for (;;) kiv.send(await kiv.recv());");
    const std::string valid[] = {
        page.event(b, "click"),
        page.event(t, "input", {{"value", "h\u00e9llo"}, {"seq", 3}}),
        page.event(t, "change", {{"files", {{{"name", "a"}, {"type", "t/x"}, {"data", "AAEC"}}}}}),
        page.event(t, "keydown", {{"key", "Enter"}, {"ctrl", true}}),
        R"({"t":"msg","id":1,"value":{"a":[1,2,{"b":null}]}})",
        R"({"t":"done","id":1,"ok":false,"error":"x"})",
    };
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        std::string m = valid[rng() % std::size(valid)];
        const int edits = 1 + rng() % 4;
        // Cutting at position 0 leaves an empty text, and the remainder by its size would then
        // divide by zero, so the edits stop there.
        for (int e = 0; e < edits && !m.empty(); ++e) {
            const std::size_t at = rng() % m.size();
            // The edits overwrite one byte with any value, erase up to three, insert one of eleven
            // characters that matter to JSON, or cut the rest off.
            switch (rng() % 4) {
                case 0: m[at] = static_cast<char>(rng()); break;
                case 1: m.erase(at, 1 + rng() % 3); break;
                case 2: m.insert(at, 1, "{}[]\",:0-e\\"[rng() % 11]); break;
                case 3: m.resize(at); break;
            }
        }
        rt.page_message(m);
        if (round % 100 == 0) rt.flush();
    }
    rt.flush();
    // Some changed messages are still valid clicks, so the count is read here and only the next
    // step is checked.
    const int before = count.peek();
    rt.page_message(page.event(b, "click"));
    EXPECT_EQ(count.peek(), before + 1);
}

TEST(Events, DeeplyNestedOrHugeMessagesAreDroppedWithoutExhaustingTheProgram) {
    PageModel page;
    Runtime rt(&root);
    auto count = make_signal(0);
    draw_root = [=] { return button({id("b"), on_click([count] { count.set(count.peek() + 1); })}, {"b"}); };
    rt.attach(&page);
    rt.page_ready();
    const auto b = page.find("id", "b");
    Eval e = rt.eval("for (;;) kiv.send(await kiv.recv());");
    // Reading or destroying 200000 nested lists by recursion could use up the stack, so the
    // message has to be refused by its depth first.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    std::string many = "[0";
    for (int i = 0; i < 1100000; ++i) many += ",0";
    many += "]";
    // Around a list of n numbers the message holds n + 4 values (itself, "msg",
    // 1 and the list); member names are no values.
    const auto numbers = [](std::size_t n) {
        // The first element is true and the others are numbers after a comma and a space, so
        // spaces and different kinds of value take part in the count.
        std::string list = R"({"t" : "msg", "id":1,"value":[)";
        for (std::size_t i = 0; i < n; ++i) list += i ? ", -1.5e3" : "true";
        return list + "]}";
    };
    constexpr std::size_t limit = std::size_t(1) << 20;
    // Two values per comma: [[0],[0],...] with half the limit in commas.
    std::string pairs = "[[0]";
    // There are 524289 inner lists with one number each, so 1048578 values with only half the
    // limit in commas between the lists. A count that relied on those commas would let this
    // message through.
    for (std::size_t i = 0; i < limit / 2; ++i) pairs += ",[0]";
    pairs += "]";
    const std::string bad[] = {
        R"({"t":"msg","id":1,"value":)" + deep + "}",
        R"({"t":"msg","id":1,"value":)" + many + "}",
        numbers(limit - 3),
        R"({"t":"msg","id":1,"value":)" + pairs + "}",
        R"({"t":"done","id":1,"ok":true,"value":)" + deep + "}",
        page.event(b, "click", {{"data", "x"}}).insert(1, R"("deep":)" + deep + ","),
    };
    const auto dropped = rt.dropped_messages();
    for (const auto& m : bad) rt.page_message(m);
    EXPECT_EQ(rt.dropped_messages(), dropped + std::size(bad));
    EXPECT_EQ(count.peek(), 0);
    // The refused done message must not have ended the evaluation, since the messages kept below
    // still need it.
    EXPECT_FALSE(e.done());
    // Values as deep and as long as real ones go are kept; a long text is
    // one value whatever it holds.
    many.resize(200000);
    // The text was cut to 200000 characters, an even number, so it ends with a 0 and not a comma.
    // The bracket therefore closes a valid list of 100000 numbers.
    many += "]";
    rt.page_message(R"({"t":"msg","id":1,"value":)" + many + "}");
    rt.page_message(numbers(limit - 4));
    rt.page_message(R"({"t":"msg","id":1,"value":")" + std::string(3000000, ',') + "\"}");
    const std::string nested = std::string(100, '[') + std::string(100, ']');
    rt.page_message(R"({"t":"done","id":1,"ok":true,"value":)" + nested + "}");
    EXPECT_EQ(rt.dropped_messages(), dropped + std::size(bad));
    EXPECT_TRUE(e.done());
    rt.page_message(page.event(b, "click"));
    EXPECT_EQ(count.peek(), 1);
}

TEST(Events, FileInputBytesReachTheHandler) {
    PageModel page;
    Runtime rt(&root);
    auto got = std::make_shared<std::vector<FileData>>();
    draw_root = [got] { return input({type("file"), on_change([got](const Event& e) { *got = e.files; })}); };
    rt.attach(&page);
    rt.page_ready();
    rt.page_message(page.event(page.find("type", "file"), "change", {{"files", {{{"name", "a.bin"}, {"type", "x/y"}, {"data", "AAEC/w=="}}}}}));
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ((*got)[0].name, "a.bin");
    // AAEC stands for the bytes 0, 1, 2 and /w== for the single byte 255. Zero and a byte above
    // 127 show that the content is not treated as text.
    EXPECT_EQ((*got)[0].bytes, (std::vector<std::uint8_t>{0, 1, 2, 255}));
}

// A handler may take the files out of its event: the very bytes handed over
// reach it, whole, without a copy left behind in the event.
TEST(Events, AHandlerTakesTheFilesWithoutACopy) {
    PageModel page;
    Runtime rt(&root);
    auto got = std::make_shared<std::vector<FileData>>();
    // Starts at a value the handler cannot leave behind, so the 0 expected at the end also shows
    // that the handler ran.
    auto left = std::make_shared<std::size_t>(99);
    // The event comes as a const reference, yet its files can be moved out. If the move turned
    // into a copy, one file would remain in the event and left would be 1.
    draw_root = [got, left] {
        return input({type("file"), on_change([got, left](const Event& e) {
                          *got = std::move(e.files);
                          *left = e.files.size();
                      })});
    };
    rt.attach(&page);
    rt.page_ready();
    std::vector<std::uint8_t> big(1 << 16, 0x5a);
    big.front() = 1;
    // The returned id goes into the event as upload, in the place where inline bytes would stand
    // as data.
    const std::string id = keep_handed_over(big);
    rt.page_message(page.event(page.find("type", "file"), "change",
                               {{"files", {{{"name", "p.kivpack"}, {"type", ""}, {"upload", id}}}}}));
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ((*got)[0].bytes, big);
    EXPECT_EQ(*left, 0u);
}

using Claimed = std::vector<std::optional<std::vector<std::uint8_t>>>;
// Adds one entry when the wait ends: the bytes, or an empty optional if the file will not come.
// The parameters are taken by value because the coroutine can outlive the call that started it.
Task<void> claim_when_in(std::string id, std::shared_ptr<Claimed> out) {
    out->push_back(co_await HandedOverArrival(std::move(id)));
}
std::vector<std::uint8_t> bytes_of_text(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Events, FilesNamedBeforeTheirBatchComesAreWaitedFor) {
    draw_root = [] { return div({}, {text("files")}); };
    Page p;
    auto got = std::make_shared<Claimed>();
    // The marks have 32 characters. One mark names a whole batch, and a number added to it names a
    // file within the batch.
    const std::string m1(32, 'a'), m2(32, 'b'), m3(32, 'c'), m4(32, 'd');
    // Named before the batch came: waited for. Any other id: answered at once.
    spawn(&claim_when_in, marked_hand_over_id(m1, 1), got);
    for (const std::string& id : {std::string("0123"), m1, m1 + ".x", m1 + ".", "a" + m1.substr(1, 30) + ".0"})
        spawn(&claim_when_in, id, got);
    kiv::ui::testing::drain();
    // Five entries and not six: the five ids of another form are answered without bytes, among
    // them one whose mark has only 31 characters. The first task, with a proper id, still waits.
    ASSERT_EQ(got->size(), 5u);
    for (const auto& g : *got) EXPECT_FALSE(g);
    got->clear();
    // The batch comes: the file waited for is claimed, once; the other waits.
    ASSERT_TRUE(answer_hand_over(bytes_of_text("x" + m1 + "yz"), "files=2&cut=" + m1));
    kiv::ui::testing::drain();
    ASSERT_EQ(got->size(), 1u);
    // The mark cuts the body into x and yz, so file 1 is yz. File 0 is still held for whoever asks
    // for it, which is the one counted next.
    EXPECT_EQ((*got)[0], bytes_of_text("yz"));
    EXPECT_EQ(handed_over_count(), 1u);
    // Come already: claimed at once, then never again.
    spawn(&claim_when_in, marked_hand_over_id(m1, 0), got);
    spawn(&claim_when_in, marked_hand_over_id(m1, 0), got);
    spawn(&claim_when_in, marked_hand_over_id(m1, 2), got);
    // No turn of the main loop is needed for these, as the batch is already in. The first gets x,
    // the second finds it taken, and the third asks for file 2 of a batch that holds 0 and 1.
    ASSERT_EQ(got->size(), 4u);
    EXPECT_EQ((*got)[1], bytes_of_text("x"));
    EXPECT_FALSE((*got)[2]);
    EXPECT_FALSE((*got)[3]);
    // A mark comes once: a batch under a mark that came is refused whole.
    EXPECT_FALSE(answer_hand_over(bytes_of_text("q"), "files=1&cut=" + m1));
    EXPECT_EQ(handed_over_count(), 0u);
    // A batch refused (malformed, or the empty one a page sends when its
    // request failed on the way) counts as come: its files are waited for no more.
    got->clear();
    spawn(&claim_when_in, marked_hand_over_id(m2, 0), got);
    spawn(&claim_when_in, marked_hand_over_id(m3, 0), got);
    kiv::ui::testing::drain();
    EXPECT_TRUE(got->empty());
    // Two files are announced, but the mark does not occur in the body, so there is only one piece
    // and the batch is refused.
    EXPECT_FALSE(answer_hand_over(bytes_of_text("a"), "files=2&cut=" + m2));
    EXPECT_FALSE(answer_hand_over({}, "files=0&cut=" + m3));
    kiv::ui::testing::drain();
    ASSERT_EQ(got->size(), 2u);
    EXPECT_FALSE((*got)[0]);
    EXPECT_FALSE((*got)[1]);
    // The page goes: whoever waits stops waiting (or goes with it), and the
    // batch that comes afterwards wakes no one.
    got->clear();
    spawn(&claim_when_in, marked_hand_over_id(m4, 0), got);
    kiv::ui::testing::drain();
    // page_ready stands for a new page here, which ends the waits of the old one.
    p.rt.page_ready();
    kiv::ui::testing::drain();
    ASSERT_TRUE(answer_hand_over(bytes_of_text("late"), "files=1&cut=" + m4));
    kiv::ui::testing::drain();
    // A task still waiting may either have been answered without bytes or have been destroyed with
    // its page, so none or one entry is right.
    ASSERT_LE(got->size(), 1u);
    if (!got->empty()) {
        EXPECT_FALSE((*got)[0]);
    }
    // The files handed over are kept outside the runtime, so they are dropped here lest the next
    // test count them.
    drop_handed_over();
}

// A batch named but never sent (its request lost on the way, and the
// page's word of it too) is given up once no hand-over has come for the
// patience's length: the wait ends, and the batch is refused should it come.
TEST(Events, ABatchThatNeverComesIsGivenUp) {
    draw_root = [] { return div({}, {text("files")}); };
    Page p;
    set_hand_over_patience(std::chrono::milliseconds(1));
    auto got = std::make_shared<Claimed>();
    const std::string never(32, 'e');
    spawn(&claim_when_in, marked_hand_over_id(never, 0), got);
    spawn(&claim_when_in, marked_hand_over_id(never, 1), got);
    // Turns of the main loop, counted: a tick keeps each one short.
    const guint tick = g_timeout_add(
        1, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // Each turn blocks until something is due, and the tick sees to it that something soon is. The
    // limit of 2000 turns ends the loop even if the waits are never given up.
    for (int turns = 0; turns < 2000 && got->size() < 2; ++turns) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    // The patience holds for the whole program. It is put back before the first ASSERT, so a
    // failure cannot leave one millisecond to the tests that follow.
    set_hand_over_patience(default_hand_over_patience);
    ASSERT_EQ(got->size(), 2u);
    EXPECT_FALSE((*got)[0]);
    EXPECT_FALSE((*got)[1]);
    // Giving up marks the batch as come, so a late one is refused and leaves no bytes that nobody
    // would claim.
    EXPECT_FALSE(answer_hand_over(bytes_of_text("late"), "files=1&cut=" + never));
    EXPECT_EQ(handed_over_count(), 0u);
    // An empty file is a batch like any other.
    const std::string empty(32, 'f');
    const auto ids = answer_hand_over({}, "files=1&cut=" + empty);
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, marked_hand_over_id(empty, 0));
    got->clear();
    spawn(&claim_when_in, *ids, got);
    ASSERT_EQ(got->size(), 1u);
    // An optional holding an empty vector differs from an empty optional: the file came and has no
    // bytes.
    EXPECT_EQ((*got)[0], std::vector<std::uint8_t>{});
    drop_handed_over();
}

TEST(Events, HandedOverFilesAreClaimedOnceAndNeverLeftWaiting) {
    PageModel page;
    Runtime rt(&root);
    auto got = std::make_shared<std::vector<FileData>>();
    draw_root = [got] { return input({type("file"), on_change([got](const Event& e) { *got = e.files; })}); };
    rt.attach(&page);
    rt.page_ready();
    const auto input_id = page.find("type", "file");
    // Builds the part of a change event that names one file by its hand-over id.
    const auto with = [&](std::string id) {
        return Json{{"files", {{{"name", "a.bin"}, {"type", "x/y"}, {"upload", std::move(id)}}}}};
    };
    // Handed over, then named by the event: the bytes reach the handler.
    const std::string a = keep_handed_over({7, 8, 9});
    rt.page_message(page.event(input_id, "change", with(a)));
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ((*got)[0].bytes, (std::vector<std::uint8_t>{7, 8, 9}));
    EXPECT_EQ(handed_over_count(), 0u);
    // Named again, or an id never given: a file without bytes.
    rt.page_message(page.event(input_id, "change", with(a)));
    ASSERT_EQ(got->size(), 1u);
    EXPECT_TRUE((*got)[0].bytes.empty());
    // An event dropped unread (its node gone) lets go of its files.
    const std::string b = keep_handed_over({1});
    // The node id is unknown, so no handler runs. The upload named in the message must be released
    // all the same, or its bytes would stay in memory.
    rt.page_message(page.event(input_id + 1000, "change", with(b)));
    EXPECT_EQ(handed_over_count(), 0u);
    // So does an event dropped for a file entry of another form, whichever
    // entry it is: the files named before it and after it are let go.
    const auto file = [](std::string id) { return Json{{"name", "a.bin"}, {"type", ""}, {"upload", std::move(id)}}; };
    // Every case puts a bad entry between two good ones: a number, a name that is no text, data
    // that is no Base64, and an upload that is no text. Reading stops at the bad entry, yet the
    // file after it has to be released too.
    const std::vector<std::function<Json(const std::string&, const std::string&)>> malformed = {
        [&](const std::string& x, const std::string& y) { return Json::array({file(x), 5, file(y)}); },
        [&](const std::string& x, const std::string& y) {
            return Json::array({file(x), Json{{"name", 1}, {"type", ""}}, file(y)});
        },
        [&](const std::string& x, const std::string& y) {
            return Json::array({file(x), Json{{"name", "b"}, {"type", ""}, {"data", "%%%"}}, file(y)});
        },
        [&](const std::string& x, const std::string& y) {
            return Json::array({file(x), Json{{"name", "b"}, {"type", ""}, {"upload", 7}}, file(y)});
        },
    };
    got->clear();
    for (std::size_t i = 0; i < malformed.size(); ++i) {
        const std::string x = keep_handed_over({3});
        const std::string y = keep_handed_over({4});
        rt.page_message(page.event(input_id, "change", Json{{"files", malformed[i](x, y)}}));
        EXPECT_EQ(handed_over_count(), 0u) << "case " << i;
        // The handler must not run with only part of the files.
        EXPECT_TRUE(got->empty()) << "case " << i;
    }
    // A new page drops what the old one handed over and never named.
    (void)keep_handed_over({2});
    rt.page_ready();
    EXPECT_EQ(handed_over_count(), 0u);
}

// --- a page restored with the program's state --------------------------------

struct FormProps {
    Signal<std::string> typed;
    bool operator==(const FormProps&) const = default;
};
int form_effects = 0;
int form_page_effects = 0;
// Holds every kind of state a restored page has to show: a typed value, a box that depends on
// local clicks, SVG and raw markup. The two effects count how often each kind runs.
Node restored_form(const FormProps& props) {
    auto clicks = use_signal(0);
    use_effect([] { ++form_effects; });
    use_page_effect([] { ++form_page_effects; });
    const std::string& typed = props.typed.get();
    return div({class_("form")},
               {input({type("text"), id("name"), value(typed),
                       on_input([t = props.typed](const Event& e) { t.set(e.value); })}),
                input({type("checkbox"), id("box"), checked(clicks.get() > 1)}),
                button({id("more"), on_click([clicks] { clicks.update([](int& c) { ++c; }); })},
                       {std::to_string(clicks.get())}),
                el("svg", {attr("viewBox", "0 0 2 2")}, {el("path", {attr("d", "M0 0")})}),
                p({inner_html(SafeMarkup::escaped("<b>" + typed + "</b>"))})});
}

TEST(Restore, APageBackAfterItsProcessEndedGetsTheWholeTreeAndTheStateGoesOn) {
    Runtime rt(&root);
    auto typed = make_signal(std::string());
    auto items = make_signal(std::vector<std::string>{"a", "b"});
    draw_root = [typed, items] {
        Children list;
        for (const auto& k : items.get()) list.push_back(li({key(k)}, {k}));
        return fragment({component(&restored_form, FormProps{typed}), ul({}, std::move(list))});
    };
    form_effects = form_page_effects = 0;
    PageModel first;
    rt.attach(&first);
    rt.page_ready();
    rt.page_message(first.event(first.find("id", "name"), "input", {{"value", "Ana"}, {"seq", 5}}));
    // Two clicks bring the local count past 1, which also ticks the box. That state exists only in
    // the runtime and must survive the change of page.
    for (int i = 0; i < 2; ++i) rt.page_message(first.event(first.find("id", "more"), "click", {{"seq", 6 + i}}));
    rt.flush();
    const std::string drawn = first.html();
    EXPECT_NE(drawn.find(".checked=true"), std::string::npos) << drawn;

    // The process ends; the same window loads a page that holds nothing.
    PageModel second;
    rt.attach(&second);
    items.set({"b", "a", "c"});  // changed while no page was up
    // The new page is attached but has not reported itself yet, so the changed list is held back
    // and nothing is sent.
    EXPECT_FALSE(rt.flush());
    rt.page_restored();
    ASSERT_EQ(second.patches.size(), 1u);
    EXPECT_EQ(second.patches[0]["seen"], 0);  // its own events count from the start
    // What the first page showed, with the value typed there (which the new
    // page must be told) and the list as it is now.
    std::string want = drawn;
    // The number 29 is the length of the list text being replaced, and the 12 below is that of
    // type="text"> with its bracket. The first page had no value property, since accepted typing
    // is not sent back to the page it came from.
    want.replace(want.find("<ul><li>a</li><li>b</li></ul>"), 29, "<ul><li>b</li><li>a</li><li>c</li></ul>");
    want.replace(want.find("type=\"text\">"), 12, "type=\"text\" .value=\"Ana\">");
    EXPECT_EQ(second.html(), want);
    // The same node ids: the handlers, the listened events and the local
    // state are those of the page before.
    for (const char* name : {"name", "box", "more"}) {
        const auto id = first.find("id", name);
        EXPECT_EQ(second.find("id", name), id);
        EXPECT_EQ(second.at(id)->events, first.at(id)->events) << name;
    }
    // Nothing was mounted anew, so the plain effect still stands at one run. The page effect has
    // run once for each page.
    EXPECT_EQ(form_effects, 1);
    EXPECT_EQ(form_page_effects, 2);
    // The new page counts its events from 1 again. The earlier page had reached 7, so comparing
    // with that number would drop these as old.
    rt.page_message(second.event(second.find("id", "more"), "click", {{"seq", 1}}));
    rt.page_message(second.event(second.find("id", "name"), "input", {{"value", "Ana Lima"}, {"seq", 2}}));
    rt.flush();
    EXPECT_EQ(second.at(second.find("id", "more"))->kids[0]->text, "3");
    EXPECT_EQ(typed.peek(), "Ana Lima");
    EXPECT_EQ(rt.dropped_messages(), 0u);

    // Loaded on purpose, the page starts the state anew.
    PageModel third;
    rt.attach(&third);
    rt.page_ready();
    // page_ready mounts everything anew, so the local count is back at 0, where page_restored had
    // kept it. The page effect runs for this third page as well.
    EXPECT_EQ(third.at(third.find("id", "more"))->kids[0]->text, "0");
    EXPECT_EQ(form_page_effects, 3);
}

}  // namespace
