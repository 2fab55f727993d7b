#pragma once
// Reminders of instalments due within 3 days, due today or overdue and not covered; a due date is
// reminded once per registration.
#include <chrono>
#include <cstdint>
#include <memory>

#include "store/store.hpp"

namespace norbela::enrolment {

// Sends the reminders of one school and year in the caller's transaction; answers how many.
std::int64_t sendReminders(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, std::int64_t now);
// Every school, the year in progress, at most once per school-local day.
void runDailyReminders(store::Database& db, std::int64_t now);

// The serving process's daily sending: runs while the object lives.
class ReminderTimer {
public:
    explicit ReminderTimer(store::Database& db, std::chrono::seconds firstDelay = std::chrono::seconds(60),
                           std::chrono::seconds period = std::chrono::seconds(3600));
    ~ReminderTimer();
    ReminderTimer(const ReminderTimer&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace norbela::enrolment
