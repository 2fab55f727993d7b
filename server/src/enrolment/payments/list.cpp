// The school's payment list for the year: filters and search, counts from the running totals, and
// deep pages started from kept rows (pages.hpp).
#include <cctype>
#include <limits>

#include "common/errors.hpp"
#include "enrolment/payments/internal.hpp"
#include "enrolment/payments/pages.hpp"
#include "enrolment/payments/statements.hpp"
#include "http/paging.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
namespace {

using namespace paymentsql;

// What the query asks: a search (a student's names, matriculation or Educmaster number, or the exact
// receipt number) and the status and method filters.
struct ListQuery {
    std::string search, receipt;  // search: the folded text, empty for none; receipt: the text in capitals
    std::optional<std::string> status, method;

    ListFilter filter() const {
        return status ? (method ? kByStatusAndMethod : kByStatus) : (method ? kByMethod : kAllPayments);
    }
};

ListQuery readListQuery(http::Context& ctx) {
    ListQuery q;
    auto raw = json::trim(ctx.query("search").value_or(""));
    q.search = pedagogy::searchFold(raw);
    if (!q.search.empty())
        for (char ch : raw) q.receipt += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    q.status = paging::choice(ctx, "status", {"completed", "pending", "failed", "refunded"});
    q.method =
        paging::choice(ctx, "method", {"cash", "check", "bank_transfer", "momo", "fedapay", "kkiapay", "payplus"});
    return q;
}

// The figures among the rows of parts 0 to 2.
Figures figuresFrom(const store::Result& rows) {
    Figures out;
    for (const auto& r : rows.rows) {
        auto part = r.integer(0);
        if (part == 2) {
            out.listRevision = r.integer(1);
        } else if (part == 0) {
            out.listCount = r.integer(1);
            out.completedAmount = r.integer(2);
            out.completedCount = r.integer(3);
            out.pendingCount = r.integer(4);
        } else if (part == 1) {
            out.dayAmount = r.integer(1);
            out.dayCount = r.integer(2);
            out.monthAmount = r.integer(3);
            out.monthCount = r.integer(4);
        }
    }
    return out;
}

// The desk's day and its month's bounds, after the list's own parameters.
void addDayAndMonth(store::Params& p, const std::string& today) {
    auto month = today.substr(0, 7);
    p.insert(p.end(), {today, month + "-01", month + "-31"});
}

struct PageIds {
    std::vector<std::int64_t> ids;
    std::int64_t firstCreatedAt = 0;
};

// The page's ids among the rows of part 3 (id, created_at) of a read.
PageIds pageIdsOf(const store::Result& rows) {
    PageIds out;
    for (const auto& r : rows.rows)
        if (r.integer(0) == 3) {
            if (out.ids.empty()) out.firstCreatedAt = r.integer(2);
            out.ids.push_back(r.integer(1));
        }
    return out;
}

// A search: the count (part 4), the page's ids and, with `figures`, the figures, in one statement after
// the receipt number's.
PageIds readSearchPage(store::Connection& db, const PaymentListKey& list, const ListQuery& q, const paging::Page& page,
                       Figures* figures, const std::optional<std::string>& today, std::int64_t& total) {
    store::Params p{list.schoolId,           list.yearId,
                    store::optText(q.status), store::optText(q.method),
                    store::likeContains(q.search), page.limit,
                    page.offset()};
    auto receipt = db.one(kPaymentByReference, {list.schoolId, list.yearId, q.receipt});
    if (receipt) p.push_back(receipt->integer(0));
    if (figures && today) addDayAndMonth(p, *today);
    auto rows = db.query(kSearchPage[!figures ? kNoFigures : today ? kWithDesk : kWithYear][receipt ? 1 : 0], p);
    if (figures) *figures = figuresFrom(rows);
    total = 0;
    for (const auto& r : rows.rows)
        if (r.integer(0) == 4) total = r.integer(1);
    return pageIdsOf(rows);
}

// The parameters of a page without a search, from `start` (the newest row when none is kept).
store::Params listParams(const PaymentListKey& list, const paging::Page& page, const PageStart& start) {
    constexpr auto kNewest = std::numeric_limits<std::int64_t>::max();
    return {list.schoolId,  list.yearId, store::optText(list.status), store::optText(list.method),
            page.offset(),  start.createdAt.value_or(kNewest), start.id.value_or(kNewest),
            page.limit,     start.offset};
}

// Without a search the running totals give the count, read in one statement with the list's
// revision and the page's ids. A deep page starts from a row kept from an earlier read near it, taken
// under the revision kept; when the statement shows another revision, the page is read again from
// what holds for the revision read. `start` ends as the page's start under the revision read.
PageIds readTotalsPage(store::Connection& db, const PaymentListKey& list, ListFilter filter, const paging::Page& page,
                       PageStart& start, Figures& fig, const std::optional<std::string>& today) {
    if (page.offset() > 0) start = peekPageStart(list, page.offset());
    auto p = listParams(list, page, start);
    if (today) addDayAndMonth(p, *today);
    auto rows = db.query(today ? kListPageWithDesk[filter] : kListPageWithYear[filter], p);
    fig = figuresFrom(rows);
    auto ids = pageIdsOf(rows);
    if (page.offset() >= fig.listCount) {
        ids = {};
    } else if (start.createdAt && start.revision != fig.listRevision) {
        start = findPageStart(list, fig.listRevision, page.offset());
        ids = pageIdsOf(db.query(kListPageIds[filter], listParams(list, page, start)));
    }
    start.revision = fig.listRevision;
    return ids;
}

// The page was chosen on the payments index alone; its rows are read by id, newest first.
json::array paymentsById(store::Connection& db, const std::vector<std::int64_t>& ids, const std::string& tz) {
    store::Params p(ids.begin(), ids.end());
    p.resize(kMaxPageRows, nullptr);
    json::array items;
    for (const auto& r : db.query(kPaymentsByIds, p).rows) items.push_back(paymentJson(paymentViewOf(r), tz));
    return items;
}

}  // namespace

json::object paymentPage(http::Context& ctx, std::int64_t schoolId, std::int64_t yearId, const std::string& tz,
                         Figures* figures, const std::optional<std::string>& today) {
    auto page = paging::read(ctx, 20, kMaxPageRows);
    auto q = readListQuery(ctx);
    PaymentListKey list{schoolId, yearId, q.status, q.method};
    PageStart start;
    start.listOffset = start.offset = page.offset();
    std::int64_t total;
    PageIds ids;
    bool searching = !q.search.empty();
    if (searching) {
        ids = readSearchPage(ctx.db, list, q, page, figures, today, total);
    } else {
        Figures fig;
        ids = readTotalsPage(ctx.db, list, q.filter(), page, start, fig, today);
        total = fig.listCount;
        if (figures) *figures = fig;
    }
    json::array items;
    if (!ids.ids.empty()) {
        if (!searching) keepPageStart(list, start, ids.firstCreatedAt, ids.ids.front());
        items = paymentsById(ctx.db, ids.ids, tz);
    }
    return paging::answer(std::move(items), total, page);
}

}  // namespace norbela::enrolment
