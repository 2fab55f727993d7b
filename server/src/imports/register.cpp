// Every route of the imports: one set per kind, each open to the roles that manage what it writes.
#include "auth/access.hpp"
#include "imports/engine.hpp"
#include "imports/routes.hpp"

namespace norbela::imports {

void registerRoutes(http::Router& r, const Settings&) {
    registerKindRoutes(r, studentKind(), access::EnrolmentRoles);
    registerKindRoutes(r, teacherKind(), access::DirectionRoles);
    registerKindRoutes(r, feeKind(), access::FinanceRoles);
}

}  // namespace norbela::imports
