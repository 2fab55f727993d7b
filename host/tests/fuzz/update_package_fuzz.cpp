// libFuzzer target: any bytes as an update package (tar, gzip-compressed or not) through the updater's
// extraction. The package is written into a private temporary folder beside the empty target folder,
// which the fuzzer empties after each input. A package that cannot be installed must come back as an
// UpdateError; whatever the package holds, nothing may be written outside the target folder (the
// folder around it keeps only the package and the target; links in the target resolve inside it).
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "updater/package_archive.hpp"
#include "updater/update_error.hpp"

namespace fs = std::filesystem;
using namespace norbela::updater;

namespace {

struct Folder {
    fs::path base, package, target;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "norbela-package-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        base = pattern;
        package = base / "package.tar.gz";
        target = base / "target";
        fs::create_directory(target);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// Nothing beside the package and the target; then the target emptied (links removed, never followed).
void checkAndEmpty(const Folder& f) {
    for (const auto& e : fs::directory_iterator(f.base)) {
        if (e.path() != f.package && e.path() != f.target) {
            std::fprintf(stderr, "written outside the target folder: %s\n", e.path().c_str());
            std::abort();
        }
    }
    if (fs::is_symlink(f.target) || !fs::is_directory(f.target)) std::abort();
    for (const auto& e : fs::directory_iterator(f.target)) fs::remove_all(e.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& f = folder();
    {
        std::ofstream out(f.package, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        extract_package(f.package, f.target, ExtractLimits{.max_bytes = 1 << 20, .max_entries = 64});
        // Accepted: every link inside the target resolves inside it.
        const auto root = fs::canonical(f.target);
        for (auto it = fs::recursive_directory_iterator(f.target); it != fs::recursive_directory_iterator(); ++it) {
            if (!it->is_symlink()) continue;
            std::error_code ec;
            const auto resolved = fs::weakly_canonical(it->path(), ec);
            const auto relative = resolved.lexically_relative(root);
            if (ec || (resolved != root && (relative.empty() || *relative.begin() == ".."))) std::abort();
        }
    } catch (const UpdateError& e) {
        if (std::string_view(e.what()).empty()) std::abort();
    }
    checkAndEmpty(f);
    return 0;
}
