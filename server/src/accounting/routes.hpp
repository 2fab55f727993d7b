#pragma once
// Routes and demo data of accounting: the catalogue of operation accounts, clients, suppliers and
// donors, the people the school pays (teachers and employees), and the documents attached to records.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::accounting {
void registerRoutes(http::Router& r, const Settings& s);
// Demo data: clients, suppliers, a donor and employees of the demo school; skipped once it has any.
void seedDemo(Services& services);
// Demo expenses (paid, partly paid, unpaid, some with AIB) and missions; skipped once the school has an expense.
void seedSpendingDemo(Services& services);

void registerCatalogueRoutes(http::Router& r);
void registerPartyRoutes(http::Router& r);
void registerBeneficiaryRoutes(http::Router& r);
void registerAttachmentRoutes(http::Router& r);
void registerExpenseRoutes(http::Router& r);  // expenses, their payments and AIB
void registerMissionRoutes(http::Router& r);
}  // namespace norbela::accounting
