// Demo data of the summer courses: an open period of the year in progress for the first demo school,
// three classes with their fees and slots, registrations (desk and online) and payments in every state.
#include <algorithm>
#include <ctime>
#include <iostream>

#include "common/clock.hpp"
#include "core/schools.hpp"
#include "summer/internal.hpp"
#include "summer/registrations.hpp"
#include "summer/routes.hpp"
#include "summer/teaching.hpp"

namespace norbela::summer {
namespace {

// The demo school is looked up by its exact name, and seedDemo seeds nothing when no school has
// that name.
constexpr const char* kSchool = "SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'";
// Only the academic year flagged in progress is used, and its start_year sets the calendar year of
// the summer.
constexpr const char* kYear = "SELECT id, start_year FROM academic_years WHERE in_progress = 1";
// Any period that already exists for the school counts as an earlier seeding, so a second run adds
// nothing.
constexpr const char* kSeeded = "SELECT id FROM summer_course_periods WHERE school_id = $1 LIMIT 1";
constexpr const char* kClassroom = "SELECT id FROM classrooms WHERE school_id = $1 AND name = $2";
constexpr const char* kTeacher =
    "SELECT m.id FROM memberships m JOIN users u ON u.id = m.user_id WHERE u.email = $1 AND m.school_id = $2";
constexpr const char* kCourse = "SELECT id FROM courses WHERE name = $1";
constexpr const char* kCashier = "SELECT id FROM users WHERE email = 'caissier@lauriers.test'";
// The default registration fee is fixed in the SQL, and $5 stamps both created_at and updated_at.
constexpr const char* kInsertPeriod =
    "INSERT INTO summer_course_periods (school_id, year_id, start_date, end_date, default_registration_fee, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, 5000, $5, $5) RETURNING id";
// registration_fee is passed as NULL when the demo class carries none of its own.
constexpr const char* kInsertEntry =
    "INSERT INTO summer_course_classrooms (period_id, classroom_id, fee, registration_fee, created_at) "
    "VALUES ($1, $2, $3, $4, $5) RETURNING id";
constexpr const char* kInsertSlot =
    "INSERT INTO summer_course_slots (period_id, summer_classroom_id, course_id, membership_id, day_of_week, start_minute, "
    "end_minute, hourly_rate, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)";
// The demo teacher's summer slots, and his completed summer sessions with their roll call.
constexpr const char* kDemoTeacherSlots =
    "SELECT s.id FROM summer_course_slots s JOIN memberships m ON m.id = s.membership_id JOIN users u ON u.id = m.user_id "
    "WHERE s.period_id = $1 AND u.email = 'enseignant@lauriers.test' ORDER BY s.day_of_week, s.start_minute";
// $9 and $10 fill both the actual arrival and departure and the scheduled start and end, so the
// session matches its slot exactly; $11 stamps created_at, updated_at and completed_at alike.
constexpr const char* kInsertSummerSession =
    "INSERT INTO class_sessions (school_id, academic_year_id, summer_slot_id, membership_id, classroom_id, course_id, "
    "session_date, status, lesson_content, arrival_minute, departure_minute, scheduled_start_minute, "
    "scheduled_end_minute, created_at, updated_at, completed_at) VALUES ($1, $2, $3, $4, $5, $6, $7, 'completed', $8, $9, "
    "$10, $9, $10, $11, $11, $11) RETURNING id";
// registration_id is always NULL here, so each row is tied to the session by student_id only.
constexpr const char* kInsertAttendance =
    "INSERT INTO session_attendances (session_id, student_id, registration_id, status, late_minute, updated_at) "
    "VALUES ($1, $2, NULL, $3, $4, $5)";
// $3 is written to both transaction_id and external_reference, and a NULL $5 keeps the row's
// current local_day through COALESCE.
constexpr const char* kSettle =
    "UPDATE summer_course_payments SET status = $2, transaction_id = $3, external_reference = $3, paid_at = $4, "
    "local_day = COALESCE(CAST($5 AS TEXT), local_day) WHERE id = $1";

// An empty registrationFee becomes a NULL registration_fee on the class entry.
struct DemoClass {
    const char* name;
    std::int64_t fee;
    std::optional<std::int64_t> registrationFee;
};
// classIndex indexes the entries seedDemo actually inserted. day follows the Monday-is-1 numbering
// of seedSummerSessions. start and end are minutes since midnight, so 8 * 60 to 10 * 60 is 480 to
// 600.
struct DemoSlot {
    int classIndex;
    const char* teacher;
    const char* course;
    int day, start, end;
    std::int64_t rate;
};
// phone is stored without its country prefix, which seedDemo adds. source is one of the desk or
// online source names.
struct DemoChild {
    const char *lastname, *firstname, *birth, *parentLast, *parentFirst, *phone;
    int classIndex;
    const char* source;
    std::int64_t paid;          // completed at the desk
    const char* onlineStatus;   // an online payment of 10 000 in that state, or none
};

// Day numbers of calendar dates, for walking back from today.
std::int64_t dayOf(const std::string& iso) {
    // The input must be YYYY-MM-DD, and std::stoi throws on anything else. timegm reads the date
    // as UTC midnight, so the division by 86400 is exact: 1970-01-02 gives day 1.
    std::tm tm{};
    tm.tm_year = std::stoi(iso.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(iso.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(iso.substr(8, 2));
    return static_cast<std::int64_t>(timegm(&tm)) / 86400;
}
// This is the inverse of dayOf, so isoOf(dayOf("2026-07-06")) gives "2026-07-06" again. The
// 16-byte buffer holds the ten characters and the terminator.
std::string isoOf(std::int64_t day) {
    std::time_t t = static_cast<std::time_t>(day * 86400);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// The demo teacher's two latest summer lessons held before today, completed with their roll call (one late
// child, one absent): only once the period has begun, as no session is held before its day.
int seedSummerSessions(store::Connection& db, std::int64_t periodId, std::int64_t schoolId, std::int64_t now) {
    // "Today" is the school's local date, not the UTC date of now.
    auto today = dayOf(core::schoolToday(db, schoolId, now));
    std::vector<std::pair<std::int64_t, SlotRef>> held;  // day, slot
    for (const auto& r : db.query(kDemoTeacherSlots, {periodId}).rows) {
        auto slot = findSlot(db, r.integer(0));
        if (!slot) continue;
        // last is capped at yesterday, so no lesson is held today or later. Before the period
        // begins, last is smaller than first and the slot adds nothing.
        const auto first = dayOf(slot->periodStart), last = std::min(dayOf(slot->periodEnd), today - 1);
        for (auto day = last; day >= first; --day)
            if (((day + 3) % 7 + 7) % 7 + 1 == slot->dayOfWeek) {
                held.push_back({day, *slot});
                break;
            }
    }
    // Lessons from all slots are sorted latest first, and only the two most recent are kept across
    // the teacher's slots.
    std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (held.size() > 2) held.resize(2);
    // classRoster joins only registrations linked to a student, so without this step the new
    // sessions would get no attendance rows.
    linkStudents(db, periodId, now);
    for (const auto& [day, slot] : held) {
        auto id = db.query(kInsertSummerSession,
                           {slot.schoolId, slot.yearId, slot.id, slot.membershipId, slot.classroomId, slot.courseId, isoOf(day),
                            std::string("Révision des notions de l'année et exercices d'application."),
                            std::int64_t{slot.startMinute}, std::int64_t{slot.endMinute}, now})
                      .first()
                      .integer(0);
        // i is the child's position in the roster, which is ordered by name. The second child is
        // late by ten minutes after the slot start (start 480 gives late_minute 490), the third is
        // absent and all others are present.
        int i = 0;
        for (const auto& st : classRoster(db, slot.summerClassroomId)) {
            const char* status = i == 1 ? "late" : i == 2 ? "absent" : "present";
            db.exec(kInsertAttendance, {id, st.studentId, std::string(status),
                                        i == 1 ? store::Param{std::int64_t{slot.startMinute + 10}} : store::Param{nullptr}, now});
            ++i;
        }
    }
    // The count returned is 0, 1 or 2.
    return static_cast<int>(held.size());
}

}  // namespace

void seedDemo(Services& services) {
    // Everything below runs inside one store::inTransaction call on a single leased connection.
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    int count = 0, sessions = 0;
    store::inTransaction(db, [&] {
        auto school = db.one(kSchool);
        auto year = db.one(kYear);
        // When the school or year is missing, or the school is already seeded, count stays 0 and
        // nothing is printed.
        if (!school || !year || db.one(kSeeded, {school->integer(0)})) return;
        auto schoolId = school->integer(0);
        // For example, start_year 2025 gives a period from 2026-07-06 to 2026-08-21.
        auto summerYear = std::to_string(year->integer(1) + 1);
        auto periodId = db.query(kInsertPeriod, {schoolId, year->integer(0), summerYear + "-07-06", summerYear + "-08-21", now})
                            .first()
                            .integer(0);
        const DemoClass classes[] = {{"CM2", 25000, std::nullopt}, {"6e A", 30000, 7500}, {"3e A", 35000, std::nullopt}};
        std::vector<std::int64_t> entries;
        for (const auto& c : classes) {
            auto cl = db.one(kClassroom, {schoolId, std::string(c.name)});
            // A class whose classroom the school lacks gets no entry.
            if (!cl) continue;
            entries.push_back(db.query(kInsertEntry, {periodId, cl->integer(0), c.fee,
                                                      c.registrationFee ? store::Param{*c.registrationFee} : store::Param{nullptr}, now})
                                  .first()
                                  .integer(0));
        }
        // This call comes before the empty check, so the summer period gets its grading period
        // even when no class entry was made.
        syncGradingPeriod(db, periodId);
        if (entries.empty()) return;
        const DemoSlot slots[] = {
            {0, "reine.agossou@lauriers.test", "Mathématiques", 1, 8 * 60, 10 * 60, 2500},
            {0, "enseignant@lauriers.test", "SVT", 3, 8 * 60, 10 * 60, 2000},
            {1, "reine.agossou@lauriers.test", "Mathématiques", 2, 8 * 60, 10 * 60 + 30, 2500},
            {1, "enseignant@lauriers.test", "Physique-Chimie", 4, 9 * 60, 11 * 60, 2000},
            {2, "enseignant@lauriers.test", "Physique-Chimie", 5, 8 * 60, 10 * 60, 2000},
        };
        for (const auto& s : slots) {
            // Slots whose class index has no inserted entry are skipped.
            if (s.classIndex >= static_cast<int>(entries.size())) continue;
            auto t = db.one(kTeacher, {std::string(s.teacher), schoolId});
            auto c = db.one(kCourse, {std::string(s.course)});
            // A teacher without a membership in the school, or a course not found by name, drops
            // only that slot.
            if (!t || !c) continue;
            db.exec(kInsertSlot, {periodId, entries[s.classIndex], c->integer(0), t->integer(0), std::int64_t{s.day},
                                  std::int64_t{s.start}, std::int64_t{s.end}, s.rate, now});
        }
        auto cashier = db.one(kCashier);
        // cashierId stays empty when the cashier account does not exist.
        std::optional<std::int64_t> cashierId = cashier ? std::optional<std::int64_t>(cashier->integer(0)) : std::nullopt;
        const DemoChild children[] = {
            {"Adjovi", "Prince", "2015-03-12", "Adjovi", "Laurent", "0197123401", 0, kOnlineSource, 0, "completed"},
            {"Agbo", "Mariam", "2015-09-02", "Agbo", "Fatou", "0197123402", 0, kDeskSource, 30000, nullptr},
            {"Dossou", "Kévin", "2014-11-20", "Dossou", "Pierre", "0197123403", 0, kOnlineSource, 0, "pending"},
            {"Glèlè", "Léa", "2013-06-15", "Glèlè", "Sylvie", "0197123404", 1, kDeskSource, 20000, nullptr},
            {"Houngbédji", "Armel", "2013-01-30", "Houngbédji", "Marc", "0197123405", 1, kOnlineSource, 0, "failed"},
            {"Kakpo", "Grâce", "2013-08-08", "Kakpo", "Odile", "0197123406", 1, kDeskSource, 37500, nullptr},
            {"Mensah", "Joël", "2010-04-22", "Mensah", "Eric", "0197123407", 2, kDeskSource, 15000, nullptr},
            {"Sossou", "Nadège", "2010-12-01", "Sossou", "Claire", "0197123408", 2, kOnlineSource, 0, nullptr},
        };
        // seq grows only for children actually registered, which spaces their times one hour
        // apart.
        int seq = 0;
        for (const auto& c : children) {
            if (c.classIndex >= static_cast<int>(entries.size())) continue;
            NewRegistration n;
            n.schoolId = schoolId;
            n.periodId = periodId;
            n.summerClassroomId = entries[c.classIndex];
            n.lastname = c.lastname;
            n.firstname = c.firstname;
            n.birthDate = std::string(c.birth);
            n.parentLastname = std::string(c.parentLast);
            n.parentFirstname = std::string(c.parentFirst);
            n.parentPhone = std::string("229") + c.phone;
            n.source = c.source;
            // For the first child, at = now - 259200 + 3600 = now - 255600, which is 71 hours
            // before now.
            auto at = now - 3 * 86400 + (++seq) * 3600;
            auto created = insertRegistration(db, n, at);
            // The lookup is dereferenced unchecked because the registration was inserted just
            // above on the same connection.
            auto reg = *findRegistration(db, created.id);
            // The desk cash payment is recorded as completed, ten minutes after the registration.
            if (c.paid > 0)
                recordPayment(db, reg, c.paid, "cash", "completed", std::string(c.parentFirst) + " " + c.parentLast, std::nullopt,
                              cashierId, std::nullopt, at + 600);
            if (c.onlineStatus) {
                // An online payment of 10 000 always starts out pending, fifteen minutes after the
                // registration, with a checkout reference built from the registration id.
                auto p = recordPayment(db, reg, 10000, "payplus", "pending", std::string(c.parentFirst) + " " + c.parentLast,
                                       std::nullopt, std::nullopt, "demo-checkout-" + std::to_string(created.id), at + 900);
                // A completed payment gets paid_at sixteen minutes after the registration and its
                // local day from paymentDay. A failed one gets NULL for both, so its local_day is
                // left unchanged.
                if (std::string(c.onlineStatus) != "pending")
                    db.exec(kSettle, {p.id, std::string(c.onlineStatus), "PP-DEMO-" + std::to_string(created.id),
                                      std::string(c.onlineStatus) == "completed" ? store::Param{at + 960} : store::Param{nullptr},
                                      std::string(c.onlineStatus) == "completed" ? store::Param{paymentDay(db, schoolId, at + 960)}
                                                                                 : store::Param{nullptr}});
            }
            // count counts registrations made, not payments.
            ++count;
        }
        // Sessions are seeded last so that linkStudents inside this call sees every registration
        // just created.
        sessions = seedSummerSessions(db, periodId, schoolId, now);
    });
    // The message is printed only on the run that actually registered children.
    if (count > 0)
        std::cout << "Cours de vacances de démonstration prêts : " << count << " inscriptions, " << sessions
                  << " séance(s) tenue(s).\n";
}

}  // namespace norbela::summer
