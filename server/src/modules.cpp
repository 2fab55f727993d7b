#include "modules.hpp"

#include "accounting/routes.hpp"
#include "auth/routes.hpp"
#include "core/routes.hpp"
#include "core/seed.hpp"
#include "enrolment/routes.hpp"
#include "grading/routes.hpp"
#include "imports/routes.hpp"
#include "payroll/routes.hpp"
#include "pedagogy/routes.hpp"
#include "public/routes.hpp"
#include "settings/routes.hpp"
#include "presence/presence.hpp"
#include "sessions/sessions.hpp"
#include "staff/routes.hpp"
#include "summer/routes.hpp"

namespace norbela::modules {
namespace {
// Schools, years and accounts first: the other modules' demo data hangs on them; classes before the
// registrations and timetables that name them.
constexpr Module kModules[] = {
    {"core", core::registerRoutes, core::seedDemo},
    {"auth", auth::registerRoutes, nullptr},
    {"public", publicpages::registerRoutes, nullptr},
    {"pedagogy", pedagogy::registerRoutes, pedagogy::seedDemo},
    {"enrolment", enrolment::registerRoutes, enrolment::seedDemo},
    {"settings", schoolsettings::registerRoutes, nullptr},
    {"staff", staff::registerRoutes, staff::seedDemo},
    // The demo teacher's week and sessions hang on the staff's memberships and timetables.
    {"sessions", classsessions::registerRoutes, classsessions::seedDemo},
    {"presence", presence::registerRoutes, presence::seedDemo},
    // Policies cover the classes' levels; the demo assessments hang on the demo teacher's slots and registrations.
    {"grading", grading::registerRoutes, grading::seedDemo},
    // A generated month hangs on the contracts and the completed sessions.
    {"payroll", payroll::registerRoutes, payroll::seedDemo},
    // Programmes (covered by the demo sessions), exercises and punishments.
    {"teaching", pedagogy::registerTeachingRoutes, pedagogy::seedTeachingDemo},
    // Clients, suppliers, donors and employees: the directory the accounting books name.
    {"accounting", accounting::registerRoutes, accounting::seedDemo},
    // Imports write through the enrolment, staff and fee code; no demo data of their own.
    {"imports", imports::registerRoutes, nullptr},
    // Summer courses: their classes, slots and teachers hang on the classes and the staff.
    {"summer", summer::registerRoutes, summer::seedDemo},
    // Summer-course pay: the demo's summer sessions hang on the summer slots.
    {"summer-payroll", payroll::registerSummerRoutes, payroll::seedSummerDemo},
};
}  // namespace

std::span<const Module> all() { return kModules; }

void registerRoutes(http::Router& r, const Settings& s) {
    for (const auto& m : kModules) m.registerRoutes(r, s);
}

void seedDemo(Services& services) {
    for (const auto& m : kModules)
        if (m.seedDemo) m.seedDemo(services);
}

}  // namespace norbela::modules
