#pragma once
// KIV_TRY(expr): evaluates a std::expected; on error returns the error from the
// enclosing function (converted to its error type), else yields the value.
// Works for std::expected<void, E> too. A GNU statement expression: g++ only.
#include <expected>
#include <utility>

#define KIV_TRY(expr)                                              \
    ({                                                             \
        auto&& kiv_try_result_ = (expr);                           \
        if (!kiv_try_result_.has_value())                          \
            return std::unexpected(std::move(kiv_try_result_).error()); \
        std::move(kiv_try_result_).value();                        \
    })
