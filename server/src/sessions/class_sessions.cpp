// The teacher's class session: start (or find again) the session of a slot and date, read it, write
// the times, notions and roll call, the programme items covered, the close, and the offline sessions
// sent by the queue, merged by client id and then by slot and date.
#include <algorithm>
#include <ctime>
#include <map>
#include <set>

#include "common/errors.hpp"
#include "common/time.hpp"
#include "auth/access.hpp"
#include "core/schools.hpp"
#include "pedagogy/programmes/programmes.hpp"
#include "presence/presence.hpp"
#include "sessions/internal.hpp"
#include "staff/teachers.hpp"

namespace norbela::classsessions {
namespace {

// Column order shared with kFindOccurrence and read by sessionFrom by position: 0 id through 12
// summer slot id.
constexpr const char* kFindSession =
    "SELECT id, school_id, academic_year_id, timetable_entry_id, membership_id, classroom_id, session_date, status, "
    "arrival_minute, departure_minute, start_time_locked, lesson_content, summer_slot_id FROM class_sessions WHERE id = $1";
// The occurrence key is the main slot's id and the date: insertSession always stores main.id, so a
// joint course has a single session for all its slots.
constexpr const char* kFindOccurrence =
    "SELECT id, school_id, academic_year_id, timetable_entry_id, membership_id, classroom_id, session_date, status, "
    "arrival_minute, departure_minute, start_time_locked, lesson_content, summer_slot_id FROM class_sessions "
    "WHERE timetable_entry_id = $1 AND session_date = $2";
// The first day of a slot's school year (1 September of its first calendar year, as the grading terms).
constexpr const char* kYearStart = "SELECT start_year FROM academic_years WHERE id = $1";
// Matches a cancellation recorded under the picked slot or under its main slot.
constexpr const char* kCancelled =
    "SELECT 1 FROM cancelled_occurrences WHERE timetable_entry_id IN ($1, $2) AND session_date = $3";
// Creates an open session with empty notes and the slot's scheduled minutes copied at creation;
// $14 fills both timestamps. When the slot and date already have a session nothing is inserted and
// no id comes back, which insertSession treats as a concurrent creation.
constexpr const char* kInsertSession =
    "INSERT INTO class_sessions (school_id, academic_year_id, timetable_entry_id, membership_id, classroom_id, "
    "course_id, session_date, status, lesson_content, arrival_minute, scheduled_start_minute, scheduled_end_minute, "
    "start_time_locked, start_check_status, started_by, start_distance_meters, start_qr_display_id, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, 'in_progress', '', $8, $9, $10, $11, $12, $13, $15, $16, $14, $14) "
    "ON CONFLICT (timetable_entry_id, session_date) DO NOTHING RETURNING id";
// For a summer session timetable_entry_id is null, so the second column carries the summer slot id
// and the answer's timetableId names that slot.
constexpr const char* kSessionAnswer =
    "SELECT s.id, COALESCE(s.timetable_entry_id, s.summer_slot_id), s.classroom_id, s.session_date, s.status, "
    "s.lesson_content, s.arrival_minute, s.departure_minute, s.scheduled_start_minute, s.scheduled_end_minute, "
    "s.start_time_locked, s.course_id, co.name, c.name, c.full_name, s.start_check_status, s.summer_slot_id FROM class_sessions s JOIN courses co ON co.id = s.course_id "
    "JOIN classrooms c ON c.id = s.classroom_id WHERE s.id = $1";
// Case-insensitive name order with the student id last, so equal names keep a stable order.
constexpr const char* kSessionAttendances =
    "SELECT a.id, a.student_id, st.firstname, st.lastname, a.registration_id, a.status, a.late_minute, a.comment "
    "FROM session_attendances a JOIN students st ON st.id = a.student_id WHERE a.session_id = $1 "
    "ORDER BY LOWER(st.lastname), LOWER(st.firstname), st.id";
// Students that already have a row for the session, whatever its status.
constexpr const char* kMarkedStudents = "SELECT student_id FROM session_attendances WHERE session_id = $1";
constexpr const char* kSessionItems = "SELECT item_id FROM session_program_items WHERE session_id = $1 ORDER BY item_id";
// setProgramItems replaces the whole list: delete every row, then insert each id.
constexpr const char* kClearItems = "DELETE FROM session_program_items WHERE session_id = $1";
constexpr const char* kAddItem = "INSERT INTO session_program_items (session_id, item_id) VALUES ($1, $2)";
// Active registrations of the slot's year in the slot's classroom or in the classroom of any live
// slot joined to it; $3 = 0 turns the group filter off, so a slot with no group gets every student
// of those classes.
constexpr const char* kRoster =
    "SELECT st.id, r.id, st.firstname, st.lastname FROM registrations r JOIN students st ON st.id = r.student_id "
    "WHERE r.year_id = $1 AND r.status = 'active' AND r.classroom_id IN (SELECT t.classroom_id FROM timetable_entries t "
    "WHERE t.id = $2 OR (t.joint_main_id = $2 AND t.deleted_at IS NULL)) AND ($3 = 0 OR r.group_id = $3) "
    "ORDER BY LOWER(st.lastname), LOWER(st.firstname), st.id";
// Upsert per session and student: a second mark overwrites the first. late_minute is kept only for
// the late status, falling back to the stored minute when none is sent; the comment is replaced
// only when $7 is 1, meaning the entry carried a comment key.
constexpr const char* kMark =
    "INSERT INTO session_attendances (session_id, student_id, registration_id, status, late_minute, comment, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $8) ON CONFLICT (session_id, student_id) DO UPDATE SET "
    "registration_id = excluded.registration_id, status = excluded.status, "
    "late_minute = CASE WHEN excluded.status = 'late' THEN COALESCE(excluded.late_minute, session_attendances.late_minute) "
    "ELSE NULL END, "
    "comment = CASE WHEN $7 = 1 THEN excluded.comment ELSE session_attendances.comment END, updated_at = excluded.updated_at";
// Every write re-checks that the session is still open, so that a late replay cannot reopen or
// overwrite a closed session.
constexpr const char* kUpdateSession =
    "UPDATE class_sessions SET lesson_content = $2, arrival_minute = $3, departure_minute = $4, status = $5, "
    "completed_at = $6, updated_at = $7 WHERE id = $1 AND status = 'in_progress'";
// Maps a client id from the offline queue to the session it was merged into.
constexpr const char* kClientSession = "SELECT session_id FROM class_session_clients WHERE client_id = $1";
// Used with lockForUpdate to hold the session row until the request ends.
constexpr const char* kLockSession = "SELECT id FROM class_sessions WHERE id = $1";
// Does nothing if the client id is already recorded, so exec returns 0 and syncSessions checks
// which session holds it.
constexpr const char* kAddClient =
    "INSERT INTO class_session_clients (client_id, session_id, created_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING";

// A scan after a start from the desktop records the code on the session, unless the start already
// holds a verified code, was held offline or was made by the staff (those stay as they happened).
constexpr const char* kScanStartCheck =
    "UPDATE class_sessions SET start_check_status = $2, start_distance_meters = $3, start_qr_display_id = $4, "
    "updated_at = $5 WHERE id = $1 AND status = 'in_progress' AND start_qr_display_id IS NULL "
    "AND start_check_status IN ('not_checked', 'in_zone', 'out_of_zone', 'gps_unavailable')";
// No status condition: it runs right after saveEdit has just closed the session.
constexpr const char* kEndCheck =
    "UPDATE class_sessions SET end_check_status = $2, end_distance_meters = $3, end_qr_display_id = $4 WHERE id = $1";

// Conflict message for every write refused because the session is no longer in progress.
const char* const kClosed = "Cette séance est terminée : elle ne peut plus être modifiée.";

// Reads a row of kFindSession or kFindOccurrence by column position; null arrival or departure
// stays unset.
SessionRef sessionFrom(const store::Row& r) {
    SessionRef s;
    s.id = r.integer(0);
    s.schoolId = r.integer(1);
    s.yearId = r.integer(2);
    s.slotId = r.integer(3);
    s.membershipId = r.integer(4);
    s.classroomId = r.integer(5);
    s.date = r.text(6);
    s.status = r.text(7);
    if (auto a = r.optInteger(8)) s.arrival = static_cast<int>(*a);
    if (auto d = r.optInteger(9)) s.departure = static_cast<int>(*d);
    s.locked = r.boolean(10);
    s.lessonContent = r.text(11);
    s.summerSlotId = r.integer(12);
    return s;
}

// A stored minute count as clock text, or JSON null when unset.
json::value clockOrNull(std::optional<std::int64_t> minutes) {
    return minutes ? json::value(pedagogy::clockText(static_cast<int>(*minutes))) : json::value(nullptr);
}

// The session named by the route's id parameter, or notFound.
SessionRef requireSession(http::Context& ctx) {
    auto s = findSession(ctx.db, ctx.idParam("id"));
    if (!s) throw notFound("Séance introuvable.");
    return *s;
}

// A missing id is an unprocessable error naming the field; an unknown id is notFound.
pedagogy::SlotRef requireSlot(store::Connection& db, std::optional<std::int64_t> id) {
    if (!id) throw unprocessable("Choisissez le créneau de la séance.", "timetableId");
    auto slot = pedagogy::findSlot(db, *id);
    if (!slot) throw notFound("Créneau introuvable.");
    return *slot;
}

// Roster students with no attendance row yet; e.g. roster 1, 2, 3 with only 2 marked gives [1, 3].
// Marks of students no longer on the roster are ignored.
std::vector<std::int64_t> unmarked(store::Connection& db, const SessionRef& s) {
    std::set<std::int64_t> marked;
    for (const auto& r : db.query(kMarkedStudents, {s.id}).rows) marked.insert(r.integer(0));
    std::vector<std::int64_t> out;
    for (const auto& st : rosterOf(db, s))
        if (!marked.count(st.studentId)) out.push_back(st.studentId);
    return out;
}

// The times and notes of a session after a write, and whether it closes it.
struct Edit {
    // These hold the full values to store, not a diff: every writer starts from the session's
    // current values and changes only what the body gives.
    std::string lessonContent;
    std::optional<int> arrival, departure;
    // true moves the session to completed and stamps completed_at; false leaves it in progress
    // with completed_at null.
    bool complete = false;
};

// Writes the notes, both times and the status at once; the in_progress condition makes a session
// closed meanwhile affect zero rows, reported as kClosed.
void saveEdit(store::Connection& db, const SessionRef& s, const Edit& e, std::int64_t now) {
    // An unset time is bound as null so the column is cleared.
    auto opt = [](std::optional<int> v) { return v ? store::Param{std::int64_t{*v}} : store::Param{nullptr}; };
    auto n = db.exec(kUpdateSession, {s.id, e.lessonContent, opt(e.arrival), opt(e.departure),
                                      std::string(e.complete ? "completed" : "in_progress"),
                                      e.complete ? store::Param{now} : store::Param{nullptr}, now});
    if (n != 1) throw conflict(kClosed);
}

// A locked arrival (set by a scan or by the staff) keeps its value; sending it unchanged is allowed.
void requireArrivalKept(const SessionRef& s, std::optional<int> arrival) {
    // Optional comparison: a locked arrival of 08:05 accepts 08:05 again but refuses any other
    // time, and refuses clearing it.
    if (s.locked && arrival != s.arrival)
        throw conflict("L'heure d'arrivée a été enregistrée au démarrage de la séance : elle ne peut plus être modifiée.");
}

// strict is the close from the app; the non-strict form used by offline sync only keeps the two
// times in order.
void requireClosable(const Edit& e, bool strict, std::size_t unmarkedCount) {
    // Runs in both modes; equal arrival and departure pass.
    if (e.arrival && e.departure && *e.departure < *e.arrival)
        throw unprocessable("L'heure de départ doit être après l'heure d'arrivée.", "teacherDepartureTime");
    if (!strict) return;
    if (json::trim(e.lessonContent).empty())
        throw unprocessable("Décrivez les notions abordées avant de terminer la séance.", "lessonContent");
    // The error points at the departure when only the departure is missing, else at the arrival.
    if (!e.arrival || !e.departure)
        throw unprocessable("Renseignez l'heure d'arrivée et l'heure de départ avant de terminer la séance.",
                            e.arrival ? "teacherDepartureTime" : "teacherArrivalTime");
    // e.g. 2 unmarked students give "(2 non marqués)", a single one the singular.
    if (unmarkedCount > 0)
        throw unprocessable("Marquez la présence de tous les élèves avant de terminer la séance (" +
                                std::to_string(unmarkedCount) + " non marqué" + (unmarkedCount > 1 ? "s" : "") + ").",
                            "attendances");
}

// A time field of a body: absent keeps `current`, null clears it, a text is read.
std::optional<int> timeField(const json::object& b, const char* field, std::optional<int> current, const std::string& date) {
    auto it = b.find(field);
    // Absent: the current value is kept.
    if (it == b.end()) return current;
    if (it->value().is_null()) return std::nullopt;
    // A number or other non-text value is a bad request, not a validation error.
    if (!it->value().is_string()) throw badRequest(std::string("Le champ « ") + field + " » doit être un texte.", field);
    auto text = json::trim(it->value().as_string());
    // Blank text after trimming clears the time, as null does.
    if (text.empty()) return std::nullopt;
    // A full date-time must be on the session's own date.
    return readDateTime(text, date, field);
}

// Minutes since midnight at `now` on the school's clock.
int schoolMinute(store::Connection& db, std::int64_t schoolId, std::int64_t now) {
    // Shift now by the zone's offset at that instant, then take the seconds into the local day;
    // the double modulo keeps a negative local time in range. Example: 3720 seconds past local
    // midnight give minute 62.
    auto local = now + timeutil::utcOffset(core::schoolTimezone(db, schoolId), now);
    return static_cast<int>(((local % 86400) + 86400) % 86400 / 60);
}

// Null for an unset value, so the column is stored as null.
store::Param optParam(std::optional<std::int64_t> v) { return v ? store::Param{*v} : store::Param{nullptr}; }

// An absent status gives nullopt, which callers treat as not closing; any value other than the two
// is refused.
std::optional<std::string> statusField(const json::object& b) {
    auto status = json::optString(b, "status");
    if (status && *status != "completed" && *status != "in_progress")
        throw unprocessable("Statut de séance invalide : en cours (in_progress) ou terminée (completed).", "status");
    return status;
}

}  // namespace

// ---- shared pieces ----

std::optional<std::int64_t> dayNumber(const std::string& t) {
    // Strict YYYY-MM-DD only: "2024-3-04" or "2024/03/04" give nullopt.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    int y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(5, 2)), d = std::stoi(t.substr(8, 2));
    // Years before 1970 are refused, so day numbers are never negative.
    if (y < 1970 || m < 1 || m > 12 || d < 1) return std::nullopt;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Day range per month, with February 29 only in leap years: 2024-02-29 passes, 2023-02-29 and
    // 2100-02-29 do not.
    if (d > days[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    // timegm reads the fields as UTC, so the result counts whole days since 1970-01-01 with no
    // zone shift; 1970-01-02 gives 1.
    return static_cast<std::int64_t>(timegm(&tm)) / 86400;
}

std::string isoDay(std::int64_t day) {
    // Inverse of dayNumber, also in UTC so no time zone can move the date; day 1 gives
    // "1970-01-02".
    std::time_t t = static_cast<std::time_t>(day * 86400);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Monday 1 to Sunday 7: day 0, 1970-01-01, was a Thursday and gives (0+3)%7+1 = 4, while day 4
// gives 1. The second modulo keeps negative days in range.
int weekday(std::int64_t day) { return static_cast<int>(((day + 3) % 7 + 7) % 7) + 1; }

// Tells a missing date apart from a malformed one in the error message.
std::int64_t requireDate(const std::optional<std::string>& text, const std::string& field) {
    if (!text || text->empty()) throw unprocessable("La date de la séance est obligatoire (AAAA-MM-JJ).", field);
    auto d = dayNumber(*text);
    if (!d) throw unprocessable("Date invalide (format AAAA-MM-JJ).", field);
    return *d;
}

// Accepts "HH:MM" or "<sessionDate>THH:MM"; a prefix with any other date is refused so a time
// cannot slip onto another day.
int readDateTime(const std::string& text, const std::string& sessionDate, const std::string& field) {
    std::string time = text;
    if (auto t = text.find('T'); t != std::string::npos) {
        if (text.substr(0, t) != sessionDate)
            throw unprocessable("L'heure doit être donnée pour le jour de la séance (" + sessionDate + ").", field);
        time = text.substr(t + 1);
    }
    auto minutes = pedagogy::parseClock(time);
    // parseClock is the only range check; its message states 00:00 to 23:59.
    if (!minutes) throw unprocessable("Heure invalide (format HH:MM, de 00:00 à 23:59).", field);
    return *minutes;
}

// Form used in answers: the session date, "T", the clock text and ":00" seconds.
std::string localDateTime(const std::string& date, int minutes) { return date + "T" + pedagogy::clockText(minutes) + ":00"; }

// Null when the minute is unset, else the local date-time on the session date.
json::value dateTimeOrNull(const std::string& date, std::optional<std::int64_t> minutes) {
    return minutes ? json::value(localDateTime(date, static_cast<int>(*minutes))) : json::value(nullptr);
}

// Whole hours come out as integers, else two decimals rounded half up: 90 gives 1.5, 100 gives
// (10000+30)/60 = 167 then 1.67, 120 gives 2.
json::value hours(std::int64_t minutes) {
    return minutes % 60 == 0 ? json::value(minutes / 60)
                             : json::value(static_cast<double>((minutes * 100 + 30) / 60) / 100.0);
}

// A slot of a joint course resolves to its main slot; a slot that is not joint, or whose main slot
// can no longer be found, gives the slot itself.
pedagogy::SlotRef mainSlot(store::Connection& db, const pedagogy::SlotRef& slot) {
    if (!slot.jointMainId) return slot;
    auto main = pedagogy::findSlot(db, *slot.jointMainId);
    return main ? *main : slot;
}

void requireOwnSlot(http::Context& ctx, const pedagogy::SlotRef& slot) {
    // Throws when the caller has no teacher role in the slot's school; admins then pass, other
    // teachers only for their own slot.
    auto a = access::requireSchoolRoles(ctx, slot.schoolId, access::TeacherRoles);
    if (!a.admin && a.membershipId != slot.membershipId) throw forbidden("Ce créneau ne vous est pas attribué.");
}

void requireOwnSession(http::Context& ctx, const SessionRef& s) {
    // Sessions carry the main slot's membership, so for a joint course this is the main slot's
    // teacher, unless the caller is an admin.
    auto a = access::requireSchoolRoles(ctx, s.schoolId, access::TeacherRoles);
    if (!a.admin && a.membershipId != s.membershipId) throw forbidden("Cette séance ne vous est pas attribuée.");
}

std::optional<SessionRef> findSession(store::Connection& db, std::int64_t id) {
    auto r = db.one(kFindSession, {id});
    return r ? std::optional(sessionFrom(*r)) : std::nullopt;
}

// Keyed on the main slot id, as the session was stored (see kFindOccurrence).
std::optional<SessionRef> findOccurrence(store::Connection& db, std::int64_t mainSlotId, const std::string& date) {
    auto r = db.one(kFindOccurrence, {mainSlotId, date});
    return r ? std::optional(sessionFrom(*r)) : std::nullopt;
}

bool occurrenceCancelled(store::Connection& db, std::int64_t slotId, std::int64_t mainSlotId, const std::string& date) {
    // True when either id has a cancelled occurrence on that date.
    return db.one(kCancelled, {slotId, mainSlotId, date}).has_value();
}

// heldOffline skips only the withdrawn-slot check, so a lesson held on a device before its slot
// was withdrawn can still be recorded.
void requireStartable(store::Connection& db, const pedagogy::SlotRef& slot, const pedagogy::SlotRef& main,
                      std::int64_t day, std::int64_t now, bool heldOffline) {
    if (!heldOffline && (slot.deleted || main.deleted)) throw conflict("Ce créneau a été retiré de l'emploi du temps.");
    // The weekday is compared with the main slot's day.
    if (weekday(day) != main.dayOfWeek)
        throw unprocessable("Ce créneau a lieu le " + json::lower(pedagogy::dayLabel(main.dayOfWeek)) +
                                " : la date choisie tombe un autre jour.", "sessionDate");
    auto today = dayNumber(core::schoolToday(db, main.schoolId, now));
    // A future date is refused; today and past dates pass.
    if (today && day > *today) throw unprocessable("Une séance ne peut pas être démarrée avant son jour.", "sessionDate");
    // Late records (offline for days) are welcome, but not before the slot's school year began.
    if (auto year = db.one(kYearStart, {main.yearId})) {
        // e.g. start_year 2024 gives 2024-09-01 and any earlier date is refused; if the year row
        // is missing the check is skipped.
        auto first = dayNumber(std::to_string(year->integer(0)) + "-09-01");
        if (first && day < *first)
            throw unprocessable("Cette date précède la rentrée de l'année scolaire du créneau (01/09/" +
                                    std::to_string(year->integer(0)) + ").",
                                "sessionDate");
    }
    // Checked last, after the date rules, so a cancelled occurrence only reports itself for an
    // otherwise valid date.
    if (occurrenceCancelled(db, slot.id, main.id, isoDay(day)))
        throw conflict("Cette séance a été annulée : elle ne peut pas être démarrée.");
}

// Returns the session id and whether this call created it.
std::pair<std::int64_t, bool> insertSession(store::Connection& db, const pedagogy::SlotRef& main, const std::string& date,
                                            const NewSession& n, std::int64_t now) {
    auto made = db.query(kInsertSession,
                         {main.schoolId, main.yearId, main.id, main.membershipId, main.classroomId, main.courseId, date,
                          n.arrival ? store::Param{std::int64_t{*n.arrival}} : store::Param{nullptr},
                          std::int64_t{main.startMinute}, std::int64_t{main.endMinute}, std::int64_t{n.locked},
                          n.checkStatus, n.startedBy ? store::Param{*n.startedBy} : store::Param{nullptr}, now,
                          n.distanceMeters ? store::Param{*n.distanceMeters} : store::Param{nullptr},
                          n.qrDisplayId ? store::Param{*n.qrDisplayId} : store::Param{nullptr}});
    // A returned row means this insert created the session.
    if (!made.empty()) return {made.first().integer(0), true};
    // Another request created the same occurrence between the checks and the insert; its session
    // is reused.
    auto existing = findOccurrence(db, main.id, date);
    if (!existing) throw conflict("La séance n'a pas pu être créée : réessayez.");
    return {existing->id, false};
}

// Summer sessions read the summer classroom's roster; others read the roster of the stored slot,
// which is the main slot. A slot that cannot be found gives an empty roster.
std::vector<RosterStudent> rosterOf(store::Connection& db, const SessionRef& s) {
    std::vector<RosterStudent> out;
    if (s.summerSlotId) {
        if (auto slot = summer::findSlot(db, s.summerSlotId))
            for (const auto& st : summer::classRoster(db, slot->summerClassroomId))
                out.push_back({st.studentId, 0, st.firstname, st.lastname});  // no school-year registration
        return out;
    }
    if (auto slot = pedagogy::findSlot(db, s.slotId)) out = sessionRoster(db, *slot);
    return out;
}

std::vector<RosterStudent> sessionRoster(store::Connection& db, const pedagogy::SlotRef& main) {
    std::vector<RosterStudent> out;
    // groupId 0 turns the group filter off in kRoster.
    for (const auto& r : db.query(kRoster, {main.yearId, main.id, main.groupId.value_or(0)}).rows)
        out.push_back({r.integer(0), r.integer(1), r.text(2), r.text(3)});
    return out;
}

// Full session answer: the header row, attendances in name order and the sorted programme item
// ids; teacher times are local date-times on the session date.
json::object sessionJson(store::Connection& db, std::int64_t sessionId) {
    auto r = db.one(kSessionAnswer, {sessionId});
    if (!r) throw notFound("Séance introuvable.");
    auto date = r->text(3);
    json::array attendances;
    for (const auto& a : db.query(kSessionAttendances, {sessionId}).rows)
        attendances.push_back(json::object{
            {"id", json::id(a.integer(0))},
            {"studentId", json::id(a.integer(1))},
            {"student", json::object{{"id", json::id(a.integer(1))}, {"firstname", a.text(2)}, {"lastname", a.text(3)}}},
            {"registrationId", a.isNull(4) ? json::value(nullptr) : json::id(a.integer(4))},
            {"status", a.text(5)},
            {"lateArrivalTime", clockOrNull(a.optInteger(6))},
            {"comment", json::textOrNull(a.optText(7))}});
    json::array items;
    for (const auto& i : db.query(kSessionItems, {sessionId}).rows) items.push_back(json::id(i.integer(0)));
    // The start check's raw status and its label are both returned.
    auto check = r->text(15);
    return json::object{
        {"id", json::id(r->integer(0))},
        {"timetableId", json::id(r->integer(1))},
        {"classroomId", json::id(r->integer(2))},
        {"sessionDate", date},
        {"status", r->text(4)},
        {"lessonContent", r->text(5)},
        {"teacherArrivalTime", dateTimeOrNull(date, r->optInteger(6))},
        {"teacherDepartureTime", dateTimeOrNull(date, r->optInteger(7))},
        {"scheduledStartTime", pedagogy::clockText(static_cast<int>(r->integer(8)))},
        {"scheduledEndTime", pedagogy::clockText(static_cast<int>(r->integer(9)))},
        {"startTimeLocked", r->boolean(10)},
        {"startCheckStatus", check},
        {"startCheckLabel", presence::checkLabel(check)},
        {"course", json::object{{"id", json::id(r->integer(11))}, {"name", r->text(12)}}},
        {"classroom", json::object{{"id", json::id(r->integer(2))}, {"name", r->text(13)}, {"fullName", r->text(14)}}},
        {"attendances", std::move(attendances)},
        {"programItemIds", std::move(items)},
        {"summerCourse", !r->isNull(16)}};
}

// Validates each entry and upserts it with kMark; entries are written one by one in list order, so
// a later bad entry throws after earlier ones were executed.
void markAttendances(store::Connection& db, const SessionRef& s, const json::array& list, bool lenient, std::int64_t now) {
    // The summer roster gives registration 0, written as a null registration.
    std::map<std::int64_t, std::int64_t> roster;  // student -> registration (0: none, a summer session)
    for (const auto& st : rosterOf(db, s)) roster[st.studentId] = st.registrationId;
    for (const auto& v : list) {
        if (!v.is_object()) throw badRequest("Chaque présence doit être un objet.", "attendances");
        const auto& a = v.as_object();
        auto student = json::optInteger(a, "studentId");
        if (!student) throw unprocessable("Chaque présence doit nommer l'élève (studentId).", "attendances");
        // A missing status is treated as invalid.
        auto status = json::optString(a, "status").value_or("");
        if (status != "present" && status != "absent" && status != "late")
            throw unprocessable("Statut de présence invalide : présent (present), absent (absent) ou retard (late).",
                                "attendances");
        std::optional<int> late;
        // The late time is read only with the late status; for other statuses it is ignored and
        // kMark clears the stored minute.
        if (auto t = json::optString(a, "lateArrivalTime"); t && !t->empty() && status == "late") {
            auto minutes = pedagogy::parseClock(*t);
            if (!minutes) throw unprocessable("Heure d'arrivée de l'élève invalide (format HH:MM).", "attendances");
            late = *minutes;
        }
        // Format checks come before the roster check, so even lenient mode rejects a malformed
        // entry; lenient only skips students not on the roster.
        auto it = roster.find(*student);
        if (it == roster.end()) {
            if (lenient) continue;
            throw unprocessable("Cet élève ne fait pas partie de la classe de cette séance.", "attendances");
        }
        // Key presence decides whether the comment is replaced; a present but empty or null
        // comment clears it, an absent one keeps it.
        bool commentGiven = a.contains("comment");
        auto comment = json::optString(a, "comment");
        if (comment && comment->empty()) comment.reset();
        db.exec(kMark, {s.id, *student, it->second ? store::Param{it->second} : store::Param{nullptr}, status, late ? store::Param{std::int64_t{*late}} : store::Param{nullptr},
                        store::optText(comment), std::int64_t{commentGiven}, now});
    }
}

// ---- handlers ----

http::Response startSession(http::Context& ctx) {
    const auto& b = ctx.body();
    // Summer slots take their own start flow.
    if (summerRequested(b)) return startSummerSession(ctx);
    auto slot = requireSlot(ctx.db, json::optInteger(b, "timetableId"));
    requireOwnSlot(ctx, slot);
    auto day = requireDate(json::optString(b, "sessionDate"), "sessionDate");
    // The occurrence is looked up and created under the main slot.
    auto main = mainSlot(ctx.db, slot);
    // The session of that slot and date, whoever started it and whatever its state.
    if (auto existing = findOccurrence(ctx.db, main.id, isoDay(day))) return http::ok(sessionJson(ctx.db, existing->id));
    // Reached only when no session exists yet; an existing one was returned above even if its slot
    // has since been withdrawn or cancelled.
    requireStartable(ctx.db, slot, main, day, ctx.now);
    // The position check flags a doubtful start; it never refuses one (nor does a missing scan).
    auto check = presence::checkPosition(presence::loadSettings(ctx.db, main.schoolId), presence::readPosition(b), false);
    // A start without a scan leaves the arrival unset and unlocked, so the teacher may write it
    // later.
    NewSession n;
    n.checkStatus = check.status;
    n.distanceMeters = check.distanceMeters;
    auto [id, made] = insertSession(ctx.db, main, isoDay(day), n, ctx.now);
    // 201 when this call created the session, 200 when a concurrent request did.
    return made ? http::created(sessionJson(ctx.db, id)) : http::ok(sessionJson(ctx.db, id));
}

// The teacher's phone scans the code shown by a screen of the school to start or close the lesson of
// one of his slots today. The code must verify for the slot's school (422 with the refusal otherwise);
// the check (code, position) and the screen are stored with the start or the close.
http::Response scanSession(http::Context& ctx) {
    const auto& b = ctx.body();
    // Action, slot, ownership and date are checked before any scan verification.
    auto action = json::optString(b, "action").value_or("");
    if (action != "start" && action != "close")
        throw unprocessable("Action de scan invalide : démarrer (start) ou terminer (close) la séance.", "action");
    auto slot = requireSlot(ctx.db, json::optInteger(b, "timetableId"));
    requireOwnSlot(ctx, slot);
    auto day = requireDate(json::optString(b, "sessionDate"), "sessionDate");
    auto date = isoDay(day);
    auto main = mainSlot(ctx.db, slot);
    // The code proves the teacher is on site now: it only starts or closes a session of today.
    if (date != core::schoolToday(ctx.db, main.schoolId, ctx.now))
        throw unprocessable("Le QR code ne sert qu'à démarrer ou terminer une séance du jour.", "sessionDate");
    auto position = presence::readPosition(b);
    // Trimmed first, so a blank scan is refused as missing.
    auto payload = json::trim(json::optString(b, "payload").value_or(""));
    if (payload.empty()) throw unprocessable("Scannez le QR code affiché dans l'établissement.", "payload");
    // Verified for the main slot's school with the service's JWT key; the screen's device id is
    // kept with the session.
    auto scan = presence::verifyScan(ctx.db, ctx.services.jwtKey, main.schoolId, payload, ctx.now);
    if (!scan.ok) throw unprocessable(scan.refusal, "payload");
    auto check = presence::checkPosition(presence::loadSettings(ctx.db, main.schoolId), position, true);
    // The current minute on the school's clock: the arrival of a new session, or the departure of
    // a close when none was written.
    auto minute = schoolMinute(ctx.db, main.schoolId, ctx.now);

    if (action == "start") {
        // An existing session only gets its start check recorded through kScanStartCheck; its
        // arrival is left alone.
        if (auto existing = findOccurrence(ctx.db, main.id, date)) {
            ctx.db.exec(kScanStartCheck, {existing->id, check.status, optParam(check.distanceMeters), scan.deviceId, ctx.now});
            return http::ok(sessionJson(ctx.db, existing->id));
        }
        // Same start rules as startSession, without the offline exception.
        requireStartable(ctx.db, slot, main, day, ctx.now);
        NewSession n;
        // The scan minute is locked as arrival, so requireArrivalKept refuses later changes.
        n.arrival = minute;
        n.locked = true;
        n.checkStatus = check.status;
        n.distanceMeters = check.distanceMeters;
        n.qrDisplayId = scan.deviceId;
        auto [id, made] = insertSession(ctx.db, main, date, n, ctx.now);
        return made ? http::created(sessionJson(ctx.db, id)) : http::ok(sessionJson(ctx.db, id));
    }
    // Close: the occurrence must already exist and still be in progress.
    auto s = findOccurrence(ctx.db, main.id, date);
    if (!s) throw conflict("Cette séance n'a pas été démarrée : elle ne peut pas être terminée.");
    // Ownership is checked against the session, which carries the main slot's membership, not only
    // against the picked slot.
    requireOwnSession(ctx, *s);
    if (s->status != "in_progress") throw conflict(kClosed);
    // The same rules as the close from the session's screen; the scan gives the departure when none
    // was written.
    Edit e{s->lessonContent, s->arrival, s->departure ? s->departure : std::optional<int>(minute), true};
    requireClosable(e, true, unmarked(ctx.db, *s).size());
    saveEdit(ctx.db, *s, e, ctx.now);
    // Written after saveEdit, whose in_progress guard has already refused a concurrent close.
    ctx.db.exec(kEndCheck, {s->id, check.status, optParam(check.distanceMeters), scan.deviceId});
    return http::ok(sessionJson(ctx.db, s->id));
}

http::Response readSession(http::Context& ctx) {
    auto s = requireSession(ctx);
    // The teacher of the session, or the school's session follow-up staff.
    auto a = access::requireSchoolRoles(ctx, s.schoolId, access::TeacherRoles | access::SessionFollowUpRoles);
    // Admins and follow-up staff read any session of the school; other teachers only their own.
    if (!a.admin && !(a.roles & access::SessionFollowUpRoles) && a.membershipId != s.membershipId)
        throw forbidden("Cette séance ne vous est pas attribuée.");
    return http::ok(sessionJson(ctx.db, s.id));
}

http::Response updateSession(http::Context& ctx) {
    auto s = requireSession(ctx);
    requireOwnSession(ctx, s);
    const auto& b = ctx.body();
    // Ownership is checked first, then the state, so a stranger gets forbidden rather than the
    // closed message.
    if (s.status != "in_progress") throw conflict(kClosed);
    // Starts from the stored values, so any field the body omits stays as it is.
    Edit e{s.lessonContent, s.arrival, s.departure, false};
    if (auto it = b.find("lessonContent"); it != b.end())
        e.lessonContent = it->value().is_null() ? std::string() : json::optString(b, "lessonContent").value_or("");
    e.arrival = timeField(b, "teacherArrivalTime", s.arrival, s.date);
    // Checked before the departure is read, so a locked-arrival error comes first.
    requireArrivalKept(s, e.arrival);
    e.departure = timeField(b, "teacherDepartureTime", s.departure, s.date);
    // Only "completed" closes; "in_progress" or no status keeps the session open.
    e.complete = statusField(b) == std::optional<std::string>("completed");
    // Closing applies the strict rules with the current count of unmarked students.
    if (e.complete) requireClosable(e, true, unmarked(ctx.db, s).size());
    saveEdit(ctx.db, s, e, ctx.now);
    return http::ok(sessionJson(ctx.db, s.id));
}

http::Response updateAttendances(http::Context& ctx) {
    auto s = requireSession(ctx);
    requireOwnSession(ctx, s);
    const auto& b = ctx.body();
    auto it = b.find("attendances");
    // A shape error (400) is reported before the closed state (409).
    if (it == b.end() || !it->value().is_array())
        throw badRequest("Le champ « attendances » doit être une liste.", "attendances");
    if (s.status != "in_progress") throw conflict(kClosed);
    // Strict mode: a student outside the roster is refused.
    markAttendances(ctx.db, s, it->value().as_array(), false, ctx.now);
    return http::ok(sessionJson(ctx.db, s.id));
}

http::Response setProgramItems(http::Context& ctx) {
    auto s = requireSession(ctx);
    requireOwnSession(ctx, s);
    auto ids = staff::readIdList(ctx.body(), "itemIds");
    if (s.status != "in_progress") throw conflict(kClosed);
    // Duplicate ids are dropped and the set keeps them sorted.
    std::set<std::int64_t> unique(ids.begin(), ids.end());
    // Called before the delete, so a refusal there leaves the stored items as they were.
    auto program = pedagogy::programmes::requireSessionItems(ctx.db, s.id, {unique.begin(), unique.end()});
    // The whole list is replaced: items not sent are removed.
    ctx.db.exec(kClearItems, {s.id});
    for (auto id : unique) ctx.db.exec(kAddItem, {s.id, id});
    // The programme the items belong to, with its figures after this change (an empty list: the
    // programme of the session's class, when it has one).
    if (!program) program = pedagogy::programmes::sessionProgram(ctx.db, s.id);
    if (program) return http::ok(pedagogy::programmes::programJson(ctx.db, *program));
    // No programme: the answer carries only the session id and an empty list.
    return http::ok(json::object{{"sessionId", json::id(s.id)}, {"itemIds", json::array{}}});
}

// Offline sessions. Each record is found again by its client id, else by its slot and date, else
// created; then merged: what the record leaves out stays, a locked arrival stays, attendances are
// merged per student, a closed session is never reopened. The queue gives a fresh idempotency key at
// every change of the record, so the dedup rests on the client id and the occurrence, not on the key.
http::Response syncSessions(http::Context& ctx) {
    const auto& b = ctx.body();
    auto it = b.find("sessions");
    if (it == b.end() || !it->value().is_array()) throw badRequest("Le champ « sessions » doit être une liste.", "sessions");
    // At most 50 records per request.
    if (it->value().as_array().size() > 50) throw unprocessable("Trop de séances dans un envoi (50 au plus).", "sessions");
    json::array out;
    for (const auto& v : it->value().as_array()) {
        if (!v.is_object()) throw badRequest("Chaque séance doit être un objet.", "sessions");
        const auto& rec = v.as_object();
        auto clientId = json::optString(rec, "clientId").value_or("");
        // A client id of 1 to 100 characters is required on each record.
        if (clientId.empty() || clientId.size() > 100)
            throw unprocessable("Chaque séance hors-ligne doit porter son identifiant client (clientId).", "clientId");
        // The record's occurrence: a slot of the timetable (a joint course's main slot), or a summer slot.
        std::optional<pedagogy::SlotRef> slot, main;
        std::optional<summer::SlotRef> summerSlot;
        if (summerRequested(rec)) {
            summerSlot = requireOwnSummerSlot(ctx, json::optInteger(rec, "timetableId"));
        } else {
            slot = requireSlot(ctx.db, json::optInteger(rec, "timetableId"));
            requireOwnSlot(ctx, *slot);
        }
        auto day = requireDate(json::optString(rec, "sessionDate"), "sessionDate");
        auto date = isoDay(day);
        if (slot) main = mainSlot(ctx.db, *slot);
        auto status = statusField(rec);
        std::optional<SessionRef> s;
        bool known = false;
        // A recorded client id ties the record to that session; its slot and date must not have
        // changed since the first send.
        if (auto c = ctx.db.one(kClientSession, {clientId})) {
            s = findSession(ctx.db, c->integer(0));
            known = true;
            // Summer records compare the summer slot, others the main slot the session was stored
            // under.
            const bool sameSlot = s && (summerSlot ? s->summerSlotId == summerSlot->id : s->slotId == main->id);
            if (s && (!sameSlot || s->date != date))
                throw unprocessable("Cette séance hors-ligne porte un autre créneau ou une autre date que lors de son "
                                    "premier envoi.", "clientId");
        }
        // Not known by client id: the occurrence itself is looked up, so two devices recording the
        // same lesson merge into one session.
        if (!s) s = summerSlot ? findSummerOccurrence(ctx.db, summerSlot->id, date) : findOccurrence(ctx.db, main->id, date);
        if (!s) {
            NewSession n;
            // Created with no arrival and the offline_unverified check status, which
            // kScanStartCheck leaves as it is.
            n.checkStatus = "offline_unverified";
            std::int64_t id = 0;
            if (summerSlot) {
                requireSummerStartable(ctx.db, *summerSlot, day, ctx.now);
                // .first: whether this call made it changes nothing, the merge below is the same
                // either way.
                id = insertSummerSession(ctx.db, *summerSlot, date, n, ctx.now).first;
            } else {
                requireStartable(ctx.db, *slot, *main, day, ctx.now, true);
                id = insertSession(ctx.db, *main, date, n, ctx.now).first;
            }
            s = findSession(ctx.db, id);
        }
        // Held until the end: another version of the same record, or another device, that closed the
        // session meanwhile (on PostgreSQL requests run side by side) is seen now, not when the update
        // re-checks the state. That version may also have named the session with this client id: it is
        // then known, as for a replay.
        ctx.db.lockForUpdate(kLockSession, {s->id});
        // Re-read after taking the lock so the status and values used below are current.
        s = findSession(ctx.db, s->id);
        // Zero rows: the client id was already recorded, perhaps by a concurrent version of this
        // record; if it points at this session the record counts as known.
        if (ctx.db.exec(kAddClient, {clientId, s->id, ctx.now}) == 0 && !known)
            if (auto c = ctx.db.one(kClientSession, {clientId}); c && c->integer(0) == s->id) known = true;
        if (s->status != "in_progress") {
            // Sent again after it closed: nothing more to merge. Closed by someone else meanwhile: the
            // offline changes are refused with a reason, so that the queue keeps them as failed.
            if (!known)
                throw conflict("Cette séance du " + date + " a déjà été terminée : les modifications faites hors-ligne "
                               "n'ont pas été enregistrées.");
            // A replay of a closed session answers with its status without changing anything.
            out.push_back(json::object{{"clientId", clientId}, {"id", json::id(s->id)}, {"status", s->status}});
            continue;
        }
        // Absent or null attendances leave the marks alone; lenient mode skips students not on the
        // roster instead of failing the batch.
        if (auto a = rec.find("attendances"); a != rec.end() && !a->value().is_null()) {
            if (!a->value().is_array()) throw badRequest("Le champ « attendances » doit être une liste.", "attendances");
            markAttendances(ctx.db, *s, a->value().as_array(), true, ctx.now);
        }
        // Starts from the locked-in current values; the record can close the session but never
        // reopen it.
        Edit e{s->lessonContent, s->arrival, s->departure, status == std::optional<std::string>("completed")};
        // Empty or absent notes keep the stored ones.
        if (auto text = json::optString(rec, "lessonContent"); text && !text->empty()) e.lessonContent = *text;
        auto arrival = timeField(rec, "teacherArrivalTime", s->arrival, date);
        // A locked arrival stays; a null in the record does not clear a stored arrival.
        if (!s->locked && arrival) e.arrival = arrival;
        // A departure is only ever set or replaced, never cleared.
        if (auto departure = timeField(rec, "teacherDepartureTime", s->departure, date)) e.departure = departure;
        // Closed offline after the client's own checks: only a departure before the arrival is refused.
        if (e.complete) requireClosable(e, false, 0);
        saveEdit(ctx.db, *s, e, ctx.now);
        // Each item pairs the client id with the server id and the resulting status, so the queue
        // can match its records.
        out.push_back(json::object{{"clientId", clientId}, {"id", json::id(s->id)},
                                   {"status", e.complete ? "completed" : "in_progress"}});
    }
    return http::ok(json::object{{"items", std::move(out)}});
}

}  // namespace norbela::classsessions
