#pragma once
// The identity of a child registered for summer courses, read alike at the desk and on the public page.
#include <map>
#include <string>

#include "summer/internal.hpp"

namespace norbela::summer {

inline constexpr const char* kDeskSource = "desk";
inline constexpr const char* kOnlineSource = "online";

using IdentityFields = std::map<std::string, std::string>;
// Reads `lastname`, `firstname` (1-80 characters), `birthDate` (optional, before the period),
// `parentLastname`, `parentFirstname`, `parentPhone` (required online, optional at the desk) and
// `parentEmail`; 422 with the field's French text. A child already actively registered in the period
// (same folded names and birth date) is 409.
NewRegistration readIdentity(store::Connection& db, const IdentityFields& f, const Period& p, const std::string& source);

}  // namespace norbela::summer
