#pragma once
#include <string>

#include "common/settings.hpp"

namespace norbela::core {
// Demo data; running it again changes nothing. Prints the accounts (never passwords other than
// the demo one, which is public by design).
void seedDemo(Services& services);

struct NewSchool {
    std::string name, directorEmail, directorFirstname, directorLastname;
};
// Creates a school and its director; the director receives a link to choose a password.
// Answers the school id. Throws std::runtime_error with a French message on refusal.
std::int64_t createSchool(Services& services, const NewSchool& s);
}  // namespace norbela::core
