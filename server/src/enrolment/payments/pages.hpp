#pragma once
// Deep pages of a school's payment list without walking every row before them. The key
// (created_at, id) of the first row of each page served is kept in memory per list (school, year,
// status, method); a later page starts from the nearest kept row at or before it. Kept rows are
// valid while the list's revision is unchanged: every change to fee_payments raises it in the same
// transaction (`touchPaymentList`), so other servers on the same database see it too.
#include <cstdint>
#include <optional>
#include <string>

#include "store/store.hpp"

namespace norbela::enrolment {

// Raises the revision of the school's payment list for the year, in the caller's write transaction.
// Every insert, update or delete on fee_payments calls it.
void touchPaymentList(store::Connection& db, std::int64_t schoolId, std::int64_t yearId);

struct PaymentListKey {
    std::int64_t schoolId = 0, yearId = 0;
    std::optional<std::string> status, method;
};

// Where the page at `offset` (rows newest first) is read from: rows with a key at or below
// (createdAt, id), skipping `offset` of them; without a kept row, the whole list and the offset
// asked.
struct PageStart {
    std::int64_t revision = 0;
    std::int64_t listOffset = 0;  // the offset asked
    std::int64_t offset = 0;      // what is left to skip from the kept row
    std::optional<std::int64_t> createdAt, id;
};

// `revision`: the list's, as read with its count (fee_payment_lists, 0 when absent).
PageStart findPageStart(const PaymentListKey& list, std::int64_t revision, std::int64_t offset);
// The same from the rows kept under whatever revision is kept (`revision` says which), for a read
// that learns the list's revision in the same statement as its page.
PageStart peekPageStart(const PaymentListKey& list, std::int64_t offset);
// Keeps the key of the first row of the page read from `start`.
void keepPageStart(const PaymentListKey& list, const PageStart& start, std::int64_t createdAt, std::int64_t id);

}  // namespace norbela::enrolment
