// Every route of the sessions subsystem.
#include "auth/access.hpp"
#include "sessions/internal.hpp"
#include "sessions/sessions.hpp"

namespace norbela::classsessions {

void registerRoutes(http::Router& r, const Settings&) {
    using namespace access;
    const auto ownSlot = http::fusedRoles(TeacherRoles, "the slot's own teacher, in the slot's school");
    const auto ownSession = http::fusedRoles(TeacherRoles, "the session's own teacher, in the session's school");
    const auto followUp = http::fusedRoles(SessionFollowUpRoles, "in the school of the slot or session read");
    // The teacher's class session.
    r.post("/api/sessions/start", ownSlot, startSession);
    r.post("/api/sessions/sync", http::fusedRoles(TeacherRoles, "each record: the slot's own teacher"), syncSessions);
    r.get("/api/sessions/completed",
          http::fusedRoles(SessionFollowUpRoles, "the caller's own membership, or a follow-up role in its school"),
          completedSessions);
    r.post("/api/sessions/start-on-behalf", followUp, startOnBehalf);
    r.get("/api/sessions/{sessionId}",
          http::fusedRoles(TeacherRoles | SessionFollowUpRoles, "its own teacher or a follow-up role in its school"),
          readSession);
    r.patch("/api/sessions/{sessionId}", ownSession, updateSession);
    r.patch("/api/sessions/{sessionId}/attendances", ownSession, updateAttendances);
    r.put("/api/sessions/{sessionId}/program-items", ownSession, setProgramItems);
    r.get("/api/classrooms/{classroomId}/students",
          http::fusedRoles(StaffRoles | Teacher, "the class's school: its staff, or a teacher of the class"),
          classStudents, http::kKeptAnswer);
    // Monitoring by the school's staff.
    r.get("/api/session-monitoring/context", http::signedIn("the caller's own follow-up schools"),
          monitoringContext);
    r.get("/api/schools/{schoolId}/sessions", http::schoolRoles("schoolId", SessionFollowUpRoles), schoolSessions);
}

}  // namespace norbela::classsessions
