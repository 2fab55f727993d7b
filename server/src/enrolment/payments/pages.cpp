#include "enrolment/payments/pages.hpp"

#include <iterator>
#include <map>
#include <mutex>
#include <unordered_map>

namespace norbela::enrolment {
namespace {

constexpr const char* kTouchList =
    "INSERT INTO fee_payment_lists (school_id, year_id, revision) VALUES ($1, $2, 1) "
    "ON CONFLICT (school_id, year_id) DO UPDATE SET revision = fee_payment_lists.revision + 1";

// Bounds of what is kept: rows per list, lists in all.
constexpr std::size_t kRowsPerList = 512;
constexpr std::size_t kLists = 2048;

struct KeptRow {
    std::int64_t createdAt, id;
};
struct KeptList {
    std::int64_t revision = 0;
    std::map<std::int64_t, KeptRow> rows;  // by offset in the list
};

std::mutex keptMutex;
std::unordered_map<std::string, KeptList> kept;

std::string keyOf(const PaymentListKey& l) {
    // Status and method come from the query string: their lengths keep the key unambiguous.
    auto s = l.status.value_or(""), m = l.method.value_or("");
    return std::to_string(l.schoolId) + "/" + std::to_string(l.yearId) + "/" + (l.status ? std::to_string(s.size()) : "-") +
           ":" + s + "/" + (l.method ? std::to_string(m.size()) : "-") + ":" + m;
}

}  // namespace

void touchPaymentList(store::Connection& db, std::int64_t schoolId, std::int64_t yearId) {
    db.exec(kTouchList, {schoolId, yearId});
}

namespace {

// `revision`: the one the start must hold for; none: the one kept.
PageStart pageStart(const PaymentListKey& list, std::optional<std::int64_t> revision, std::int64_t offset) {
    PageStart start;
    start.listOffset = start.offset = offset;
    start.revision = revision.value_or(0);
    if (offset <= 0) return start;
    std::lock_guard lock(keptMutex);
    auto it = kept.find(keyOf(list));
    if (it == kept.end() || (revision && it->second.revision != *revision)) return start;
    start.revision = it->second.revision;
    auto& rows = it->second.rows;
    auto after = rows.upper_bound(offset);
    if (after == rows.begin()) return start;
    auto at = std::prev(after);
    start.offset = offset - at->first;
    start.createdAt = at->second.createdAt;
    start.id = at->second.id;
    return start;
}

}  // namespace

PageStart findPageStart(const PaymentListKey& list, std::int64_t revision, std::int64_t offset) {
    return pageStart(list, revision, offset);
}

PageStart peekPageStart(const PaymentListKey& list, std::int64_t offset) { return pageStart(list, std::nullopt, offset); }

void keepPageStart(const PaymentListKey& list, const PageStart& start, std::int64_t createdAt, std::int64_t id) {
    if (start.listOffset <= 0) return;
    std::lock_guard lock(keptMutex);
    auto key = keyOf(list);
    auto it = kept.find(key);
    if (it == kept.end()) {
        if (kept.size() >= kLists) kept.clear();
        it = kept.emplace(key, KeptList{start.revision, {}}).first;
    }
    auto& l = it->second;
    if (l.revision != start.revision) {
        // Rows kept under an older revision no longer say where pages begin. A reader that took an
        // older revision than the one kept adds nothing.
        if (start.revision < l.revision) return;
        l.revision = start.revision;
        l.rows.clear();
    }
    if (l.rows.size() >= kRowsPerList) l.rows.clear();
    l.rows[start.listOffset] = KeptRow{createdAt, id};
}

}  // namespace norbela::enrolment
