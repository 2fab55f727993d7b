// The school team: staff memberships with their roles, adding a member (an existing account or a
// new one, which gets a set-password link), changing roles and removing a member.
//
// Rules: only the staff roles below are given or taken here (never the teaching or administrator
// role, which a role change keeps); the founder role only by a founder or an administrator; an
// administrator's membership and, for others than founders, a founder's are managed elsewhere
// (`editable` false); the school always keeps a director; nobody removes himself or takes away his
// own direction roles.
#include <algorithm>
#include <regex>

#include "auth/access.hpp"
#include "auth/sessions.hpp"
#include "common/errors.hpp"
#include "core/notifications.hpp"
#include "http/paging.hpp"
#include "staff/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::staff {
namespace {

constexpr access::RoleSet kTeamRoles = access::DirectionRoles;
constexpr access::RoleSet kAssignable = access::Founder | access::Director | access::Principal | access::Dean |
                                        access::Prefect | access::Supervisor | access::Secretary | access::Accountant |
                                        access::Cashier;

constexpr const char* kMembers =
    "SELECT m.id, u.id, u.firstname, u.lastname, u.email, u.phone, u.is_admin FROM memberships m "
    "JOIN users u ON u.id = m.user_id WHERE m.school_id = $1 AND m.status = 'active' "
    "AND EXISTS (SELECT 1 FROM membership_roles r WHERE r.membership_id = m.id) "
    "AND (CAST($2 AS TEXT) IS NULL OR LOWER(u.firstname || ' ' || u.lastname || ' ' || u.lastname || ' ' || "
    "u.firstname || ' ' || COALESCE(u.email, '') || ' ' || u.phone) LIKE $2 ESCAPE '\\') "
    "AND (CAST($3 AS TEXT) IS NULL OR EXISTS (SELECT 1 FROM membership_roles r WHERE r.membership_id = m.id "
    "AND r.role = $3)) ORDER BY LOWER(u.lastname), LOWER(u.firstname), m.id";
constexpr const char* kRolesOf = "SELECT role FROM membership_roles WHERE membership_id = $1";
constexpr const char* kMembership =
    "SELECT m.school_id, m.user_id, m.status, u.is_admin, u.firstname, u.lastname FROM memberships m "
    "JOIN users u ON u.id = m.user_id WHERE m.id = $1";
constexpr const char* kMembershipSchool = "SELECT school_id FROM memberships WHERE id = $1 AND status = 'active'";
// Directors of the school other than the given membership.
constexpr const char* kOtherDirectors =
    "SELECT COUNT(*) FROM memberships m JOIN membership_roles r ON r.membership_id = m.id "
    "WHERE m.school_id = $1 AND m.status = 'active' AND r.role = 'ROLE_DIRECTOR' AND m.id <> $2";
constexpr const char* kDropRole = "DELETE FROM membership_roles WHERE membership_id = $1 AND role = $2";
constexpr const char* kDropRoles = "DELETE FROM membership_roles WHERE membership_id = $1";
constexpr const char* kDeactivate = "UPDATE memberships SET status = 'inactive' WHERE id = $1";
constexpr const char* kUserExists = "SELECT firstname, lastname FROM users WHERE id = $1";
constexpr const char* kUserByEmail = "SELECT id FROM users WHERE email = $1";
constexpr const char* kUserByNpi = "SELECT id FROM users WHERE npi = $1";
constexpr const char* kInsertUser =
    "INSERT INTO users (email, npi, firstname, lastname, phone, password_hash, is_admin, created_at) "
    "VALUES ($1, $2, $3, $4, $5, NULL, 0, $6) RETURNING id";
constexpr const char* kSchoolName = "SELECT name FROM schools WHERE id = $1";

// Combines the role bit of every role row of the membership with OR, so duplicate rows add nothing
// and a membership without rows gives 0.
access::RoleSet rolesOf(store::Connection& db, std::int64_t membershipId) {
    access::RoleSet out = 0;
    for (const auto& r : db.query(kRolesOf, {membershipId}).rows) out |= access::roleFromCode(r.text(0));
    return out;
}

// What the caller may give in his school.
access::RoleSet assignableBy(const access::SchoolAccess& caller) {
    // A caller counts as a founder when he is an administrator or holds the founder role himself.
    bool founder = caller.admin || (caller.roles & access::Founder);
    // Everyone else gets the same set with the founder bit cleared; for example, a director may
    // give the eight other staff roles but not the founder role.
    return founder ? kAssignable : kAssignable & ~static_cast<access::RoleSet>(access::Founder);
}

// Administrator members are never editable; founder members only by an administrator or founder
// caller; any other member is editable by anyone reaching these routes.
bool editableBy(const access::SchoolAccess& caller, bool memberIsAdmin, access::RoleSet memberRoles) {
    if (memberIsAdmin) return false;
    return !(memberRoles & access::Founder) || caller.admin || (caller.roles & access::Founder);
}

json::array rolesJson(const std::vector<std::string>& v) {
    json::array out;
    for (const auto& s : v) out.emplace_back(s);
    return out;
}

// The ticked roles of a request: known staff roles the caller may give, at least one.
access::RoleSet readRoles(const json::object& b, const access::SchoolAccess& caller, const char* field = "roles") {
    auto v = b.if_contains(field);
    // A missing field or one that is not an array is refused here; an empty array gets through the
    // loop and is refused at the end.
    if (!v || !v->is_array()) throw unprocessable("Sélectionnez au moins un rôle.", field);
    access::RoleSet out = 0;
    for (const auto& r : v->as_array()) {
        // A non-string entry is a malformed request rather than a wrong choice, so it gets
        // badRequest instead of unprocessable.
        if (!r.is_string()) throw badRequest("Les rôles sont des codes de rôle.", field);
        auto role = access::roleFromCode(std::string(r.as_string()));
        // One unknown code or a code outside the caller's assignable set refuses the whole list
        // and names the offending code.
        if (!role || !(role & assignableBy(caller)))
            throw unprocessable("Ce rôle ne peut pas être attribué ici : " + std::string(r.as_string()) + ".", field);
        out |= role;
    }
    if (!out) throw unprocessable("Sélectionnez au moins un rôle.", field);
    return out;
}

http::Response listStaff(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& caller = *ctx.school;
    // The search is trimmed and lowercased so that it matches the lowercased haystack in kMembers;
    // an empty search is sent as NULL, which switches that filter off.
    auto search = json::lower(json::trim(ctx.query("search").value_or("")));
    // The filter also accepts ROLE_TEACHER, so teachers can be listed even though that role is
    // never assignable here.
    auto role = paging::choice(ctx, "role",
                               {"ROLE_FOUNDER", "ROLE_DIRECTOR", "ROLE_PRINCIPAL", "ROLE_DEAN", "ROLE_PREFECT",
                                "ROLE_SUPERVISOR", "ROLE_SECRETARY", "ROLE_ACCOUNTANT", "ROLE_CASHIER", "ROLE_TEACHER"});
    json::array items;
    for (const auto& r : ctx.db.query(kMembers, {schoolId, search.empty() ? store::Param{nullptr}
                                                                           : store::Param{store::likeContains(search)},
                                                 store::optText(role)})
                             .rows) {
        // Roles come from a separate query per listed member, since kMembers returns one row per
        // membership, not per role.
        auto roles = rolesOf(ctx.db, r.integer(0));
        items.push_back(json::object{
            {"membershipId", json::id(r.integer(0))},
            {"user", json::object{{"id", json::id(r.integer(1))},
                                  {"fullname", json::trim(r.text(2) + " " + r.text(3))},
                                  {"email", json::textOrNull(r.optText(4))},
                                  {"phone", json::textOrNull(r.text(5).empty() ? std::nullopt : r.optText(5))}}},
            {"isTeacher", (roles & access::Teacher) != 0},
            {"roles", rolesJson(access::codes(roles))},
            {"roleLabels", rolesJson(access::labels(roles))},
            {"editable", editableBy(caller, r.boolean(6), roles)}});
    }
    // The roles offered by the form are exactly those readRoles will accept from this caller;
    // codes and labels are paired by index.
    json::array assignable;
    auto give = assignableBy(caller);
    auto codes = access::codes(give);
    auto labels = access::labels(give);
    for (std::size_t i = 0; i < codes.size(); ++i)
        assignable.push_back(json::object{{"value", codes[i]}, {"label", labels[i]}});
    return http::ok(json::object{{"items", items}, {"assignableRoles", assignable}});
}

// A member added: notified in the application.
void welcome(http::Context& ctx, std::int64_t userId, std::int64_t schoolId, access::RoleSet roles) {
    // If the school row is missing, the notification still goes out with an empty school name.
    auto school = ctx.db.one(kSchoolName, {schoolId});
    std::string list;
    for (const auto& l : access::labels(roles)) list += (list.empty() ? "" : ", ") + l;
    core::notifyUser(ctx.db, userId, "role_assigned", "Rôle attribué",
                     "Vous faites désormais partie de l'équipe de " + (school ? school->text(0) : std::string()) +
                         " (" + list + ").",
                     "/dashboard", ctx.now);
}

// Adds one member; a refusal about this member is its French text (the answer's `errors`).
std::optional<std::string> addMember(http::Context& ctx, const json::object& m) {
    auto schoolId = ctx.schoolId();
    // Roles are read before the account is looked up, so a bad role list throws for the whole
    // request instead of becoming this member's error text.
    auto roles = readRoles(m, *ctx.school);
    std::int64_t userId = 0;
    bool created = false;
    if (auto id = m.if_contains("userId"); id && !id->is_null()) {
        // A userId that is present but not an integer yields no id and ends as "Compte
        // introuvable.".
        auto uid = json::optInteger(m, "userId");
        auto u = uid ? ctx.db.one(kUserExists, {*uid}) : std::nullopt;
        if (!u) return std::string("Compte introuvable.");
        userId = *uid;
        std::optional<std::int64_t> membership;
        // Only staff roles count as already being on the team: a member who only teaches in this
        // school can still be added and gets the staff roles on top.
        auto held = access::rolesInSchool(ctx.db, userId, schoolId, &membership);
        if (held & kAssignable)
            return json::trim(u->text(0) + " " + u->text(1)) + " fait déjà partie de l'équipe.";
    } else if (auto nu = m.if_contains("newUser"); nu && nu->is_object()) {
        const auto& n = nu->as_object();
        auto firstname = json::optString(n, "firstname").value_or("");
        auto lastname = json::optString(n, "lastname").value_or("");
        // The e-mail is lowercased before the shape check and before the duplicate lookup at
        // kUserByEmail.
        auto email = json::lower(json::optString(n, "email").value_or(""));
        auto phone = json::optString(n, "phone").value_or("");
        auto npi = json::optString(n, "npi").value_or("");
        if (firstname.empty() || lastname.empty() || email.empty() || phone.empty() || npi.empty())
            return std::string("Renseignez le prénom, le nom, l'e-mail, le téléphone et le NPI.");
        if (firstname.size() > 100 || lastname.size() > 100) return std::string("Le prénom et le nom comptent 100 caractères au plus.");
        if (!emailShape(email)) return std::string("Adresse e-mail invalide.");
        // regex_match must match the whole string: "0123456789" passes, while nine digits or
        // digits with spaces do not.
        static const std::regex tenDigits("[0-9]{10}");
        if (!std::regex_match(npi, tenDigits)) return std::string("Le NPI doit contenir exactement 10 chiffres.");
        if (phone.size() > 30) return std::string("Numéro de téléphone invalide.");
        // Duplicates by e-mail or NPI are refused with a pointer to the existing-account path,
        // rather than creating a second account.
        if (ctx.db.one(kUserByEmail, {email}))
            return "Un compte existe déjà avec l'adresse " + email + ". Rattachez-le via « Compte existant ».";
        if (ctx.db.one(kUserByNpi, {npi}))
            return "Un compte existe déjà avec le NPI " + npi + ". Rattachez-le via « Compte existant ».";
        userId = ctx.db.query(kInsertUser, {email, npi, firstname, lastname, phone, ctx.now}).first().integer(0);
        created = true;
    } else {
        // Unlike the per-member refusals above, a member with neither userId nor newUser throws
        // and so ends the whole request.
        throw unprocessable("Choisissez un compte existant ou créez-en un nouveau.", "members");
    }
    access::grantSchoolRoles(ctx.db, userId, schoolId, roles, ctx.now);
    // No password is made up: the new member chooses his through the mailed link.
    if (created)
        sessions::mailFirstPasswordLink(ctx, userId);
    // Both existing and newly created accounts get the in-app notice listing the granted roles.
    welcome(ctx, userId, schoolId, roles);
    return std::nullopt;
}

// Each member is handled in turn; refusals returned as text are collected in `errors` while the
// loop goes on, whereas thrown errors stop it.
http::Response addMembers(http::Context& ctx) {
    auto list = ctx.body().if_contains("members");
    if (!list || !list->is_array() || list->as_array().empty())
        throw unprocessable("Indiquez au moins un membre à ajouter.", "members");
    json::array errors;
    int added = 0;
    for (const auto& m : list->as_array()) {
        if (!m.is_object()) throw badRequest("Chaque membre est un objet.", "members");
        if (auto e = addMember(ctx, m.as_object())) errors.emplace_back(*e);
        else ++added;
    }
    return http::ok(json::object{{"errors", errors},
                                 {"added", added},
                                 {"message", added ? "Membre ajouté à l'équipe." : "Aucun membre ajouté."}});
}

struct Member {
    std::int64_t id = 0, schoolId = 0, userId = 0;
    bool isAdmin = false;
    access::RoleSet roles = 0;
    std::string fullname;
};

// Loads the membership named by the path id: a missing or inactive one is notFound, and one the
// caller may not edit is forbidden, before any change is made.
Member memberOfPath(http::Context& ctx) {
    Member m;
    m.id = ctx.idParam("id");
    auto r = ctx.db.one(kMembership, {m.id});
    if (!r || r->text(2) != "active") throw notFound("Membre introuvable.");
    m.schoolId = r->integer(0);
    m.userId = r->integer(1);
    m.isAdmin = r->boolean(3);
    m.fullname = json::trim(r->text(4) + " " + r->text(5));
    m.roles = rolesOf(ctx.db, m.id);
    if (!editableBy(*ctx.school, m.isAdmin, m.roles))
        throw forbidden("Ce membre est géré par Norbela : ses rôles ne se modifient pas ici.");
    return m;
}

// Refuses only when the member is a director now, loses the role, and the school has no other
// active director; for example, with one director removing only himself, the count is 0 and the
// change is refused.
void keepDirector(http::Context& ctx, const Member& m, access::RoleSet after) {
    if ((m.roles & access::Director) && !(after & access::Director) &&
        ctx.db.query(kOtherDirectors, {m.schoolId, m.id}).first().integer(0) == 0)
        throw conflict("L'école doit garder au moins un directeur : nommez-en un autre avant de retirer celui-ci.");
}

http::Response updateRoles(http::Context& ctx) {
    auto m = memberOfPath(ctx);
    auto ticked = readRoles(ctx.body(), *ctx.school);
    // Roles this screen does not show (the teaching role...) stay; the founder role stays unless the
    // caller may give it.
    auto give = assignableBy(*ctx.school);
    // Roles the caller cannot give are carried over, and the ticked roles are added. For example,
    // a member with Teacher|Dean, edited by a director who ticks Secretary only, ends with
    // Teacher|Secretary; a founder member edited by a non-founder keeps Founder.
    auto after = (m.roles & ~give) | ticked;
    keepDirector(ctx, m, after);
    // A caller may change his own roles, but only while he keeps at least one direction role.
    if (m.userId == ctx.userId() && (m.roles & access::DirectionRoles) && !(after & access::DirectionRoles))
        throw conflict("Vous ne pouvez pas retirer vos propres fonctions de direction.");
    // Roles held before but not after are deleted one code at a time; grantSchoolRoles then
    // receives the whole resulting set.
    for (const auto& code : access::codes(m.roles & ~after)) ctx.db.exec(kDropRole, {m.id, code});
    access::grantSchoolRoles(ctx.db, m.userId, m.schoolId, after, ctx.now);
    return http::ok(json::object{{"message", "Rôles mis à jour."}, {"roles", rolesJson(access::codes(after))}});
}

// A teacher keeps his membership and teaching role; another member leaves the school.
http::Response removeMember(http::Context& ctx) {
    auto m = memberOfPath(ctx);
    // Self-removal is refused before any check or change.
    if (m.userId == ctx.userId()) throw conflict("Vous ne pouvez pas vous retirer vous-même de l'équipe.");
    // Everything but the teaching role goes; this value is 0 for a member who does not teach.
    auto after = m.roles & access::Teacher;
    // The director check runs even when the member stays as a teacher, because his director role
    // would still be lost.
    keepDirector(ctx, m, after);
    if (after) {
        for (const auto& code : access::codes(m.roles & ~after)) ctx.db.exec(kDropRole, {m.id, code});
        return http::ok(json::object{{"message", "Fonctions d'encadrement retirées ; le rôle d'enseignant est conservé."}});
    }
    // Role rows are deleted first, then the membership is marked inactive; the row stays, but
    // kMembers and kMembershipSchool no longer find it.
    ctx.db.exec(kDropRoles, {m.id});
    ctx.db.exec(kDeactivate, {m.id});
    return http::ok(json::object{{"message", "Membre retiré de l'équipe."}});
}

}  // namespace

void registerTeamRoutes(http::Router& r) {
    // School routes check the caller's direction roles in the school given by the path.
    const auto school = http::schoolRoles("schoolId", kTeamRoles);
    r.get("/api/schools/{schoolId}/staff", school, listStaff);
    r.post("/api/schools/{schoolId}/members", school, addMembers);
    // Membership routes find the school through kMembershipSchool; an unknown or inactive
    // membership is answered with "Membre introuvable." before the handler runs.
    const auto member = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) { return access::schoolOfRecord(db, kMembershipSchool, id); },
        "Membre introuvable.", kTeamRoles);
    r.patch("/api/memberships/{id}", member, updateRoles);
    r.del("/api/memberships/{id}", member, removeMember);
}

}  // namespace norbela::staff
