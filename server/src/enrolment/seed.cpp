// Demo data of the enrolment subsystem.
#include <iostream>

#include "enrolment/routes.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
void seedDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    store::inTransaction(db, [&] { pedagogy::seedDemoClassrooms(db, now); });
}
}  // namespace norbela::enrolment
