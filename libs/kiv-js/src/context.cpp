/*
 * Runs one script bundle in a JavaScriptCore context and turns each outcome into a value or a
 * JsError. Both kinds of call go through invoke, which makes the argument from JSON, walks the
 * dotted path and calls the function; they differ only in how they read the result. A script
 * exception stays pending in the context until take_exception reads and clears it, so that check
 * follows the steps that can run script. The Impl owns the context and the text sources its
 * callbacks point to, and it stays at one address when a Context is moved.
 */
#include "kiv/js/context.hpp"

#include <jsc/jsc.h>

#include "kiv/format/try.hpp"

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#ifdef KIV_SANITIZE_BUILD
// Allocations made and kept by JavaScriptCore itself (its compiler threads) are
// not ours to free; our own leaks are still reported.
extern "C" const char* __lsan_default_suppressions() {
    // The leak sanitizer looks this function up by its C name and reads one pattern per line from
    // the returned text.
    return "leak:libjavascriptcoregtk-4.1.so\n";
}
#endif

namespace kiv::js {

namespace {

// Texts returned by the library come from GLib's allocator, so they must go back through g_free
// and not delete.
struct GFreeDeleter {
    void operator()(char* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

// Drops one GObject reference. A Ref therefore takes only values whose reference was handed to the
// caller, never borrowed ones.
struct UnrefDeleter {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using Ref = std::unique_ptr<T, UnrefDeleter>;

// Takes the pending exception of the context, if any, as an error value.
std::optional<JsError> take_exception(JSCContext* ctx) {
    // The exception is borrowed from the context, so it is not put in a Ref. Its text is copied
    // before the clear below lets it go; without that clear, the next check would report this same
    // exception again.
    JSCException* ex = jsc_context_get_exception(ctx);
    if (!ex) return std::nullopt;
    GText text(jsc_exception_to_string(ex));
    JsError err{text ? std::string(text.get()) : std::string("exception")};
    jsc_context_clear_exception(ctx);
    return err;
}

}  // namespace

struct Context::Impl {
    // Declared first so that the callbacks' user data outlives the context.
    std::vector<std::unique_ptr<TextSource>> text_sources;
    // Members are destroyed in reverse order, so the context goes first, while the sources its
    // functions point to still exist.
    Ref<JSCContext> ctx;
};

namespace {

// Runs inside a script's call, with user_data pointing to the TextSource kept in the Impl. The
// value it returns carries its own reference, which passes to the library.
JSCValue* answer_text(const char* key, gpointer user_data) {
    const auto& source = *static_cast<const Context::TextSource*>(user_data);
    JSCContext* ctx = jsc_context_get_current();
    std::optional<std::string_view> text;
    try {
        // A C++ exception must not travel through the library's C frames, so a source that throws
        // is answered like one that has no text: null.
        text = source(key ? std::string_view(key) : std::string_view());
    } catch (...) {
        text.reset();
    }
    if (!text) return jsc_value_new_null(ctx);
    // The bytes wrap the source's text without a copy, and passing the size lets NUL characters
    // through.
    GBytes* bytes = g_bytes_new_static(text->data(), text->size());
    JSCValue* value = jsc_value_new_string_from_bytes(ctx, bytes);
    g_bytes_unref(bytes);
    return value;
}

}  // namespace

Context::Context(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because Impl is complete only in this source file. A moved-from Context holds no
// Impl and can't be called until another is assigned to it.
Context::Context(Context&&) noexcept = default;
Context& Context::operator=(Context&&) noexcept = default;
Context::~Context() = default;

std::expected<Context, JsError> Context::create(std::string_view script, std::string_view uri) {
    auto impl = std::make_unique<Impl>();
    impl->ctx.reset(jsc_context_new());
    if (!impl->ctx) return std::unexpected(JsError{"cannot create a JavaScript context"});
    JSCContext* ctx = impl->ctx.get();
    const std::string name(uri);
    Ref<JSCValue> result(jsc_context_evaluate_with_source_uri(
        ctx, script.data(), static_cast<gssize>(script.size()), name.c_str(), 1));
    if (auto err = take_exception(ctx)) return std::unexpected(*err);
    return Context(std::move(impl));
}

namespace {

// Calls the function at `path` as a method of the object holding it, with
// the argument made from JSON; the result or the exception.
std::expected<Ref<JSCValue>, JsError> invoke(JSCContext* ctx, std::string_view path,
                                             const nlohmann::json& arg) {
    // Compact output, with invalid UTF-8 replaced. A NUL in a string is written as an escape, so
    // the C string handed over below still holds the whole document.
    std::string arg_json;
    try {
        arg_json = arg.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& e) {
        return std::unexpected(JsError{std::string("argument is not JSON: ") + e.what()});
    }
    Ref<JSCValue> holder(jsc_context_get_global_object(ctx));
    std::string_view rest = path;
    // For "kivTest.nested.twice" the holder goes from the global object to kivTest, then to
    // nested, and "twice" is left as the method. A step that gives no object ends the walk with an
    // error.
    for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
        const std::string part(rest.substr(0, dot));
        holder.reset(jsc_value_object_get_property(holder.get(), part.c_str()));
        if (!holder || !jsc_value_is_object(holder.get()))
            return std::unexpected(JsError{"no function " + std::string(path)});
        rest = rest.substr(dot + 1);
    }
    const std::string method(rest);
    {
        // Checked beforehand so that a missing function gives an error naming the whole path.
        Ref<JSCValue> fn(jsc_value_object_get_property(holder.get(), method.c_str()));
        if (!fn || !jsc_value_is_function(fn.get()))
            return std::unexpected(JsError{"no function " + std::string(path)});
    }
    Ref<JSCValue> js_arg(jsc_value_new_from_json(ctx, arg_json.c_str()));
    if (auto err = take_exception(ctx)) return std::unexpected(*err);
    // Arguments are pairs of type and value, ended by G_TYPE_NONE. Invoking by name on the holder
    // makes it the function's `this`.
    Ref<JSCValue> result(jsc_value_object_invoke_method(holder.get(), method.c_str(), JSC_TYPE_VALUE,
                                                        js_arg.get(), G_TYPE_NONE));
    if (auto err = take_exception(ctx)) return std::unexpected(*err);
    return result;
}

// The string's UTF-8 bytes, NUL characters included.
std::string string_of(JSCValue* value) {
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    if (!bytes) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string out(data ? data : "", data ? size : 0);
    g_bytes_unref(bytes);
    return out;
}

}  // namespace

std::expected<nlohmann::json, JsError> Context::call(std::string_view path, const nlohmann::json& arg) {
    JSCContext* ctx = impl_->ctx.get();
    const auto result = KIV_TRY(invoke(ctx, path, arg));
    if (!result || jsc_value_is_undefined(result.get())) return nlohmann::json();
    // Making the JSON can run script and throw, for instance on a cyclic object, so the exception
    // check comes before the text is used.
    GText out(jsc_value_to_json(result.get(), 0));
    if (auto err = take_exception(ctx)) return std::unexpected(*err);
    if (!out) return nlohmann::json();
    try {
        return nlohmann::json::parse(out.get());
    } catch (const std::exception& e) {
        return std::unexpected(JsError{std::string("result is not JSON: ") + e.what()});
    }
}

std::expected<std::vector<std::string>, JsError> Context::call_for_strings(std::string_view path,
                                                                           const nlohmann::json& arg) {
    JSCContext* ctx = impl_->ctx.get();
    const auto result = KIV_TRY(invoke(ctx, path, arg));
    if (!result || !jsc_value_is_array(result.get()))
        return std::unexpected(JsError{"the result is no array"});
    Ref<JSCValue> length(jsc_value_object_get_property(result.get(), "length"));
    // An array's length is at most 2^32 - 1, which a double holds exactly and this type can take.
    const auto n = static_cast<std::uint32_t>(jsc_value_to_double(length.get()));
    std::vector<std::string> out;
    out.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        Ref<JSCValue> item(jsc_value_object_get_property_at_index(result.get(), i));
        // Tested before the conversion, which would otherwise turn a number or an object into
        // text.
        if (!item || !jsc_value_is_string(item.get()))
            return std::unexpected(JsError{"the result holds a non-string"});
        out.push_back(string_of(item.get()));
    }
    if (auto err = take_exception(ctx)) return std::unexpected(*err);
    return out;
}

std::expected<void, JsError> Context::set_bytes(std::string_view name, std::span<const std::uint8_t> bytes) {
    JSCContext* ctx = impl_->ctx.get();
    // The typed array owns a copy, so the caller's buffer may go away.
    auto* copy = static_cast<std::uint8_t*>(g_malloc(bytes.empty() ? 1 : bytes.size()));
    // An empty span may have a null pointer, so nothing is copied from it; the one-byte block
    // above still gives the buffer a non-null address.
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    // g_free releases the copy once the script's buffer is gone. Offset 0 and length -1 make the
    // array cover the whole buffer.
    Ref<JSCValue> array(jsc_value_new_typed_array_with_buffer(
        Ref<JSCValue>(jsc_value_new_array_buffer(ctx, copy, bytes.size(), g_free, copy)).get(),
        JSC_TYPED_ARRAY_UINT8, 0, -1));
    if (auto err = take_exception(ctx)) return std::unexpected(*err);
    if (!array) return std::unexpected(JsError{"cannot make a byte array"});
    const std::string key(name);
    jsc_context_set_value(ctx, key.c_str(), array.get());
    return {};
}

std::expected<void, JsError> Context::define_text_function(std::string_view name, TextSource source) {
    JSCContext* ctx = impl_->ctx.get();
    // Each source has its own allocation because the function keeps its address, which must not
    // move when the vector grows. It stays until the context ends, even if the name is defined
    // again.
    impl_->text_sources.push_back(std::make_unique<TextSource>(std::move(source)));
    const std::string key(name);
    Ref<JSCValue> fn(jsc_value_new_function(ctx, key.c_str(), G_CALLBACK(answer_text),
                                            impl_->text_sources.back().get(), nullptr, JSC_TYPE_VALUE, 1,
                                            G_TYPE_STRING));
    if (auto err = take_exception(ctx)) return std::unexpected(*err);
    if (!fn) return std::unexpected(JsError{"cannot define " + key});
    jsc_context_set_value(ctx, key.c_str(), fn.get());
    return {};
}

}  // namespace kiv::js
