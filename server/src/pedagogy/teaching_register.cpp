// Routes and demo data of the teaching records: programmes, exercises and punishments. Registered as
// their own module after the class sessions, which their demo data covers.
#include "pedagogy/routes.hpp"
#include "pedagogy/teaching.hpp"

namespace norbela::pedagogy {
void registerTeachingRoutes(http::Router& r, const Settings&) {
    registerProgrammeRoutes(r);
    registerExerciseRoutes(r);
    registerPunishmentRoutes(r);
}
}  // namespace norbela::pedagogy
