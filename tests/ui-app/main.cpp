// The test application's executable:
//   kiv-ui-testapp --test-host <save folder> [<files folder>]   serves it to a browser; prints its address
//   kiv-ui-testapp --desktop [--automation]                      opens the real window
#include <kiv/ui/test_host.hpp>

#include "app.hpp"

int main(int argc, char** argv) {
    const kiv::ui::TestProgram program{
        .page = {.title = "kiv-ui test application", .lang = "en", .mount_id = "main"},
        .title = "kiv-ui test application",
        .data_folder = "kiv-ui-testapp",
    };
    return kiv::ui::run_test_program(&kiv::ui_app::test_app, program, argc, argv);
}
