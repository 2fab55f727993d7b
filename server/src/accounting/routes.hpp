#pragma once
// Routes and demo data of accounting: the catalogue of operation accounts, clients, suppliers and
// donors, the people the school pays (teachers and employees), and the documents attached to records.
#include "common/settings.hpp"
#include "http/router.hpp"
#include "store/store.hpp"

namespace norbela::accounting {
void registerRoutes(http::Router& r, const Settings& s);
// Demo data: clients, suppliers, donors and employees of the demo school, then a year of its books
// (budget with lines, revenues, gifts paid); each part skipped once the school has some.
void seedDemo(Services& services);
// Demo expenses (paid, partly paid, unpaid, some with AIB) and missions; skipped once the school has an expense.
void seedSpendingDemo(Services& services);

void registerCatalogueRoutes(http::Router& r);
void registerPartyRoutes(http::Router& r);
void registerBeneficiaryRoutes(http::Router& r);
void registerAttachmentRoutes(http::Router& r);
void registerEmployeeRoutes(http::Router& r);
void registerHrOperationRoutes(http::Router& r);
// Demo HR operations of a school (an employee's loan, a bonus); skipped once it has one.
void seedHrDemo(store::Connection& db, std::int64_t schoolId, std::int64_t now);
void registerRevenueRoutes(http::Router& r);
void registerDonationRoutes(http::Router& r);
void registerBudgetRoutes(http::Router& r);
void registerStatsRoutes(http::Router& r);
void registerExpenseRoutes(http::Router& r);  // expenses, their payments and AIB
void registerMissionRoutes(http::Router& r);
}  // namespace norbela::accounting
