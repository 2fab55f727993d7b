/*
 * Declares the recruitment settings of one school and year and the documents candidates must
 * supply, with two lookups by school and year: the first yields no value when no settings row
 * exists, the second an empty list when no document is defined.
 */
#pragma once
// Recruitment settings and required documents as the public recruitment page reads them.
#include <optional>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace norbela::schoolsettings {

struct RecruitmentSettings {
    std::int64_t id = 0, schoolId = 0, yearId = 0;
    bool enabled = false;
    std::optional<std::string> startAt, endAt;  // school-local 'YYYY-MM-DDTHH:MM'
    std::optional<std::int64_t> maxApplications;
    std::optional<std::string> welcomeMessage;
};

struct RequiredDocument {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    bool isRequired = true;
};

std::optional<RecruitmentSettings> recruitmentSettings(store::Connection& db, std::int64_t schoolId, std::int64_t yearId);
std::vector<RequiredDocument> requiredDocuments(store::Connection& db, std::int64_t schoolId, std::int64_t yearId);

}  // namespace norbela::schoolsettings
