// Stands for the sample class until the tour lands: it cannot be built.
#include "tour/sample_class.hpp"

#include <kiv/demo/recognise.hpp>

#include "files/import.hpp"

namespace kiv::studio {

std::optional<SampleClass> build_demo_class(Lang) {
    return std::nullopt;
}

int aside_action(const edit::Draft& working, bool aside_exists) {
    if (aside_exists) return 1;
    return kiv::demo::has_content(working) ? 2 : 0;
}

}  // namespace kiv::studio
