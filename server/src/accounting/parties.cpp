// Clients and suppliers of a school (one directory, two kinds) and its donors. A party is never
// deleted: it is deactivated, keeps the records that name it, and leaves the choice lists. An update
// is a merge: a field absent from the body keeps its value (reactivation sends only the name and the
// flag).
#include "accounting/internal.hpp"
#include "accounting/routes.hpp"
#include "common/errors.hpp"
#include "staff/teachers.hpp"

namespace norbela::accounting {
namespace {

// Serves two parallel directories, clients and suppliers, from one accounting_parties table told
// apart by kind, plus a simpler donors list. A Kind record supplies the stored kind and the French
// texts, and registerPartyRoutes binds one set of list, create, update and deactivate handlers to
// each kind. Update and deactivate first load the row through party(), which refuses ids of the
// other kind; update then merges the body over that row through mergedText and readPersonType.
// Other modules check a chosen party through requireActiveParty, and route guards find a party's
// school through schoolOfParty.
constexpr const char* kList =
    "SELECT id, name, person_type, phone, email, address, tax_id, is_active FROM accounting_parties "
    "WHERE school_id = $1 AND kind = $2 AND (is_active = 1 OR $3 = 1) ORDER BY LOWER(name), id";
// Also returns school_id and kind at positions 8 and 9, so party() can reject a row of the other
// kind.
constexpr const char* kOne =
    "SELECT id, name, person_type, phone, email, address, tax_id, is_active, school_id, kind FROM accounting_parties "
    "WHERE id = $1";
// New parties always start active, and $9 fills both timestamps.
constexpr const char* kInsert =
    "INSERT INTO accounting_parties (school_id, kind, name, person_type, phone, email, address, tax_id, is_active, "
    "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 1, $9, $9) RETURNING id";
constexpr const char* kUpdate =
    "UPDATE accounting_parties SET name = $2, person_type = $3, phone = $4, email = $5, address = $6, tax_id = $7, "
    "is_active = $8, updated_at = $9 WHERE id = $1";
constexpr const char* kDeactivate = "UPDATE accounting_parties SET is_active = 0, updated_at = $2 WHERE id = $1";
constexpr const char* kSchoolOf = "SELECT school_id FROM accounting_parties WHERE id = $1";
// A match needs the id, the school, the kind and the active flag to agree.
constexpr const char* kActiveOf = "SELECT 1 FROM accounting_parties WHERE id = $1 AND school_id = $2 AND kind = $3 AND is_active = 1";

// Sorts by company name when there is one, otherwise by lastname then firstname, ignoring case,
// with id breaking ties.
constexpr const char* kDonors =
    "SELECT id, person_type, firstname, lastname, company_name, phone FROM donors WHERE school_id = $1 "
    "ORDER BY LOWER(COALESCE(company_name, lastname || ' ' || COALESCE(firstname, ''))), id";
constexpr const char* kInsertDonor =
    "INSERT INTO donors (school_id, person_type, firstname, lastname, company_name, phone, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id";

// What differs between the two directories.
struct Kind {
    const char* code;      // stored kind
    const char* word;      // "client" / "fournisseur"
    const char* answer;    // member of the creation's answer
    const char* missing;   // 404 text
    const char* created;   // success texts
    const char* updated;
    const char* deactivated;
};
// For clients the stored kind and the answer member are the same word; suppliers are stored as
// supplier but called fournisseur in the texts.
constexpr Kind kClient{"client", "client", "client", "Client introuvable.", "Client ajouté.", "Client mis à jour.",
                       "Client désactivé."};
constexpr Kind kSupplier{"supplier", "fournisseur", "supplier", "Fournisseur introuvable.", "Fournisseur ajouté.",
                         "Fournisseur mis à jour.", "Fournisseur désactivé."};

// Any value other than physical gets the legal-person label.
std::string personTypeLabel(const std::string& t) { return t == "physical" ? "Personne physique" : "Personne morale"; }

// An absent or empty personType keeps `current`, which is physical on creation and the stored
// value on update; any other value must be physical or legal.
std::string readPersonType(const json::object& body, const std::string& current) {
    auto t = json::optString(body, "personType");
    if (!t || t->empty()) return current;
    if (*t != "physical" && *t != "legal")
        throw unprocessable("Type de personne inconnu : personne physique ou morale.", "personType");
    return *t;
}

// A blank text is stored as null; an absent field keeps `current`.
store::Param mergedText(const json::object& body, const char* field, const std::optional<std::string>& current) {
    if (!body.contains(field)) return store::optText(current);
    auto v = json::optString(body, field);
    return v && !v->empty() ? store::Param{*v} : store::Param{nullptr};
}

json::object partyJson(const store::Row& r) {
    auto type = r.text(2);
    return {{"id", json::id(r.integer(0))},
            {"name", r.text(1)},
            {"personType", type},
            {"personTypeLabel", personTypeLabel(type)},
            {"phone", json::textOrNull(r.optText(3))},
            {"email", json::textOrNull(r.optText(4))},
            {"address", json::textOrNull(r.optText(5))},
            {"taxId", json::textOrNull(r.optText(6))},
            {"isActive", r.boolean(7)}};
}

std::string requiredName(const json::object& body, const Kind& k) {
    auto name = json::optString(body, "name").value_or("");
    if (name.empty()) throw unprocessable(std::string("Le nom du ") + k.word + " est requis", "name");
    return name;
}

// Only a text value is checked; a null email, from a blank or absent field, passes.
void checkEmail(const store::Param& email) {
    if (const auto* e = std::get_if<std::string>(&email); e && !staff::emailShape(*e))
        throw unprocessable("Adresse e-mail invalide.", "email");
}

// Inactive parties are included only when includeInactive is exactly 1 or true.
http::Response list(http::Context& ctx, const Kind& k) {
    auto inactive = ctx.query("includeInactive");
    bool all = inactive && (*inactive == "1" || *inactive == "true");
    json::array items;
    for (const auto& r : ctx.db.query(kList, {ctx.schoolId(), std::string(k.code), all ? 1 : 0}).rows)
        items.push_back(partyJson(r));
    return http::ok(json::object{{"items", items}});
}

// Each optional text is merged against an empty current value, so absent and blank fields both
// store null.
http::Response create(http::Context& ctx, const Kind& k) {
    const auto& body = ctx.body();
    auto name = requiredName(body, k);
    auto type = readPersonType(body, "physical");
    auto email = mergedText(body, "email", std::nullopt);
    checkEmail(email);
    auto id = ctx.db
                  .query(kInsert, {ctx.schoolId(), std::string(k.code), name, type, mergedText(body, "phone", std::nullopt),
                                   email, mergedText(body, "address", std::nullopt),
                                   mergedText(body, "taxId", std::nullopt), ctx.now})
                  .first()
                  .integer(0);
    // The new id is returned under client or supplier, according to the kind's answer member.
    return http::created(json::object{{"message", k.created}, {k.answer, json::object{{"id", json::id(id)}}}});
}

// A party of the other kind gets the same not found as a missing id: a supplier id sent to the
// clients route gets Client introuvable.
store::Row party(http::Context& ctx, const Kind& k) {
    auto rows = ctx.db.query(kOne, {ctx.idParam("id")});
    if (rows.empty() || rows.first().text(9) != k.code) throw notFound(k.missing);
    return rows.first();
}

http::Response update(http::Context& ctx, const Kind& k) {
    auto current = party(ctx, k);
    const auto& body = ctx.body();
    // The name is checked only when sent: an absent name keeps the stored one, and an empty one is
    // rejected.
    auto name = body.contains("name") ? requiredName(body, k) : current.text(1);
    auto type = readPersonType(body, current.text(2));
    auto email = mergedText(body, "email", current.optText(4));
    checkEmail(email);
    // Sending isActive true brings back a deactivated party; when absent, the stored flag is kept.
    auto active = json::optBool(body, "isActive").value_or(current.boolean(7));
    ctx.db.exec(kUpdate, {current.integer(0), name, type, mergedText(body, "phone", current.optText(3)), email,
                          mergedText(body, "address", current.optText(5)), mergedText(body, "taxId", current.optText(6)),
                          active ? 1 : 0, ctx.now});
    return http::ok(json::object{{"message", k.updated}});
}

// Only clears the active flag and sets updated_at; the row and the records that name it stay.
http::Response deactivate(http::Context& ctx, const Kind& k) {
    auto current = party(ctx, k);
    ctx.db.exec(kDeactivate, {current.integer(0), ctx.now});
    return http::ok(json::object{{"message", k.deactivated}});
}

// Legal donors show their company name; physical ones show firstname and lastname joined by a
// space, or the lastname alone when firstname is empty.
std::string donorName(const store::Row& r) {
    if (r.text(1) == "legal") return r.text(4);
    auto first = r.text(2);
    return first.empty() ? r.text(3) : first + " " + r.text(3);
}

http::Response listDonors(http::Context& ctx) {
    json::array items;
    for (const auto& r : ctx.db.query(kDonors, {ctx.schoolId()}).rows)
        items.push_back(json::object{{"id", json::id(r.integer(0))}, {"name", donorName(r)}, {"phone", json::textOrNull(r.optText(5))}});
    return http::ok(json::object{{"items", items}});
}

// personType defaults to physical. Legal donors need a company name and lose any first or last
// name; physical donors need a last name and lose any company name; empty strings, phone included,
// are stored as null.
http::Response createDonor(http::Context& ctx) {
    const auto& body = ctx.body();
    auto type = json::optString(body, "personType").value_or("physical");
    auto text = [&](const char* f) { return json::optString(body, f).value_or(""); };
    auto first = text("firstname"), last = text("lastname"), company = text("companyName"), phone = text("phone");
    if (type == "legal") {
        if (company.empty()) throw unprocessable("La raison sociale du donateur est requise.", "companyName");
        first.clear();
        last.clear();
    } else if (type == "physical") {
        if (last.empty()) throw unprocessable("Le nom du donateur est requis.", "lastname");
        company.clear();
    } else {
        throw unprocessable("Type de personne inconnu : personne physique ou morale.", "personType");
    }
    auto orNull = [](const std::string& s) { return s.empty() ? store::Param{nullptr} : store::Param{s}; };
    auto id = ctx.db.query(kInsertDonor, {ctx.schoolId(), type, orNull(first), orNull(last), orNull(company), orNull(phone), ctx.now})
                  .first()
                  .integer(0);
    return http::created(json::object{{"message", "Donateur ajouté."}, {"donor", json::object{{"id", json::id(id)}}}});
}

}  // namespace

// Does not check the kind, so one resolver serves the guards of both client and supplier routes.
std::optional<std::int64_t> schoolOfParty(store::Connection& db, std::int64_t id) {
    auto rows = db.query(kSchoolOf, {id});
    if (rows.empty()) return std::nullopt;
    return rows.first().integer(0);
}

// Returns the id unchanged so callers can check and assign in one step; the error names a client
// when kind is client and a supplier for any other kind.
std::int64_t requireActiveParty(store::Connection& db, std::int64_t schoolId, const char* kind, std::int64_t id,
                                const char* field) {
    if (db.query(kActiveOf, {id, schoolId, std::string(kind)}).empty())
        throw unprocessable(std::string(kind) == "client" ? "Choisissez un client actif de l'école."
                                                          : "Choisissez un fournisseur actif de l'école.",
                            field);
    return id;
}

// Each kind's lambdas capture a pointer to its constexpr Kind, which has static storage, so the
// handlers can still read it after registration. DELETE on a party maps to deactivate, and donors
// get only list and create.
void registerPartyRoutes(http::Router& r) {
    const auto school = http::schoolRoles("schoolId", AccountingRoles);
    for (const Kind* k : {&kClient, &kSupplier}) {
        const std::string plural = k == &kClient ? "clients" : "suppliers";
        const auto record = http::recordRoles("id", schoolOfParty, k->missing, AccountingRoles);
        r.get("/api/schools/{schoolId}/" + plural, school, [k](http::Context& c) { return list(c, *k); });
        r.post("/api/schools/{schoolId}/" + plural, school, [k](http::Context& c) { return create(c, *k); });
        r.put("/api/" + plural + "/{id}", record, [k](http::Context& c) { return update(c, *k); });
        r.del("/api/" + plural + "/{id}", record, [k](http::Context& c) { return deactivate(c, *k); });
    }
    r.get("/api/schools/{schoolId}/donors", school, listDonors);
    r.post("/api/schools/{schoolId}/donors", school, createDonor);
}

}  // namespace norbela::accounting
