/*
 * Wipes and compares secret bytes through libsodium, and makes SecretBytes clear its old contents
 * before it takes new ones.
 */
#include "kiv/crypto/secret.hpp"

#include "sodium_init.hpp"

namespace kiv::crypto {

void secure_wipe(void* p, std::size_t n) {
    if (n != 0) sodium_memzero(p, n);
}

bool equal_in_constant_time(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

SecretBytes& SecretBytes::operator=(const SecretBytes& o) {
    if (this == &o) return *this;
    // Wiped first, because the assignment below may release the old buffer with the secret still
    // in it.
    wipe();
    bytes_ = o.bytes_;
    return *this;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& o) noexcept {
    if (this == &o) return *this;
    wipe();
    bytes_ = std::move(o.bytes_);
    o.bytes_.clear();
    return *this;
}

void SecretBytes::shrink_to(std::size_t n) {
    if (n >= bytes_.size()) return;
    // Wiped before the resize, which lowers the size but leaves the tail in memory.
    secure_wipe(bytes_.data() + n, bytes_.size() - n);
    bytes_.resize(n);  // shrinking never reallocates
}

}  // namespace kiv::crypto
