// The test application's executable:
//   kiv-ui-testapp --test-host <save folder>   serves it to a browser; prints its address
//   kiv-ui-testapp --desktop [--automation]    opens the real window
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <kiv/ui/desktop_host.hpp>
#include <kiv/ui/test_host.hpp>

#include "app.hpp"

int main(int argc, char** argv) {
    using namespace kiv::ui;
    const std::string mode = argc > 1 ? argv[1] : "";
    kiv::ui::PageOptions page{.title = "kiv-ui test application", .lang = "en", .mount_id = "main"};

    if (mode == "--test-host" && argc > 2)
        return serve_for_tests(&kiv::ui_app::test_app, TestHost::Options{.page = page, .save_dir = argv[2]});
    if (mode == "--desktop") {
        bool automation = false;
        for (int i = 2; i < argc; ++i) automation |= std::strcmp(argv[i], "--automation") == 0;
        // The window is captured by screenshots under Xvfb.
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
        DesktopHost::Options options{.page = page,
                                     .title = "kiv-ui test application",
                                     .data_folder = "kiv-ui-testapp",
                                     .automation = automation};
        return run_in_window(&kiv::ui_app::test_app, options);
    }
    std::fprintf(stderr, "usage: %s --test-host <folder> | --desktop [--automation]\n", argv[0]);
    return 2;
}
