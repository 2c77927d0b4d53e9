// kiv-studio: the teacher's program, one window.
#include "app.hpp"

int main() {
    return kiv::studio::run_studio();
}
