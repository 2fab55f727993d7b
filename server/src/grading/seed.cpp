// Demo grading: the terms of every year, one policy per cycle taught in each demo school (the
// formulas of the policy form's examples), and the demo teacher's assessments of the current term in
// one of his classes, with grades and an absence. Skipped where policies or assessments exist.
#include <iostream>

#include "common/clock.hpp"
#include "core/schools.hpp"
#include "grading/internal.hpp"
#include "grading/routes.hpp"

namespace norbela::grading {
namespace {

// Prefers a year in progress, and otherwise takes the one with the latest start.
constexpr const char* kYear = "SELECT id FROM academic_years ORDER BY in_progress DESC, start_year DESC LIMIT 1";
constexpr const char* kSchools = "SELECT id FROM schools ORDER BY id";
constexpr const char* kHasPolicy = "SELECT 1 FROM grading_policies WHERE school_id = $1 AND academic_year_id = $2";
constexpr const char* kCycles =
    "SELECT DISTINCT l.cycle, y.label, y.position FROM classrooms c JOIN class_levels l ON l.code = c.level "
    "JOIN class_cycles y ON y.code = l.cycle WHERE c.school_id = $1 ORDER BY y.position";
constexpr const char* kCycleLevels =
    "SELECT DISTINCT l.code, l.position FROM classrooms c JOIN class_levels l ON l.code = c.level "
    "WHERE c.school_id = $1 AND l.cycle = $2 ORDER BY l.position";
constexpr const char* kInsertPolicy =
    "INSERT INTO grading_policies (school_id, academic_year_id, name, grade_scale, formula, passing_grade, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $7) RETURNING id";
constexpr const char* kInsertCategory =
    "INSERT INTO assessment_categories (policy_id, name, slug, default_max_grade, default_coefficient, position) "
    "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id";
constexpr const char* kInsertLevel =
    "INSERT INTO grading_policy_levels (policy_id, school_id, academic_year_id, level) VALUES ($1, $2, $3, $4)";
constexpr const char* kTeacher =
    "SELECT m.id, m.school_id FROM memberships m JOIN users u ON u.id = m.user_id JOIN schools s ON s.id = m.school_id "
    "WHERE u.email = $1 AND s.name = $2";
// Distinct class and course pairs of the teacher's live timetable slots in the year. Joint slots
// and group slots are excluded.
constexpr const char* kTaught =
    "SELECT DISTINCT classroom_id, course_id FROM timetable_entries WHERE membership_id = $1 AND academic_year_id = $2 "
    "AND deleted_at IS NULL AND joint_main_id IS NULL AND group_id IS NULL ORDER BY classroom_id, course_id";
constexpr const char* kHasAssessments = "SELECT 1 FROM assessments WHERE membership_id = $1";
constexpr const char* kInsertAssessment =
    "INSERT INTO assessments (school_id, academic_year_id, classroom_id, course_id, period_id, category_id, "
    "membership_id, title, date, max_grade, coefficient, description, created_by, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, NULL, NULL, $12, $12) RETURNING id";
constexpr const char* kRoster =
    "SELECT st.id, r.id FROM registrations r JOIN students st ON st.id = r.student_id "
    "WHERE r.year_id = $1 AND r.classroom_id = $2 AND r.status = 'active' ORDER BY LOWER(st.lastname), st.id";
constexpr const char* kInsertGrade =
    "INSERT INTO assessment_grades (assessment_id, student_id, registration_id, value, is_absent, comment, updated_by, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, NULL, NULL, $6)";

// max and coefficient are in hundredths, e.g. 2000 is a maximum of 20 and 200 is a coefficient of
// 2.
struct DemoCategory {
    const char* name;
    const char* slug;
    std::int64_t max, coefficient;  // hundredths
};
struct DemoPolicy {
    const char* formula;
    std::vector<DemoCategory> categories;
};

// The categories come in the order they are stored in. For LYCEE and COLLEGE, the first is interro
// and the second is devoir, which is the order seedDemo relies on when it reads categories[0] and
// [1]. Any other cycle gets a single category.
DemoPolicy policyFor(const std::string& cycle) {
    if (cycle == "LYCEE")
        return {"((AVG(interro) + devoir) / 2 + composition) / 2",
                {{"Interrogation", "interro", 2000, 100}, {"Devoir", "devoir", 2000, 100},
                 {"Composition", "composition", 2000, 200}}};
    if (cycle == "COLLEGE")
        return {"(AVG(interro) + EACH(devoir)) / (1 + COUNT(devoir))",
                {{"Interrogation", "interro", 2000, 100}, {"Devoir", "devoir", 2000, 100}}};
    return {"AVG(ALL)", {{"Évaluation", "evaluation", 1000, 100}}};
}

}  // namespace

void seedDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    int policies = 0, grades = 0;
    // Every insert of the seed runs in one transaction. An early return ends only the lambda.
    store::inTransaction(db, [&] {
        // Runs before the year lookup, so terms are ensured even when no year exists.
        ensureTerms(db);
        auto year = db.one(kYear);
        if (!year) return;
        const auto yearId = year->integer(0);
        for (const auto& s : db.query(kSchools).rows) {
            const auto schoolId = s.integer(0);
            // A school that already has any policy for the year is left untouched, which makes a
            // rerun insert no policy.
            if (db.one(kHasPolicy, {schoolId, yearId})) continue;
            for (const auto& c : db.query(kCycles, {schoolId}).rows) {
                const auto cycle = c.text(0);
                auto demo = policyFor(cycle);
                // Maternelle and primaire are graded on 10, with a passing average of 500
                // hundredths (5). The other cycles are graded on 20, with 1000 (10).
                const bool small = cycle == "MATERNELLE" || cycle == "PRIMAIRE";
                auto id = db.query(kInsertPolicy, {schoolId, yearId, "Notation " + c.text(1),
                                                   std::string(small ? "numerical_10" : "numerical_20"),
                                                   std::string(demo.formula), std::int64_t{small ? 500 : 1000}, now})
                              .first()
                              .integer(0);
                std::int64_t position = 0;
                for (const auto& cat : demo.categories)
                    db.exec(kInsertCategory, {id, std::string(cat.name), std::string(cat.slug), cat.max, cat.coefficient,
                                              ++position});
                // The policy covers every level of its cycle that the school's classes have.
                for (const auto& l : db.query(kCycleLevels, {schoolId, cycle}).rows)
                    db.exec(kInsertLevel, {id, schoolId, yearId, l.text(0)});
                ++policies;
            }
        }
        // The demo teacher's assessments of the current term in the first class he teaches that has a policy.
        auto teacher = db.one(kTeacher, {std::string("enseignant@lauriers.test"), std::string("Complexe Scolaire Les Lauriers")});
        if (!teacher || db.one(kHasAssessments, {teacher->integer(0)})) return;
        const auto membershipId = teacher->integer(0), schoolId = teacher->integer(1);
        const auto today = core::schoolToday(db, schoolId, now);
        std::optional<Period> term;
        // With no break, the last listed period that covers today is the one kept.
        for (const auto& p : schoolPeriods(db, schoolId, yearId))
            if (p.startDate <= today && today <= p.endDate) term = p;
        if (!term) return;
        for (const auto& t : db.query(kTaught, {membershipId, yearId}).rows) {
            auto policy = classPolicy(db, t.integer(0), yearId);
            // Classes whose policy has fewer than two categories are skipped, because the demo
            // needs both an interrogation category and a devoir category.
            if (!policy || policy->categories.size() < 2) continue;
            const auto& interro = policy->categories[0];
            const auto& devoir = policy->categories[1];
            struct Demo {
                const Category* category;
                const char* title;
                std::string date;
            };
            // All three assessments are dated at the start of the term, and each takes its
            // category's default maximum grade and coefficient.
            const Demo demos[] = {{&interro, "Interrogation n°1", term->startDate},
                                  {&interro, "Interrogation n°2", term->startDate},
                                  {&devoir, "Devoir n°1", term->startDate}};
            auto roster = db.query(kRoster, {yearId, t.integer(0)}).rows;
            int n = 0;
            for (const auto& d : demos) {
                auto id = db.query(kInsertAssessment, {schoolId, yearId, t.integer(0), t.integer(1), term->id,
                                                       d.category->id, membershipId, std::string(d.title), d.date,
                                                       d.category->defaultMaxGrade, d.category->defaultCoefficient, now})
                              .first()
                              .integer(0);
                ++n;
                for (std::size_t i = 0; i < roster.size(); ++i) {
                    const bool absent = (i == 1 && n == 2);  // one absence on the second test
                    // Gives values between 600 and 1850 hundredths. For example, i = 0 and n = 1
                    // give 600 + 3 × 100 = 900 (9). i = 1 and n = 1 give 600 + 10 × 100 + 50 =
                    // 1650 (16.5).
                    const std::int64_t value = 600 + static_cast<std::int64_t>((i * 7 + n * 3) % 13) * 100 + (i % 2) * 50;
                    // An absence is stored with a null value and is_absent set to 1.
                    db.exec(kInsertGrade, {id, roster[i].integer(0), roster[i].integer(1),
                                           absent ? store::Param{nullptr} : store::Param{value}, std::int64_t{absent}, now});
                    ++grades;
                }
            }
            // Only the first taught class that has a usable policy gets demo assessments.
            break;
        }
    });
    // A rerun that inserts nothing prints nothing.
    if (policies > 0 || grades > 0)
        std::cout << "Notation de démonstration prête : " << policies << " politiques, " << grades << " notes.\n";
}

}  // namespace norbela::grading
