#pragma once
// Class sessions and presence: the teacher's class sessions (start, roll call, notions, programme items,
// close, offline sync), the monitoring of a school's sessions and a teacher's history, the class roster,
// the teacher's week on his dashboard, and the teachers' extra-session and cancellation requests.
#include "common/settings.hpp"
#include "http/router.hpp"

namespace norbela::classsessions {

// Every route of the subsystem (src/sessions/routes.cpp).
void registerRoutes(http::Router& r, const Settings& settings);

// The teacher's week in the teacher dashboard answer of school `schoolId`: `today`, `week` {from, to}
// (school-local, Monday to Sunday), `timetable` (his live slots of the year in progress, each with
// `hoursNumber`, the date of its occurrence this week and that occurrence's session or cancellation)
// and `extraSessions` (his approved extra sessions of this week).
void fillTeacherWeek(store::Connection& db, json::object& answer, std::int64_t schoolId, std::int64_t membershipId,
                     std::int64_t now);

// Demo sessions of the demo teacher: today's slots under way and to come, and past completed sessions
// with their roll call (skipped when he already has sessions).
void seedDemo(Services& services);

}  // namespace norbela::classsessions
