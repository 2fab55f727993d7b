// libFuzzer target: any bytes through the spreadsheet reader (CSV in its encodings, .xlsx through
// libarchive and expat), then every cell through the date, yes/no and folding readers. A file that
// cannot be read must come back as a ReadError with its French text; a table must keep the reader's
// promises (UTF-8 cells without control characters, within the limits, as many cells as headers).
//
// Mutated zip archives rarely pass their checksums, so an input that starts with "<" is also packed
// into a workbook here: its parts, separated by "\n#\n", become the sheet, the shared strings, the
// workbook and its relations, so that the fuzzer reaches the XML readers directly.
#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imports/reader.hpp"

using namespace norbela::imports;

namespace {

// Small limits, so that every limit is within the fuzzer's reach.
const Limits kLimits{.maxBytes = 64 * 1024, .maxRows = 40, .maxColumns = 12, .maxCellBytes = 48,
                     .maxUnpackedBytes = 256 * 1024};

void checkText(const std::string& cell) {
    if (cell.size() > kLimits.maxCellBytes || !isUtf8(cell)) std::abort();
    for (unsigned char c : cell)
        if (c < 0x20 || c == 0x7F) std::abort();
    if (!cell.empty() && (cell.front() == ' ' || cell.back() == ' ')) std::abort();
}

void checkCell(const std::string& cell) {
    checkText(cell);
    if (auto date = readDate(cell); date && !validIsoDate(*date)) std::abort();
    auto folded = fold(cell);
    if (!isUtf8(folded)) std::abort();
    (void)yesNo(cell);
}

void checkTable(const Table& t) {
    if (t.headers.empty() || t.headers.size() > kLimits.maxColumns || t.lines.size() > kLimits.maxRows) std::abort();
    for (const auto& h : t.headers) checkCell(h);
    for (const auto& line : t.lines) {
        if (line.cells.size() != t.headers.size()) std::abort();
        if (line.number < 1) std::abort();
        for (const auto& c : line.cells) checkCell(c);
    }
}

template <typename Read>
void attempt(Read read, std::string_view bytes) {
    try {
        checkTable(read(bytes, kLimits));
    } catch (const ReadError& e) {
        if (std::string_view(e.what()).empty()) std::abort();
    }
}

// The parts of the input packed into an .xlsx (stored, not compressed).
std::string workbook(std::string_view input) {
    static const char* const kNames[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml",
                                         "xl/_rels/workbook.xml.rels"};
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; parts.size() < 4;) {
        auto end = input.find("\n#\n", start);
        parts.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 3;
    }
    std::string zip(input.size() * 2 + 4096, '\0');
    std::size_t used = 0;
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(a.get());
    archive_write_zip_set_compression_store(a.get());
    if (archive_write_open_memory(a.get(), zip.data(), zip.size(), &used) != ARCHIVE_OK) std::abort();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(e.get(), kNames[i]);
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        archive_entry_set_size(e.get(), static_cast<la_int64_t>(parts[i].size()));
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK) std::abort();
        if (archive_write_data(a.get(), parts[i].data(), parts[i].size()) != static_cast<la_ssize_t>(parts[i].size()))
            std::abort();
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK) std::abort();
    zip.resize(used);
    return zip;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    attempt([](std::string_view b, const Limits& l) { return readSpreadsheet(b, l); }, bytes);
    attempt([](std::string_view b, const Limits& l) { return readCsv(b, l); }, bytes);
    if (!bytes.empty() && bytes.front() == '<')
        attempt([](std::string_view b, const Limits& l) { return readXlsx(b, l); }, workbook(bytes));
    auto text = toUtf8(bytes);
    if (!isUtf8(text)) std::abort();
    if (auto date = readDate(bytes.substr(0, 24)); date && !validIsoDate(*date)) std::abort();
    return 0;
}
