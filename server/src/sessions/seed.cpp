// Demo sessions of the demo teacher (Complexe Scolaire Les Lauriers): slots of today under way and
// to come (relative to the school's today, Monday to Saturday), three weeks of completed sessions
// with their roll call, his extra-session and cancellation requests (pending and decided) and the
// occurrence to come that one of them cancelled.
// Skipped when he already has sessions.
#include <iostream>

#include "common/clock.hpp"
#include "common/time.hpp"
#include "core/schools.hpp"
#include "sessions/internal.hpp"
#include "sessions/sessions.hpp"

namespace norbela::classsessions {
namespace {

// The demo teacher is found by the fixed email and school name; without that membership nothing is
// seeded.
constexpr const char* kTeacher =
    "SELECT m.id, m.school_id FROM memberships m JOIN users u ON u.id = m.user_id JOIN schools s ON s.id = m.school_id "
    "WHERE u.email = $1 AND s.name = $2";
constexpr const char* kHasSessions = "SELECT 1 FROM class_sessions WHERE membership_id = $1";
// Prefers a year in progress, then the latest start year.
constexpr const char* kYear = "SELECT id FROM academic_years ORDER BY in_progress DESC, start_year DESC LIMIT 1";
// Only main slots of one weekday (joint_main_id null), earliest first; the cancellation requests
// below take the first slot of a day.
constexpr const char* kDaySlots =
    "SELECT id, start_minute, end_minute FROM timetable_entries WHERE membership_id = $1 AND academic_year_id = $2 "
    "AND day_of_week = $3 AND deleted_at IS NULL AND joint_main_id IS NULL ORDER BY start_minute, id";
// Distinct class/course pairs from slots without a group, in a fixed order so taught.front() is
// the same pair on each run.
constexpr const char* kTaught =
    "SELECT DISTINCT classroom_id, course_id FROM timetable_entries WHERE membership_id = $1 AND academic_year_id = $2 "
    "AND deleted_at IS NULL AND joint_main_id IS NULL AND group_id IS NULL ORDER BY classroom_id, course_id";
constexpr const char* kCourseName = "SELECT name FROM courses WHERE id = $1";
constexpr const char* kClose =
    "UPDATE class_sessions SET status = 'completed', lesson_content = $2, departure_minute = $3, completed_at = $4, "
    "updated_at = $4 WHERE id = $1";
constexpr const char* kAttend =
    "INSERT INTO session_attendances (session_id, student_id, registration_id, status, late_minute, comment, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, NULL, $6)";
constexpr const char* kExtra =
    "INSERT INTO extra_session_requests (school_id, academic_year_id, membership_id, classroom_id, course_id, type, "
    "proposed_date, start_minute, end_minute, reason, description, status, admin_comment, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, NULL, $11, $12, $13, $13)";
constexpr const char* kCancel =
    "INSERT INTO cancelled_occurrences (school_id, timetable_entry_id, session_date, reason, created_at) "
    "VALUES ($1, $2, $3, $4, $5)";
// $4 fills both timetable_entry_id and main_entry_id, and $9 both timestamps.
constexpr const char* kCancelRequest =
    "INSERT INTO session_cancellation_requests (school_id, academic_year_id, membership_id, timetable_entry_id, "
    "main_entry_id, session_date, reason, description, status, admin_comment, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $4, $5, $6, NULL, $7, $8, $9, $9)";

const char* const kNotions[] = {
    "Les états de la matière : solide, liquide, gazeux. Expériences de changement d'état.",
    "La cellule : observation au microscope, schéma légendé.",
    "Les mélanges homogènes et hétérogènes ; décantation et filtration.",
    "La respiration des êtres vivants ; exercices d'application.",
    "Correction du devoir et révision des notions de la semaine."};

}  // namespace

// Everything runs in one transaction whose body returns false before writing anything when the
// teacher or a year is missing or the teacher already has sessions, so a second run adds nothing;
// the summary prints only on true.
void seedDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    int slotsAdded = 0, completed = 0;
    bool done = store::inTransaction(db, [&] {
        auto t = db.one(kTeacher, {std::string("enseignant@lauriers.test"), std::string("Complexe Scolaire Les Lauriers")});
        auto y = db.one(kYear);
        if (!t || !y || db.one(kHasSessions, {t->integer(0)})) return false;
        const auto membershipId = t->integer(0), schoolId = t->integer(1), yearId = y->integer(0);
        const auto tz = core::schoolTimezone(db, schoolId);
        const auto today = *dayNumber(core::schoolToday(db, schoolId, now));
        // Local minute of the day: the double modulo keeps a negative local seconds value in
        // range, so -60 becomes 86340 and thus minute 1439.
        const int nowMinute = static_cast<int>(((now + timeutil::utcOffset(tz, now)) % 86400 + 86400) % 86400 / 60);
        const int wd = weekday(today);

        // Today (a school day): a slot under way and one to come, in one of his classes that is free then.
        std::vector<std::pair<std::int64_t, std::int64_t>> taught;
        for (const auto& r : db.query(kTaught, {membershipId, yearId}).rows) taught.push_back({r.integer(0), r.integer(1)});
        // Adds a slot today for the first taught pair with no timetable conflict at that time, at
        // a fixed hourly rate of 2500; it refuses empty ranges and any end past 23:59 (minute
        // 1439).
        auto tryAdd = [&](int start, int end) {
            if (end <= start || end > 23 * 60 + 59) return false;
            for (auto [classId, courseId] : taught) {
                pedagogy::NewSlot s;
                s.schoolId = schoolId, s.yearId = yearId, s.classroomId = classId, s.courseId = courseId;
                s.membershipId = membershipId, s.dayOfWeek = wd, s.startMinute = start, s.endMinute = end;
                s.hourlyRate = 2500;
                if (pedagogy::slotConflict(db, s)) continue;
                pedagogy::insertSlot(db, s, std::nullopt, now);
                ++slotsAdded;
                return true;
            }
            return false;
        };
        if (wd <= 6) {
            bool underWay = false, toCome = false;
            for (const auto& r : db.query(kDaySlots, {membershipId, yearId, std::int64_t{wd}}).rows) {
                // Bounds are inclusive, so a slot ending at this very minute still counts as under
                // way.
                underWay |= r.integer(1) <= nowMinute && nowMinute <= r.integer(2);
                toCome |= r.integer(1) > nowMinute;
            }
            int hour = nowMinute / 60;
            // The slot under way starts on the current hour; at 23:xx the min clips it to
            // 23:00–23:59.
            if (!underWay) underWay = tryAdd(hour * 60, std::min(hour * 60 + 60, 23 * 60 + 59));
            // Up to three later hours are tried until one fits; near midnight they fail, e.g. at
            // hour 21 the third try ends at minute 1500 and tryAdd refuses it.
            for (int k = 1; !toCome && k <= 3; ++k) toCome = tryAdd((hour + k) * 60, (hour + k + 1) * 60);
        }

        // Three weeks of completed sessions, today's finished slots included.
        int n = 0;
        // 22 days, from three weeks ago through today.
        for (std::int64_t day = today - 21; day <= today; ++day) {
            auto date = isoDay(day);
            for (const auto& r : db.query(kDaySlots, {membershipId, yearId, std::int64_t{weekday(day)}}).rows) {
                // Today's slots that have not ended yet are not turned into completed sessions.
                if (day == today && r.integer(2) > nowMinute) continue;
                auto slot = pedagogy::findSlot(db, r.integer(0));
                if (!slot) continue;
                NewSession s;
                // n counts sessions made, so arrival cycles through 0, 4 and 8 minutes after the
                // slot's start.
                s.arrival = slot->startMinute + (n % 3) * 4;
                // The timestamp is now moved back by whole days, keeping today's clock time.
                auto held = now - (today - day) * 86400;
                auto [id, made] = insertSession(db, *slot, date, s, held);
                // When insertSession reports no new session, it is neither closed nor given a roll
                // call, and n does not advance.
                if (!made) continue;
                db.exec(kClose, {id, std::string(kNotions[n % 5]), std::int64_t{slot->endMinute}, held});
                int i = 0;
                for (const auto& st : sessionRoster(db, *slot)) {
                    // Mostly present; every seventh student late ten minutes, every eleventh absent.
                    ++i;
                    // Absent is tested first, so a multiple of both 11 and 7 (77) is absent; late
                    // students get the slot's start plus 10 as their late minute.
                    std::string status = (i + n) % 11 == 0 ? "absent" : (i + n) % 7 == 0 ? "late" : "present";
                    db.exec(kAttend, {id, st.studentId, st.registrationId, status,
                                      status == "late" ? store::Param{std::int64_t{slot->startMinute + 10}} : store::Param{nullptr},
                                      held});
                }
                ++n;
                ++completed;
            }
        }

        // Requests of the teacher: an approved make-up lesson on the Saturday of this week, a pending tutorial
        // and a rejected make-up next week; the next occurrence of one of his slots cancelled at his request,
        // another one asked for, and a refused one.
        if (!taught.empty()) {
            auto [classId, courseId] = taught.front();
            auto course = db.one(kCourseName, {courseId});
            // Without a course name the reasons read "de la semaine".
            auto name = course ? course->text(0) : std::string("la semaine");
            // The Saturday of this week: for wd 3 it is today - 2 + 5 = today + 3.
            auto saturday = today - (wd - 1) + 5;
            auto extra = [&](const char* type, std::int64_t day, int start, const std::string& reason, const char* status,
                             std::optional<std::string> comment) {
                // Each request lasts two hours (start + 120) and is stamped now; its description
                // is always null.
                db.exec(kExtra, {schoolId, yearId, membershipId, classId, courseId, std::string(type), isoDay(day),
                                 std::int64_t{start}, std::int64_t{start + 120}, reason, std::string(status),
                                 store::optText(comment), now});
            };
            // Approved 10:00–12:00 this Saturday; pending tutorial 08:00–10:00 and rejected
            // make-up 14:00–16:00 the next Saturday.
            extra("rattrapage", saturday, 10 * 60, "Rattraper le cours de " + name, "approved", "Accordé : salle 12.");
            extra("td", saturday + 7, 8 * 60, "Travaux dirigés avant le devoir de " + name, "pending", std::nullopt);
            extra("rattrapage", saturday + 7, 14 * 60, "Rattraper la séance manquée", "rejected",
                  "La salle est prise ce jour-là.");
        }
        int asked = 0;
        // Walks the next 14 days and, on each with slots, uses the first slot, stopping after
        // three: the first gets an approved request plus the matching cancelled occurrence, the
        // second a pending one, the third a rejected one; fewer days with slots mean fewer
        // requests.
        for (std::int64_t day = today + 1; day <= today + 14 && asked < 3; ++day) {
            auto rows = db.query(kDaySlots, {membershipId, yearId, std::int64_t{weekday(day)}}).rows;
            if (rows.empty()) continue;
            auto slotId = rows.front().integer(0);
            if (asked == 0) {
                db.exec(kCancel, {schoolId, slotId, isoDay(day), std::string("Formation pédagogique"), now});
                db.exec(kCancelRequest, {schoolId, yearId, membershipId, slotId, isoDay(day), std::string("Formation pédagogique"),
                                         std::string("approved"), std::string("Bonne formation."), now});
            } else if (asked == 1) {
                db.exec(kCancelRequest, {schoolId, yearId, membershipId, slotId, isoDay(day), std::string("Rendez-vous médical"),
                                         std::string("pending"), nullptr, now});
            } else {
                db.exec(kCancelRequest, {schoolId, yearId, membershipId, slotId, isoDay(day), std::string("Réunion familiale"),
                                         std::string("rejected"), std::string("Le devoir commun a lieu ce jour-là."), now});
            }
            ++asked;
        }
        return true;
    });
    if (done)
        std::cout << "Séances de démonstration prêtes : " << completed << " séances terminées, " << slotsAdded
                  << " créneau(x) ajouté(s) aujourd'hui.\n";
}

}  // namespace norbela::classsessions
