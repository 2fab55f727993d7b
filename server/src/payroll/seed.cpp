// Demo payroll: the teachers' contracts come with the staff's demo data; here the month before the
// school's today is generated from the demo sessions and validated, so that both the direction's
// screens and the demo teacher's pay show a month. Skipped once the school has a statement.
#include <iostream>

#include "common/clock.hpp"
#include "common/errors.hpp"
#include "core/schools.hpp"
#include "payroll/internal.hpp"
#include "payroll/routes.hpp"

namespace norbela::payroll {
namespace {
constexpr const char* kSchool = "SELECT id FROM schools WHERE name = 'Complexe Scolaire Les Lauriers'";
constexpr const char* kHasStatement = "SELECT 1 FROM payroll_statements WHERE school_id = $1";
constexpr const char* kValidate =
    "UPDATE payroll_statements SET status = 'validated', validated_at = $2, updated_at = $3 WHERE id = $1";
}  // namespace

void seedDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    std::string label;
    store::inTransaction(db, [&] {
        auto school = db.one(kSchool);
        if (!school || db.one(kHasStatement, {school->integer(0)})) return false;
        auto schoolId = school->integer(0);
        auto today = core::schoolToday(db, schoolId, now);
        int month = std::stoi(today.substr(5, 2));
        int previous = month == 1 ? 12 : month - 1;
        // The previous month, else (the demo sessions all fall in this month) the current one.
        for (int m : {previous, month}) {
            try {
                auto g = generateMonth(db, schoolId, m, std::nullopt, now);
                db.exec(kValidate, {g.id, today, now});
                recomputeStatus(db, g.id, now);
                label = g.label;
                return true;
            } catch (const ApiError&) {
            }
        }
        return false;
    });
    if (!label.empty()) std::cout << "État de salaire de démonstration : " << label << ".\n";
}

}  // namespace norbela::payroll
