#pragma once
// Recording a fee payment (the desk, and later online payments and imports).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "enrolment/ledger.hpp"

namespace norbela::enrolment {

struct Recorded {
    std::int64_t id = 0;
    std::string reference;  // REC-2627-000457: school-wide per year, from a locked counter
    std::string timezone;   // the school's, which dated the payment's local day
};
// Inserts the payment with its reference and books it in the running totals, in the caller's
// transaction. The caller has checked the amount against the balance.
Recorded recordPayment(store::Connection& db, const RegistrationRef& reg, std::int64_t amount, const std::string& method,
                       const std::string& status, const std::optional<std::string>& payer,
                       const std::optional<std::string>& external, std::int64_t cashierId, std::int64_t now);

}  // namespace norbela::enrolment
