// The school's payment list for the year: filters and search, counts from the running totals, and
// deep pages started from kept rows (pages.hpp).
#include <cctype>

#include "common/errors.hpp"
#include "enrolment/payments/internal.hpp"
#include "enrolment/payments/pages.hpp"
#include "enrolment/payments/statements.hpp"
#include "http/paging.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
namespace {

using namespace paymentsql;

struct PaymentFilter {
    std::string where;
    store::Params params;
    bool narrowed = false;  // a search: counts come from the rows, not the running totals
    std::optional<std::string> status, method;
};

PaymentFilter paymentFilter(http::Context& ctx, std::int64_t schoolId, std::int64_t yearId) {
    PaymentFilter f;
    auto add = [&](const std::string& clause, store::Param v) {
        f.params.push_back(std::move(v));
        auto n = "$" + std::to_string(f.params.size());
        std::string c = clause;
        for (auto pos = c.find("$?"); pos != std::string::npos; pos = c.find("$?")) c.replace(pos, 2, n);
        f.where += (f.where.empty() ? "" : " AND ") + c;
    };
    auto raw = json::trim(ctx.query("search").value_or(""));
    auto search = pedagogy::searchFold(raw);
    if (!search.empty()) {
        // A student's names, matriculation or Educmaster number, or the exact receipt number. The
        // matching registrations are joined in the statement (however many there are), so that their
        // payments are read from the registration index.
        std::string upper;
        for (char ch : raw) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        auto byRef = ctx.db.one(kPaymentByReference, {schoolId, yearId, upper});
        auto param = [&](store::Param v) {
            f.params.push_back(std::move(v));
            return "$" + std::to_string(f.params.size());
        };
        std::string cond = kMatchingRegistrations;
        for (auto [mark, value] : {std::pair<const char*, store::Param>{"$S", schoolId}, {"$Y", yearId},
                                   {"$P", store::likeContains(search)}}) {
            auto n = param(value);
            cond.replace(cond.find(mark), 2, n);
        }
        if (byRef) cond += " OR p.id = " + param(byRef->integer(0));
        f.where = "(" + cond + ")";
        f.narrowed = true;
    } else {
        add("p.school_id = $?", schoolId);
        add("p.year_id = $?", yearId);
    }
    f.status = paging::choice(ctx, "status", {"completed", "pending", "failed", "refunded"});
    if (f.status) add("p.status = $?", *f.status);
    f.method =
        paging::choice(ctx, "method", {"cash", "check", "bank_transfer", "momo", "fedapay", "kkiapay", "payplus"});
    if (f.method) add("p.method = $?", *f.method);
    return f;
}

// Parameters of the figures: school, year, the list's status and method; with `today` (school-local),
// the day and the month's bounds, for the desk.
store::Params figureParams(std::int64_t schoolId, std::int64_t yearId, const PaymentFilter& f,
                           const std::optional<std::string>& today) {
    store::Params p{schoolId, yearId, store::optText(f.status), store::optText(f.method)};
    if (today) {
        auto month = today->substr(0, 7);
        p.insert(p.end(), {*today, month + "-01", month + "-31"});
    }
    return p;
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

// The select of a page's ids, newest first: `where` and its parameters, then the start's key when
// the page starts from a kept row, the page size and what is left to skip (added to `params`). With
// `guard`, the page is read only while that condition holds.
std::string pageIdsSelect(const std::string& where, store::Params& params, const PageStart& start, std::int64_t limit,
                          const std::string& guard = {}) {
    auto sql = "SELECT p.id, p.created_at FROM fee_payments p WHERE " + where;
    if (start.createdAt) {
        params.push_back(*start.createdAt);
        params.push_back(*start.id);
        sql += " AND (p.created_at, p.id) <= ($" + std::to_string(params.size() - 1) + ", $" +
               std::to_string(params.size()) + ")";
    }
    params.push_back(limit);
    params.push_back(start.offset);
    auto limitParam = "$" + std::to_string(params.size() - 1);
    return sql + " ORDER BY p.created_at DESC, p.id DESC LIMIT " +
           (guard.empty() ? limitParam : "CASE WHEN " + guard + " THEN CAST(" + limitParam + " AS BIGINT) ELSE 0 END") +
           " OFFSET $" + std::to_string(params.size());
}

// `where` with its parameters $1, $2... renumbered after `by` others.
std::string shiftParams(const std::string& where, std::size_t by) {
    std::string out;
    for (std::size_t i = 0; i < where.size();) {
        if (where[i] == '$' && i + 1 < where.size() && std::isdigit(static_cast<unsigned char>(where[i + 1]))) {
            std::size_t end = i + 1;
            while (end < where.size() && std::isdigit(static_cast<unsigned char>(where[end]))) ++end;
            out += "$" + std::to_string(std::stoul(where.substr(i + 1, end - i - 1)) + by);
            i = end;
        } else {
            out += where[i++];
        }
    }
    return out;
}

struct PageIds {
    std::vector<std::int64_t> ids;
    std::int64_t firstCreatedAt = 0;
};

PageIds readPageIds(store::Connection& db, const std::string& where, store::Params params, const PageStart& start,
                    std::int64_t limit) {
    PageIds out;
    auto sql = pageIdsSelect(where, params, start, limit);
    for (const auto& r : db.query(sql, params).rows) {
        if (out.ids.empty()) out.firstCreatedAt = r.integer(1);
        out.ids.push_back(r.integer(0));
    }
    return out;
}

// The page's ids among the rows of part 3 (id, created_at) of a read.
void collectPageIds(const store::Result& rows, PageIds& ids) {
    for (const auto& r : rows.rows)
        if (r.integer(0) == 3) {
            if (ids.ids.empty()) ids.firstCreatedAt = r.integer(2);
            ids.ids.push_back(r.integer(1));
        }
}

// A search: the count (part 4), the page's ids and, with `figures`, the figures, in one statement.
PageIds readSearchPage(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, const PaymentFilter& f,
                       const paging::Page& page, const PageStart& start, Figures* figures,
                       const std::optional<std::string>& today, std::int64_t& total) {
    store::Params p;
    std::string sql, where = f.where;
    if (figures) {
        p = figureParams(schoolId, yearId, f, today);
        where = shiftParams(f.where, p.size());
        sql = (today ? kDeskFigures : std::string(kYearFigures)) + " UNION ALL ";
    }
    p.insert(p.end(), f.params.begin(), f.params.end());
    sql += "SELECT 4, COUNT(*), 0, 0, 0 FROM fee_payments p WHERE " + where +
           " UNION ALL SELECT 3, page.id, page.created_at, 0, 0 FROM (" + pageIdsSelect(where, p, start, page.limit) +
           ") page ORDER BY 1, 3 DESC, 2 DESC";
    auto rows = db.query(sql, p);
    if (figures) *figures = figuresFrom(rows);
    total = 0;
    for (const auto& r : rows.rows)
        if (r.integer(0) == 4) total = r.integer(1);
    PageIds ids;
    collectPageIds(rows, ids);
    return ids;
}

// Without a search the running totals give the count, read in one statement with the list's
// revision and the page's ids. A deep page starts from a row kept from an earlier read near it, taken
// under the revision kept; when the statement shows another revision, the page is read again from
// what holds for the revision read. `start` ends as the page's start under the revision read.
PageIds readTotalsPage(store::Connection& db, const PaymentListKey& list, const PaymentFilter& f,
                       const paging::Page& page, PageStart& start, Figures& fig, const std::optional<std::string>& today) {
    if (page.offset() > 0) start = peekPageStart(list, page.offset());
    auto p = figureParams(list.schoolId, list.yearId, f, today);
    std::string where = "p.school_id = $1 AND p.year_id = $2";
    if (f.status) where += " AND p.status = $3";
    if (f.method) where += " AND p.method = $4";
    // A page past the end reads no row: its limit is 0, which both engines answer before the index
    // is read.
    p.push_back(page.offset());
    auto guard = "CAST($" + std::to_string(p.size()) + " AS BIGINT) < " + kListCount;
    auto sql = (today ? kDeskFigures : std::string(kYearFigures)) + " UNION ALL SELECT 3, page.id, page.created_at, 0, 0 FROM (" +
               pageIdsSelect(where, p, start, page.limit, guard) + ") page ORDER BY 1, 3 DESC, 2 DESC";
    auto rows = db.query(sql, p);
    fig = figuresFrom(rows);
    PageIds ids;
    collectPageIds(rows, ids);
    if (page.offset() >= fig.listCount) {
        ids = {};
    } else if (start.createdAt && start.revision != fig.listRevision) {
        start = findPageStart(list, fig.listRevision, page.offset());
        ids = readPageIds(db, f.where, f.params, start, page.limit);
    }
    start.revision = fig.listRevision;
    return ids;
}

// The page was chosen on the payments index alone; its rows are read by id, newest first.
json::array paymentsById(store::Connection& db, const std::vector<std::int64_t>& ids, const std::string& tz) {
    store::Params idParams;
    std::string in;
    for (auto id : ids) {
        idParams.push_back(id);
        in += (in.empty() ? "$" : ", $") + std::to_string(idParams.size());
    }
    auto rows = db.query(std::string(kPaymentColumns) + "WHERE p.id IN (" + in + ") ORDER BY p.created_at DESC, p.id DESC",
                         idParams);
    json::array items;
    for (const auto& r : rows.rows) items.push_back(paymentJson(paymentViewOf(r), tz));
    return items;
}

}  // namespace

json::object paymentPage(http::Context& ctx, std::int64_t schoolId, std::int64_t yearId, const std::string& tz,
                         Figures* figures, const std::optional<std::string>& today) {
    auto page = paging::read(ctx, 20, 100);
    auto f = paymentFilter(ctx, schoolId, yearId);
    PaymentListKey list{schoolId, yearId, f.status, f.method};
    PageStart start;
    start.listOffset = start.offset = page.offset();
    std::int64_t total;
    PageIds ids;
    if (f.narrowed) {
        ids = readSearchPage(ctx.db, schoolId, yearId, f, page, start, figures, today, total);
    } else {
        Figures fig;
        ids = readTotalsPage(ctx.db, list, f, page, start, fig, today);
        total = fig.listCount;
        if (figures) *figures = fig;
    }
    json::array items;
    if (!ids.ids.empty()) {
        if (!f.narrowed) keepPageStart(list, start, ids.firstCreatedAt, ids.ids.front());
        items = paymentsById(ctx.db, ids.ids, tz);
    }
    return paging::answer(std::move(items), total, page);
}

}  // namespace norbela::enrolment
