#pragma once
// The boundary between the record primitives and the sealed-file layer: a
// BinaryError met while framing a sealed file becomes a CryptoError.
#include <expected>
#include <utility>

#include "kiv/crypto/error.hpp"

namespace kiv::crypto::detail {

template <class T>
std::expected<T, CryptoError> framed(std::expected<T, format::BinaryError> r) {
    if (!r) return std::unexpected(crypto_error_from_binary(r.error()));
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*r);
    }
}

}  // namespace kiv::crypto::detail
