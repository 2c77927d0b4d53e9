// Writing and reading a bundle with 25 MB of media, beside libzip alone doing
// the same entries with the same methods (the floor the bundle code stands on).
#include <benchmark/benchmark.h>
#include <zip.h>

#include <random>
#include <string>

#include "kiv/edit/bundle.hpp"
#include "kiv/edit/paper.hpp"

namespace {

// A small paper and 25 MB of media: 24 pictures of about 1 MB of random bytes
// (as compressed images are: STORED) and one 1 MB drawing (DEFLATE).
kiv::edit::Draft media_draft() {
    kiv::edit::Draft d = kiv::edit::new_paper("Bundle benchmark", "en");
    // The fixed seed gives the same media on every run, so figures from different runs can be
    // compared.
    std::mt19937_64 rng(42);
    for (int i = 0; i < 24; ++i) {
        kiv::edit::Bytes bytes(1'000'000);
        // Keeping the low byte of each draw gives data that DEFLATE could hardly shrink, which is
        // why the pictures suit STORED.
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        d.media["media/photo-" + std::to_string(i) + ".jpg"] = std::move(bytes);
    }
    // The drawing grows circle by circle and so ends slightly above 1,000,000 bytes. Its repeated
    // markup gives DEFLATE something to compress.
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'>";
    while (svg.size() < 1'000'000) svg += "<circle cx='" + std::to_string(rng() % 1000) + "' cy='10' r='3'/>";
    svg += "</svg>";
    d.media["media/drawing.svg"] = kiv::edit::Bytes(svg.begin(), svg.end());
    return d;
}

const kiv::edit::Draft& draft() {
    static const kiv::edit::Draft d = media_draft();
    return d;
}

const std::vector<std::uint8_t>& bundle() {
    static const std::vector<std::uint8_t> b = *kiv::edit::write_zuvz(draft());
    return b;
}

std::int64_t media_bytes() {
    // The sum counts uncompressed media, a little over 25,000,000 bytes, and leaves out the
    // paper's text. The four benchmarks here divide by this same figure, so their rates compare
    // directly.
    std::int64_t n = 0;
    for (const auto& [path, bytes] : draft().media) n += static_cast<std::int64_t>(bytes.size());
    return n;
}

void BM_WriteZuvz(benchmark::State& state) {
    draft();  // the 25 MB of random media are made once, outside the timing
    for (auto _ : state) benchmark::DoNotOptimize(kiv::edit::write_zuvz(draft()));
    state.SetBytesProcessed(state.iterations() * media_bytes());
}
BENCHMARK(BM_WriteZuvz)->Unit(benchmark::kMillisecond);

// The same entries straight through libzip, into memory.
void BM_LibzipWrite(benchmark::State& state) {
    // The text is made before the loop, so the libzip figure does not include writing the paper as
    // text.
    const std::string text = kiv::edit::paper_text(draft().paper);
    for (auto _ : state) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
        // Closing the archive gives up one reference to the source. This extra one keeps the
        // finished bytes alive so that they can be read back below.
        zip_source_keep(src);
        zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
        // libzip does not copy the data handed to it here, so the text and the media must stay in
        // place until zip_close has run.
        auto add = [&](const std::string& name, const void* data, std::size_t size, zip_int32_t method) {
            const zip_int64_t i = zip_file_add(za, name.c_str(), zip_source_buffer(za, data, size, 0), 0);
            zip_set_file_compression(za, static_cast<zip_uint64_t>(i), method, 0);
            // A fixed time and date keeps the entry headers independent of the moment of the run.
            zip_file_set_dostime(za, static_cast<zip_uint64_t>(i), 0, 0x21, 0);
        };
        add("bundle-benchmark.zuv.md", text.data(), text.size(), ZIP_CM_DEFLATE);
        for (const auto& [path, bytes] : draft().media)
            add(path, bytes.data(), bytes.size(), path.ends_with(".svg") ? ZIP_CM_DEFLATE : ZIP_CM_STORE);
        // Adding an entry just queues it: the compression and the writing into the source happen
        // here, so the archive must be closed before its bytes are read.
        zip_close(za);
        zip_source_open(src);
        // The position at the end gives the archive's size for the buffer. The source must then go
        // back to its start before the read.
        zip_source_seek(src, 0, SEEK_END);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(zip_source_tell(src)));
        zip_source_seek(src, 0, SEEK_SET);
        zip_source_read(src, out.data(), out.size());
        zip_source_close(src);
        zip_source_free(src);
        zip_error_fini(&error);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * media_bytes());
}
BENCHMARK(BM_LibzipWrite)->Unit(benchmark::kMillisecond);

void BM_ReadZuvz(benchmark::State& state) {
    // This call builds the bundle ahead of the loop, which keeps the writing out of the read time.
    bundle();
    for (auto _ : state) benchmark::DoNotOptimize(kiv::edit::read_zuvz(bundle()));
    state.SetBytesProcessed(state.iterations() * media_bytes());
}
BENCHMARK(BM_ReadZuvz)->Unit(benchmark::kMillisecond);

// Every entry read to its end into its own buffer, straight through libzip.
void BM_LibzipRead(benchmark::State& state) {
    const auto& b = bundle();
    for (auto _ : state) {
        zip_error_t error;
        zip_error_init(&error);
        // The archive reads straight from the static bundle. No extra reference is kept, because
        // zip_discard releases the source along with the archive.
        zip_source_t* src = zip_source_buffer_create(b.data(), b.size(), 0, &error);
        zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
        const zip_int64_t n = zip_get_num_entries(za, 0);
        std::vector<std::vector<std::uint8_t>> entries;
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
            std::vector<std::uint8_t> data(static_cast<std::size_t>(st.size));
            zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
            zip_int64_t got = 0;
            // zip_fread may return fewer bytes than asked for, so the loop carries on from what it
            // has. An end or an error stops it, and an empty entry skips it.
            while (got < static_cast<zip_int64_t>(data.size())) {
                const zip_int64_t r =
                    zip_fread(f, data.data() + got, data.size() - static_cast<std::size_t>(got));
                if (r <= 0) break;
                got += r;
            }
            std::uint8_t end;
            zip_fread(f, &end, 1);  // reach the end so that the CRC is checked
            zip_fclose(f);
            entries.push_back(std::move(data));
        }
        zip_discard(za);
        zip_error_fini(&error);
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(state.iterations() * media_bytes());
}
BENCHMARK(BM_LibzipRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
