// Instalment reminders: on demand and once a day by the serving process.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/errors.hpp"
#include "common/log.hpp"
#include "common/money.hpp"
#include "common/time.hpp"
#include "core/notifications.hpp"
#include "core/schools.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"
#include "enrolment/reminders.hpp"

namespace norbela::enrolment {
namespace {

// Days from 1970-01-01 of an ISO date (civil calendar).
std::int64_t dayNumber(const std::string& d) {
    // Counts days from 1970-01-01 on a calendar whose years start on 1 March, which leaves the
    // leap day as the last day of its year. Example: "1970-01-01" gives y 1969, era 4, yoe 369,
    // doy 306 and doe 135080, and 4 × 146097 + 135080 − 719468 = 0.
    int y = std::stoi(d.substr(0, 4)), m = std::stoi(d.substr(5, 2)), dd = std::stoi(d.substr(8, 2));
    y -= m <= 2;
    // Floors the division so that negative years still land in the right era.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Manual sending for one school. The year is the body's optional yearId, or the year in progress
// when it is absent. Reminders are recorded in the request's own transaction.
http::Response sendNow(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, json::optInteger(ctx.body(), "yearId"));
    std::vector<Mail> mails;
    auto sent = sendReminders(ctx.db, schoolId, yearId, ctx.now, mails);
    auto outbox = ctx.services.outbox;
    // Each mail waits for the commit, so a rolled-back request sends nothing.
    for (auto& m : mails) ctx.afterCommit([outbox, m] { outbox->send(m); });
    // sent counts reminded instalments, not mails: 1 takes the singular, and 2 or more take the
    // plural.
    std::string msg = sent == 0 ? "Aucun rappel à envoyer."
                                : std::to_string(sent) + (sent > 1 ? " rappels envoyés." : " rappel envoyé.");
    return http::ok(json::object{{"message", msg}, {"sent", sent}});
}

// Sends mails one by one: a mail that cannot be written does not keep the others back.
void sendAll(Outbox& outbox, const std::vector<Mail>& mails) {
    for (const auto& m : mails) {
        try {
            outbox.send(m);
        } catch (const std::exception& e) {
            log::error(std::string("rappel d'échéance non envoyé : ") + e.what());
        }
    }
}

constexpr const char* kParentsOfStudent =
    "SELECT sp.user_id, u.email, u.firstname, u.lastname FROM student_parents sp JOIN users u ON u.id = sp.user_id "
    "WHERE sp.student_id = $1 ORDER BY sp.user_id";
constexpr const char* kSchoolName = "SELECT name FROM schools WHERE id = $1";

}  // namespace

// Each reminded (registration, due date) pair is stored in payment_reminders before any notice is
// built, so later runs skip it. Notifications are written through db. Mails are only appended to
// `mails` for the caller to send.
std::int64_t sendReminders(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, std::int64_t now,
                           std::vector<Mail>& mails) {
    auto today = core::schoolToday(db, schoolId, now);
    std::string school;
    if (auto r = db.one(kSchoolName, {schoolId})) school = r->text(0);
    auto todayNumber = dayNumber(today);
    // Only active registrations of the year are read. The fees read as 0 when the class has no fee
    // row for the year. Column 8 sums completed payments only, so pending, failed or refunded
    // payments cover nothing.
    auto rows = db.query(
        "SELECT r.id, r.classroom_id, r.student_id, r.has_custom_schedule, s.firstname, s.lastname, "
        "COALESCE(f.registration_fee, 0), COALESCE(f.tuition_fee, 0), "
        "COALESCE((SELECT SUM(p.amount) FROM fee_payments p WHERE p.registration_id = r.id AND p.status = 'completed'), 0) "
        "FROM registrations r JOIN students s ON s.id = r.student_id "
        "LEFT JOIN classroom_fees f ON f.classroom_id = r.classroom_id AND f.year_id = r.year_id "
        "WHERE r.school_id = $1 AND r.year_id = $2 AND r.status = 'active'",
        {schoolId, yearId});
    std::int64_t sent = 0;
    for (const auto& r : rows.rows) {
        // A registration with its own schedule uses it instead of its class's instalments.
        auto inst = r.boolean(3) ? customInstallments(db, r.integer(0)) : classInstallments(db, r.integer(1), yearId);
        // Payments pay the registration fee first, then the instalments in order.
        std::int64_t left = std::max<std::int64_t>(0, r.integer(8) - r.integer(6));
        // Example: a registration fee of 15000 and 60000 paid leave 45000. Against instalments of
        // 30000, 30000 and 30000, the first is fully covered, the second has 15000 due and the
        // third has 30000 due.
        for (const auto& i : inst) {
            auto covered = std::min(left, i.amount);
            left -= covered;
            // Fully covered instalments and instalments without a due date are never reminded.
            if (covered >= i.amount || !i.dueDate) continue;
            auto days = dayNumber(*i.dueDate) - todayNumber;
            // days is negative when the instalment is overdue. A due date two days ahead gives 2,
            // which passes.
            if (days > 3) continue;  // due within 3 days, today, or overdue
            // Two instalments of one registration that share a due date also share this key, so
            // only the first in order is reminded.
            if (db.one("SELECT 1 FROM payment_reminders WHERE registration_id = $1 AND due_date = $2",
                       {r.integer(0), *i.dueDate}))
                continue;
            // The key is written even when the student has no linked parent, and the instalment
            // still counts in `sent`.
            db.exec("INSERT INTO payment_reminders (registration_id, due_date, sent_at) VALUES ($1, $2, $3)",
                    {r.integer(0), *i.dueDate, now});
            auto due = i.amount - covered;
            std::string when = days > 1   ? "arrive à échéance le " + displayDate(*i.dueDate)
                               : days == 1 ? "arrive à échéance demain"
                               : days == 0 ? "arrive à échéance aujourd'hui"
                                           : "est en retard depuis le " + displayDate(*i.dueDate);
            auto text = i.label + " de " + r.text(4) + " " + r.text(5) + " (" + money::fcfa(due) + ") " + when + ".";
            // Every linked parent gets an in-app notification. Only parents with a non-empty
            // e-mail also get a mail.
            for (const auto& p : db.query(kParentsOfStudent, {r.integer(2)}).rows) {
                core::notifyUser(db, p.integer(0), "payment_due_reminder", "Rappel d'échéance de scolarité", text,
                                 std::nullopt, now);
                if (p.text(1).empty()) continue;
                mails.push_back(Mail{p.text(1), "Rappel d'échéance de scolarité - " + r.text(4) + " " + r.text(5),
                                     "Bonjour " + json::trim(p.text(2) + " " + p.text(3)) + ",\n\n" + text +
                                         "\nMerci de régler ce montant auprès de " +
                                         (school.empty() ? std::string("l'établissement") : school) +
                                         ". Si vous l'avez déjà fait, ne tenez pas compte de ce message.\n\n"
                                         "Cordialement,\n" + (school.empty() ? std::string("L'établissement") : school) +
                                         "\n"});
            }
            ++sent;
        }
    }
    return sent;
}

// Each school runs in its own transaction, so a failing school is logged and the remaining schools
// still run. A school's mails are sent only after its transaction commits.
void runDailyReminders(store::Database& database, Outbox& outbox, std::int64_t now) {
    auto lease = database.acquire();
    auto& db = *lease;
    auto year = core::currentAcademicYear(db);
    if (!year) return;
    auto yearId = std::stoll(std::string(year->at("id").as_string()));
    for (const auto& s : db.query("SELECT id FROM schools ORDER BY id").rows) {
        auto schoolId = s.integer(0);
        std::vector<Mail> mails;
        try {
            store::inTransaction(db, [&] {
                // Keeps only the mails of the body's latest run in the vector.
                mails.clear();
                auto today = core::schoolToday(db, schoolId, now);
                auto last = db.one("SELECT last_day FROM payment_reminder_runs WHERE school_id = $1", {schoolId});
                // ISO dates compare correctly as strings. A run already recorded for today, or for
                // a later day, ends this school's body without sending anything.
                if (last && last->text(0) >= today) return;
                // The day is claimed in the same transaction as the reminders, so it is recorded
                // only if they are.
                db.exec("INSERT INTO payment_reminder_runs (school_id, last_day) VALUES ($1, $2) "
                        "ON CONFLICT (school_id) DO UPDATE SET last_day = excluded.last_day",
                        {schoolId, today});
                auto sent = sendReminders(db, schoolId, yearId, now, mails);
                if (sent > 0) log::info("rappels d'échéance : école " + std::to_string(schoolId) + ", " +
                                        std::to_string(sent) + " envoyé(s)");
            });
            sendAll(outbox, mails);
        } catch (const std::exception& e) {
            log::error(std::string("rappels d'échéance : ") + e.what());
        }
    }
}

struct ReminderTimer::State {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    std::thread thread;
};

// Checks every hour (first a minute after start); each school is reminded once per local day.
ReminderTimer::ReminderTimer(store::Database& db, std::shared_ptr<Outbox> outbox, std::chrono::seconds firstDelay,
                             std::chrono::seconds period)
    : state_(std::make_unique<State>()) {
    auto* st = state_.get();
    // The thread keeps a raw pointer to State and a reference to db. The destructor joins the
    // thread before state_ is freed, and db must outlive the timer. The thread holds its own share
    // of the outbox.
    st->thread = std::thread([st, &db, outbox, firstDelay, period] {
        auto wait = firstDelay;
        for (;;) {
            std::unique_lock lock(st->m);
            // Returns as soon as stop is set. The predicate also catches a notify that was sent
            // before the wait began.
            if (st->cv.wait_for(lock, wait, [st] { return st->stop; })) return;
            // The lock is released during a run so the destructor can set stop. The thread sees
            // the flag at its next wait, so the destructor waits for a run in progress to finish.
            lock.unlock();
            try {
                runDailyReminders(db, *outbox, nowSeconds());
            } catch (const std::exception& e) {
                log::error(std::string("rappels d'échéance : ") + e.what());
            }
            wait = period;
        }
    });
}

ReminderTimer::~ReminderTimer() {
    {
        std::lock_guard lock(state_->m);
        state_->stop = true;
    }
    state_->cv.notify_all();
    if (state_->thread.joinable()) state_->thread.join();
}

// Manual sending requires the same roles that write the settings.
void registerReminderRoutes(http::Router& r) { r.post("/api/schools/{schoolId}/payment-reminders/send", http::schoolRoles("schoolId", kSettingsWriteRoles), sendNow); }

}  // namespace norbela::enrolment
