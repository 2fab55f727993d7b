// Demo data and the creation of a school from the command line.
#include "core/seed.hpp"

#include <iostream>
#include <map>

#include "auth/crypto.hpp"
#include "auth/sessions.hpp"
#include "common/json.hpp"
#include "core/access.hpp"
#include "core/notifications.hpp"
#include "staff/routes.hpp"
#include "enrolment/routes.hpp"
#include "presence/presence.hpp"

namespace norbela::core {
namespace {

// Each seeded record is looked up by a natural key before insertion, so running the seed again
// adds only what is missing.
constexpr const char* kFindUser = "SELECT id FROM users WHERE email = $1";
constexpr const char* kInsertUser =
    "INSERT INTO users (email, npi, firstname, lastname, phone, password_hash, is_admin, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id";
constexpr const char* kFindSchool = "SELECT id FROM schools WHERE name = $1";
// The time zone is a fixed literal; $6 to $9 are the QR, QR-at-close, registration and recruitment
// flags, passed as 0 or 1.
constexpr const char* kInsertSchool =
    "INSERT INTO schools (name, email, phone1, address, city, timezone, qr_enabled, qr_required_at_close, "
    "registration_enabled, recruitment_enabled, created_at) VALUES ($1, $2, $3, $4, $5, 'Africa/Porto-Novo', $6, $7, $8, $9, $10) "
    "RETURNING id";
constexpr const char* kFindMembership = "SELECT id FROM memberships WHERE user_id = $1 AND school_id = $2";
constexpr const char* kInsertMembership =
    "INSERT INTO memberships (user_id, school_id, status, created_at) VALUES ($1, $2, 'active', $3) RETURNING id";
// ON CONFLICT DO NOTHING lets a rerun re-add roles a membership already has.
constexpr const char* kAddRole =
    "INSERT INTO membership_roles (membership_id, role) VALUES ($1, $2) ON CONFLICT DO NOTHING";
constexpr const char* kFindYear = "SELECT id FROM academic_years WHERE start_year = $1";
constexpr const char* kInsertYear =
    "INSERT INTO academic_years (label, start_year, end_year, in_progress, created_at) VALUES ($1, $2, $3, $4, $5)";
constexpr const char* kFindRequest =
    "SELECT id FROM membership_requests WHERE user_id = $1 AND school_id = $2";
constexpr const char* kInsertRequest =
    "INSERT INTO membership_requests (user_id, school_id, requested_roles, message, status, created_at) "
    "VALUES ($1, $2, $3, $4, 'pending', $5)";
constexpr const char* kFindNotification = "SELECT id FROM notifications WHERE user_id = $1 AND title = $2";
// Read time is set to the creation time, and the match is by user and title, so every notification
// of that user with that title is marked.
constexpr const char* kMarkRead = "UPDATE notifications SET read_at = created_at WHERE user_id = $1 AND title = $2";

// Each roles entry pairs an index into the two seeded schools (0 or 1) with role codes for that
// membership.
struct DemoUser {
    const char* email;
    const char* npi;
    const char* firstname;
    const char* lastname;
    const char* phone;
    bool admin;
    std::vector<std::pair<int, std::vector<const char*>>> roles;  // school index (0, 1) -> roles
};

// An existing email returns its id untouched, keeping its names and password; only a new user gets
// `hash`, and the admin flag is stored as 0 or 1.
std::int64_t ensureUser(store::Connection& db, const DemoUser& u, const std::string& hash, std::int64_t now) {
    if (auto r = db.one(kFindUser, {std::string(u.email)})) return r->integer(0);
    return db.query(kInsertUser, {std::string(u.email), std::string(u.npi), std::string(u.firstname),
                                  std::string(u.lastname), std::string(u.phone), hash, std::int64_t{u.admin}, now})
        .first()
        .integer(0);
}

// An existing membership is returned whatever its status; new ones are created active.
std::int64_t ensureMembership(store::Connection& db, std::int64_t user, std::int64_t school, std::int64_t now) {
    if (auto r = db.one(kFindMembership, {user, school})) return r->integer(0);
    return db.query(kInsertMembership, {user, school, now}).first().integer(0);
}

// Deduplicates by user and title, inserts through notifyUser so the same link check applies, and
// sets read only on insertion, so a rerun leaves an existing read state alone.
void ensureNotification(store::Connection& db, std::int64_t user, const char* type, const std::string& title,
                        const std::string& message, std::optional<std::string> link, std::int64_t at, bool read) {
    if (db.one(kFindNotification, {user, title})) return;
    notifyUser(db, user, type, title, message, link, at);
    if (read) db.exec(kMarkRead, {user, title});
}

}  // namespace

// The core demo rows are written in one transaction, then each module seeds its own data through
// `services`; every step checks before inserting, so the command can be run again.
void seedDemo(Services& services) {
    const std::int64_t now = nowSeconds();
    const auto& pw = services.settings.demoPassword;
    std::vector<DemoUser> users{
        {"admin@norbela.test", "1000000001", "Awa", "Administratrice", "+229 01 90 00 00 01", true, {}},
        {"fondateur@lauriers.test", "1000000002", "Gérard", "Houngbédji", "+229 01 90 00 00 02", false, {{0, {"ROLE_FOUNDER"}}}},
        {"directeur@lauriers.test", "1000000003", "Mathieu", "Adjovi", "+229 01 90 00 00 03", false,
         {{0, {"ROLE_DIRECTOR"}}, {1, {"ROLE_DIRECTOR"}}}},
        {"principal@lauriers.test", "1000000004", "Clarisse", "Dossou", "+229 01 90 00 00 04", false, {{0, {"ROLE_PRINCIPAL"}}}},
        {"etudes@lauriers.test", "1000000005", "Rodrigue", "Agbo", "+229 01 90 00 00 05", false, {{0, {"ROLE_DEAN"}}}},
        {"prefet@lauriers.test", "1000000006", "Bernadette", "Zinsou", "+229 01 90 00 00 06", false, {{0, {"ROLE_PREFECT"}}}},
        {"surveillant@lauriers.test", "1000000007", "Koffi", "Ahouansou", "+229 01 90 00 00 07", false, {{0, {"ROLE_SUPERVISOR"}}}},
        {"secretaire@lauriers.test", "1000000008", "Estelle", "Gbaguidi", "+229 01 90 00 00 08", false, {{0, {"ROLE_SECRETARY"}}}},
        {"comptable@lauriers.test", "1000000009", "Innocent", "Tossou", "+229 01 90 00 00 09", false, {{0, {"ROLE_ACCOUNTANT"}}}},
        {"caissier@lauriers.test", "1000000010", "Judith", "Kpadonou", "+229 01 90 00 00 10", false, {{0, {"ROLE_CASHIER"}}}},
        {"enseignant@lauriers.test", "1000000011", "Serge", "Hounkpatin", "+229 01 90 00 00 11", false, {{0, {"ROLE_TEACHER"}}}},
        {"enseignant.directeur@horizon.test", "1000000012", "Aïcha", "Soglo", "+229 01 90 00 00 12", false,
         {{1, {"ROLE_TEACHER", "ROLE_DIRECTOR"}}}},
        {"polyvalent@lauriers.test", "1000000013", "Éric", "Vodounou", "+229 01 90 00 00 13", false,
         {{0, {"ROLE_SECRETARY"}}, {1, {"ROLE_ACCOUNTANT"}}}},
    };
    auto lease = services.db->acquire();
    auto& db = *lease;
    // Hashed lazily, at most once: the first missing account triggers it, every new account shares
    // that hash, and a rerun with all accounts present skips hashing.
    std::string hash;  // made once, only when an account is missing
    store::inTransaction(db, [&] {
        // schools[i] holds the id for demo[i]; DemoUser role entries and the request table index
        // into it.
        std::int64_t schools[2];
        struct S { const char* name; const char* email; const char* phone; const char* address; const char* city; int qr, qrClose, reg, rec; };
        const S demo[2] = {
            {"Complexe Scolaire Les Lauriers", "contact@lauriers.test", "+229 20 21 22 23",
             "Quartier Ouando, rue des Lauriers", "Porto-Novo", 1, 1, 1, 1},
            {"Collège Horizon", "contact@horizon.test", "+229 21 30 40 50", "Haie Vive, lot 12", "Cotonou", 0, 0, 1, 0}};
        for (int i = 0; i < 2; ++i) {
            if (auto r = db.one(kFindSchool, {std::string(demo[i].name)})) schools[i] = r->integer(0);
            else
                schools[i] = db.query(kInsertSchool, {std::string(demo[i].name), std::string(demo[i].email),
                                                      std::string(demo[i].phone), std::string(demo[i].address),
                                                      std::string(demo[i].city), std::int64_t{demo[i].qr},
                                                      std::int64_t{demo[i].qrClose}, std::int64_t{demo[i].reg},
                                                      std::int64_t{demo[i].rec}, now})
                                 .first()
                                 .integer(0);
        }
        // Seeds 2025-2026 not in progress and 2026-2027 in progress, found by start_year, so an
        // existing year keeps its label and flag.
        for (auto [start, inProgress] : {std::pair{2025, 0}, std::pair{2026, 1}})
            if (!db.one(kFindYear, {std::int64_t{start}}))
                db.exec(kInsertYear, {std::to_string(start) + "-" + std::to_string(start + 1), std::int64_t{start},
                                      std::int64_t{start + 1}, std::int64_t{inProgress}, now});
        // Email to id, filled for every demo user, so the requests and notes below can name their
        // user by email.
        std::map<std::string, std::int64_t> ids;
        // Runs across all users and schools: the first new membership is dated now - 1000, the
        // next now - 999, and so on.
        std::int64_t order = 0;
        for (const auto& u : users) {
            if (hash.empty() && !db.one(kFindUser, {std::string(u.email)})) hash = crypto::hashPassword(pw);
            auto id = ensureUser(db, u, hash, now);
            ids[u.email] = id;
            for (const auto& [school, roles] : u.roles) {
                // Memberships dated in seed order so that the default school is stable.
                auto m = ensureMembership(db, id, schools[school], now - 1000 + order++);
                for (auto r : roles) db.exec(kAddRole, {m, std::string(r)});
            }
        }
        // `school` indexes schools[], `roles` is the comma-separated form splitRoles reads, and
        // `age` is how many seconds before now the request was made.
        struct Req { const char* who; int school; const char* roles; const char* message; std::int64_t age; };
        const Req requests[] = {
            {"enseignant.directeur@horizon.test", 0, "ROLE_TEACHER",
             "Je souhaite assurer les cours de mathématiques en 3e.", 2 * 3600},
            {"enseignant@lauriers.test", 1, "ROLE_TEACHER", "Disponible le mercredi après-midi pour la physique.", 26 * 3600},
            {"caissier@lauriers.test", 1, "ROLE_CASHIER", nullptr, 3 * 24 * 3600}};
        // Skipped when the user already has any request for that school, whatever its status.
        for (const auto& r : requests)
            if (!db.one(kFindRequest, {ids[r.who], schools[r.school]}))
                db.exec(kInsertRequest, {ids[r.who], schools[r.school], std::string(r.roles),
                                         r.message ? store::Param{std::string(r.message)} : store::Param{nullptr},
                                         now - r.age});
        // `age` sets created_at as seconds before now; `read` asks ensureNotification to mark it
        // read on insertion.
        struct Note { const char* who; const char* type; const char* title; const char* message; const char* link; std::int64_t age; bool read; };
        const Note notes[] = {
            {"directeur@lauriers.test", "student_registered", "Nouvelle préinscription",
             "Une préinscription en ligne attend votre validation.", "/preinscriptions", 15 * 60, false},
            {"directeur@lauriers.test", "extra_session_requested", "Séance supplémentaire demandée",
             "Serge Hounkpatin propose une séance de rattrapage en 3e A.", "/seances-supplementaires", 3 * 3600, false},
            {"directeur@lauriers.test", "account_credentials", "Bienvenue sur Norbela",
             "Votre compte de direction est prêt.", nullptr, 5 * 24 * 3600, true},
            {"enseignant@lauriers.test", "teacher_assigned", "Nouvelle affectation",
             "Vous êtes affecté en 4e B pour les sciences physiques.", "/enseignant/emploi-du-temps", 40 * 60, false},
            {"enseignant@lauriers.test", "extra_session_approved", "Séance supplémentaire approuvée",
             "Votre séance de rattrapage de samedi est approuvée.", "/enseignant/seances-supplementaires", 26 * 3600, true},
            {"caissier@lauriers.test", "student_payment", "Paiement reçu",
             "Un paiement de scolarité en ligne vient d'être reçu.", "/caisse/scolarites", 10 * 60, false},
            {"comptable@lauriers.test", "payroll_ready", "États de paie prêts",
             "Les états de paie du mois sont prêts à être vérifiés.", nullptr, 2 * 3600, false},
            {"secretaire@lauriers.test", "role_assigned", "Rôle attribué",
             "Vous avez reçu le rôle Secrétaire au Complexe Scolaire Les Lauriers.", "/dashboard", 4 * 24 * 3600, true},
        };
        // Every seeded link begins with a single '/', so notifyUser keeps it; a null link becomes
        // std::nullopt.
        for (const auto& n : notes)
            ensureNotification(db, ids[n.who], n.type, n.title, n.message,
                               n.link ? std::optional<std::string>(n.link) : std::nullopt, now - n.age, n.read);
    });
    // Called after the core transaction has returned, so the modules' seeds find the committed
    // schools, years and users.
    enrolment::seedDemo(services);
    staff::seedDemo(services);
    presence::seedDemo(services);
    // Only the account count is computed; the school and year counts in the message are literal.
    std::cout << "Données de démonstration prêtes : 2 écoles, 2 années scolaires, " << users.size() << " comptes.\n";
}

std::int64_t createSchool(Services& services, const NewSchool& s) {
    auto name = json::trim(s.name);
    auto email = json::lower(json::trim(s.directorEmail));
    if (name.empty()) throw std::runtime_error("Le nom de l'école est obligatoire (--name).");
    if (email.find('@') == std::string::npos || email.find('.', email.find('@')) == std::string::npos)
        throw std::runtime_error("Adresse e-mail du directeur invalide (--director-email).");
    if (json::trim(s.directorFirstname).empty() || json::trim(s.directorLastname).empty())
        throw std::runtime_error("Le prénom et le nom du directeur sont obligatoires.");
    const std::int64_t now = nowSeconds();
    auto lease = services.db->acquire();
    auto& db = *lease;
    // Actions deferred by mailPasswordLink are run only after the transaction returns; if the
    // transaction throws, the exception leaves before the loop, so nothing is run.
    std::vector<std::function<void()>> after;
    std::int64_t schoolId = store::inTransaction(db, [&] {
        // Names are compared exactly after trimming; the new school gets empty contact fields and
        // all four flags at 0.
        if (db.one(kFindSchool, {name})) throw std::runtime_error("Une école porte déjà ce nom.");
        auto id = db.query(kInsertSchool, {name, std::string(), std::string(), std::string(), std::string(),
                                           std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, now})
                      .first()
                      .integer(0);
        std::int64_t userId;
        bool created = false;
        // An existing account is reused as director unchanged: no password link is mailed to it.
        if (auto u = db.one(kFindUser, {email})) {
            userId = u->integer(0);
        } else {
            // No usable password: the director chooses one through the mailed link.
            userId = db.query(kInsertUser, {email, nullptr, json::trim(s.directorFirstname), json::trim(s.directorLastname),
                                            std::string(), nullptr, std::int64_t{0}, now})
                         .first()
                         .integer(0);
            created = true;
        }
        auto m = ensureMembership(db, userId, id, now);
        db.exec(kAddRole, {m, std::string("ROLE_DIRECTOR")});
        // Only an account created here gets the set-password link, with the configured lifetime.
        if (created)
            sessions::mailPasswordLink(db, services, userId, now, services.settings.setPasswordTtl, true,
                                       [&](std::function<void()> f) { after.push_back(std::move(f)); });
        // The lambda's result is what inTransaction returns, giving schoolId.
        return id;
    });
    for (auto& f : after) f();
    return schoolId;
}

}  // namespace norbela::core
