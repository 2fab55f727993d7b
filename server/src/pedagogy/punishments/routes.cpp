// Punishments a teacher records against students of a class he teaches, and their follow-up: pending
// (to be carried out), completed, cancelled (state machine in RULES.md, Punishments). A teacher lists,
// edits and deletes only the punishments he recorded; the school's staff may read any teacher's list.
#include "auth/access.hpp"
#include "common/errors.hpp"
#include "pedagogy/teaching.hpp"

namespace norbela::pedagogy {
namespace {

// Records, edits, moves and deletes punishments that a teacher gives to students of a class he
// teaches, and lists one teacher's punishments in one class. Every read goes through one column
// list joined to the student and the recording membership, and punishmentJson shapes each row for
// the client. Creation checks the teacher, the roster and the fields, inserts the row as pending
// and notifies the student's parents. A single PATCH validates the merged fields first, then moves
// the status with a guarded update that only succeeds from the status read at the start. Edits,
// status changes and deletion are open only to the author or an administrator.
constexpr const char* kPunishmentSchool = "SELECT school_id FROM punishments WHERE id = $1";
// Column indexes 0 to 14 are relied on by punishmentJson and requirePunishment, so any change here
// must shift both; the macro is undefined once the two queries using it are built.
#define NORBELA_PUNISHMENT_COLUMNS                                                                               \
    "SELECT p.id, p.student_id, st.firstname, st.lastname, p.type, p.status, p.reason, p.description, "          \
    "p.punishment_date, p.due_date, p.points_to_deduct, p.school_id, p.classroom_id, p.membership_id, m.user_id " \
    "FROM punishments p JOIN students st ON st.id = p.student_id JOIN memberships m ON m.id = p.membership_id "
constexpr const char* kPunishment = NORBELA_PUNISHMENT_COLUMNS "WHERE p.id = $1";
// Newest punishment date first, with the id breaking ties between punishments of the same day.
constexpr const char* kList =
    NORBELA_PUNISHMENT_COLUMNS "WHERE p.classroom_id = $1 AND p.membership_id = $2 "
    "ORDER BY p.punishment_date DESC, p.id DESC";
#undef NORBELA_PUNISHMENT_COLUMNS
// Used by list to check that the membership belongs to the class's school and to find which user
// owns it.
constexpr const char* kMembership = "SELECT school_id, user_id FROM memberships WHERE id = $1";
// A new punishment always starts as pending; $12 fills both created_at and updated_at with the
// same instant.
constexpr const char* kInsert =
    "INSERT INTO punishments (school_id, academic_year_id, classroom_id, student_id, membership_id, type, status, "
    "reason, description, punishment_date, due_date, points_to_deduct, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, 'pending', $7, $8, $9, $10, $11, $12, $12) RETURNING id";
// Leaves status alone, so field edits never move the follow-up; that is kSetStatus's job.
constexpr const char* kUpdate =
    "UPDATE punishments SET type = $2, reason = $3, description = $4, punishment_date = $5, due_date = $6, "
    "points_to_deduct = $7, updated_at = $8 WHERE id = $1";
// The status moves only from the state it was read in, so that a late replay cannot skip a step.
constexpr const char* kSetStatus =
    "UPDATE punishments SET status = $3, updated_at = $4 WHERE id = $1 AND status = $2 RETURNING id";
// Deletes in any status.
constexpr const char* kDelete = "DELETE FROM punishments WHERE id = $1";

// The only values readFields accepts for type.
constexpr const char* kTypes[] = {"warning", "detention", "temporary_exclusion", "extra_work", "other"};

// Anything outside the four named types, "other" included, is labelled "Autre".
std::string typeLabel(const std::string& t) {
    if (t == "warning") return "Avertissement";
    if (t == "detention") return "Retenue";
    if (t == "temporary_exclusion") return "Exclusion temporaire";
    if (t == "extra_work") return "Travail supplémentaire";
    return "Autre";
}

// Every status other than completed or cancelled, pending included, is labelled "En attente".
std::string statusLabel(const std::string& s) {
    if (s == "completed") return "Effectuée";
    if (s == "cancelled") return "Annulée";
    return "En attente";
}

// Expects a row shaped by the shared column list; school_id (11) and the author's user_id (14) are
// read but never exposed.
json::object punishmentJson(const store::Row& r) {
    auto type = r.text(4), status = r.text(5);
    auto points = r.optInteger(10);
    return json::object{
        {"id", json::id(r.integer(0))},
        {"student", json::object{{"id", json::id(r.integer(1))}, {"firstname", r.text(2)}, {"lastname", r.text(3)}}},
        {"type", type},
        {"typeLabel", typeLabel(type)},
        {"status", status},
        {"statusLabel", statusLabel(status)},
        {"reason", r.text(6)},
        {"description", json::textOrNull(r.optText(7))},
        {"date", r.text(8)},
        {"dueDate", json::textOrNull(r.optText(9))},
        {"pointsToDeduct", points ? json::value(*points) : json::value(nullptr)},
        {"classroomId", json::id(r.integer(12))},
        {"membershipId", json::id(r.integer(13))}};
}

// The editable fields of a punishment, filled either from a stored row or from an empty start when
// creating.
struct Fields {
    std::string type, reason, date;
    std::optional<std::string> description, dueDate;
    std::optional<std::int64_t> points;
};

// The fields from the body over the stored ones (absent = unchanged, null = cleared). Points only for
// a detention: any other type stores none, whatever was sent.
Fields readFields(const json::object& b, Fields f, bool creating) {
    // On create the type is required; an absent or null type becomes "" and fails the check below.
    if (creating || b.contains("type")) f.type = json::optString(b, "type").value_or("");
    bool known = false;
    // Validation runs on the merged value, so even a PATCH that changes only the description
    // re-checks the stored type and reason.
    for (auto t : kTypes) known = known || f.type == t;
    if (!known)
        throw unprocessable("Type de punition invalide : avertissement, retenue, exclusion temporaire, travail "
                            "supplémentaire ou autre.", "type");
    if (creating || b.contains("reason")) f.reason = json::optString(b, "reason").value_or("");
    if (f.reason.empty()) throw unprocessable("Le motif est requis", "reason");
    // The limit is counted in bytes, so accented characters weigh more than one.
    if (f.reason.size() > 500) throw unprocessable("Le motif fait 500 caractères au plus.", "reason");
    // Uses the default limit of 2000 bytes from readDescription.
    f.description = readDescription(b, f.description);
    // Required on create; on an edit the stored date stays unless the body sends one, which must
    // then be a real date.
    if (creating || b.contains("date")) f.date = requireDate(b, "date", "La date");
    // The due date is checked against the date as just merged, so moving the date past a stored
    // due date is rejected.
    f.dueDate = readDueDate(b, f.dueDate, f.date, "La date limite ne peut pas précéder la date de la punition.");
    // Points change only when the key is present; null clears them, and 0 to 1000 is the allowed
    // range.
    if (b.contains("pointsToDeduct")) {
        f.points = json::optInteger(b, "pointsToDeduct");
        if (f.points && (*f.points < 0 || *f.points > 1000))
            throw unprocessable("Les points à retenir sont un nombre entier de 0 à 1000.", "pointsToDeduct");
    }
    // For example, turning a detention with 5 points into a warning stores no points, and sending
    // points with a warning drops them.
    if (f.type != "detention") f.points.reset();
    return f;
}

// The stored state of one punishment, loaded before any edit or deletion.
struct Punishment {
    std::int64_t id = 0, schoolId = 0, userId = 0;
    std::string status;
    Fields fields;
};

Punishment requirePunishment(http::Context& ctx) {
    auto r = ctx.db.one(kPunishment, {ctx.idParam("id")});
    if (!r) throw notFound("Punition introuvable.");
    Punishment p;
    p.id = r->integer(0), p.schoolId = r->integer(11), p.userId = r->integer(14), p.status = r->text(5);
    // The initializer follows Fields' member order: type, reason, date, description, dueDate,
    // points.
    p.fields = {r->text(4), r->text(6), r->text(8), r->optText(7), r->optText(9), r->optInteger(10)};
    return p;
}

void requireAuthor(http::Context& ctx, const Punishment& p) {
    // The author is the user behind the membership that recorded the punishment, not the
    // membership itself.
    pedagogy::requireAuthor(ctx, p.userId, "Seul l'enseignant qui a enregistré cette punition peut la modifier.");
}

// Dereferences the row without a check, so it is only called for an id just inserted or loaded in
// the same handler.
json::object byId(store::Connection& db, std::int64_t id) { return punishmentJson(*db.one(kPunishment, {id})); }

// The moves of the follow-up: pending -> completed (carried out) or cancelled; completed or cancelled
// -> pending (back to be carried out). Anything else is 409.
bool allowed(const std::string& from, const std::string& to) {
    // For example, completed to cancelled is refused: the punishment must go back to pending
    // first.
    if (from == "pending") return to == "completed" || to == "cancelled";
    return to == "pending" && (from == "completed" || from == "cancelled");
}

http::Response list(http::Context& ctx) {
    // The class comes first, so an unknown class gives 404 before the membership is even checked.
    auto c = requireClass(ctx.db, ctx.idParam("id"));
    auto membershipId = ctx.queryId("membershipId");
    if (!membershipId) throw badRequest("Indiquez l'enseignant (membershipId).", "membershipId");
    auto m = ctx.db.one(kMembership, {*membershipId});
    // A membership of another school gets the same 404 as a missing one.
    if (!m || m->integer(0) != c.schoolId) throw notFound("Enseignant introuvable.");
    // His own list, or the school's staff.
    auto a = access::requireSchoolRoles(ctx, c.schoolId, access::StaffRoles | access::Teacher);
    // A teacher without a staff role may only read the list of a membership owned by his own user.
    if (!a.admin && !(a.roles & access::StaffRoles) && m->integer(1) != ctx.userId())
        throw forbidden("Vous ne voyez que les punitions que vous avez enregistrées.");
    json::array items;
    for (const auto& r : ctx.db.query(kList, {c.id, *membershipId}).rows) items.push_back(punishmentJson(r));
    return http::ok(json::object{{"items", std::move(items)}});
}

http::Response create(http::Context& ctx) {
    const auto& b = ctx.body();
    auto studentId = json::optInteger(b, "studentId");
    // Class, membership and teaching are checked before the student, so their errors come first.
    auto in = requireTeachingIn(ctx, b, WithCourse::No);
    const auto& c = in.classroom;
    auto year = in.yearId;
    if (!studentId) throw unprocessable("Veuillez sélectionner un élève", "studentId");
    std::optional<ClassStudentRef> student;
    // The student must hold an active registration in the class for the year in progress.
    for (const auto& s : classStudents(ctx.db, c.id, year))
        if (s.studentId == *studentId) student = s;
    if (!student) throw unprocessable("Cet élève n'est pas inscrit dans cette classe.", "studentId");
    // Starts from empty fields with creating set, so type, reason and date are all required.
    auto f = readFields(b, {}, true);
    auto id = ctx.db.one(kInsert, {c.schoolId, year, c.id, *studentId, in.membershipId, f.type, f.reason,
                                   store::optText(f.description), f.date, store::optText(f.dueDate),
                                   optNumber(f.points), ctx.now})
                  ->integer(0);
    // The title reads like "Retenue pour Alice"; the message gives the class, the reason and the
    // date as DD/MM/YYYY.
    notifyParents(ctx.db, *studentId, "child_punishment", typeLabel(f.type) + " pour " + student->firstname,
                  student->firstname + " " + student->lastname + " (" + c.fullName + ") : " + f.reason + ", le " +
                      frenchDate(f.date) + ".",
                  ctx.now);
    return http::created(json::object{{"message", "Punition enregistrée"}, {"punishment", byId(ctx.db, id)}});
}

// One PATCH serves both the edit (type, reason, dates, description, points) and the follow-up
// (`status`); both may come together.
http::Response update(http::Context& ctx) {
    auto p = requirePunishment(ctx);
    requireAuthor(ctx, p);
    const auto& b = ctx.body();
    bool edits = false;
    // A key counts as an edit even when its value is null, since null clears the optional fields.
    for (auto f : {"type", "reason", "description", "date", "dueDate", "pointsToDeduct"}) edits = edits || b.contains(f);
    if (edits) {
        // The body is merged over the stored fields, so keys it omits keep their stored values.
        auto f = readFields(b, p.fields, false);
        ctx.db.exec(kUpdate, {p.id, f.type, f.reason, store::optText(f.description), f.date,
                                  store::optText(f.dueDate), optNumber(f.points), ctx.now});
    }
    if (b.contains("status")) {
        // A missing or null status becomes "" and is refused as invalid.
        auto to = json::optString(b, "status").value_or("");
        if (to != "pending" && to != "completed" && to != "cancelled")
            throw unprocessable("Statut invalide : pending, completed ou cancelled.", "status");
        // Asking for the current status is a no-op, not a conflict.
        if (to != p.status) {
            // Since the target differs from the current status, this refusal only occurs between
            // completed and cancelled, so the message names the current one.
            if (!allowed(p.status, to))
                throw conflict("Une punition " + std::string(p.status == "completed" ? "effectuée" : "annulée") +
                               " doit d'abord être remise en attente.");
            // No row comes back when another request has changed the status since it was read.
            if (!ctx.db.one(kSetStatus, {p.id, p.status, to, ctx.now}))
                throw conflict("Cette punition a changé entre-temps : rechargez la liste.");
        }
    }
    std::string message = "Punition modifiée";
    // With status alone the message follows the requested status, even when it was already the
    // current one.
    if (!edits && b.contains("status"))
        message = json::optString(b, "status") == std::optional<std::string>("completed")   ? "Marquée comme effectuée"
                  : json::optString(b, "status") == std::optional<std::string>("cancelled") ? "Punition annulée"
                                                                                            : "Remise en attente";
    return http::ok(json::object{{"message", message}, {"punishment", byId(ctx.db, p.id)}});
}

http::Response remove(http::Context& ctx) {
    auto p = requirePunishment(ctx);
    requireAuthor(ctx, p);
    ctx.db.exec(kDelete, {p.id});
    return http::ok(json::object{{"message", "Punition supprimée"}});
}

}  // namespace

void registerPunishmentRoutes(http::Router& r) {
    using namespace access;
    // The punishment's school comes from kPunishmentSchool for the id path parameter, so update
    // and remove run with the caller's roles already decided there.
    const auto punishment = http::recordRoles(
        "id", [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kPunishmentSchool, id); },
        "Punition introuvable.", TeacherRoles);
    // The roles are checked again inside list, where a staff member and the list's own teacher are
    // told apart.
    r.get("/api/classrooms/{id}/punishments",
          http::fusedRoles(StaffRoles | Teacher, "the teacher's own list in the class's school, or its staff"), list);
    r.post("/api/punishments", http::fusedRoles(TeacherRoles, "the caller's own membership, teaching that class"), create);
    r.patch("/api/punishments/{id}", punishment, update);
    r.del("/api/punishments/{id}", punishment, remove);
}

}  // namespace norbela::pedagogy
