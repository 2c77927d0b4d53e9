#pragma once
// A JavaScriptCore context without any window, holding one bundle of our own
// (made by esbuild at build time and embedded in the program). Calls pass JSON
// in and take JSON out; a script exception comes back as an error value.
// A Context belongs to the thread that uses it: give each user its own.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kiv::js {

struct JsError {
    std::string message;  // the exception's text ("TypeError: ..."), or why the call could not be made
    bool operator==(const JsError&) const = default;
};

class Context {
  public:
    // Evaluates the bundle once. `uri` names it in exception texts.
    [[nodiscard]] static std::expected<Context, JsError> create(std::string_view script,
                                                                std::string_view uri);

    Context(Context&&) noexcept;
    Context& operator=(Context&&) noexcept;
    ~Context();

    // Calls the global function at `path` ("kivTemml.convert") with `arg` and
    // returns its result as JSON (undefined gives null). Promise jobs queued by
    // the call run before it returns. Invalid UTF-8 in `arg` reaches the script
    // as U+FFFD.
    [[nodiscard]] std::expected<nlohmann::json, JsError> call(std::string_view path,
                                                              const nlohmann::json& arg);

    // Like call, for a function that returns an array of strings: the texts
    // come back without a JSON round trip (NUL characters included).
    [[nodiscard]] std::expected<std::vector<std::string>, JsError> call_for_strings(
        std::string_view path, const nlohmann::json& arg);

    // Sets the global `name` to a Uint8Array holding a copy of `bytes`.
    [[nodiscard]] std::expected<void, JsError> set_bytes(std::string_view name,
                                                         std::span<const std::uint8_t> bytes);

    // Defines the global function `name`(key) that scripts call synchronously:
    // it returns `source`(key) as a string, or null for none. The text must
    // stay valid for the life of the context (embedded data, typically); it
    // is copied into the script's string.
    using TextSource = std::function<std::optional<std::string_view>(std::string_view key)>;
    [[nodiscard]] std::expected<void, JsError> define_text_function(std::string_view name, TextSource source);

  private:
    struct Impl;
    explicit Context(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kiv::js
