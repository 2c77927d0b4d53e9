/*
 * Builds the one HTML document that a page loads, with its script inline, and the content policy
 * that goes with it. The policy admits the script by the SHA-256 of the bytes page_script returns,
 * and page_document writes those same bytes into the script element. The two must stay identical,
 * or the browser refuses to run the script.
 */
#include "kiv/ui/page.hpp"

#include <glib.h>

#include "kiv/ui/base64.hpp"
#include "kiv/ui/node.hpp"

#include <cstdint>
#include <span>

namespace kiv::ui {

namespace embedded {
std::span<const std::uint8_t> page_bundle();  // generated at build time
}

std::string_view page_script() {
    const auto bytes = embedded::page_bundle();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

namespace {
// 'sha256-<Base64 of the digest>' of the inline runtime, as the policy names it.
std::string runtime_hash_source() {
    const std::string_view script = page_script();
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sum, reinterpret_cast<const guchar*>(script.data()), static_cast<gssize>(script.size()));
    std::uint8_t digest[32] = {};
    // Passed in as the buffer's size, it comes back as the count of bytes written, 32 for SHA-256.
    gsize length = sizeof digest;
    g_checksum_get_digest(sum, digest, &length);
    g_checksum_free(sum);
    return "'sha256-" + base64_encode(std::span<const std::uint8_t>(digest, length)) + "'";
}
}  // namespace

std::string page_policy(const PagePolicy& host) {
    // Hashed on the first call only; later calls reuse the text.
    static const std::string runtime = runtime_hash_source();
    std::string p = "default-src 'none'; script-src " + runtime;
    if (host.page_evaluates) p += " 'unsafe-eval'";
    p += "; style-src 'unsafe-inline'; img-src 'self'; media-src 'self'; connect-src 'self'";
    // Extends connect-src, so it has to come before the next semicolon.
    if (!host.socket.empty()) p += " " + host.socket;
    p += "; font-src 'none'; object-src 'none'; frame-src 'none'; child-src 'none'; worker-src 'none'; "
         "manifest-src 'none'; form-action 'none'; base-uri 'none'";
    return p;
}

std::string page_document(const PageOptions& o, const PagePolicy& host) {
    std::string out = "<!doctype html><html lang=\"";
    append_escaped_html(out, o.lang);
    out += "\"><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" content=\"";
    append_escaped_html(out, page_policy(host));
    out += "\"><meta name=\"viewport\" content=\"width=device-width, "
           "initial-scale=1\"><title>";
    append_escaped_html(out, o.title);
    out += "</title></head><body><div id=\"";
    append_escaped_html(out, o.mount_id);
    // The mount element precedes the script, so it exists when the script runs. Even a newline
    // added around the bundle would change the hash.
    out += "\" data-kiv-mount></div><script>";
    // esbuild writes "</script" inside strings escaped, so the bundle
    // cannot end this element early.
    out += page_script();
    out += "</script></body></html>";
    return out;
}

}  // namespace kiv::ui
