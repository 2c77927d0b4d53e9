// Sealing and opening a package with 20 MB of media beside the primitives alone
// over the same bytes, and opening a class of copies with an unlocked identity.
// Peak memory is the growth of resident memory during one call, as a counter
// (MB) beside the package size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sodium.h>

#include <fstream>
#include <string>

#include "kiv/crypto/copy.hpp"
#include "kiv/crypto/digest.hpp"
#include "kiv/crypto/identity.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/crypto/sealed_field.hpp"
#include "kiv/format/reader.hpp"

namespace {

using namespace kiv;
using namespace kiv::crypto;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMediaBytes = 20 * 1000 * 1000;

// Finds the line that starts with the key and its colon, and returns its number: stol skips the
// blanks before the figure and stops at the " kB" after it. Returns -1 when there is no such line.
long read_status_kib(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string want = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(want, 0) == 0) return std::stol(line.substr(want.size()));
    return -1;
}

// Resident memory added at the peak of one call of fn, in MB.
template <class Fn>
double peak_growth_mb(Fn fn) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets the peak to what is resident now
    // The stream above is a temporary in a statement of its own, so the "5" is written out and the
    // file closed before this reading. The order matters: a reset after fn would wipe out the peak
    // it reached.
    const long before = read_status_kib("VmRSS");
    fn();
    const long peak = read_status_kib("VmHWM");
    // The kernel counts in units of 1024 bytes while package_MB uses millions of bytes, so the
    // figure is converted: a growth of 20000 becomes 20.48 MB.
    return (peak - before) * 1024.0 / 1e6;
}

// A single short question, so that the media makes up nearly all of a sealed package.
const format::Paper& paper() {
    static const format::Paper p = format::parse_paper(
                                       "---\ntitle: Bench\n---\n\n## Q q1\nWhat?\n\n- [x] Yes\n- [ ] No\n")
                                       .paper;
    return p;
}

// Four clips of 5 MB filled with random bytes, made on first use and then shared, so every
// benchmark in the process works on the same media. The first use must come after sodium_init,
// which main sees to.
const std::vector<format::MediaEntry>& media() {
    static const std::vector<format::MediaEntry> m = [] {
        std::vector<format::MediaEntry> out;
        for (int i = 0; i < 4; ++i) {
            Bytes data(kMediaBytes / 4);
            randombytes_buf(data.data(), data.size());
            out.push_back({"media/clip" + std::to_string(i) + ".mp4", std::move(data)});
        }
        return out;
    }();
    return m;
}

// One identity for the whole run: packages, copies and signatures made with it are opened and
// checked with it again, which a new identity on each call would break.
const TeacherIdentity& teacher() {
    static const TeacherIdentity id = generate_identity(os_random());
    return id;
}

PackageOptions open_exam() {
    PackageOptions o;
    o.opening = Opening::none();
    return o;
}

// Uses kPackageKdf, the settings BM_DeriveKeyPackageSettings times alone, so that figure tells how
// much of a sealing or opening with a code goes to deriving the key.
PackageOptions with_code() {
    PackageOptions o;
    o.opening = Opening::code("7K3M-Q9TV-2XHB");
    o.kdf_params = kPackageKdf;
    return o;
}

const Bytes& open_exam_package_bytes() {
    static const Bytes b = seal_package(teacher(), paper(), media(), {}, open_exam(), os_random()).value();
    return b;
}

void BM_SealPackage20MB(benchmark::State& state) {
    const PackageOptions options = state.range(0) ? with_code() : open_exam();
    std::size_t size = 0;
    // One extra call before the loop, where the timer is not yet running, so the memory reading
    // does not weigh on the time. The package size comes from this same call.
    state.counters["peak_MB"] = peak_growth_mb([&] {
        size = seal_package(teacher(), paper(), media(), {}, options, os_random())->size();
    });
    state.counters["package_MB"] = size / 1e6;
    for (auto _ : state) benchmark::DoNotOptimize(seal_package(teacher(), paper(), media(), {}, options, os_random()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMediaBytes));
}
BENCHMARK(BM_SealPackage20MB)->Arg(0)->Arg(1)->ArgNames({"code"})->Unit(benchmark::kMillisecond);

void BM_OpenPackage20MB(benchmark::State& state) {
    const Bytes file = state.range(0) ? seal_package(teacher(), paper(), media(), {}, with_code(), os_random()).value()
                                      : open_exam_package_bytes();
    // Must be the same code that with_code seals with; the package without a code is opened with
    // an empty one.
    const char* secret = state.range(0) ? "7K3M-Q9TV-2XHB" : "";
    state.counters["package_MB"] = file.size() / 1e6;
    state.counters["peak_MB"] = peak_growth_mb([&] { benchmark::DoNotOptimize(open_exam_package(file, secret)); });
    for (auto _ : state) benchmark::DoNotOptimize(open_exam_package(file, secret));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMediaBytes));
}
BENCHMARK(BM_OpenPackage20MB)->Arg(0)->Arg(1)->ArgNames({"code"})->Unit(benchmark::kMillisecond);

void BM_OpenAnswerKeyWithIdentity(benchmark::State& state) {
    const Bytes& file = open_exam_package_bytes();
    for (auto _ : state) benchmark::DoNotOptimize(open_answer_key(file, AnswerUnlock::with_identity(teacher())));
}
BENCHMARK(BM_OpenAnswerKeyWithIdentity)->Unit(benchmark::kMillisecond);

// What sealing and opening cannot do without, over the same bytes: the bundle
// encrypted or decrypted once, the signature made or checked over the whole
// file, and the header digest.
void BM_PrimitivesSeal20MB(benchmark::State& state) {
    // The bundle is put together before the loop, so the baseline holds only the cryptography. The
    // header is a filler of the real length.
    const Bytes bundle = format::write_media_bundle(media());
    const Bytes header(kPackageHeaderBytes, 1);
    FieldKey key;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sha256(header));
        const auto field = seal_field(key, bundle, header, os_random());
        benchmark::DoNotOptimize(sign_bytes(teacher(), *field));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMediaBytes));
}
BENCHMARK(BM_PrimitivesSeal20MB)->Unit(benchmark::kMillisecond);

// The field and its signature are made once, outside the loop. Key, header and teacher must be the
// ones used there, or the check and the decryption would fail early and the baseline would time
// less work.
void BM_PrimitivesOpen20MB(benchmark::State& state) {
    const Bytes bundle = format::write_media_bundle(media());
    const Bytes header(kPackageHeaderBytes, 1);
    FieldKey key;
    const Bytes field = seal_field(key, bundle, header, os_random()).value();
    const Signature sig = sign_bytes(teacher(), field);
    for (auto _ : state) {
        benchmark::DoNotOptimize(verify_signature(teacher().signing_public_key, field, sig));
        benchmark::DoNotOptimize(sha256(header));
        benchmark::DoNotOptimize(open_field(key, field, header));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMediaBytes));
}
BENCHMARK(BM_PrimitivesOpen20MB)->Unit(benchmark::kMillisecond);

void BM_DeriveKeyPackageSettings(benchmark::State& state) {
    const Bytes secret = {'7', 'K', '3', 'M', 'Q', '9', 'T', 'V', '2', 'X', 'H', 'B'};
    for (auto _ : state) benchmark::DoNotOptimize(derive_key(secret, Salt{}, kPackageKdf));
}
BENCHMARK(BM_DeriveKeyPackageSettings)->Unit(benchmark::kMillisecond);

// The copies are sealed before the loop against the header of the shared package. open_copy is
// given only the file and the identity, so the forty question ids need not exist in the
// one-question paper.
void BM_OpenCopies(benchmark::State& state) {
    const PackageHeader header = read_package_header(open_exam_package_bytes()).value();
    std::vector<Bytes> files;
    for (int i = 0; i < state.range(0); ++i) {
        format::CopyRecord r;
        r.package_id = header.package_id;
        r.name = "Candidate " + std::to_string(i);
        r.elapsed = 1800;
        // Forty answers of 45 seconds add up to the 1800 elapsed, and the events fall at 0, 45 and
        // so on up to 1755, within that time.
        for (int q = 0; q < 40; ++q) {
            const std::string id = "q" + std::to_string(q);
            r.answers.push_back({id, {id + "-o2"}, 45, false});
            r.events.push_back(format::new_copy_event(q * 45, format::CopyEventKind::Select, id, id + "-o2"));
        }
        files.push_back(seal_copy(header, r, os_random())->bytes);
    }
    // One iteration opens the whole class, so the time shown is per class and the item rate is in
    // copies.
    for (auto _ : state)
        for (const Bytes& f : files) benchmark::DoNotOptimize(open_copy(f, teacher()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenCopies)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN because the allocator settings and sodium_init must come
// before any benchmark runs. The shared package, media and identity are built on first use inside
// the benchmarks, and so after both.
int main(int argc, char** argv) {
    // Large buffers are mapped and unmapped, never kept in the heap, so that the
    // resident memory measured is what a call really holds.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Both limits are 1 MiB, well below a 5 MB clip. Setting them also stops glibc from raising
    // the mapping threshold by itself once large blocks have been freed, which would change later
    // readings.
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
    // sodium_init returns 0 at first, 1 if it has already run and -1 on failure, so only a
    // negative result ends the program.
    if (sodium_init() < 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
