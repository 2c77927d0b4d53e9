#pragma once
// libsodium picks its fastest implementations and opens its random source in
// sodium_init; every entry point that reaches libsodium calls this first.
#include <sodium.h>

#include <cstdlib>

namespace kiv::crypto::detail {

inline void ensure_sodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) std::abort();
}

}  // namespace kiv::crypto::detail
