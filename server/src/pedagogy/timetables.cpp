// Timetables: a class's week, a teacher's slots, and the teacher assignments that create and delete
// slots, with the refusal of conflicting slots.
#include "pedagogy/timetables.hpp"

#include <algorithm>
#include <map>
#include <regex>

#include "common/errors.hpp"
#include "auth/access.hpp"
#include "core/notifications.hpp"
#include "pedagogy/classrooms.hpp"
#include "pedagogy/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::pedagogy {
namespace {

// Creating and deleting slots needs the pedagogy lead roles. Reading timetables is open to all
// staff roles plus teachers.
constexpr access::RoleSet AssignmentRoles = access::PedagogyLeadRoles;
constexpr access::RoleSet TimetableReadRoles = access::StaffRoles | access::Teacher;

// Shared column list for every slot read; slotJson depends on these positions (0 id, 9 membership,
// 12–13 group, 14 joint_main_id, 15 hourly_rate). The trailing space lets a WHERE clause be
// appended directly.
constexpr const char* kSlotColumns =
    "SELECT t.id, t.day_of_week, t.start_minute, t.end_minute, t.course_id, co.name, t.classroom_id, c.name, "
    "c.full_name, t.membership_id, u.firstname, u.lastname, t.group_id, g.name, t.joint_main_id, t.hourly_rate "
    "FROM timetable_entries t JOIN courses co ON co.id = t.course_id JOIN classrooms c ON c.id = t.classroom_id "
    "JOIN memberships m ON m.id = t.membership_id JOIN users u ON u.id = m.user_id "
    "LEFT JOIN classroom_groups g ON g.id = t.group_id ";
// The final tie-break on id keeps the order stable when two slots share a day and times.
constexpr const char* kSlotOrder = " ORDER BY t.day_of_week, t.start_minute, t.end_minute, t.id";
// Every live slot of the joint courses that the slots selected by `inner` belong to.
constexpr const char* kJointPartners =
    "SELECT t.joint_main_id, t.id, c.id, c.full_name FROM timetable_entries t JOIN classrooms c ON c.id = t.classroom_id "
    "WHERE t.deleted_at IS NULL AND t.joint_main_id IN (SELECT COALESCE(x.joint_main_id, x.id) FROM timetable_entries x "
    "WHERE %s) "
    "UNION ALL "
    "SELECT t.id, t.id, c.id, c.full_name FROM timetable_entries t JOIN classrooms c ON c.id = t.classroom_id "
    "WHERE t.deleted_at IS NULL AND t.id IN (SELECT x.joint_main_id FROM timetable_entries x WHERE %s "
    "AND x.joint_main_id IS NOT NULL)";
// Each filter is put into both `%s` places of kJointPartners, with $1 as the owner (class or
// membership) and $2 as the year. The first half lists the live guests of each matched joint
// course, keyed by main id. The second half adds the main slot itself, keyed by its own id. Each
// map entry therefore holds the main slot plus its guests.
constexpr const char* kClassFilter = "x.classroom_id = $1 AND x.academic_year_id = $2 AND x.deleted_at IS NULL";
constexpr const char* kMemberFilter = "x.membership_id = $1 AND x.academic_year_id = $2 AND x.deleted_at IS NULL";

// Deleted slots are returned too; deleted_at (column 12) becomes SlotRef::deleted.
constexpr const char* kFindSlot =
    "SELECT id, school_id, academic_year_id, classroom_id, course_id, membership_id, group_id, joint_main_id, "
    "hourly_rate, day_of_week, start_minute, end_minute, deleted_at FROM timetable_entries WHERE id = $1";
constexpr const char* kMembershipOf =
    "SELECT m.school_id, m.user_id, u.firstname, u.lastname FROM memberships m JOIN users u ON u.id = m.user_id "
    "WHERE m.id = $1";
constexpr const char* kTeacherOfSchool =
    "SELECT u.firstname, u.lastname, m.user_id FROM memberships m JOIN users u ON u.id = m.user_id "
    "WHERE m.id = $1 AND m.school_id = $2 AND m.status = 'active' AND EXISTS (SELECT 1 FROM membership_roles r "
    "WHERE r.membership_id = m.id AND r.role = 'ROLE_TEACHER')";
// Prefers the active contract; otherwise takes the newest draft. No row means the member has no
// such contract.
constexpr const char* kContractType =
    "SELECT type FROM teacher_contracts WHERE membership_id = $1 AND status IN ('active', 'draft') "
    "ORDER BY CASE status WHEN 'active' THEN 0 ELSE 1 END, created_at DESC, id DESC LIMIT 1";
constexpr const char* kCourse = "SELECT name FROM courses WHERE id = $1";
constexpr const char* kGroupOfClass = "SELECT name FROM classroom_groups WHERE id = $1 AND classroom_id = $2";
// Half-open overlap test (existing start < new end and existing end > new start), so 08:00–09:00
// and 09:00–10:00 do not clash. Guest rows are excluded because they repeat their main slot's
// teacher and times.
constexpr const char* kTeacherOverlap =
    "SELECT c.full_name, co.name, t.day_of_week, t.start_minute, t.end_minute FROM timetable_entries t "
    "JOIN classrooms c ON c.id = t.classroom_id JOIN courses co ON co.id = t.course_id "
    "WHERE t.membership_id = $1 AND t.academic_year_id = $2 AND t.deleted_at IS NULL AND t.joint_main_id IS NULL "
    "AND t.day_of_week = $3 AND t.start_minute < $5 AND t.end_minute > $4 ORDER BY t.start_minute LIMIT 1";
// A whole-class slot meets every slot of the class; a sub-group slot meets the whole-class slots and
// the slots of the same sub-group.
constexpr const char* kClassOverlap =
    "SELECT co.name, u.firstname, u.lastname, t.start_minute, t.end_minute, g.name FROM timetable_entries t "
    "JOIN courses co ON co.id = t.course_id JOIN memberships m ON m.id = t.membership_id JOIN users u ON u.id = m.user_id "
    "LEFT JOIN classroom_groups g ON g.id = t.group_id "
    "WHERE t.classroom_id = $1 AND t.academic_year_id = $2 AND t.deleted_at IS NULL AND t.day_of_week = $3 "
    "AND t.start_minute < $5 AND t.end_minute > $4 AND ($6 = 0 OR t.group_id IS NULL OR t.group_id = $6) "
    "ORDER BY t.start_minute LIMIT 1";
constexpr const char* kInsertSlot =
    "INSERT INTO timetable_entries (school_id, academic_year_id, classroom_id, group_id, course_id, membership_id, "
    "day_of_week, start_minute, end_minute, hourly_rate, joint_main_id, created_by, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) RETURNING id";
// Soft delete. The `deleted_at IS NULL` guard makes a repeated delete touch zero rows, which
// deleteSlot reports as not found.
constexpr const char* kDeleteSlot =
    "UPDATE timetable_entries SET deleted_at = $2, deleted_by = $3 WHERE id = $1 AND deleted_at IS NULL";
constexpr const char* kDeleteGuests =
    "UPDATE timetable_entries SET deleted_at = $2, deleted_by = $3 WHERE joint_main_id = $1 AND deleted_at IS NULL";
// Counts deleted slots as well, so a class that ever had a slot cannot be deleted.
constexpr const char* kCountClassSlots = "SELECT COUNT(*) FROM timetable_entries WHERE classroom_id = $1";
// Only live slots count for a group.
constexpr const char* kCountGroupSlots =
    "SELECT COUNT(*) FROM timetable_entries WHERE group_id = $1 AND deleted_at IS NULL";

// One slot of a joint course: the slot id, its class and the class's full name, as shown to
// readers.
struct JointClass {
    std::int64_t slotId, classroomId;
    std::string fullName;
};
using JointMap = std::map<std::int64_t, std::vector<JointClass>>;  // main slot id -> every slot of the course

// Fills the query text by putting `filter` into both placeholders of kJointPartners, then groups
// rows by main slot id. The 2048-byte buffer holds the template plus two filters.
JointMap jointPartners(store::Connection& db, const char* filter, std::int64_t ownerId, std::int64_t yearId) {
    char sql[2048];
    std::snprintf(sql, sizeof sql, kJointPartners, filter, filter);
    JointMap out;
    for (const auto& r : db.query(sql, {ownerId, yearId}).rows)
        out[r.integer(0)].push_back({r.integer(1), r.integer(2), r.text(3)});
    return out;
}

// Answers the classes of a joint course other than the given slot's own, ordered by slot id. The
// list is empty when the slot's main id is not in the map, i.e. the slot is not part of a joint
// course.
json::array othersOf(const JointMap& joint, std::int64_t mainId, std::int64_t slotId) {
    json::array with;
    auto it = joint.find(mainId);
    if (it == joint.end()) return with;
    auto list = it->second;
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.slotId < b.slotId; });
    for (const auto& j : list)
        if (j.slotId != slotId) with.push_back(json::object{{"id", json::id(j.classroomId)}, {"fullName", j.fullName}});
    return with;
}

// One TimetableEntry. In a class's timetable the joint classes come as `jointWith`; in a teacher's list
// as `joint` {with, isGuest}. Both are given, so that either reader finds its field.
json::object slotJson(const store::Row& r, const JointMap& joint) {
    auto id = r.integer(0);
    // A standalone or main slot has a NULL joint_main_id and uses its own id. A guest uses its
    // main's id, so both find the same map entry.
    auto mainId = r.isNull(14) ? id : r.integer(14);
    auto with = othersOf(joint, mainId, id);
    auto first = r.text(10), last = r.text(11);
    json::object o{{"id", json::id(id)},
                   {"dayOfWeek", r.integer(1)},
                   {"dayOfWeekLabel", dayLabel(static_cast<int>(r.integer(1)))},
                   {"startTime", clockText(static_cast<int>(r.integer(2)))},
                   {"endTime", clockText(static_cast<int>(r.integer(3)))},
                   {"course", json::object{{"id", json::id(r.integer(4))}, {"name", r.text(5)}}},
                   {"classroom", json::object{{"id", json::id(r.integer(6))}, {"name", r.text(7)}, {"fullName", r.text(8)}}},
                   {"teacher", json::object{{"id", json::id(r.integer(9))}, {"fullname", json::trim(first + " " + last)}}},
                   {"membershipId", json::id(r.integer(9))},
                   {"group", r.isNull(12) || r.isNull(13)
                                 ? json::value(nullptr)
                                 : json::value(json::object{{"id", json::id(r.integer(12))}, {"name", r.text(13)}})},
                   {"hourlyRate", r.isNull(15) ? json::value(nullptr) : json::value(std::to_string(r.integer(15)))}};
    if (with.empty()) {
        o["jointWith"] = nullptr;
        o["joint"] = nullptr;
    } else {
        o["jointWith"] = with;
        // `isGuest` is true only for a row that points to a main slot.
        o["joint"] = json::object{{"with", with}, {"isGuest", !r.isNull(14)}};
    }
    return o;
}

std::int64_t yearIdFrom(http::Context& ctx) { return staff::yearFromQuery(ctx).id; }

// Reads the class's live slots for the year chosen in the query; joint partners are looked up with
// the same class and year.
http::Response classTimetable(http::Context& ctx) {
    auto c = findClassroom(ctx.db, ctx.idParam("id"));
    if (!c) throw notFound("Classe introuvable.");
    auto yearId = yearIdFrom(ctx);
    auto joint = jointPartners(ctx.db, kClassFilter, c->id, yearId);
    json::array items;
    for (const auto& r : ctx.db.query(std::string(kSlotColumns) +
                                          "WHERE t.classroom_id = $1 AND t.academic_year_id = $2 AND t.deleted_at IS NULL" +
                                          kSlotOrder, {c->id, yearId}).rows)
        items.push_back(slotJson(r, joint));
    return http::ok(json::object{{"classroom", classroomJson(ctx.db, c->id)}, {"items", std::move(items)}});
}

// The membership must exist before the access check, since the check needs its school and user.
http::Response membershipTimetable(http::Context& ctx) {
    auto membershipId = ctx.idParam("id");
    auto m = ctx.db.one(kMembershipOf, {membershipId});
    if (!m) throw notFound("Enseignant introuvable.");
    // A teacher reads his own slots; the school's staff read anyone's.
    if (m->integer(1) != ctx.userId()) access::requireSchoolRoles(ctx, m->integer(0), access::StaffRoles);
    return http::ok(json::object{{"items", membershipSlots(ctx.db, membershipId, yearIdFrom(ctx))}});
}

std::optional<std::int64_t> readRate(const json::object& b) {
    return json::optAmount(b, "hourlyRate", "Tarif horaire", json::AmountTexts::Accepted);
}

// Example: day 1, start 480, end 570 gives "le " + lowered "Lundi" + " de 08:00 à 09:30".
std::string span(int day, std::int64_t start, std::int64_t end) {
    return "le " + json::lower(dayLabel(day)) + " de " + clockText(static_cast<int>(start)) + " à " +
           clockText(static_cast<int>(end));
}

// Each field is checked in turn, and the first failure is answered with that field's name: teacher
// of this school, class of this school, course, group of that class, joint classes, day, times.
http::Response createAssignment(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto membershipId = json::optInteger(b, "membershipId");
    if (!membershipId) throw unprocessable("Choisissez un enseignant.", "membershipId");
    auto teacher = ctx.db.one(kTeacherOfSchool, {*membershipId, schoolId});
    if (!teacher) throw unprocessable("Cet enseignant ne fait pas partie de l'établissement.", "membershipId");
    auto teacherName = json::trim(teacher->text(0) + " " + teacher->text(1));
    auto classroomId = json::optInteger(b, "classroomId");
    if (!classroomId) throw unprocessable("Choisissez une classe.", "classroomId");
    auto classroom = findClassroom(ctx.db, *classroomId);
    if (!classroom || classroom->schoolId != schoolId) throw unprocessable("Classe introuvable dans cet établissement.", "classroomId");
    auto courseId = json::optInteger(b, "courseId");
    if (!courseId) throw unprocessable("Choisissez une matière.", "courseId");
    auto course = ctx.db.one(kCourse, {*courseId});
    if (!course) throw unprocessable("Matière introuvable.", "courseId");
    auto groupId = json::optInteger(b, "groupId");
    std::string groupName;
    if (groupId) {
        auto g = ctx.db.one(kGroupOfClass, {*groupId, classroom->id});
        if (!g) throw unprocessable("Ce groupe n'appartient pas à la classe choisie.", "groupId");
        groupName = g->text(0);
    }
    std::vector<ClassroomRef> joint;
    for (auto id : staff::readIdList(b, "jointClassroomIds")) {
        // Listing the main class among the joint classes is ignored, so it never gets a guest slot
        // on itself.
        if (id == classroom->id) continue;
        auto j = findClassroom(ctx.db, id);
        if (!j || j->schoolId != schoolId) throw unprocessable("Classe du cours commun introuvable.", "jointClassroomIds");
        joint.push_back(*j);
    }
    if (groupId && !joint.empty())
        throw unprocessable("Un cours commun concerne des classes entières : il ne peut pas viser un groupe.", "groupId");
    auto day = json::optInteger(b, "dayOfWeek");
    if (!day || *day < 1 || *day > 7) throw unprocessable("Le jour de la semaine va de 1 (lundi) à 7 (dimanche).", "dayOfWeek");
    auto start = parseClock(json::optString(b, "startTime").value_or(""));
    if (!start) throw unprocessable("Heure de début invalide (format HH:MM).", "startTime");
    auto end = parseClock(json::optString(b, "endTime").value_or(""));
    if (!end) throw unprocessable("Heure de fin invalide (format HH:MM).", "endTime");
    // Equal start and end times are refused, so every slot lasts at least one minute.
    if (*end <= *start) throw unprocessable("L'heure de fin doit être après l'heure de début.", "endTime");
    auto rate = readRate(b);
    // Only an hourly teacher is paid by the slot.
    auto contract = ctx.db.one(kContractType, {*membershipId});
    // A rate is kept only when the chosen contract's type is "vacataire". It is dropped when there
    // is no active or draft contract.
    if (!contract || contract->text(0) != "vacataire") rate.reset();
    // The slot is always filed in the current year, whatever year the request was made from.
    auto yearId = staff::currentYear(ctx.db).id;
    int d = static_cast<int>(*day);

    NewSlot slot;
    slot.schoolId = schoolId;
    slot.yearId = yearId;
    slot.classroomId = classroom->id;
    slot.courseId = *courseId;
    slot.membershipId = *membershipId;
    slot.groupId = groupId;
    slot.hourlyRate = rate;
    for (const auto& j : joint) slot.jointClassroomIds.push_back(j.id);
    slot.dayOfWeek = d;
    slot.startMinute = *start;
    slot.endMinute = *end;
    // The conflict check runs before the insert, so a clashing slot writes no row.
    if (auto why = slotConflict(ctx.db, slot)) throw conflict(*why);
    auto mainId = insertSlot(ctx.db, slot, ctx.userId(), ctx.now);
    std::string where = classroom->fullName + (groupId ? " (groupe " + groupName + ")" : std::string());
    for (const auto& j : joint) where += ", " + j.fullName;
    core::notifyUser(ctx.db, teacher->integer(2), "teacher_assigned", "Nouvelle affectation",
                     "Vous êtes affecté en " + where + " pour " + course->text(0) + ", " + span(d, *start, *end) + ".",
                     "/enseignant/emploi-du-temps", ctx.now);
    // Joint partners are loaded after the insert, so the answer's `joint` lists the new guest
    // slots.
    auto joints = jointPartners(ctx.db, kMemberFilter, *membershipId, yearId);
    auto row = ctx.db.one(std::string(kSlotColumns) + "WHERE t.id = $1", {mainId});
    return http::created(json::object{{"message", "Affectation créée avec succès"}, {"item", slotJson(*row, joints)}});
}

http::Response deleteSlot(http::Context& ctx) {
    auto slot = findSlot(ctx.db, ctx.idParam("id"));
    if (!slot || slot->deleted) throw notFound("Créneau introuvable.");
    // Deleting the main slot of a joint course removes the course from every class; deleting a guest
    // slot removes only that class. Rows stay (deleted_at) for the sessions already held.
    if (!slot->jointMainId) ctx.db.exec(kDeleteGuests, {slot->id, ctx.now, ctx.userId()});
    // Zero rows means the slot was deleted between findSlot and this update.
    if (ctx.db.exec(kDeleteSlot, {slot->id, ctx.now, ctx.userId()}) != 1) throw notFound("Créneau introuvable.");
    return http::ok(json::object{{"message", "Affectation supprimée"}});
}

}  // namespace

// Same shape as classTimetable, but filtered on the teacher membership instead of the class.
json::array membershipSlots(store::Connection& db, std::int64_t membershipId, std::int64_t yearId) {
    auto joint = jointPartners(db, kMemberFilter, membershipId, yearId);
    json::array items;
    for (const auto& r : db.query(std::string(kSlotColumns) +
                                      "WHERE t.membership_id = $1 AND t.academic_year_id = $2 AND t.deleted_at IS NULL" +
                                      kSlotOrder, {membershipId, yearId}).rows)
        items.push_back(slotJson(r, joint));
    return items;
}

// Checks the teacher first, then the main class, then each joint class in order, and answers only
// the first clash found. Each query returns its earliest overlapping slot.
std::optional<std::string> slotConflict(store::Connection& db, const NewSlot& s) {
    std::int64_t d = s.dayOfWeek, start = s.startMinute, end = s.endMinute;
    if (auto t = db.one(kTeacherOverlap, {s.membershipId, s.yearId, d, start, end})) {
        auto who = db.one(kMembershipOf, {s.membershipId});
        // If the membership has vanished, the message falls back to a generic subject.
        auto name = who ? json::trim(who->text(2) + " " + who->text(3)) : std::string("L'enseignant");
        return "Conflit d'horaire : " + name + " enseigne déjà " + t->text(1) + " en " + t->text(0) + " " +
               span(s.dayOfWeek, t->integer(3), t->integer(4)) + ".";
    }
    std::vector<std::int64_t> classes{s.classroomId};
    classes.insert(classes.end(), s.jointClassroomIds.begin(), s.jointClassroomIds.end());
    for (auto classId : classes) {
        // A group id of 0 stands for the whole class. `$6 = 0` then matches every slot of the
        // class, while a real group matches whole-class slots and its own group.
        auto o = db.one(kClassOverlap, {classId, s.yearId, d, start, end, s.groupId ? *s.groupId : std::int64_t{0}});
        if (!o) continue;
        auto c = findClassroom(db, classId);
        auto fullName = c ? c->fullName : std::string();
        // A clash with a whole-class slot names the class; a clash with a group slot names the
        // group too.
        std::string who = o->isNull(5) ? "la classe " + fullName : "le groupe " + o->text(5) + " de la classe " + fullName;
        return "Conflit d'horaire : " + who + " a déjà " + o->text(0) + " avec " + json::trim(o->text(1) + " " + o->text(2)) +
               " " + span(s.dayOfWeek, o->integer(3), o->integer(4)) + ".";
    }
    return std::nullopt;
}

// The main slot is inserted first, with the group. Each guest then gets the same teacher, times
// and rate, no group, and the main id as joint_main_id. The main must therefore exist before its
// guests.
std::int64_t insertSlot(store::Connection& db, const NewSlot& s, std::optional<std::int64_t> createdBy, std::int64_t now) {
    auto insert = [&](std::int64_t classId, std::optional<std::int64_t> group, std::optional<std::int64_t> main) {
        return db.query(kInsertSlot, {s.schoolId, s.yearId, classId, group ? store::Param{*group} : store::Param{nullptr},
                                      s.courseId, s.membershipId, std::int64_t{s.dayOfWeek}, std::int64_t{s.startMinute},
                                      std::int64_t{s.endMinute}, s.hourlyRate ? store::Param{*s.hourlyRate} : store::Param{nullptr},
                                      main ? store::Param{*main} : store::Param{nullptr},
                                      createdBy ? store::Param{*createdBy} : store::Param{nullptr}, now})
            .first()
            .integer(0);
    };
    auto mainId = insert(s.classroomId, s.groupId, std::nullopt);
    for (auto j : s.jointClassroomIds) insert(j, std::nullopt, mainId);
    return mainId;
}

// Example: 570 gives "09:30". Hours are not wrapped, so 1440 would give "24:00".
std::string clockText(int minutes) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
    return buf;
}

// "8:05" gives 485 and "08:05:30" also gives 485, because seconds are checked but dropped.
// "24:00", "8:60" and "8:5" give nothing.
std::optional<int> parseClock(const std::string& text) {
    static const std::regex shape(R"((\d{1,2}):(\d{2})(:(\d{2}))?)");
    std::smatch m;
    if (!std::regex_match(text, m, shape)) return std::nullopt;
    int h = std::stoi(m[1]), mi = std::stoi(m[2]);
    if (h > 23 || mi > 59 || (m[4].matched && std::stoi(m[4]) > 59)) return std::nullopt;
    return h * 60 + mi;
}

// Out-of-range days, including 0, give an empty label.
std::string dayLabel(int d) {
    static const char* names[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
    return d >= 1 && d <= 7 ? names[d - 1] : std::string();
}

std::optional<SlotRef> findSlot(store::Connection& db, std::int64_t slotId) {
    auto r = db.one(kFindSlot, {slotId});
    if (!r) return std::nullopt;
    SlotRef s;
    s.id = r->integer(0);
    s.schoolId = r->integer(1);
    s.yearId = r->integer(2);
    s.classroomId = r->integer(3);
    s.courseId = r->integer(4);
    s.membershipId = r->integer(5);
    s.groupId = r->optInteger(6);
    s.jointMainId = r->optInteger(7);
    s.hourlyRate = r->optInteger(8);
    s.dayOfWeek = static_cast<int>(r->integer(9));
    s.startMinute = static_cast<int>(r->integer(10));
    s.endMinute = static_cast<int>(r->integer(11));
    s.deleted = !r->isNull(12);
    return s;
}

void registerTimetableRoutes(http::Router& r) {
    // Registers the class-deletion guard with the classroom module, using the count that includes
    // past slots. A class is refused when the count is non-zero.
    addClassroomUse("Impossible de supprimer cette classe : des créneaux d'emploi du temps (actuels ou passés) la concernent.",
                    [](store::Connection& db, std::int64_t id) { return db.one(kCountClassSlots, {id})->integer(0); });
    setGroupSlotCounter([](store::Connection& db, std::int64_t id) { return db.one(kCountGroupSlots, {id})->integer(0); });
    r.get("/api/classrooms/{id}/timetables",
          http::recordRoles("id", classroomSchool, "Classe introuvable.", TimetableReadRoles), classTimetable,
          http::kKeptAnswer);
    r.get("/api/memberships/{id}/timetables",
          http::fusedRoles(access::StaffRoles, "or the membership's own user"), membershipTimetable,
          http::kKeptAnswer);
    r.post("/api/schools/{schoolId}/teacher-assignments", http::schoolRoles("schoolId", AssignmentRoles),
           createAssignment);
    // The school lookup ignores deleted slots, so deleting an already deleted slot is answered as
    // not found before deleteSlot runs.
    const auto slot = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) {
            return access::schoolOfRecord(db, "SELECT school_id FROM timetable_entries WHERE id = $1 AND deleted_at IS NULL",
                                          id);
        },
        "Créneau introuvable.", AssignmentRoles);
    r.del("/api/timetables/{id}", slot, deleteSlot);
}

}  // namespace norbela::pedagogy
