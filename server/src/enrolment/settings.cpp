// Registration and fee settings of a school: registration settings, required documents, class fees
// and instalments, bank accounts and online payment providers.
#include <algorithm>
#include <map>
#include <sodium.h>

#include "common/crypto.hpp"
#include "common/errors.hpp"
#include "common/money.hpp"
#include "auth/access.hpp"
#include "core/schools.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
namespace {

// The column order is fixed, because settingsJson and readSettings read indices 1 to 5. The
// trailing space lets the WHERE clauses below be appended.
constexpr const char* kSettings =
    "SELECT id, online_registration_enabled, pre_registration_required, accounting_enabled, registration_start_at, "
    "registration_end_at, school_id FROM registration_settings ";
const std::string kSettingsOfYear = std::string(kSettings) + "WHERE school_id = $1 AND year_id = $2";
const std::string kSettingsById = std::string(kSettings) + "WHERE id = $1";
// created_at and updated_at both take $8.
constexpr const char* kInsertSettings =
    "INSERT INTO registration_settings (school_id, year_id, online_registration_enabled, pre_registration_required, "
    "accounting_enabled, registration_start_at, registration_end_at, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8) RETURNING id";
constexpr const char* kUpdateSettings =
    "UPDATE registration_settings SET online_registration_enabled = $2, pre_registration_required = $3, "
    "accounting_enabled = $4, registration_start_at = $5, registration_end_at = $6, updated_at = $7 WHERE id = $1";

constexpr const char* kDocuments =
    "SELECT id, name, description, is_required FROM required_documents "
    "WHERE school_id = $1 AND year_id = $2 AND deleted_at IS NULL ORDER BY created_at, id";
constexpr const char* kDocument =
    "SELECT id, school_id, year_id FROM required_documents WHERE id = $1 AND deleted_at IS NULL";
// Names are compared by their folded key. $4 is a row to leave out, so a document can keep its own
// name on update. Deleted rows never conflict.
constexpr const char* kDocumentNameTaken =
    "SELECT id FROM required_documents WHERE school_id = $1 AND year_id = $2 AND name_key = $3 "
    "AND deleted_at IS NULL AND id <> $4";
constexpr const char* kInsertDocument =
    "INSERT INTO required_documents (school_id, year_id, name, name_key, description, is_required, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id";
constexpr const char* kUpdateDocument =
    "UPDATE required_documents SET name = $2, name_key = $3, description = $4, is_required = $5 WHERE id = $1";
// Soft delete: the row stays in place, hidden by deleted_at from every query here.
constexpr const char* kDeleteDocument = "UPDATE required_documents SET deleted_at = $2 WHERE id = $1";

// Lists every class of the school, with or without fees. A class with no fee row for the year
// comes back with NULL fee columns.
constexpr const char* kClassroomsWithFees =
    "SELECT c.id, c.full_name, c.level, f.registration_fee, f.tuition_fee, f.first_installment_mandatory, "
    "f.first_installment_for, l.cycle FROM classrooms c JOIN class_levels l ON l.code = c.level "
    "LEFT JOIN classroom_fees f ON f.classroom_id = c.id AND f.year_id = $2 "
    "WHERE c.school_id = $1 ORDER BY c.sort_key, c.id";
constexpr const char* kInstallmentsOfSchool =
    "SELECT i.classroom_id, i.number, i.amount, i.label, i.due_date FROM classroom_installments i "
    "JOIN classrooms c ON c.id = i.classroom_id WHERE c.school_id = $1 AND i.year_id = $2 ORDER BY i.classroom_id, i.number";
// One fee row per class and year. Saving again overwrites every fee column and updated_at.
constexpr const char* kUpsertFee =
    "INSERT INTO classroom_fees (classroom_id, year_id, registration_fee, tuition_fee, first_installment_mandatory, "
    "first_installment_for, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7) "
    "ON CONFLICT (classroom_id, year_id) DO UPDATE SET registration_fee = excluded.registration_fee, "
    "tuition_fee = excluded.tuition_fee, first_installment_mandatory = excluded.first_installment_mandatory, "
    "first_installment_for = excluded.first_installment_for, updated_at = excluded.updated_at";
// Instalments of a class and year are replaced as a whole on each save.
constexpr const char* kClearInstallments = "DELETE FROM classroom_installments WHERE classroom_id = $1 AND year_id = $2";
constexpr const char* kInsertInstallment =
    "INSERT INTO classroom_installments (classroom_id, year_id, number, amount, label, due_date) "
    "VALUES ($1, $2, $3, $4, $5, $6)";

constexpr const char* kBankAccounts =
    "SELECT id, bank_name, account_name, account_number, iban, bic FROM bank_accounts "
    "WHERE school_id = $1 AND deleted_at IS NULL ORDER BY created_at, id";
constexpr const char* kBankAccount = "SELECT id, school_id FROM bank_accounts WHERE id = $1 AND deleted_at IS NULL";
constexpr const char* kInsertBankAccount =
    "INSERT INTO bank_accounts (school_id, bank_name, account_name, account_number, iban, bic, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id";
constexpr const char* kDeleteBankAccount = "UPDATE bank_accounts SET deleted_at = $2 WHERE id = $1";

constexpr const char* kProviders = "SELECT provider, enabled, sandbox, config FROM payment_providers WHERE school_id = $1";
constexpr const char* kProvider =
    "SELECT enabled, sandbox, config FROM payment_providers WHERE school_id = $1 AND provider = $2";
// One row per school and provider. A save rewrites the flags and the whole config text.
constexpr const char* kUpsertProvider =
    "INSERT INTO payment_providers (school_id, provider, enabled, sandbox, config, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (school_id, provider) DO UPDATE SET enabled = excluded.enabled, "
    "sandbox = excluded.sandbox, config = excluded.config, updated_at = excluded.updated_at";

// ---------------------------------------------------------------------------------------------
// Registration settings.

json::value dateTimeOrNull(const std::optional<std::string>& v) { return v ? json::value(*v) : json::value(nullptr); }

json::object settingsJson(const store::Row& r) {
    return json::object{{"id", json::id(r.integer(0))},
                        {"onlineRegistrationEnabled", r.boolean(1)},
                        {"preRegistrationRequired", r.boolean(2)},
                        {"accountingEnabled", r.boolean(3)},
                        {"registrationStartAt", dateTimeOrNull(r.optText(4))},
                        {"registrationEndAt", dateTimeOrNull(r.optText(5))}};
}

// "YYYY-MM-DDTHH:MM" (seconds, when sent, are dropped); empty -> none.
std::optional<std::string> localDateTimeField(const json::object& b, const char* field, const char* label) {
    // A value with seconds keeps only its YYYY-MM-DDTHH:MM part. A single-digit hour makes the
    // value 15 characters long, and it is refused.
    auto v = json::optString(b, field);
    if (!v || v->empty()) return std::nullopt;
    auto s = v->substr(0, 16);
    // The date part goes through validDate. The hour must be 00–23 and the minutes 00–59.
    bool ok = s.size() == 16 && validDate(s.substr(0, 10)) && s[10] == 'T' && s[13] == ':' &&
              std::isdigit(static_cast<unsigned char>(s[11])) && std::isdigit(static_cast<unsigned char>(s[12])) &&
              std::isdigit(static_cast<unsigned char>(s[14])) && std::isdigit(static_cast<unsigned char>(s[15])) &&
              std::stoi(s.substr(11, 2)) < 24 && std::stoi(s.substr(14, 2)) < 60;
    if (!ok) throw unprocessable(std::string("La ") + label + " doit être une date et une heure valides.", field);
    return s;
}

struct SettingsFields {
    bool online = false, pre = false, accounting = false;
    std::optional<std::string> start, end;
};

// A field missing from the body keeps the value from `current`; without a current row it defaults
// to off or no date. A date field sent empty clears the date. The checks run on the merged values,
// so an end sent alone is still checked against the stored start.
SettingsFields readSettings(http::Context& ctx, const std::optional<store::Row>& current) {
    const auto& b = ctx.body();
    SettingsFields f;
    f.online = json::optBool(b, "onlineRegistrationEnabled").value_or(current ? current->boolean(1) : false);
    f.pre = json::optBool(b, "preRegistrationRequired").value_or(current ? current->boolean(2) : false);
    f.accounting = json::optBool(b, "accountingEnabled").value_or(current ? current->boolean(3) : false);
    f.start = b.contains("registrationStartAt") ? localDateTimeField(b, "registrationStartAt", "date de début")
              : current                         ? current->optText(4)
                                                : std::nullopt;
    f.end = b.contains("registrationEndAt") ? localDateTimeField(b, "registrationEndAt", "date de fin")
            : current                       ? current->optText(5)
                                            : std::nullopt;
    // A pre-registration only exists on the way to an online registration.
    if (!f.online) f.pre = false;
    // The fixed-width format makes string order match time order.
    if (f.start && f.end && *f.start > *f.end)
        throw unprocessable("La date de fin doit suivre la date de début.", "registrationEndAt");
    return f;
}

// exists tells the client whether settings have been saved for this year; settings is null when
// they have not.
http::Response loadSettings(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    auto r = ctx.db.one(kSettingsOfYear, {schoolId, yearId});
    return http::ok(json::object{{"exists", r.has_value()}, {"settings", r ? json::value(settingsJson(*r)) : json::value(nullptr)}});
}

// Creating settings for a year that already has some updates them (two devices, a replayed write).
http::Response createSettings(http::Context& ctx) {
    // readSettings gets no current row here. A create over existing settings therefore resets
    // every field the body leaves out, instead of keeping it.
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, json::optInteger(ctx.body(), "yearId"));
    auto current = ctx.db.one(kSettingsOfYear, {schoolId, yearId});
    auto f = readSettings(ctx, std::nullopt);
    std::int64_t id;
    if (current) {
        id = current->integer(0);
        ctx.db.exec(kUpdateSettings, {id, std::int64_t{f.online}, std::int64_t{f.pre}, std::int64_t{f.accounting},
                                      store::optText(f.start), store::optText(f.end), ctx.now});
    } else {
        id = ctx.db.query(kInsertSettings, {schoolId, yearId, std::int64_t{f.online}, std::int64_t{f.pre},
                                            std::int64_t{f.accounting}, store::optText(f.start), store::optText(f.end),
                                            ctx.now})
                 .first()
                 .integer(0);
    }
    // Answers 201 with the row read back, whether it was inserted or updated.
    return http::created(settingsJson(*ctx.db.one(kSettingsById, {id})));
}

http::Response updateSettings(http::Context& ctx) {
    // The path id must match an existing settings row. The fields then merge over that row.
    auto current = ctx.db.one(kSettingsById, {ctx.idParam("id")});
    if (!current) throw notFound("Paramètres d'inscription introuvables.");
    auto f = readSettings(ctx, current);
    ctx.db.exec(kUpdateSettings, {current->integer(0), std::int64_t{f.online}, std::int64_t{f.pre},
                                  std::int64_t{f.accounting}, store::optText(f.start), store::optText(f.end), ctx.now});
    return http::ok(settingsJson(*ctx.db.one(kSettingsById, {current->integer(0)})));
}

// ---------------------------------------------------------------------------------------------
// Required documents.

struct DocumentFields {
    std::string name;
    std::optional<std::string> description;
    bool required = true;
};

// name is required and at most 200 bytes. An empty description becomes none, and isRequired
// defaults to true.
DocumentFields readDocument(http::Context& ctx) {
    const auto& b = ctx.body();
    DocumentFields f;
    f.name = json::requireString(b, "name");
    if (f.name.size() > 200) throw unprocessable("Le nom du document ne doit pas dépasser 200 caractères.", "name");
    f.description = json::optString(b, "description");
    if (f.description && f.description->empty()) f.description.reset();
    f.required = json::optBool(b, "isRequired").value_or(true);
    return f;
}

http::Response listDocuments(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    json::array items;
    for (const auto& r : ctx.db.query(kDocuments, {schoolId, yearId}).rows)
        items.push_back(json::object{{"id", json::id(r.integer(0))}, {"name", r.text(1)},
                                     {"description", json::textOrNull(r.optText(2))}, {"isRequired", r.boolean(3)}});
    return http::ok(json::object{{"items", items}});
}

http::Response createDocument(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, json::optInteger(ctx.body(), "yearId"));
    auto f = readDocument(ctx);
    auto key = pedagogy::searchFold(f.name);
    // Passes 0 as the row to leave out, since the document has no row of its own yet.
    if (ctx.db.one(kDocumentNameTaken, {schoolId, yearId, key, std::int64_t{0}}))
        throw conflict("Un document porte déjà ce nom pour cette année.");
    auto id = ctx.db.query(kInsertDocument, {schoolId, yearId, f.name, key, store::optText(f.description),
                                             std::int64_t{f.required}, ctx.now})
                  .first()
                  .integer(0);
    // Answers from the parsed fields without reading the row back.
    return http::created(json::object{{"id", json::id(id)}, {"name", f.name},
                                      {"description", json::textOrNull(f.description)}, {"isRequired", f.required}});
}

// Only documents that are not deleted are found, so a second delete of the same id fails with not
// found.
store::Row documentOfPath(http::Context& ctx) {
    auto d = ctx.db.one(kDocument, {ctx.idParam("id")});
    if (!d) throw notFound("Document introuvable.");
    return *d;
}

http::Response updateDocument(http::Context& ctx) {
    auto d = documentOfPath(ctx);
    auto f = readDocument(ctx);
    auto key = pedagogy::searchFold(f.name);
    // Checks within the document's own school and year and leaves the document itself out, so
    // saving an unchanged name is allowed.
    if (ctx.db.one(kDocumentNameTaken, {d.integer(1), d.integer(2), key, d.integer(0)}))
        throw conflict("Un document porte déjà ce nom pour cette année.");
    ctx.db.exec(kUpdateDocument, {d.integer(0), f.name, key, store::optText(f.description), std::int64_t{f.required}});
    return http::ok(json::object{{"id", json::id(d.integer(0))}, {"name", f.name},
                                 {"description", json::textOrNull(f.description)}, {"isRequired", f.required}});
}

http::Response deleteDocument(http::Context& ctx) {
    auto d = documentOfPath(ctx);
    ctx.db.exec(kDeleteDocument, {d.integer(0), ctx.now});
    return http::ok(json::object{{"message", "Document supprimé."}});
}

// ---------------------------------------------------------------------------------------------
// Class fees.

http::Response listFees(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    // Groups instalments by class id; the query already orders them by number.
    std::map<std::int64_t, json::array> inst;
    for (const auto& r : ctx.db.query(kInstallmentsOfSchool, {schoolId, yearId}).rows)
        inst[r.integer(0)].push_back(json::object{{"number", r.integer(1)}, {"amount", r.integer(2)},
                                                  {"label", r.text(3)}, {"dueDate", json::textOrNull(r.optText(4))}});
    // Classes in the order of the cycle table, then level, series and section.
    json::array items;
    for (const auto& r : ctx.db.query(kClassroomsWithFees, {schoolId, yearId}).rows) {
        // Fees are null rather than 0 for a class without a fee row, so the client can tell an
        // unset class from a free one.
        auto regFee = r.optInteger(3), tuition = r.optInteger(4);
        // firstInstallmentFor reads as all when no fee row sets it.
        items.push_back(json::object{
            {"classroomId", json::id(r.integer(0))},
            {"classroomFullName", r.text(1)},
            {"level", r.text(2)},
            {"cycle", r.text(7)},
            {"registrationFee", regFee ? json::value(*regFee) : json::value(nullptr)},
            {"tuitionFee", tuition ? json::value(*tuition) : json::value(nullptr)},
            {"installments", inst.count(r.integer(0)) ? inst[r.integer(0)] : json::array{}},
            {"firstInstallmentMandatory", r.boolean(5)},
            {"firstInstallmentFor", r.isNull(6) ? std::string("all") : r.text(6)}});
    }
    return http::ok(json::object{{"items", items}});
}

struct FeeRow {
    std::int64_t classroomId = 0;
    std::string fullName;
    std::int64_t registrationFee = 0, tuitionFee = 0;
    std::vector<Installment> installments;
    bool firstMandatory = false;
    std::string firstFor = "all";
};

// Every row is parsed and checked before any write, so one bad row leaves every fee as it was.
// Classes absent from the list keep their fees. A class listed twice ends with its last row,
// because rows are written in order.
http::Response saveFees(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto yearId = yearOf(ctx, json::optInteger(b, "yearId"));
    auto fees = b.find("fees");
    if (fees == b.end() || !fees->value().is_array()) throw unprocessable("La liste « fees » est requise.", "fees");
    std::vector<FeeRow> rows;
    for (const auto& v : fees->value().as_array()) {
        if (!v.is_object()) throw unprocessable("Ligne de frais invalide.", "fees");
        const auto& o = v.as_object();
        FeeRow row;
        auto cid = json::optInteger(o, "classroomId");
        // A missing classroomId, an unknown class and a class of another school are all refused
        // with the same message.
        auto c = cid ? pedagogy::findClassroom(ctx.db, *cid) : std::nullopt;
        if (!c || c->schoolId != schoolId) throw unprocessable("Une classe des frais n'appartient pas à cette école.", "fees");
        row.classroomId = c->id;
        row.fullName = c->fullName;
        // A missing amount counts as 0.
        row.registrationFee = json::optAmount(o, "registrationFee", "Frais d'inscription").value_or(0);
        row.tuitionFee = json::optAmount(o, "tuitionFee", "Frais de scolarité").value_or(0);
        // A registration's fees, and so what it may pay, stay within one amount.
        if (row.registrationFee + row.tuitionFee > json::kMaxAmount)
            throw unprocessable("Frais d'inscription et de scolarité de " + row.fullName + " : " +
                                    money::fcfa(json::kMaxAmount) + " au plus en tout.",
                                "fees");
        // Absent or null installments leave an empty schedule. The write below then removes any
        // instalments already stored for the class.
        auto inst = o.if_contains("installments");
        if (inst && !inst->is_null()) {
            if (!inst->is_array()) throw unprocessable("Les tranches doivent être une liste.", "fees");
            if (inst->as_array().size() > 4)
                throw unprocessable("Au plus 4 tranches pour " + row.fullName + ".", "fees");
            int n = 0;
            for (const auto& iv : inst->as_array()) {
                // Instalments are numbered by their position from 1, whatever the body says.
                ++n;
                if (!iv.is_object()) throw unprocessable("Tranche invalide pour " + row.fullName + ".", "fees");
                const auto& io = iv.as_object();
                Installment i;
                i.number = n;
                i.amount = json::optAmount(io, "amount", "Montant d'une tranche").value_or(0);
                auto label = json::optString(io, "label");
                // An empty or missing label becomes "Tranche n".
                i.label = label && !label->empty() ? *label : "Tranche " + std::to_string(n);
                auto due = json::optString(io, "dueDate");
                if (due && !due->empty()) {
                    if (!validDate(*due))
                        throw unprocessable("Échéance invalide pour la tranche " + std::to_string(n) + " de " +
                                                row.fullName + ".", "fees");
                    i.dueDate = *due;
                }
                row.installments.push_back(i);
            }
        }
        // A mandatory first instalment applies only when there is a schedule. firstFor is kept
        // only in that case and otherwise falls back to all.
        row.firstMandatory = !row.installments.empty() && json::optBool(o, "firstInstallmentMandatory").value_or(false);
        auto firstFor = json::optString(o, "firstInstallmentFor").value_or("all");
        // The value is checked even when it is about to be discarded.
        if (firstFor != "all" && firstFor != "new_only")
            throw unprocessable("« firstInstallmentFor » vaut « all » ou « new_only ».", "fees");
        row.firstFor = row.firstMandatory ? firstFor : "all";
        rows.push_back(std::move(row));
    }
    // The sum rule, in the order of the list: the first class that breaks it is named.
    for (const auto& row : rows) {
        // Example: a tuition of 90000 with parts of 30000, 30000 and 20000 sums to 80000 and is
        // refused. A schedule with a tuition of 0, or a tuition with no schedule, passes.
        if (row.installments.empty() || row.tuitionFee <= 0) continue;
        std::int64_t sum = 0;
        for (const auto& i : row.installments) sum += i.amount;
        if (sum != row.tuitionFee)
            throw unprocessable("La somme des tranches (" + money::fcfa(sum) +
                                    ") ne correspond pas aux frais de scolarite (" + money::fcfa(row.tuitionFee) +
                                    ") pour " + (row.fullName.empty() ? std::string("une classe") : row.fullName),
                                "fees");
    }
    for (const auto& row : rows) {
        ctx.db.exec(kUpsertFee, {row.classroomId, yearId, row.registrationFee, row.tuitionFee,
                                 std::int64_t{row.firstMandatory}, row.firstFor, ctx.now});
        // Clearing before inserting replaces the whole schedule and drops old parts beyond the new
        // count.
        ctx.db.exec(kClearInstallments, {row.classroomId, yearId});
        for (const auto& i : row.installments)
            ctx.db.exec(kInsertInstallment, {row.classroomId, yearId, std::int64_t{i.number}, i.amount, i.label,
                                             store::optText(i.dueDate)});
    }
    // saved counts the rows of the request, including rows that only repeat stored values.
    return http::ok(json::object{{"message", "Frais enregistrés."}, {"saved", static_cast<std::int64_t>(rows.size())}});
}

// ---------------------------------------------------------------------------------------------
// Bank accounts.

http::Response listBankAccounts(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    json::array items;
    for (const auto& r : ctx.db.query(kBankAccounts, {schoolId}).rows) {
        json::object o{{"id", json::id(r.integer(0))}, {"bankName", r.text(1)}, {"accountName", r.text(2)},
                       {"accountNumber", r.text(3)}};
        // iban and bic appear only when they are stored.
        if (!r.isNull(4)) o["iban"] = r.text(4);
        if (!r.isNull(5)) o["bic"] = r.text(5);
        items.push_back(o);
    }
    return http::ok(json::object{{"items", items}});
}

http::Response createBankAccount(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    // A required text must be non-empty and at most 120 bytes. iban and bic below are optional,
    // and an empty value is stored as none.
    auto required = [&](const char* field, const char* label) {
        auto v = json::optString(b, field);
        if (!v || v->empty()) throw unprocessable(std::string("Le champ « ") + label + " » est obligatoire.", field);
        if (v->size() > 120) throw unprocessable(std::string("Le champ « ") + label + " » est trop long.", field);
        return *v;
    };
    auto bank = required("bankName", "Nom de la banque");
    auto holder = required("accountName", "Titulaire du compte");
    auto number = required("accountNumber", "Numéro de compte");
    auto iban = json::optString(b, "iban");
    if (iban && iban->empty()) iban.reset();
    auto bic = json::optString(b, "bic");
    if (bic && bic->empty()) bic.reset();
    auto id = ctx.db.query(kInsertBankAccount, {schoolId, bank, holder, number, store::optText(iban),
                                                store::optText(bic), ctx.now})
                  .first()
                  .integer(0);
    return http::created(json::object{{"id", json::id(id)}, {"message", "Compte bancaire ajouté."}});
}

http::Response deleteBankAccount(http::Context& ctx) {
    // Only accounts that are not deleted are found, so a second delete of the same id fails.
    auto a = ctx.db.one(kBankAccount, {ctx.idParam("id")});
    if (!a) throw notFound("Compte bancaire introuvable.");
    ctx.db.exec(kDeleteBankAccount, {a->integer(0), ctx.now});
    return http::ok(json::object{{"message", "Compte bancaire supprimé."}});
}

// ---------------------------------------------------------------------------------------------
// Online payment providers. Secret fields are sealed with a key derived from the server's signing
// key and never leave the server: they come back empty with `<field>Set` in `configSet`.

struct ConfigField {
    const char* key;
    const char* label;
    bool required;
    const char* type;
    const char* placeholder;
};
struct ProviderInfo {
    const char* code;
    const char* label;
    const char* description;
    std::vector<ConfigField> fields;
    bool disabledGlobally;
};

// Built once, on the first call. Every provider listed has disabledGlobally set to false.
const std::vector<ProviderInfo>& providerCatalogue() {
    static const std::vector<ProviderInfo> catalogue{
        {"fedapay", "FedaPay", "Paiements par Mobile Money et carte bancaire via FedaPay.",
         {{"publicKey", "Clé publique", true, "text", "pk_live_..."},
          {"secretKey", "Clé secrète", true, "password", "sk_live_..."}},
         false},
        {"kkiapay", "KkiaPay", "Paiements Mobile Money (MTN, Moov) et carte via KkiaPay.",
         {{"publicKey", "Clé publique", true, "text", "Clé publique KkiaPay"},
          {"privateKey", "Clé privée", true, "password", "Clé privée KkiaPay"},
          {"secret", "Secret", true, "password", "Secret KkiaPay"}},
         false},
        {"payplus", "PayPlus", "Paiements Mobile Money via PayPlus.",
         {{"apiKey", "Clé d'API", true, "password", "Clé d'API PayPlus"},
          {"token", "Jeton", true, "password", "Jeton PayPlus"},
          {"merchantName", "Nom du marchand", false, "text", "Nom affiché aux parents"}},
         false},
    };
    return catalogue;
}

// Hashes the fixed context string with the server key as the hash key, which gives a key of
// secretbox size. The same server key always yields the same sealing key.
std::string sealKey(const std::string& serverKey) {
    std::string key(crypto_secretbox_KEYBYTES, '\0');
    const std::string context = "norbela-payment-provider-secrets";
    crypto_generichash(reinterpret_cast<unsigned char*>(key.data()), key.size(),
                       reinterpret_cast<const unsigned char*>(context.data()), context.size(),
                       reinterpret_cast<const unsigned char*>(serverKey.data()), serverKey.size());
    return key;
}

std::string seal(const std::string& serverKey, const std::string& plain) {
    auto key = sealKey(serverKey);
    // A fresh random nonce on each call, so sealing the same text twice gives different outputs.
    std::string nonce = crypto::randomBytes(crypto_secretbox_NONCEBYTES);
    std::string box(plain.size() + crypto_secretbox_MACBYTES, '\0');
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()),
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                          reinterpret_cast<const unsigned char*>(nonce.data()),
                          reinterpret_cast<const unsigned char*>(key.data()));
    // The nonce is placed in front of the box, and both are base64url-encoded after the sealed:
    // prefix.
    return "sealed:" + crypto::base64url(nonce + box);
}

// A config that cannot be parsed, or is not an object, reads as empty, so the provider looks
// unconfigured instead of failing the request.
json::object storedConfig(const std::optional<store::Row>& r) {
    if (!r) return {};
    try {
        auto v = boost::json::parse(r->text(2));
        if (v.is_object()) return v.as_object();
    } catch (...) {
    }
    return {};
}

json::object providerJson(const ProviderInfo& p, const std::optional<store::Row>& stored) {
    auto config = storedConfig(stored);
    json::object fields, shown, set;
    // Stays true only if every required field holds a non-empty string.
    bool hasRequired = true;
    for (const auto& f : p.fields) {
        fields[f.key] = json::object{{"label", f.label}, {"required", f.required}, {"type", f.type},
                                     {"placeholder", f.placeholder}};
        auto v = config.if_contains(f.key);
        bool present = v && v->is_string() && !v->as_string().empty();
        if (f.required && !present) hasRequired = false;
        bool secret = std::string(f.type) == "password";
        // Password fields always come back empty. Text fields show their stored value, and
        // configSet tells which fields hold a value.
        shown[f.key] = secret || !present ? std::string() : std::string(v->as_string());
        set[f.key] = present;
    }
    // With no stored row, the provider reads as disabled and in sandbox.
    return json::object{{"provider", p.code},
                        {"label", p.label},
                        {"description", p.description},
                        {"enabled", stored ? stored->boolean(0) : false},
                        {"sandbox", stored ? stored->boolean(1) : true},
                        {"config", shown},
                        {"configSet", set},
                        {"configFields", fields},
                        {"hasRequiredConfig", hasRequired},
                        {"disabledGlobally", p.disabledGlobally}};
}

http::Response listProviders(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    json::array providers;
    // One entry for each catalogue provider, whether or not the school has configured it.
    for (const auto& p : providerCatalogue())
        providers.push_back(providerJson(p, ctx.db.one(kProvider, {schoolId, std::string(p.code)})));
    return http::ok(json::object{{"providers", providers}});
}

http::Response saveProvider(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto code = json::requireString(b, "provider");
    const auto& cat = providerCatalogue();
    auto p = std::find_if(cat.begin(), cat.end(), [&](const ProviderInfo& i) { return code == i.code; });
    if (p == cat.end()) throw unprocessable("Agrégateur de paiement inconnu : " + code + ".", "provider");
    auto stored = ctx.db.one(kProvider, {schoolId, code});
    auto config = storedConfig(stored);
    json::object sent;
    if (auto c = b.if_contains("config"); c && c->is_object()) sent = c->as_object();
    else if (c && !c->is_null()) throw unprocessable("« config » doit être un objet.", "config");
    // Known fields only; an empty value keeps what is stored (secrets are never sent back to edit).
    for (const auto& f : p->fields) {
        // Keys outside the catalogue are ignored. Because blank values keep what is stored, no
        // field can be cleared through this route.
        auto v = sent.if_contains(f.key);
        if (!v || v->is_null()) continue;
        if (!v->is_string()) throw unprocessable(std::string("Valeur invalide pour ") + f.label + ".", "config");
        // The value is trimmed before the 500-byte limit is checked.
        auto text = json::trim(std::string(v->as_string()));
        if (text.empty()) continue;
        if (text.size() > 500) throw unprocessable(std::string("Valeur trop longue pour ") + f.label + ".", "config");
        // Password fields are sealed with services.jwtKey before they are stored. Text fields are
        // stored trimmed.
        config[f.key] = std::string(f.type) == "password" ? seal(ctx.services.jwtKey, text) : text;
    }
    bool enabled = json::optBool(b, "enabled").value_or(stored ? stored->boolean(0) : false);
    bool sandbox = json::optBool(b, "sandbox").value_or(stored ? stored->boolean(1) : true);
    // Required fields are checked on the merged config, so values saved earlier count. A provider
    // that stays disabled may be saved with an incomplete config.
    if (enabled) {
        if (p->disabledGlobally) throw unprocessable(std::string(p->label) + " est désactivé pour toutes les écoles.");
        for (const auto& f : p->fields) {
            auto v = config.if_contains(f.key);
            if (f.required && !(v && v->is_string() && !v->as_string().empty()))
                throw unprocessable(std::string("Renseignez « ") + f.label + " » avant d'activer " + p->label + ".",
                                    "config");
        }
    }
    ctx.db.exec(kUpsertProvider, {schoolId, code, std::int64_t{enabled}, std::int64_t{sandbox},
                                  json::serialize(config), ctx.now});
    // Answers with the row as it reads after the upsert.
    return http::ok(providerJson(*p, ctx.db.one(kProvider, {schoolId, code})));
}

}  // namespace

// An explicit yearId must name an existing academic year, or the request fails as unprocessable.
// Without one, the year in progress is used, and a conflict is raised when no year is defined.
std::int64_t yearOf(http::Context& ctx, std::optional<std::int64_t> yearId) {
    if (yearId) {
        if (!ctx.db.one("SELECT id FROM academic_years WHERE id = $1", {*yearId}))
            throw unprocessable("Année scolaire introuvable.", "yearId");
        return *yearId;
    }
    auto y = core::currentAcademicYear(ctx.db);
    if (!y) throw conflict("Aucune année scolaire n'est définie.");
    // The year's id is held as a JSON string, hence the conversion.
    return std::stoll(std::string(y->at("id").as_string()));
}

// False when the school has no settings row for the year.
bool accountingEnabled(store::Connection& db, std::int64_t schoolId, std::int64_t yearId) {
    auto r = db.one("SELECT accounting_enabled FROM registration_settings WHERE school_id = $1 AND year_id = $2",
                    {schoolId, yearId});
    return r && r->boolean(0);
}

void registerSettingsRoutes(http::Router& r) {
    using http::schoolRoles;
    // School routes check the caller's roles against the school in the {s} segment.
    const auto write = schoolRoles("s", kSettingsWriteRoles);
    // Record routes find the school from the record's id and check the roles there. Soft-deleted
    // documents and bank accounts resolve to no school and count as missing.
    const auto settings = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) {
            return access::schoolOfRecord(db, "SELECT school_id FROM registration_settings WHERE id = $1", id);
        },
        "Paramètres d'inscription introuvables.", kSettingsWriteRoles);
    const auto document = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) {
            return access::schoolOfRecord(
                db, "SELECT school_id FROM required_documents WHERE id = $1 AND deleted_at IS NULL", id);
        },
        "Document introuvable.", kSettingsWriteRoles);
    const auto bankAccount = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) {
            return access::schoolOfRecord(db, "SELECT school_id FROM bank_accounts WHERE id = $1 AND deleted_at IS NULL",
                                          id);
        },
        "Compte bancaire introuvable.", kSettingsWriteRoles);
    r.get("/api/schools/{s}/registration-settings", schoolRoles("s", kSettingsReadRoles), loadSettings);
    r.post("/api/schools/{s}/registration-settings", write, createSettings);
    r.patch("/api/registration-settings/{id}", settings, updateSettings);
    r.get("/api/schools/{s}/required-documents", schoolRoles("s", kDocumentsReadRoles), listDocuments);
    r.post("/api/schools/{s}/required-documents", write, createDocument);
    r.patch("/api/required-documents/{id}", document, updateDocument);
    r.del("/api/required-documents/{id}", document, deleteDocument);
    r.get("/api/schools/{s}/classroom-fees", schoolRoles("s", kFeesReadRoles), listFees);
    r.post("/api/schools/{s}/classroom-fees", write, saveFees);
    r.get("/api/schools/{s}/bank-accounts", schoolRoles("s", kBankReadRoles), listBankAccounts);
    r.post("/api/schools/{s}/bank-accounts", write, createBankAccount);
    r.del("/api/bank-accounts/{id}", bankAccount, deleteBankAccount);
    // Listing providers requires the write roles, the same as saving them.
    r.get("/api/schools/{s}/payment-providers", write, listProviders);
    // Answers hold no secret, but the client never queues these saves; a replay is still harmless.
    r.post("/api/schools/{s}/payment-providers", write, saveProvider);
}

}  // namespace norbela::enrolment
