// Every route of the grading subsystem.
#include "auth/access.hpp"
#include "grading/internal.hpp"
#include "grading/routes.hpp"

namespace norbela::grading {
namespace {
constexpr const char* kPolicySchool = "SELECT school_id FROM grading_policies WHERE id = $1";
// Resolves the school of a policy id, so that route guards can check the caller's roles in that
// school.
std::optional<std::int64_t> policySchool(store::Connection& db, std::int64_t id) {
    return access::schoolOfRecord(db, kPolicySchool, id);
}
}  // namespace

// Fixes, for each route, which roles the guard checks before the handler runs; the handlers then
// refine access themselves.
void registerRoutes(http::Router& r, const Settings&) {
    using namespace access;
    // Policies: the school's pedagogy leads (direction and dean).
    r.get("/api/schools/{schoolId}/grading-policy", http::schoolRoles("schoolId", PedagogyLeadRoles), listPolicies);
    r.post("/api/schools/{schoolId}/grading-policy", http::schoolRoles("schoolId", PedagogyLeadRoles), savePolicy);
    // The deletion guard reads the school from the policy record itself, and answers with that
    // not-found message when the policy has no school.
    r.del("/api/grading-policies/{id}",
          http::recordRoles("id", policySchool, "Politique de notation introuvable.", PedagogyLeadRoles), deletePolicy);
    // Requires only a signed-in user. testFormula works on the request body alone and queries no
    // table.
    r.post("/api/grading/test-formula", http::signedIn("evaluates the sample sent; reads no school data"), testFormula);
    // A class's policy, assessments, grades and averages: the teacher of the class and course, or the
    // school's pedagogy leads.
    const auto classTeacher =
        http::fusedRoles(PedagogyLeadRoles | Teacher, "the class's school: pedagogy leads, or a teacher of the class");
    // The same roles as classTeacher; the description states that the teacher must teach the
    // course in the class.
    const auto courseTeacher = http::fusedRoles(
        PedagogyLeadRoles | Teacher, "the class's school: pedagogy leads, or the teacher of the course in the class");
    r.get("/api/classrooms/{id}/grading-policy", classTeacher, classPolicyContext);
    r.get("/api/courses/{courseId}/classrooms/{id}/assessments", courseTeacher, listAssessments);
    r.get("/api/courses/{courseId}/classrooms/{id}/averages", courseTeacher, classAveragesAnswer);
    r.post("/api/assessments", courseTeacher, createAssessment);
    r.patch("/api/assessments/{id}", courseTeacher, updateAssessment);
    r.del("/api/assessments/{id}", courseTeacher, deleteAssessment);
    r.get("/api/assessments/{id}/grades", courseTeacher, gradeSheet);
    r.post("/api/assessments/{id}/grades", courseTeacher, saveGrades);
}

}  // namespace norbela::grading
