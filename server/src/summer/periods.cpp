// The summer period of a school year, the classes that take part with their fees, and their weekly
// slots (course, teacher, day, hours and the hourly rate that the summer pay reads).
#include "common/errors.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"
#include "pedagogy/timetables.hpp"
#include "summer/internal.hpp"
#include "summer/teaching.hpp"

namespace norbela::summer {
namespace {

// Inserts a period with $6 bound to both created_at and updated_at, so a new row starts with the
// two equal; the default registration fee may be bound to NULL.
constexpr const char* kInsertPeriod =
    "INSERT INTO summer_course_periods (school_id, year_id, start_date, end_date, default_registration_fee, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $6)";
// Only the dates and the default fee change here; school and year keep the values given at insert,
// so an existing period stays attached to the same year.
constexpr const char* kUpdatePeriod =
    "UPDATE summer_course_periods SET start_date = $2, end_date = $3, default_registration_fee = $4, updated_at = $5 "
    "WHERE id = $1";
// Counted by deletePeriod before anything is removed; a count above zero blocks the whole
// deletion.
constexpr const char* kPeriodRegistrations = "SELECT COUNT(*) FROM summer_course_registrations WHERE period_id = $1";
// Runs before kDeletePeriodClassrooms and kDeletePeriod, so slots go first, then the class entries
// they point to, then the period itself.
constexpr const char* kDeletePeriodSlots = "DELETE FROM summer_course_slots WHERE period_id = $1";
constexpr const char* kDeletePeriodClassrooms = "DELETE FROM summer_course_classrooms WHERE period_id = $1";
constexpr const char* kDeletePeriod = "DELETE FROM summer_course_periods WHERE id = $1";
// Read by deletePeriod before the period row is deleted, because the id can no longer be fetched
// once the row is gone.
constexpr const char* kGradingPeriodOf = "SELECT grading_period_id FROM summer_course_periods WHERE id = $1";
// Passed to schoolOf so the period routes can find the owning school for their role check.
constexpr const char* kSchoolOfPeriod = "SELECT school_id FROM summer_course_periods WHERE id = $1";

// Ordered by class name and then entry id, so two classes sharing a name still come back in a
// stable order.
constexpr const char* kEntries =
    "SELECT sc.id, c.id, c.full_name, sc.fee, sc.registration_fee FROM summer_course_classrooms sc "
    "JOIN classrooms c ON c.id = sc.classroom_id WHERE sc.period_id = $1 ORDER BY c.full_name, sc.id";
// Matches on both id and school, so a class of another school reads as not found.
constexpr const char* kClassroomOfSchool = "SELECT id FROM classrooms WHERE id = $1 AND school_id = $2";
// addEntry uses this lookup to refuse a second entry for the same class and period; createSlot
// uses it to turn a posted class id into the entry id that slots store.
constexpr const char* kEntryOfClassroom =
    "SELECT id FROM summer_course_classrooms WHERE period_id = $1 AND classroom_id = $2";
constexpr const char* kInsertEntry =
    "INSERT INTO summer_course_classrooms (period_id, classroom_id, fee, registration_fee, created_at) "
    "VALUES ($1, $2, $3, $4, $5)";
// Columns 2 and 3 are the stored fees, which updateEntry keeps when the body leaves a fee out.
constexpr const char* kEntry = "SELECT id, period_id, fee, registration_fee FROM summer_course_classrooms WHERE id = $1";
constexpr const char* kUpdateEntry = "UPDATE summer_course_classrooms SET fee = $2, registration_fee = $3 WHERE id = $1";
constexpr const char* kEntryRegistrations =
    "SELECT COUNT(*) FROM summer_course_registrations WHERE summer_classroom_id = $1";
constexpr const char* kDeleteEntrySlots = "DELETE FROM summer_course_slots WHERE summer_classroom_id = $1";
constexpr const char* kDeleteEntry = "DELETE FROM summer_course_classrooms WHERE id = $1";
// Reaches the school through the entry's period, for the role check of the class entry routes.
constexpr const char* kSchoolOfEntry =
    "SELECT p.school_id FROM summer_course_classrooms sc JOIN summer_course_periods p ON p.id = sc.period_id "
    "WHERE sc.id = $1";

// Ends with a space so listSlots can append a WHERE clause directly, followed by kSlotOrder, which
// starts with one; slotJson reads these columns by position.
constexpr const char* kSlotColumns =
    "SELECT s.id, s.day_of_week, s.start_minute, s.end_minute, co.id, co.name, s.membership_id, u.firstname, u.lastname, "
    "s.hourly_rate, c.id, c.full_name FROM summer_course_slots s JOIN courses co ON co.id = s.course_id "
    "JOIN memberships m ON m.id = s.membership_id JOIN users u ON u.id = m.user_id "
    "JOIN summer_course_classrooms sc ON sc.id = s.summer_classroom_id JOIN classrooms c ON c.id = sc.classroom_id ";
// The slot id comes last so slots with the same class, day and times keep a fixed order.
constexpr const char* kSlotOrder = " ORDER BY c.full_name, s.day_of_week, s.start_minute, s.end_minute, s.id";
// A membership counts as a teacher only when it belongs to the school, is active and holds the
// teacher role; the names returned feed the overlap message.
constexpr const char* kTeacherOfSchool =
    "SELECT u.firstname, u.lastname FROM memberships m JOIN users u ON u.id = m.user_id "
    "WHERE m.id = $1 AND m.school_id = $2 AND m.status = 'active' AND EXISTS (SELECT 1 FROM membership_roles r "
    "WHERE r.membership_id = m.id AND r.role = 'ROLE_TEACHER')";
// Used only to check that the course exists; the name returned is not read by createSlot.
constexpr const char* kCourse = "SELECT name FROM courses WHERE id = $1";
// Overlapping slots of the period (half-open intervals), the slot being edited left out.
constexpr const char* kTeacherOverlap =
    "SELECT c.full_name, s.day_of_week, s.start_minute, s.end_minute FROM summer_course_slots s "
    "JOIN summer_course_classrooms sc ON sc.id = s.summer_classroom_id JOIN classrooms c ON c.id = sc.classroom_id "
    "WHERE s.period_id = $1 AND s.membership_id = $2 AND s.day_of_week = $3 AND s.start_minute < $5 "
    "AND s.end_minute > $4 AND s.id <> $6 LIMIT 1";
// Same half-open test inside one class entry, with the parameters shifted by one: an existing slot
// 480–600 and a new 600–660 do not meet, because 600 > 600 fails.
constexpr const char* kClassOverlap =
    "SELECT co.name, s.day_of_week, s.start_minute, s.end_minute FROM summer_course_slots s "
    "JOIN courses co ON co.id = s.course_id WHERE s.summer_classroom_id = $1 AND s.day_of_week = $2 "
    "AND s.start_minute < $4 AND s.end_minute > $3 AND s.id <> $5 LIMIT 1";
// The period id is stored on the slot as well as its entry, which lets the overlap and session
// queries filter by period without a join.
constexpr const char* kInsertSlot =
    "INSERT INTO summer_course_slots (period_id, summer_classroom_id, course_id, membership_id, day_of_week, start_minute, "
    "end_minute, hourly_rate, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)";
// Column positions read by updateSlot and deleteSlot: 1 period, 2 entry, 3 membership, 4 day, 5
// and 6 start and end minutes, 7 hourly rate.
constexpr const char* kSlot =
    "SELECT id, period_id, summer_classroom_id, membership_id, day_of_week, start_minute, end_minute, hourly_rate "
    "FROM summer_course_slots WHERE id = $1";
// Only the times and the rate can change; class, course, teacher and day stay as created.
constexpr const char* kUpdateSlot =
    "UPDATE summer_course_slots SET start_minute = $2, end_minute = $3, hourly_rate = $4 WHERE id = $1";
constexpr const char* kDeleteSlot = "DELETE FROM summer_course_slots WHERE id = $1";
// Class sessions held on a slot, on the slots of a class entry, of a period: they keep their slot (the pay
// statements name them), so none of these is deleted then.
constexpr const char* kSlotSessions = "SELECT 1 FROM class_sessions WHERE summer_slot_id = $1 LIMIT 1";
// Any session on any slot of the class entry blocks removeEntry.
constexpr const char* kEntrySessions =
    "SELECT 1 FROM class_sessions s JOIN summer_course_slots sl ON sl.id = s.summer_slot_id "
    "WHERE sl.summer_classroom_id = $1 LIMIT 1";
// Any session on any slot of the period blocks deletePeriod.
constexpr const char* kPeriodSessions =
    "SELECT 1 FROM class_sessions s JOIN summer_course_slots sl ON sl.id = s.summer_slot_id WHERE sl.period_id = $1 LIMIT 1";
// Resolves the school through the slot's period, for the role check of the slot routes.
constexpr const char* kSchoolOfSlot =
    "SELECT p.school_id FROM summer_course_slots s JOIN summer_course_periods p ON p.id = s.period_id WHERE s.id = $1";

// An unset amount becomes JSON null rather than 0, so a missing fee or rate stays distinguishable
// from a zero one.
json::value amountOrNull(const std::optional<std::int64_t>& v) { return v ? json::value(*v) : json::value(nullptr); }

// Hours of a slot: a whole number when whole, else two decimals.
json::value hoursOf(int start, int end) {
    // Minutes between the two clock values; callers have already made sure end is after start.
    auto minutes = end - start;
    if (minutes % 60 == 0) return json::value(static_cast<std::int64_t>(minutes / 60));
    // Truncates to hundredths instead of rounding: 100 minutes gives 10000 / 60 = 166, shown as
    // 1.66, while 90 minutes gives 150, shown as 1.5.
    return json::value(static_cast<double>(minutes * 100 / 60) / 100.0);
}

// Reads a kSlotColumns row by position; the teacher's two names are trimmed after joining, so a
// missing first or last name leaves no stray space.
json::object slotJson(const store::Row& r) {
    auto day = static_cast<int>(r.integer(1));
    auto start = static_cast<int>(r.integer(2)), end = static_cast<int>(r.integer(3));
    return json::object{{"id", json::id(r.integer(0))},
                        {"dayOfWeek", day},
                        {"dayOfWeekLabel", pedagogy::dayLabel(day)},
                        {"startTime", pedagogy::clockText(start)},
                        {"endTime", pedagogy::clockText(end)},
                        {"hoursNumber", hoursOf(start, end)},
                        {"course", json::object{{"id", json::id(r.integer(4))}, {"name", r.text(5)}}},
                        {"teacher", json::object{{"id", json::id(r.integer(6))},
                                                 {"fullName", json::trim(r.text(7) + " " + r.text(8))}}},
                        {"hourlyRate", amountOrNull(r.optInteger(9))},
                        {"classroom", json::object{{"id", json::id(r.integer(10))}, {"fullName", r.text(11)}}}};
}

// Loads the period named by the path's id and answers 404 when it is missing; the deletion, class
// entry and slot handlers of a period all start here.
Period periodOfPath(http::Context& ctx) {
    auto p = findPeriod(ctx.db, ctx.idParam("id"));
    if (!p) throw notFound("Période de cours de vacances introuvable.");
    return *p;
}

// Parses an optional amount, accepting text amounts; an absent field gives nullopt, which the
// callers store as NULL.
std::optional<std::int64_t> fee(const json::object& b, const char* field, const char* label) {
    return json::optAmount(b, field, label, json::AmountTexts::Accepted);
}

// --- Period -------------------------------------------------------------------------------------

http::Response getPeriod(http::Context& ctx) {
    // The year comes from the query's yearId through enrolment::yearOf; with no period for that
    // school and year the answer has exists false and period null.
    auto yearId = enrolment::yearOf(ctx, ctx.queryId("yearId"));
    auto p = periodOfYear(ctx.db, ctx.schoolId(), yearId);
    return http::ok(json::object{{"exists", p.has_value()}, {"period", p ? json::value(periodJson(*p)) : json::value(nullptr)}});
}

http::Response savePeriod(http::Context& ctx) {
    const auto& b = ctx.body();
    // At most one period per school and year: an existing one is updated in place, otherwise a new
    // row is inserted.
    auto yearId = enrolment::yearOf(ctx, json::optInteger(b, "yearId"));
    auto start = json::optString(b, "startDate").value_or("");
    auto end = json::optString(b, "endDate").value_or("");
    if (!enrolment::validDate(start)) throw unprocessable("Date de début invalide.", "startDate");
    if (!enrolment::validDate(end)) throw unprocessable("Date de fin invalide.", "endDate");
    // The validated date strings are compared directly, and equal start and end dates are refused
    // as well.
    if (start >= end) throw unprocessable("La date de début doit précéder la date de fin.", "endDate");
    auto defaultFee = fee(b, "defaultRegistrationFee", "Frais d'inscription par défaut");
    // The same parameter serves the update and the insert; an absent default fee is written as
    // NULL.
    auto fixed = defaultFee ? store::Param{*defaultFee} : store::Param{nullptr};
    if (auto p = periodOfYear(ctx.db, ctx.schoolId(), yearId)) {
        ctx.db.exec(kUpdatePeriod, {p->id, start, end, fixed, ctx.now});
        // syncGradingPeriod runs after every save, on the update path here and on the insert path
        // below.
        syncGradingPeriod(ctx.db, p->id);
        return http::ok(json::object{{"message", "Période des cours de vacances mise à jour."}, {"id", json::id(p->id)}});
    }
    ctx.db.exec(kInsertPeriod, {ctx.schoolId(), yearId, start, end, fixed, ctx.now});
    // The insert returns no id, so the new period is read back by school and year to get it.
    auto p = periodOfYear(ctx.db, ctx.schoolId(), yearId);
    syncGradingPeriod(ctx.db, p->id);
    return http::created(json::object{{"message", "Période des cours de vacances enregistrée."}, {"id", json::id(p->id)}});
}

http::Response deletePeriod(http::Context& ctx) {
    // The period must have neither registrations nor sessions before anything is deleted;
    // registrations are checked first.
    auto p = periodOfPath(ctx);
    // Registrations carry payments: the period that holds them stays.
    if (ctx.db.one(kPeriodRegistrations, {p.id})->integer(0) > 0)
        throw conflict("Des élèves sont inscrits aux cours de vacances de cette période : elle ne peut pas être supprimée.");
    // Sessions keep their slot, so one session on any slot of the period is enough to refuse.
    if (ctx.db.one(kPeriodSessions, {p.id}))
        throw conflict("Des séances de cours de vacances ont eu lieu sur cette période : elle ne peut pas être supprimée.");
    // Slots and class entries are deleted in this order before the period row they belong to.
    ctx.db.exec(kDeletePeriodSlots, {p.id});
    ctx.db.exec(kDeletePeriodClassrooms, {p.id});
    // The grading period link is taken before the row disappears; a NULL link means there is
    // nothing to drop afterwards.
    auto grading = ctx.db.one(kGradingPeriodOf, {p.id});
    ctx.db.exec(kDeletePeriod, {p.id});
    // Dropped only after the period row itself is gone, and only when the column held an id.
    if (grading && !grading->isNull(0)) dropGradingPeriod(ctx.db, grading->integer(0));
    return http::ok(json::object{{"message", "Période de cours de vacances supprimée"}});
}

// --- Classes ------------------------------------------------------------------------------------

http::Response listEntries(http::Context& ctx) {
    // Each entry reports its class and both fees, with unset fees as null.
    auto p = periodOfPath(ctx);
    json::array items;
    for (const auto& r : ctx.db.query(kEntries, {p.id}).rows)
        items.push_back(json::object{{"id", json::id(r.integer(0))},
                                     {"classroom", json::object{{"id", json::id(r.integer(1))}, {"fullName", r.text(2)}}},
                                     {"fee", amountOrNull(r.optInteger(3))},
                                     {"registrationFee", amountOrNull(r.optInteger(4))}});
    return http::ok(json::object{{"items", std::move(items)}});
}

// Checks run in order: class given, class in the period's school, fees parseable, class not
// already in the period; only then is the entry inserted.
http::Response addEntry(http::Context& ctx) {
    auto p = periodOfPath(ctx);
    const auto& b = ctx.body();
    auto classroomId = json::optInteger(b, "classroomId");
    // A missing classroomId is refused with 422 on that field.
    if (!classroomId) throw unprocessable("Choisissez une classe.", "classroomId");
    if (!ctx.db.one(kClassroomOfSchool, {*classroomId, p.schoolId}))
        throw unprocessable("Classe introuvable dans cet établissement.", "classroomId");
    auto courseFee = fee(b, "fee", "Frais cours");
    auto registrationFee = fee(b, "registrationFee", "Frais inscription");
    // The duplicate test comes after the fee parsing, so an invalid fee is reported before a
    // duplicate class.
    if (ctx.db.one(kEntryOfClassroom, {p.id, *classroomId}))
        throw conflict("Cette classe participe déjà aux cours de vacances.");
    ctx.db.exec(kInsertEntry, {p.id, *classroomId, courseFee ? store::Param{*courseFee} : store::Param{nullptr},
                               registrationFee ? store::Param{*registrationFee} : store::Param{nullptr}, ctx.now});
    return http::created(json::object{{"message", "Classe ajoutée aux cours de vacances."}});
}

http::Response updateEntry(http::Context& ctx) {
    // The entry is looked up by the path id alone; the route's role check has already tied it to a
    // school.
    auto e = ctx.db.one(kEntry, {ctx.idParam("id")});
    if (!e) throw notFound("Classe de cours de vacances introuvable.");
    const auto& b = ctx.body();
    // Absent: unchanged; null: cleared.
    auto courseFee = b.contains("fee") ? fee(b, "fee", "Frais cours") : e->optInteger(2);
    auto registrationFee = b.contains("registrationFee") ? fee(b, "registrationFee", "Frais inscription") : e->optInteger(3);
    // Both fees are written every time, the kept ones included.
    ctx.db.exec(kUpdateEntry, {e->integer(0), courseFee ? store::Param{*courseFee} : store::Param{nullptr},
                               registrationFee ? store::Param{*registrationFee} : store::Param{nullptr}});
    return http::ok(json::object{{"message", "Frais mis à jour"}});
}

// Registrations are checked first, then sessions; only when both are absent are the entry's slots
// and then the entry removed.
http::Response removeEntry(http::Context& ctx) {
    auto e = ctx.db.one(kEntry, {ctx.idParam("id")});
    if (!e) throw notFound("Classe de cours de vacances introuvable.");
    if (ctx.db.one(kEntryRegistrations, {e->integer(0)})->integer(0) > 0)
        throw conflict("Des élèves sont inscrits dans cette classe pour les cours de vacances : elle ne peut pas être retirée.");
    if (ctx.db.one(kEntrySessions, {e->integer(0)}))
        throw conflict("Des séances de cours de vacances ont eu lieu dans cette classe : elle ne peut pas être retirée.");
    // Slots go before the entry they point to.
    ctx.db.exec(kDeleteEntrySlots, {e->integer(0)});
    ctx.db.exec(kDeleteEntry, {e->integer(0)});
    return http::ok(json::object{{"message", "Classe retirée des cours de vacances"}});
}

// --- Slots --------------------------------------------------------------------------------------

std::string span(std::int64_t day, std::int64_t start, std::int64_t end) {
    // Builds the French phrase "le <day in lower case> de <start> à <end>" used in the overlap
    // messages.
    return "le " + json::lower(pedagogy::dayLabel(static_cast<int>(day))) + " de " +
           pedagogy::clockText(static_cast<int>(start)) + " à " + pedagogy::clockText(static_cast<int>(end));
}

// Refuses (409) a slot that meets another slot of its teacher or of its class in the period.
void checkOverlaps(store::Connection& db, std::int64_t periodId, std::int64_t entryId, std::int64_t membershipId,
                   const std::string& teacherName, std::int64_t day, std::int64_t start, std::int64_t end,
                   std::int64_t self) {
    // The teacher clash is looked for over every class of the period first, then the class clash;
    // each query reports only its first hit, and self keeps the edited slot from clashing with its
    // own old times.
    if (auto t = db.one(kTeacherOverlap, {periodId, membershipId, day, start, end, self}))
        throw conflict(teacherName + " a déjà un cours de vacances en " + t->text(0) + " " +
                       span(t->integer(1), t->integer(2), t->integer(3)) + ".");
    // The class test is scoped to the entry, so two classes may use the same hours with different
    // teachers.
    if (auto c = db.one(kClassOverlap, {entryId, day, start, end, self}))
        throw conflict("La classe a déjà un cours de " + c->text(0) + " " + span(c->integer(1), c->integer(2), c->integer(3)) + ".");
}

// A missing field reads as an empty string, which parseClock rejects, so absent and malformed
// times both give 422 on the field.
int readClock(const json::object& b, const char* field, const char* label) {
    auto v = pedagogy::parseClock(json::optString(b, field).value_or(""));
    if (!v) throw unprocessable(std::string(label) + " invalide (format HH:MM).", field);
    return *v;
}

http::Response listSlots(http::Context& ctx) {
    auto p = periodOfPath(ctx);
    json::array items;
    auto classroomId = ctx.queryId("classroomId");
    // With a classroomId in the query the list is narrowed to that class; either way it stays
    // within the period and keeps kSlotOrder.
    auto rows = classroomId
                    ? ctx.db.query(std::string(kSlotColumns) + "WHERE s.period_id = $1 AND c.id = $2" + kSlotOrder, {p.id, *classroomId})
                    : ctx.db.query(std::string(kSlotColumns) + "WHERE s.period_id = $1" + kSlotOrder, {p.id});
    // Each row goes through slotJson, so both branches return the same item shape.
    for (const auto& r : rows.rows) items.push_back(slotJson(r));
    return http::ok(json::object{{"items", std::move(items)}});
}

// Validation order: class in the period, existing course, teacher of the school, day 1 to 7,
// times, end after start, rate; overlaps are checked last, just before the insert.
http::Response createSlot(http::Context& ctx) {
    auto p = periodOfPath(ctx);
    const auto& b = ctx.body();
    auto classroomId = json::optInteger(b, "classroomId");
    if (!classroomId) throw unprocessable("Choisissez une classe.", "classroomId");
    // The row found here supplies the entry id stored on the slot and used by the class overlap
    // test.
    auto entry = ctx.db.one(kEntryOfClassroom, {p.id, *classroomId});
    if (!entry) throw unprocessable("Cette classe ne participe pas aux cours de vacances.", "classroomId");
    auto courseId = json::optInteger(b, "courseId");
    // A missing course id and an unknown course get the same message.
    if (!courseId || !ctx.db.one(kCourse, {*courseId})) throw unprocessable("Choisissez une matière.", "courseId");
    auto membershipId = json::optInteger(b, "membershipId");
    if (!membershipId) throw unprocessable("Choisissez un enseignant.", "membershipId");
    auto teacher = ctx.db.one(kTeacherOfSchool, {*membershipId, p.schoolId});
    if (!teacher) throw unprocessable("Cet enseignant ne fait pas partie de l'établissement.", "membershipId");
    auto day = json::optInteger(b, "dayOfWeek");
    // Only 1 to 7 are accepted, 1 being Monday and 7 Sunday as the message says.
    if (!day || *day < 1 || *day > 7) throw unprocessable("Le jour de la semaine va de 1 (lundi) à 7 (dimanche).", "dayOfWeek");
    auto start = readClock(b, "startTime", "Heure de début");
    auto end = readClock(b, "endTime", "Heure de fin");
    // Equal times are refused, so every slot lasts at least one minute and hoursOf never sees
    // zero.
    if (end <= start) throw unprocessable("L'heure de fin doit être après l'heure de début.", "endTime");
    // Optional: an absent rate stores NULL, which slotJson returns as null.
    auto rate = json::optAmount(b, "hourlyRate", "Tarif horaire", json::AmountTexts::Accepted);
    // Self is 0 on creation because there is no existing slot to leave out.
    checkOverlaps(ctx.db, p.id, entry->integer(0), *membershipId, json::trim(teacher->text(0) + " " + teacher->text(1)), *day,
                  start, end, 0);
    // The int clock values are widened to 64 bits for the parameter list.
    ctx.db.exec(kInsertSlot, {p.id, entry->integer(0), *courseId, *membershipId, *day, std::int64_t{start},
                              std::int64_t{end}, rate ? store::Param{*rate} : store::Param{nullptr}, ctx.now});
    return http::created(json::object{{"message", "Affectation créée."}});
}

// Only start, end and rate can be sent; each absent one keeps its stored value, and the overlap
// test runs on the resulting times.
http::Response updateSlot(http::Context& ctx) {
    auto s = ctx.db.one(kSlot, {ctx.idParam("id")});
    if (!s) throw notFound("Affectation introuvable.");
    const auto& b = ctx.body();
    // The old minutes come from column 5 and, on the next line, column 6 of kSlot.
    auto start = b.contains("startTime") ? readClock(b, "startTime", "Heure de début") : static_cast<int>(s->integer(5));
    auto end = b.contains("endTime") ? readClock(b, "endTime", "Heure de fin") : static_cast<int>(s->integer(6));
    if (end <= start) throw unprocessable("L'heure de fin doit être après l'heure de début.", "endTime");
    // As in updateEntry, an absent key keeps the stored rate and a key sent as null clears it.
    auto rate = b.contains("hourlyRate") ? json::optAmount(b, "hourlyRate", "Tarif horaire", json::AmountTexts::Accepted)
                                         : s->optInteger(7);
    // The name is fetched for the overlap message only; when no row comes back the message says
    // "L'enseignant".
    auto teacher = ctx.db.one("SELECT u.firstname, u.lastname FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.id = $1",
                              {s->integer(3)});
    // Period, entry, teacher and day come from the stored slot, and its own id is passed as self.
    checkOverlaps(ctx.db, s->integer(1), s->integer(2), s->integer(3),
                  teacher ? json::trim(teacher->text(0) + " " + teacher->text(1)) : std::string("L'enseignant"),
                  s->integer(4), start, end, s->integer(0));
    ctx.db.exec(kUpdateSlot, {s->integer(0), std::int64_t{start}, std::int64_t{end},
                              rate ? store::Param{*rate} : store::Param{nullptr}});
    return http::ok(json::object{{"message", "Affectation mise à jour."}});
}

http::Response deleteSlot(http::Context& ctx) {
    auto s = ctx.db.one(kSlot, {ctx.idParam("id")});
    if (!s) throw notFound("Affectation introuvable.");
    // A slot on which a session was held stays, because the session keeps its slot.
    if (ctx.db.one(kSlotSessions, {s->integer(0)}))
        throw conflict("Des séances ont eu lieu sur ce créneau : il ne peut plus être supprimé.");
    ctx.db.exec(kDeleteSlot, {s->integer(0)});
    return http::ok(json::object{{"message", "Affectation supprimée"}});
}

// The school that owns the record named by the path's `id`, read by `Sql`.
template <const char* const* Sql>
std::optional<std::int64_t> schoolOf(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, *Sql, id);
}

}  // namespace

void registerPeriodRoutes(http::Router& r) {
    // The record guards find the school through the id in the path; reads of a period accept
    // kPeriodReadRoles, and every write uses kSetupRoles.
    const auto periodRead = http::recordRoles("id", schoolOf<&kSchoolOfPeriod>, "Période de cours de vacances introuvable.", kPeriodReadRoles);
    const auto periodWrite = http::recordRoles("id", schoolOf<&kSchoolOfPeriod>, "Période de cours de vacances introuvable.", kSetupRoles);
    const auto entryWrite = http::recordRoles("id", schoolOf<&kSchoolOfEntry>, "Classe de cours de vacances introuvable.", kSetupRoles);
    const auto slotWrite = http::recordRoles("id", schoolOf<&kSchoolOfSlot>, "Affectation introuvable.", kSetupRoles);
    // The two routes without a record id check roles directly on the schoolId in the path.
    r.get("/api/schools/{schoolId}/summer-course-period", http::schoolRoles("schoolId", kPeriodReadRoles), getPeriod);
    r.post("/api/schools/{schoolId}/summer-course-period", http::schoolRoles("schoolId", kSetupRoles), savePeriod);
    r.del("/api/summer-course-periods/{id}", periodWrite, deletePeriod);
    r.get("/api/summer-course-periods/{id}/classrooms", periodRead, listEntries);
    r.post("/api/summer-course-periods/{id}/classrooms", periodWrite, addEntry);
    r.patch("/api/summer-course-classrooms/{id}", entryWrite, updateEntry);
    r.del("/api/summer-course-classrooms/{id}", entryWrite, removeEntry);
    r.get("/api/summer-course-periods/{id}/timetables", periodRead, listSlots);
    r.post("/api/summer-course-periods/{id}/timetables", periodWrite, createSlot);
    r.patch("/api/summer-course-timetables/{id}", slotWrite, updateSlot);
    r.del("/api/summer-course-timetables/{id}", slotWrite, deleteSlot);
}

}  // namespace norbela::summer
