// norbela-embed: compresses every file of a folder with Brotli and writes one C++ source that holds
// them as string literals with a sorted lookup table (see embedded_asset.hpp).
//
//   norbela-embed --input DIR --output FILE.cpp --function NAME
//   norbela-embed --input DIR --stats        (prints the totals only)
//
// A missing or empty folder, or one without index.html, gets a small French placeholder page so
// that the executable still builds and tells the user what is missing.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "media_type.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPlaceholderPage = R"(<!doctype html>
<html lang="fr">
<head><meta charset="utf-8"><title>Norbela</title></head>
<body style="font-family: system-ui, sans-serif; margin: 4rem; color: #003466">
<h1>Norbela</h1>
<p>L'interface n'a pas été construite avec cet exécutable.</p>
<p>Construisez-la (<code>npm run build</code> dans <code>client/</code>), puis reconstruisez l'application.</p>
</body>
</html>
)";

struct Options {
  fs::path input;
  fs::path output;
  std::string function = "ui_assets";
  bool stats_only = false;
};

struct Entry {
  std::string path;
  std::string compressed;
  std::size_t size = 0;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "norbela-embed: " << message << '\n';
  std::exit(1);
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) fail("missing value after " + std::string(arg));
      return argv[++i];
    };
    if (arg == "--input") options.input = value();
    else if (arg == "--output") options.output = value();
    else if (arg == "--function") options.function = value();
    else if (arg == "--stats") options.stats_only = true;
    else fail("unknown argument " + std::string(arg));
  }
  if (options.input.empty()) fail("--input is required");
  if (!options.stats_only && options.output.empty()) fail("--output is required");
  return options;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fail("cannot read " + file.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string compress(std::string_view content, std::string_view media_type) {
  std::string out(BrotliEncoderMaxCompressedSize(content.size()) + 64, '\0');
  std::size_t out_size = out.size();
  const auto mode = media_type.starts_with("text/") || media_type.find("json") != std::string_view::npos ||
                            media_type.find("svg") != std::string_view::npos
                        ? BROTLI_MODE_TEXT
                        : BROTLI_MODE_GENERIC;
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, 24, mode, content.size(),
                             reinterpret_cast<const uint8_t*>(content.data()), &out_size,
                             reinterpret_cast<uint8_t*>(out.data())))
    fail("Brotli compression failed");
  out.resize(out_size);
  return out;
}

std::vector<Entry> collect(const fs::path& input) {
  std::vector<Entry> entries;
  std::error_code ec;
  if (fs::is_directory(input, ec)) {
    for (const auto& item : fs::recursive_directory_iterator(input)) {
      if (!item.is_regular_file()) continue;
      const auto relative = fs::relative(item.path(), input).generic_string();
      Entry entry;
      entry.path = "/" + relative;
      const std::string content = read_file(item.path());
      entry.size = content.size();
      entry.compressed = compress(content, norbela::embed::media_type_for(entry.path));
      entries.push_back(std::move(entry));
    }
  }
  const bool has_index = std::any_of(entries.begin(), entries.end(),
                                     [](const Entry& e) { return e.path == "/index.html"; });
  if (!has_index) {
    std::cerr << "norbela-embed: no index.html in " << input.string() << ", embedding a placeholder page\n";
    entries.push_back({"/index.html", compress(kPlaceholderPage, "text/html"), kPlaceholderPage.size()});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
  return entries;
}

// Writes bytes as a C++ string literal split over lines. Every non-printable byte, quote and
// backslash becomes a three-digit octal escape, so a following digit can never extend it.
void write_literal(std::ostream& out, std::string_view bytes) {
  constexpr std::size_t kLineWidth = 100;
  std::size_t column = 0;
  out << '"';
  for (const unsigned char c : bytes) {
    if (column >= kLineWidth) {
      out << "\"\n\"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out << static_cast<char>(c);
      column += 1;
    } else {
      const char escape[5] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                              static_cast<char>('0' + (c & 7)), '\0'};
      out << escape;
      column += 4;
    }
  }
  out << '"';
}

std::string escape_path(std::string_view path) {
  std::ostringstream out;
  write_literal(out, path);
  return out.str();
}

void write_source(const Options& options, const std::vector<Entry>& entries) {
  std::ostringstream out;
  out << "// Generated by norbela-embed from " << options.input.generic_string() << ". Do not edit.\n"
      << "#include <span>\n\n#include \"embedded_asset.hpp\"\n\nnamespace {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out << "constexpr char kData" << i << "[] =\n";
    write_literal(out, entries[i].compressed);
    out << ";\n";
  }
  out << "}  // namespace\n\nnamespace norbela::embedded {\n\n"
      << "std::span<const norbela::embed::EmbeddedAsset> " << options.function << "() {\n"
      << "  static constexpr norbela::embed::EmbeddedAsset kTable[] = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    out << "      {" << escape_path(e.path) << ", {kData" << i << ", " << e.compressed.size() << "}, " << e.size
        << ", \"" << norbela::embed::media_type_for(e.path) << "\"},\n";
  }
  out << "  };\n  return kTable;\n}\n\n}  // namespace norbela::embedded\n";

  // Write to a temporary file first so that an interrupted run never leaves half a source behind.
  const fs::path temporary = options.output.string() + ".tmp";
  fs::create_directories(options.output.parent_path());
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) fail("cannot write " + temporary.string());
    file << out.str();
    if (!file.flush()) fail("cannot write " + temporary.string());
  }
  fs::rename(temporary, options.output);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parse_options(argc, argv);
    const auto entries = collect(options.input);
    std::size_t total = 0, compressed = 0;
    for (const auto& e : entries) {
      total += e.size;
      compressed += e.compressed.size();
    }
    if (!options.stats_only) write_source(options, entries);
    std::printf("norbela-embed: %zu files, %zu bytes, %zu bytes compressed (Brotli 11)\n", entries.size(), total,
                compressed);
    return 0;
  } catch (const std::exception& error) {
    fail(error.what());
  }
}
