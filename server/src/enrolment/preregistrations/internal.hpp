#pragma once
// Registration requests ("préinscriptions"): shared by the public registration page and the
// direction's review.
#include <cstdint>
#include <optional>
#include <string>

#include "auth/access.hpp"
#include "http/public_form.hpp"
#include "http/router.hpp"
#include "store/store.hpp"

namespace norbela::enrolment::prereg {

// Who reviews the requests of a school (and is told of a new one).
inline constexpr access::RoleSet kReviewRoles = access::EnrolmentRoles;
inline constexpr const char* kReviewRoleCodes =
    "('ROLE_FOUNDER', 'ROLE_DIRECTOR', 'ROLE_PRINCIPAL', 'ROLE_DEAN', 'ROLE_SECRETARY')";

// A student's identity as the school's students are matched ("returning student"): folded last
// name, first name and birth date, as a direct registration matches them.
std::string identityKey(const std::string& lastname, const std::string& firstname, const std::string& birthAt);
// The search text of a request: reference, names and the parent's phone, folded.
std::string searchKey(const std::string& reference, const std::string& lastname, const std::string& firstname,
                      const std::string& parentLastname, const std::string& parentFirstname, const std::string& parentPhone);
// "Terminale D", "CM2": the level's label and the series.
std::string classLabel(store::Connection& db, const std::string& level, const std::optional<std::string>& series);

// Sends a mail once the request's transaction has committed (through the outbox).
void mailAfterCommit(http::Context& ctx, const std::string& to, const std::string& subject, const std::string& text);

// Fields of the public forms (registration requests, summer-course registrations), 422 with the field's
// French text: a required text, an optional one, a parent's name (2-80 characters), the parent's phone
// (`parentPhone`, at least 8 digits) and e-mail (`parentEmail`, optional, lower-cased).
std::string requiredText(const html::FormFields& f, const char* name, const char* label);
std::optional<std::string> optionalText(const html::FormFields& f, const char* name);
std::string parentName(const html::FormFields& f, const char* name, const char* label);
std::string parentPhone(const html::FormFields& f);
std::optional<std::string> parentEmail(const html::FormFields& f);

void registerReviewRoutes(http::Router& r);
void registerPublicPageRoutes(http::Router& r);

}  // namespace norbela::enrolment::prereg
