#include "app.hpp"

#include <kiv/ui/desktop_host.hpp>
#include <kiv/ui/runtime.hpp>

namespace kiv::studio {

using namespace kiv::ui;

namespace {
constexpr const char* program_title = "Kivalde Studio";
constexpr const char* data_folder = "kiv-studio";
}  // namespace

Node StudioApp() {
    return div({class_("app studio"), data("theme", "dark")},
               {div({class_("studio-bar")},
                    {header({class_("top studio-top")}, {div({class_("brand")}, {program_title})})})});
}

int run_studio() {
    return run_in_window(
        &StudioApp, {.page = {.title = program_title}, .title = program_title, .data_folder = data_folder});
}

TestProgram studio_test_program() {
    return {.page = {.title = program_title}, .title = program_title, .data_folder = data_folder};
}

}  // namespace kiv::studio
