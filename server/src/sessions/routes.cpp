// Every route of the sessions subsystem.
#include "auth/access.hpp"
#include "sessions/internal.hpp"
#include "sessions/sessions.hpp"

namespace norbela::classsessions {

// Maps each sessions URL to its handler behind a role gate; the Settings argument is not read. The
// text given to http::fusedRoles describes the narrower check the handler makes itself, such as
// requireRequestAuthor behind requestOwner.
void registerRoutes(http::Router& r, const Settings&) {
    using namespace access;
    const auto ownSlot = http::fusedRoles(TeacherRoles, "the slot's own teacher, in the slot's school");
    const auto ownSession = http::fusedRoles(TeacherRoles, "the session's own teacher, in the session's school");
    const auto followUp = http::fusedRoles(SessionFollowUpRoles, "in the school of the slot or session read");
    // The teacher's class session.
    r.post("/api/sessions/start", ownSlot, startSession);
    r.post("/api/sessions/scan", ownSlot, scanSession);
    // One gate covers the whole batch; its text says ownership is checked record by record.
    r.post("/api/sessions/sync", http::fusedRoles(TeacherRoles, "each record: the slot's own teacher"), syncSessions);
    r.get("/api/sessions/completed",
          http::fusedRoles(SessionFollowUpRoles, "the caller's own membership, or a follow-up role in its school"),
          completedSessions);
    // Starting on behalf uses the follow-up gate instead of the slot's own-teacher gate.
    r.post("/api/sessions/start-on-behalf", followUp, startOnBehalf);
    r.get("/api/sessions/{id}",
          http::fusedRoles(TeacherRoles | SessionFollowUpRoles, "its own teacher or a follow-up role in its school"),
          readSession);
    r.patch("/api/sessions/{id}", ownSession, updateSession);
    r.patch("/api/sessions/{id}/attendances", ownSession, updateAttendances);
    r.put("/api/sessions/{id}/program-items", ownSession, setProgramItems);
    r.get("/api/classrooms/{id}/students",
          http::fusedRoles(StaffRoles | Teacher, "the class's school: its staff, or a teacher of the class"),
          classStudents, http::kKeptAnswer);
    // Monitoring by the school's staff.
    r.get("/api/session-monitoring/context", http::signedIn("the caller's own follow-up schools"),
          monitoringContext);
    // schoolRoles takes the school from the {schoolId} path parameter, which the handlers read
    // back through ctx.schoolId().
    r.get("/api/schools/{schoolId}/sessions", http::schoolRoles("schoolId", SessionFollowUpRoles), schoolSessions);
    // Extra sessions and session cancellations: the teacher asks, the follow-up staff decide.
    const auto ownRequests = http::fusedRoles(TeacherRoles, "the teacher of the membership named, in its school");
    const auto requestList = http::fusedRoles(TeacherRoles | SessionFollowUpRoles,
                                              "the teacher of the membership named, or a follow-up role in its school");
    const auto requestOwner = http::fusedRoles(TeacherRoles, "the request's own teacher, in the request's school");
    const auto decide = http::fusedRoles(SessionFollowUpRoles, "in the request's school");
    const auto schoolRequests = http::schoolRoles("schoolId", SessionFollowUpRoles);
    // The gate admits teachers and follow-up staff alike; listExtraSessions then narrows it to the
    // membership's own user or a follow-up role in its school.
    r.get("/api/extra-sessions", requestList, listExtraSessions);
    r.post("/api/extra-sessions", ownRequests, createExtraSession);
    r.patch("/api/extra-sessions/{id}", requestOwner, updateExtraSession);
    // This /cancel is the teacher's withdrawal, setting status 'cancelled'; it is distinct from
    // the session-cancellation requests below.
    r.post("/api/extra-sessions/{id}/cancel", requestOwner, withdrawExtraSession);
    // Approve and reject share decideExtraSession and differ only in its flag.
    r.post("/api/extra-sessions/{id}/approve", decide, approveExtraSession);
    r.post("/api/extra-sessions/{id}/reject", decide, rejectExtraSession);
    r.get("/api/schools/{schoolId}/extra-sessions", schoolRequests, schoolExtraSessions);
    // Session cancellations reuse the same gates as extra sessions route for route, except that
    // edits use PUT.
    r.get("/api/session-cancellations", requestList, listSessionCancellations);
    r.post("/api/session-cancellations", ownRequests, createSessionCancellation);
    r.put("/api/session-cancellations/{id}", requestOwner, updateSessionCancellation);
    r.post("/api/session-cancellations/{id}/cancel", requestOwner, withdrawSessionCancellation);
    r.post("/api/session-cancellations/{id}/approve", decide, approveSessionCancellation);
    r.post("/api/session-cancellations/{id}/reject", decide, rejectSessionCancellation);
    r.get("/api/schools/{schoolId}/session-cancellations", schoolRequests, schoolSessionCancellations);
}

}  // namespace norbela::classsessions
