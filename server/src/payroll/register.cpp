// Every route of the payroll module.
#include "payroll/routes.hpp"

namespace norbela::payroll {
void registerRoutes(http::Router& r, const Settings&) {
    registerContractRoutes(r);
    registerStatementRoutes(r);
    registerLineRoutes(r);
    registerRemittanceRoutes(r);
    registerTeacherRoutes(r);
    registerEinvoicingRoutes(r);
}
}  // namespace norbela::payroll
