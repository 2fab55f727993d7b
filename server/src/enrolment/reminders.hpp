#pragma once
// Reminders of instalments due within 3 days, due today or overdue and not covered; a due date is
// reminded once per registration.
#include <chrono>
#include <cstdint>
#include <memory>

#include <vector>

#include "common/outbox.hpp"
#include "store/store.hpp"

namespace norbela::enrolment {

// Records the reminders of one school and year in the caller's transaction: a notification to every
// linked parent, and in `mails` a mail for each parent who has an e-mail (to send once the transaction
// has committed). Answers how many instalments were reminded.
std::int64_t sendReminders(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, std::int64_t now,
                           std::vector<Mail>& mails);
// Every school, the year in progress, at most once per school-local day; mails go to `outbox` after
// each school's commit.
void runDailyReminders(store::Database& db, Outbox& outbox, std::int64_t now);

// The serving process's daily sending: runs while the object lives.
class ReminderTimer {
public:
    ReminderTimer(store::Database& db, std::shared_ptr<Outbox> outbox, std::chrono::seconds firstDelay = std::chrono::seconds(60),
                           std::chrono::seconds period = std::chrono::seconds(3600));
    ~ReminderTimer();
    ReminderTimer(const ReminderTimer&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace norbela::enrolment
