/*
 * Builds the demo class by feeding a generated bundle through add_correction_file, the package
 * first and then each copy, and separately decides whether a draft still counts as a built-in
 * paper. The first part keeps no state between calls; the second compares against a list of titles
 * loaded once and kept for the life of the process.
 */
#include "tour/sample_class.hpp"

#include <array>

#include <kiv/demo/bundle.hpp>
#include <kiv/demo/recognise.hpp>

namespace kiv::studio {

std::expected<SampleClass, std::string> build_demo_class(Lang lang) {
    auto bundle = kiv::demo::build_demo_bundle(kiv::demo::demo_paper_for(lang == Lang::Fr ? "fr" : "en"));
    if (!bundle) return std::unexpected(std::move(bundle.error()));
    // Only the draft is moved out here; the package and copies stay in the bundle for the calls
    // below.
    SampleClass sample{std::move(bundle->draft), CorrectionSet{}};
    {
        // Lives only for these calls; its secrets wipe themselves.
        const crypto::TeacherIdentity identity = kiv::demo::public_demo_identity();
        add_correction_file(sample.correction, bundle->package_name, std::move(bundle->package), &identity);
        for (auto& [name, bytes] : bundle->copies)
            add_correction_file(sample.correction, name, std::move(bytes), &identity);
    }
    // The calls above report nothing back here, so the outcome is read from the set itself: one
    // copy short of kDemoStudentCount fails the whole class.
    if (!sample.correction.package || sample.correction.copies.size() != kiv::demo::kDemoStudentCount)
        return std::unexpected(std::string("the sample files did not open"));
    return sample;
}

namespace {

struct TitleAndLang {
    std::string title;
    std::string lang;
};

// The titles of the papers the program carries, read once.
const std::vector<TitleAndLang>& builtin_titles() {
    // Filled on the first call; later calls return the same vector without loading the papers
    // again.
    static const std::vector<TitleAndLang> titles = [] {
        std::vector<TitleAndLang> out;
        auto add = [&](const kiv::demo::BuiltinPaper& p) {
            auto draft = kiv::demo::load_builtin_paper(p);
            out.push_back({std::move(draft.paper.title), std::move(draft.paper.lang)});
        };
        for (const auto* p : {&kiv::demo::DEMO_PAPER_EN, &kiv::demo::DEMO_PAPER_FR, &kiv::demo::TOUR_PAPER_EN,
                              &kiv::demo::TOUR_PAPER_FR})
            add(*p);
        for (const auto& m : kiv::demo::MODEL_PAPERS) add(m.paper);
        return out;
    }();
    return titles;
}

}  // namespace

bool is_sample_or_changed_sample(const edit::Draft& draft) {
    if (!kiv::demo::has_own_work(draft)) return true;
    // Title and language must both match exactly: a built-in title under another language counts
    // as own work, and so does an untitled draft that has_own_work accepts.
    for (const auto& t : builtin_titles())
        if (!t.title.empty() && draft.paper.title == t.title && draft.paper.lang == t.lang) return true;
    return false;
}

}  // namespace kiv::studio
