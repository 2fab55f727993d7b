#include "enrolment/routes.hpp"
#include "enrolment/internal.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
void registerEnrolmentRoutes(http::Router& r) {
    pedagogy::registerClassroomRoutes(r);
    registerSettingsRoutes(r);
    registerRegistrationRoutes(r);
    registerPaymentRoutes(r);
    registerReminderRoutes(r);
}
}  // namespace norbela::enrolment
