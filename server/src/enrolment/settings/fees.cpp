// Fees of a school's classes per year: registration fee, tuition and its instalments.
#include <map>

#include "common/errors.hpp"
#include "common/money.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
namespace {

// One fee row per class and year: a second save for the same pair overwrites every fee column
// instead of adding a row.
constexpr const char* kUpsertFee =
    "INSERT INTO classroom_fees (classroom_id, year_id, registration_fee, tuition_fee, first_installment_mandatory, "
    "first_installment_for, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7) "
    "ON CONFLICT (classroom_id, year_id) DO UPDATE SET registration_fee = excluded.registration_fee, "
    "tuition_fee = excluded.tuition_fee, first_installment_mandatory = excluded.first_installment_mandatory, "
    "first_installment_for = excluded.first_installment_for, updated_at = excluded.updated_at";
// Instalments are replaced as a whole: writeClassFees deletes every row of the class and year
// before inserting the new list.
constexpr const char* kClearInstallments = "DELETE FROM classroom_installments WHERE classroom_id = $1 AND year_id = $2";
constexpr const char* kInsertInstallment =
    "INSERT INTO classroom_installments (classroom_id, year_id, number, amount, label, due_date) "
    "VALUES ($1, $2, $3, $4, $5, $6)";

// The LEFT JOIN keeps classes with no fees for the year, and their fee columns come back null; the
// inner join on class_levels drops any class whose level code has no row there.
constexpr const char* kClassroomsWithFees =
    "SELECT c.id, c.full_name, c.level, f.registration_fee, f.tuition_fee, f.first_installment_mandatory, "
    "f.first_installment_for, l.cycle FROM classrooms c JOIN class_levels l ON l.code = c.level "
    "LEFT JOIN classroom_fees f ON f.classroom_id = c.id AND f.year_id = $2 "
    "WHERE c.school_id = $1 ORDER BY c.sort_key, c.id";
// Ordered by classroom then number, so each class's array built in listFees is already in
// instalment order.
constexpr const char* kInstallmentsOfSchool =
    "SELECT i.classroom_id, i.number, i.amount, i.label, i.due_date FROM classroom_installments i "
    "JOIN classrooms c ON c.id = i.classroom_id WHERE c.school_id = $1 AND i.year_id = $2 ORDER BY i.classroom_id, i.number";

http::Response listFees(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    // listFees and saveFees both resolve the year through yearOf, which receives the optional
    // yearId.
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    // Groups instalments by classroom id; a class with none has no entry and gets an empty array
    // below.
    std::map<std::int64_t, json::array> inst;
    for (const auto& r : ctx.db.query(kInstallmentsOfSchool, {schoolId, yearId}).rows)
        inst[r.integer(0)].push_back(json::object{{"number", r.integer(1)}, {"amount", r.integer(2)},
                                                  {"label", r.text(3)}, {"dueDate", json::textOrNull(r.optText(4))}});
    // Classes in the order of the cycle table, then level, series and section.
    json::array items;
    for (const auto& r : ctx.db.query(kClassroomsWithFees, {schoolId, yearId}).rows) {
        // A null fee means the class has no saved fees for the year, and it is sent as JSON null
        // rather than 0.
        auto regFee = r.optInteger(3), tuition = r.optInteger(4);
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

// One validated line of a save request; every line is collected and checked before anything is
// written.
struct FeeRow {
    std::int64_t classroomId = 0;
    std::string fullName;
    std::int64_t registrationFee = 0, tuitionFee = 0;
    std::vector<Installment> installments;
    bool firstMandatory = false;
    std::string firstFor = "all";
};

// The instalments of one class, numbered from 1 in the order sent (4 at most).
std::vector<Installment> readInstallments(const json::object& o, const std::string& fullName) {
    std::vector<Installment> installments;
    auto inst = o.if_contains("installments");
    // A missing or null "installments" gives an empty list, which writeClassFees stores by
    // clearing the class's existing instalments.
    if (!inst || inst->is_null()) return installments;
    if (!inst->is_array()) throw unprocessable("Les tranches doivent être une liste.", "fees");
    if (inst->as_array().size() > 4) throw unprocessable("Au plus 4 tranches pour " + fullName + ".", "fees");
    int n = 0;
    for (const auto& iv : inst->as_array()) {
        ++n;
        if (!iv.is_object()) throw unprocessable("Tranche invalide pour " + fullName + ".", "fees");
        const auto& io = iv.as_object();
        Installment i;
        i.number = n;
        // A missing amount counts as 0, and checkInstallmentSums decides whether the list still
        // fits the tuition.
        i.amount = json::optAmount(io, "amount", "Montant d'une tranche").value_or(0);
        auto label = json::optString(io, "label");
        // An unnamed entry gets a label from its position, for example "Tranche 2" for the second
        // one sent.
        i.label = label && !label->empty() ? *label : "Tranche " + std::to_string(n);
        auto due = json::optString(io, "dueDate");
        // An empty or missing dueDate leaves the due date unset, and it is stored as NULL.
        if (due && !due->empty()) {
            if (!validDate(*due))
                throw unprocessable("Échéance invalide pour la tranche " + std::to_string(n) + " de " + fullName + ".",
                                    "fees");
            i.dueDate = *due;
        }
        installments.push_back(i);
    }
    return installments;
}

// One line of the list: a class of the school, its fees and instalments.
FeeRow readFeeRow(http::Context& ctx, std::int64_t schoolId, const json::value& v) {
    if (!v.is_object()) throw unprocessable("Ligne de frais invalide.", "fees");
    const auto& o = v.as_object();
    FeeRow row;
    auto cid = json::optInteger(o, "classroomId");
    // A missing classroomId, an unknown class and another school's class all give the same error.
    auto c = cid ? pedagogy::findClassroom(ctx.db, *cid) : std::nullopt;
    if (!c || c->schoolId != schoolId) throw unprocessable("Une classe des frais n'appartient pas à cette école.", "fees");
    row.classroomId = c->id;
    row.fullName = c->fullName;
    // Fees left out of the line count as 0.
    row.registrationFee = json::optAmount(o, "registrationFee", "Frais d'inscription").value_or(0);
    row.tuitionFee = json::optAmount(o, "tuitionFee", "Frais de scolarité").value_or(0);
    // A registration's fees, and so what it may pay, stay within one amount.
    if (row.registrationFee + row.tuitionFee > json::kMaxAmount)
        throw unprocessable("Frais d'inscription et de scolarité de " + row.fullName + " : " +
                                money::fcfa(json::kMaxAmount) + " au plus en tout.",
                            "fees");
    row.installments = readInstallments(o, row.fullName);
    // The first instalment can be mandatory only when instalments exist; otherwise the flag is
    // false whatever was sent.
    row.firstMandatory = !row.installments.empty() && json::optBool(o, "firstInstallmentMandatory").value_or(false);
    auto firstFor = json::optString(o, "firstInstallmentFor").value_or("all");
    // The value is checked even when the row is not mandatory and the value will be dropped.
    if (firstFor != "all" && firstFor != "new_only")
        throw unprocessable("« firstInstallmentFor » vaut « all » ou « new_only ».", "fees");
    // For example, firstInstallmentMandatory false with firstInstallmentFor "new_only" is stored
    // as "all".
    row.firstFor = row.firstMandatory ? firstFor : "all";
    return row;
}

// The sum rule, in the order of the list: the first class that breaks it is named.
void checkInstallmentSums(const std::vector<FeeRow>& rows) {
    for (const auto& row : rows) {
        // Rows with no instalments or no tuition are skipped. Example: tuition 150000 with
        // instalments 100000 and 50000 passes, while 100000 and 40000 fails and names the class.
        if (row.installments.empty() || row.tuitionFee <= 0) continue;
        std::int64_t sum = 0;
        for (const auto& i : row.installments) sum += i.amount;
        if (sum != row.tuitionFee)
            throw unprocessable("La somme des tranches (" + money::fcfa(sum) +
                                    ") ne correspond pas aux frais de scolarite (" + money::fcfa(row.tuitionFee) +
                                    ") pour " + (row.fullName.empty() ? std::string("une classe") : row.fullName),
                                "fees");
    }
}

// Each line is parsed, then the sums are checked, and only then is anything written, so one bad
// line anywhere leaves every class's fees as they were.
http::Response saveFees(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto yearId = yearOf(ctx, json::optInteger(b, "yearId"));
    auto fees = b.find("fees");
    if (fees == b.end() || !fees->value().is_array()) throw unprocessable("La liste « fees » est requise.", "fees");
    std::vector<FeeRow> rows;
    for (const auto& v : fees->value().as_array()) rows.push_back(readFeeRow(ctx, schoolId, v));
    checkInstallmentSums(rows);
    for (const auto& row : rows)
        writeClassFees(ctx.db, row.classroomId, yearId,
                       ClassFees{row.registrationFee, row.tuitionFee, row.installments, row.firstMandatory, row.firstFor},
                       ctx.now);
    return http::ok(json::object{{"message", "Frais enregistrés."}, {"saved", static_cast<std::int64_t>(rows.size())}});
}

}  // namespace

// Upsert, then clear, then insert, so afterwards the stored instalments of the class and year are
// exactly those in f.
void writeClassFees(store::Connection& db, std::int64_t classroomId, std::int64_t yearId, const ClassFees& f,
                    std::int64_t now) {
    // The mandatory flag is stored as the integer 0 or 1.
    db.exec(kUpsertFee, {classroomId, yearId, f.registrationFee, f.tuitionFee, std::int64_t{f.firstMandatory},
                         f.firstFor, now});
    db.exec(kClearInstallments, {classroomId, yearId});
    for (const auto& i : f.installments)
        db.exec(kInsertInstallment,
                {classroomId, yearId, std::int64_t{i.number}, i.amount, i.label, store::optText(i.dueDate)});
}

void registerFeeRoutes(http::Router& r) {
    // Reading fees uses kFeesReadRoles, while saving needs kSettingsWriteRoles, the same set used
    // for bank accounts.
    r.get("/api/schools/{schoolId}/classroom-fees", http::schoolRoles("schoolId", kFeesReadRoles), listFees);
    r.post("/api/schools/{schoolId}/classroom-fees", http::schoolRoles("schoolId", kSettingsWriteRoles), saveFees);
}

}  // namespace norbela::enrolment
