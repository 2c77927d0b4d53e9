#pragma once
// Secrets in buffers that are overwritten with zeros when released. These types
// have no stream operator and no text form: they cannot be printed by accident.
// Copies are allowed (each copy wipes itself); nothing here ever grows a buffer,
// so no unwiped old allocation is left behind.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kiv::crypto {

// sodium_memzero: not optimised away.
void secure_wipe(void* p, std::size_t n);
// sodium_memcmp: constant time for equal lengths; false for different lengths.
bool equal_in_constant_time(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// A fixed-size secret. The tag keeps keys of the same size apart: a FieldKey
// never converts into a SealSecretKey.
template <std::size_t N, class Tag>
class SecretKey {
public:
    static constexpr std::size_t kBytes = N;

    SecretKey() = default;
    SecretKey(const SecretKey&) = default;
    SecretKey& operator=(const SecretKey&) = default;
    ~SecretKey() { secure_wipe(bytes_.data(), N); }

    std::span<std::uint8_t, N> bytes() { return bytes_; }
    std::span<const std::uint8_t, N> bytes() const { return bytes_; }

    friend bool operator==(const SecretKey& a, const SecretKey& b) { return equal_in_constant_time(a.bytes_, b.bytes_); }

private:
    std::array<std::uint8_t, N> bytes_{};
};

// A secret of variable length: a pass phrase, a decrypted plaintext.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size) : bytes_(size) {}
    explicit SecretBytes(std::span<const std::uint8_t> b) : bytes_(b.begin(), b.end()) {}
    SecretBytes(const SecretBytes& o) : bytes_(o.bytes_) {}
    SecretBytes(SecretBytes&& o) noexcept : bytes_(std::move(o.bytes_)) { o.bytes_.clear(); }
    SecretBytes& operator=(const SecretBytes& o);
    SecretBytes& operator=(SecretBytes&& o) noexcept;
    ~SecretBytes() { wipe(); }

    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::span<std::uint8_t> span() { return bytes_; }
    std::span<const std::uint8_t> span() const { return bytes_; }
    // The bytes as text, for a pass phrase.
    std::string_view text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    // Keeps the first n bytes (n <= size), wiping the rest; never reallocates.
    void shrink_to(std::size_t n);

    friend bool operator==(const SecretBytes& a, const SecretBytes& b) {
        return a.size() == b.size() && equal_in_constant_time(a.span(), b.span());
    }

private:
    void wipe() { secure_wipe(bytes_.data(), bytes_.size()); }
    std::vector<std::uint8_t> bytes_;
};

}  // namespace kiv::crypto
