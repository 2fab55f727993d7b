#pragma once
// What the reader's files share, inside the reader only: UTF-8 decoding and writing, the cleaning
// of a cell, and the making of a table from records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "imports/reader.hpp"

namespace norbela::imports::detail {

inline constexpr const char* kTooBig = "Le fichier est trop volumineux (4 Mo au plus).";

void appendUtf8(std::string& out, std::uint32_t cp);
// Decodes the code point at `i` of valid UTF-8 and moves `i` past it.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i);
// Control characters out (tab and line breaks become spaces), trimmed, bounded without cutting a
// character in two.
std::string cleanCell(std::string_view raw, std::size_t maxBytes);
bool blank(const std::vector<std::string>& cells);
// Header + records -> a table: blank records dropped, every record padded or cut to the header's
// width (cells beyond it must be empty), limits checked.
Table makeTable(std::vector<Line> records, const Limits& limits);

}  // namespace norbela::imports::detail
