// Every route of the sessions subsystem, registered from one line of core/register.cpp.
#include "sessions/internal.hpp"
#include "sessions/sessions.hpp"

namespace norbela::classsessions {

void registerSessionRoutes(http::Router& r) {
    // The teacher's class session.
    r.post("/api/sessions/start", startSession);
    r.post("/api/sessions/sync", syncSessions);
    r.get("/api/sessions/completed", completedSessions);
    r.post("/api/sessions/start-on-behalf", startOnBehalf);
    r.get("/api/sessions/{sessionId}", readSession);
    r.patch("/api/sessions/{sessionId}", updateSession);
    r.patch("/api/sessions/{sessionId}/attendances", updateAttendances);
    r.put("/api/sessions/{sessionId}/program-items", setProgramItems);
    r.get("/api/classrooms/{classroomId}/students", classStudents, http::kKeptAnswer);
    // Monitoring by the school's staff.
    r.get("/api/session-monitoring/context", monitoringContext);
    r.get("/api/schools/{schoolId}/sessions", schoolSessions);
    // Extra sessions and session cancellations: the teacher asks, the follow-up staff decide.
    r.get("/api/extra-sessions", listExtraSessions);
    r.post("/api/extra-sessions", createExtraSession);
    r.patch("/api/extra-sessions/{requestId}", updateExtraSession);
    r.post("/api/extra-sessions/{requestId}/cancel", withdrawExtraSession);
    r.post("/api/extra-sessions/{requestId}/approve", approveExtraSession);
    r.post("/api/extra-sessions/{requestId}/reject", rejectExtraSession);
    r.get("/api/schools/{schoolId}/extra-sessions", schoolExtraSessions);
    r.get("/api/session-cancellations", listSessionCancellations);
    r.post("/api/session-cancellations", createSessionCancellation);
    r.put("/api/session-cancellations/{requestId}", updateSessionCancellation);
    r.post("/api/session-cancellations/{requestId}/cancel", withdrawSessionCancellation);
    r.post("/api/session-cancellations/{requestId}/approve", approveSessionCancellation);
    r.post("/api/session-cancellations/{requestId}/reject", rejectSessionCancellation);
    r.get("/api/schools/{schoolId}/session-cancellations", schoolSessionCancellations);
}

}  // namespace norbela::classsessions
