// The studio's test executable:
//   kiv-studio-test --test-host <save folder> [<files folder>]   serves it to a browser; prints its address
//   kiv-studio-test --desktop [--automation]                      opens the real window
#include <kiv/ui/test_host.hpp>

#include "app.hpp"

int main(int argc, char** argv) {
    return kiv::ui::run_test_program(&kiv::studio::StudioApp, kiv::studio::studio_test_program(), argc, argv);
}
