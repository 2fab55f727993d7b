// Every route of the enrolment module.
#include "enrolment/routes.hpp"

#include "enrolment/internal.hpp"
#include "enrolment/preregistrations/internal.hpp"

namespace norbela::enrolment {
// Hands the same router to each route group of the module, in this fixed order; the Settings
// argument is unnamed and not read here, so a new route group only needs its call added to this
// list.
void registerRoutes(http::Router& r, const Settings&) {
    registerRegistrationSettingsRoutes(r);
    registerRequiredDocumentRoutes(r);
    registerFeeRoutes(r);
    registerBankAccountRoutes(r);
    registerPaymentProviderRoutes(r);
    registerRegistrationRoutes(r);
    registerPaymentRoutes(r);
    registerReminderRoutes(r);
    prereg::registerReviewRoutes(r);
    prereg::registerPublicPageRoutes(r);
    registerDirectoryRoutes(r);
    registerOnlinePaymentRoutes(r);
}
}  // namespace norbela::enrolment
