#pragma once
// What the files of the programmes folder share: the computed programme and its summary.
#include <cstdint>
#include <optional>

#include "common/json.hpp"
#include "store/store.hpp"

namespace norbela::pedagogy::programmes {

struct Computed {
    json::object program;  // the SubjectProgram answer
    // The summary of the class's subject list.
    std::int64_t itemCount = 0, leafCount = 0, doneLeafCount = 0, progressPercent = 0, sessionCount = 0;
    std::optional<std::int64_t> totalExpectedDuration;
    json::value totalRealHours;
    json::value pacingStatus;
};
Computed compute(store::Connection& db, std::int64_t programId);

// Hours of a number of minutes: an integer when whole, else rounded to two decimals.
json::value hoursOf(double minutes);
// The pacing band: "ahead", "behind" or "on_track" from the content done and the time consumed.
const char* pacingStatus(std::int64_t contentDonePercent, std::int64_t budgetConsumedPercent);

}  // namespace norbela::pedagogy::programmes
