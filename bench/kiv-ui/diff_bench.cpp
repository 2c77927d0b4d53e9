// A page of 2,000 nodes holding 5 MB of media data addresses, where one text
// changes: the redraw with its diff and patch, side by side with writing the
// whole tree as HTML.
#include <benchmark/benchmark.h>

#include <kiv/ui/runtime.hpp>

namespace {

using namespace kiv::ui;

class NullHost final : public Host {
public:
    std::size_t last_size = 0;
    void send_to_page(const std::string& m) override { last_size = m.size(); }
    void save_file(const std::string&, std::vector<std::uint8_t>, std::function<void(SaveOutcome)> done) override {
        done(SaveOutcome::Failed);
    }
};

std::vector<SharedText>& media() {
    // 200 data addresses of 25 KiB each: 5 MB.
    static std::vector<SharedText> m = [] {
        std::vector<SharedText> v;
        for (int i = 0; i < 200; ++i)
            v.emplace_back("data:image/png;base64," + std::string(25 * 1024, static_cast<char>('A' + i % 26)));
        return v;
    }();
    return m;
}

std::optional<Signal<int>> counter;

// 200 cards of 10 nodes each (article, h2, its text, img, p, its text,
// span, its text, button, its text): 2,000 nodes.
Node page_tree(int count) {
    Children cards;
    cards.reserve(200);
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        cards.push_back(article(
            {key(n), class_("card")},
            {h2({class_("title")}, {"Question " + n}), img({src(media()[i]), alt("figure " + n)}),
             p({class_("prose")}, {"Statement of question " + n + " with a little text."}),
             span({class_("count")}, {i == 0 ? std::to_string(count) : std::string("0")}),
             button({class_("pick"), on_click([] {})}, {"Pick"})}));
    }
    return div({class_("app")}, std::move(cards));
}

Node root() { return page_tree(counter->get()); }

void BM_RedrawAndDiffOneChangedText(benchmark::State& state) {
    NullHost host;
    Runtime rt(&root);
    counter = make_signal(0);
    rt.attach(&host);
    rt.page_ready();
    const std::size_t first_patch = host.last_size;
    int v = 0;
    for (auto _ : state) {
        counter->set(++v);
        rt.flush();
    }
    state.counters["patch_bytes"] = static_cast<double>(host.last_size);
    state.counters["first_patch_bytes"] = static_cast<double>(first_patch);
    state.counters["nodes"] = static_cast<double>(rt.mounted_nodes());
    counter.reset();
}
BENCHMARK(BM_RedrawAndDiffOneChangedText)->Unit(benchmark::kMicrosecond);

void BM_WriteWholeTreeAsHtml(benchmark::State& state) {
    int v = 0;
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string html = to_html(page_tree(++v));
        size = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["html_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteWholeTreeAsHtml)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
