/*
 * Reads paging and filter values from the query string and shapes paged list answers. read
 * combines two bounded integers, choice checks a filter against a fixed list, and answer reports a
 * page count computed from the total and the limit.
 */
#include "http/paging.hpp"

#include "common/errors.hpp"

namespace norbela::paging {

std::int64_t boundedInt(const http::Context& ctx, std::string_view name, std::int64_t fallback, std::int64_t min,
                        std::int64_t max) {
    auto v = ctx.query(name);
    if (!v || v->empty()) return fallback;
    // Nine digits at most keeps stoll in range and refuses signs, spaces and exponents; a
    // non-digit value becomes -1 so it fails the same range test with the same message.
    bool digits = v->size() <= 9 && v->find_first_not_of("0123456789") == std::string::npos;
    std::int64_t n = digits ? std::stoll(*v) : -1;
    if (!digits || n < min || n > max)
        throw badRequest("Le paramètre « " + std::string(name) + " » doit être un entier entre " + std::to_string(min) +
                         " et " + std::to_string(max) + ".");
    return n;
}

Page read(const http::Context& ctx, std::int64_t defaultLimit, std::int64_t maxLimit) {
    Page p;
    p.page = boundedInt(ctx, "page", 1, 1, 1000000);
    p.limit = boundedInt(ctx, "limit", defaultLimit, 1, maxLimit);
    return p;
}

std::optional<std::string> choice(const http::Context& ctx, std::string_view name,
                                  std::initializer_list<std::string_view> allowed) {
    auto v = ctx.query(name);
    if (!v || v->empty() || *v == "all") return std::nullopt;
    std::string list;
    for (auto a : allowed) {
        if (*v == a) return v;
        list += (list.empty() ? "" : ", ") + std::string(a);
    }
    throw badRequest("Le paramètre « " + std::string(name) + " » doit valoir " + list + " ou all.");
}

json::object answer(json::array items, std::int64_t totalItems, const Page& p) {
    // Ceiling division: 61 items at limit 30 give 3 pages, and zero items give 0 pages rather than
    // 1.
    std::int64_t pages = totalItems == 0 ? 0 : (totalItems + p.limit - 1) / p.limit;
    return json::object{{"items", std::move(items)},
                        {"view", json::object{{"currentPage", p.page}, {"totalPages", pages}, {"totalItems", totalItems}}}};
}

}  // namespace norbela::paging
