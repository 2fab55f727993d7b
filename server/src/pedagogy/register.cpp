// Every route and the demo data of the pedagogy module.
#include "pedagogy/routes.hpp"

#include "pedagogy/classrooms/internal.hpp"

namespace norbela::pedagogy {
void registerRoutes(http::Router& r, const Settings&) {
    registerClassConfigRoutes(r);
    registerClassRoutes(r);
    registerGroupRoutes(r);
    registerCourseRoutes(r);
    registerTimetableRoutes(r);
}

void seedDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    store::inTransaction(db, [&] { seedDemoClassrooms(db, now); });
}
}  // namespace norbela::pedagogy
