// libFuzzer target: any text through the updater's readers of what the update server and the build
// give it: the release manifest, the minisign public key and signature, and semantic versions. A text
// that is not one must come back as an UpdateError with its French text, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/update_error.hpp"
#include "updater/version.hpp"

using namespace norbela::updater;

namespace {

template <typename Read>
void attempt(Read read) {
    try {
        read();
    } catch (const UpdateError& e) {
        if (std::string_view(e.what()).empty()) std::abort();
    }
}

void checkVersion(std::string_view text) {
    const auto v = parse_version(text);
    if (!v) return;
    if (!(*v == *v) || (*v <=> *v) != 0) std::abort();
    for (const char* other : {"0.0.0", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-0.3.7", "1.0.0", "2.0.0-rc.1"}) {
        const auto o = parse_version(other);
        if ((*v < *o) != (*o > *v) || (*v == *o) != (*o == *v)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const auto keys = build_platform_keys();
    attempt([&] {
        const auto manifest = parse_manifest(text);
        checkVersion(manifest.version_text);
        const auto entry = platform_entry(manifest, keys);
        if (entry.url.empty() || entry.signature.empty()) std::abort();
        attempt([&] {
            const auto signature = minisign::parse_signature(entry.signature);
            (void)minisign::trusted_release(signature);
        });
    });
    attempt([&] { (void)minisign::parse_public_key(text); });
    attempt([&] {
        const auto signature = minisign::parse_signature(text);
        (void)minisign::trusted_release(signature);
        (void)minisign::key_id_text(signature.key_id);
    });
    checkVersion(text);
    return 0;
}
