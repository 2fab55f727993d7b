#pragma once
// Paged lists: `page` from 1, `limit` bounded; answers `items` + `view`.
#include "http/context.hpp"

namespace norbela::paging {

struct Page {
    std::int64_t page = 1;
    std::int64_t limit = 30;
    std::int64_t offset() const { return (page - 1) * limit; }
};

// Reads `page` (>= 1) and `limit` (1..maxLimit); a missing value takes the default, a bad one is 400.
Page read(const http::Context& ctx, std::int64_t defaultLimit = 30, std::int64_t maxLimit = 100);
// An integer query parameter within [min, max]; missing -> fallback; otherwise 400.
std::int64_t boundedInt(const http::Context& ctx, std::string_view name, std::int64_t fallback, std::int64_t min,
                        std::int64_t max);
json::object answer(json::array items, std::int64_t totalItems, const Page& p);
// A list filter taking one of `allowed` values; absent, empty or "all" -> nullopt (no filter); another
// value -> 400 naming the accepted ones.
std::optional<std::string> choice(const http::Context& ctx, std::string_view name,
                                  std::initializer_list<std::string_view> allowed);

}  // namespace norbela::paging
