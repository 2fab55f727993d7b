#pragma once
// Routes and demo data of payroll: teacher contracts, monthly pay statements, their lines, payments
// and invoices, the remittance of the tax withheld, and the teacher's own pay.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::payroll {
void registerRoutes(http::Router& r, const Settings& s);
// Demo data: a generated month of the demo school; skipped once it has a statement.
void seedDemo(Services& services);

// Summer-course pay statements, their lines and the teacher's summer lines; the demo sessions that
// their generation pays (after the summer courses' own demo data).
void registerSummerRoutes(http::Router& r, const Settings& s);
void seedSummerDemo(Services& services);

void registerContractRoutes(http::Router& r);
void registerStatementRoutes(http::Router& r);
void registerLineRoutes(http::Router& r);
void registerRemittanceRoutes(http::Router& r);
void registerTeacherRoutes(http::Router& r);
void registerEinvoicingRoutes(http::Router& r);
}  // namespace norbela::payroll
