// Every route of the accounting module.
#include "accounting/routes.hpp"

namespace norbela::accounting {
// Connects the accounting module to the router by calling each route group's registration in turn,
// from catalogue, parties and beneficiaries through HR, revenue, donations, budgets, statistics,
// expenses and missions.
void registerRoutes(http::Router& r, const Settings&) {
    registerCatalogueRoutes(r);
    registerPartyRoutes(r);
    registerBeneficiaryRoutes(r);
    registerAttachmentRoutes(r);
    registerEmployeeRoutes(r);
    registerHrOperationRoutes(r);
    registerRevenueRoutes(r);
    registerDonationRoutes(r);
    registerBudgetRoutes(r);
    registerStatsRoutes(r);
    registerExpenseRoutes(r);
    registerMissionRoutes(r);
}
}  // namespace norbela::accounting
