#pragma once
// What the files of the sessions subsystem share: calendar arithmetic, the session record and its
// answer, the session roster, and the handlers that routes.cpp registers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/context.hpp"
#include "pedagogy/timetables.hpp"
#include "summer/teaching.hpp"

namespace norbela::classsessions {

// Calendar dates as day numbers (days since 1970-01-01), so that weeks and ranges are integer sums.
std::optional<std::int64_t> dayNumber(const std::string& isoDate);  // nothing unless a real YYYY-MM-DD
std::string isoDay(std::int64_t day);
int weekday(std::int64_t day);  // 1 (Monday) .. 7 (Sunday)

// A date of the request body or query: 422 (body) naming `field` when it is not a real date.
std::int64_t requireDate(const std::optional<std::string>& text, const std::string& field);

// A time of day sent as "YYYY-MM-DDTHH:MM[:SS]" (the date must be `sessionDate`) or "HH:MM": minutes
// since midnight; 422 naming `field` otherwise.
int readDateTime(const std::string& text, const std::string& sessionDate, const std::string& field);
// "YYYY-MM-DDTHH:MM:00" of a session date and minutes (null without minutes).
std::string localDateTime(const std::string& date, int minutes);
json::value dateTimeOrNull(const std::string& date, std::optional<std::int64_t> minutes);
// Hours of a number of minutes: an integer when whole, else two decimals (90 -> 1.5).
json::value hours(std::int64_t minutes);

// The slot a session of `slot` hangs on: a joint course's guest slot gives its main slot.
pedagogy::SlotRef mainSlot(store::Connection& db, const pedagogy::SlotRef& slot);

// The caller teaches this slot (his own membership), or is an administrator; 403 otherwise.
void requireOwnSlot(http::Context& ctx, const pedagogy::SlotRef& slot);

struct SessionRef {
    // `slotId`: the timetable slot (0 for a summer session); `summerSlotId`: the summer slot (0 otherwise).
    std::int64_t id = 0, schoolId = 0, yearId = 0, slotId = 0, membershipId = 0, classroomId = 0, summerSlotId = 0;
    std::string date, status;
    std::optional<int> arrival, departure;
    bool locked = false;
    std::string lessonContent;
};
std::optional<SessionRef> findSession(store::Connection& db, std::int64_t sessionId);
std::optional<SessionRef> findOccurrence(store::Connection& db, std::int64_t mainSlotId, const std::string& date);
// A cancellation of the occurrence, named on the slot asked for or on its main slot.
bool occurrenceCancelled(store::Connection& db, std::int64_t slotId, std::int64_t mainSlotId, const std::string& date);
// The caller is the teacher of the session, or an administrator; 403 otherwise.
void requireOwnSession(http::Context& ctx, const SessionRef& s);

// Throws why a new session of this slot (and its main slot) cannot start on `day`: a deleted slot
// (unless `heldOffline`: a session held offline is kept even when its slot was deleted since), another
// weekday, a date after the school's today, a cancelled occurrence.
void requireStartable(store::Connection& db, const pedagogy::SlotRef& slot, const pedagogy::SlotRef& main,
                      std::int64_t day, std::int64_t now, bool heldOffline = false);
// Inserts the session of the occurrence (or finds the one a concurrent request made); answers its id
// and whether this call created it.
struct NewSession {
    std::optional<int> arrival;
    bool locked = false;
    std::string checkStatus = "not_checked";
    std::optional<std::int64_t> startedBy;
    std::optional<std::int64_t> distanceMeters, qrDisplayId;  // what the start check measured
};
std::pair<std::int64_t, bool> insertSession(store::Connection& db, const pedagogy::SlotRef& main, const std::string& date,
                                            const NewSession& n, std::int64_t now);

// The students of a session of this (main) slot: the active registrations of the slot's year in its
// class (only those placed in its sub-group for a sub-group slot), and in every class of a joint
// course; ordered by last name, first name.
struct RosterStudent {
    std::int64_t studentId = 0, registrationId = 0;
    std::string firstname, lastname;
};
std::vector<RosterStudent> sessionRoster(store::Connection& db, const pedagogy::SlotRef& main);

// The students of the session's roll call: its slot's roster (sessionRoster), or for a summer session the
// students of the summer class (their registration id is the summer registration's).
std::vector<RosterStudent> rosterOf(store::Connection& db, const SessionRef& s);

// Summer sessions (summer_sessions.cpp). A request names a summer slot in `timetableId` when it carries
// `summerCourse` (body: true, 1 or "1"; query: 1 or true).
bool summerRequested(const json::object& body);
bool summerRequested(http::Context& ctx);
// The summer slot of that id, taught by the caller (403 otherwise, an administrator passes); 404 unknown.
summer::SlotRef requireOwnSummerSlot(http::Context& ctx, std::optional<std::int64_t> slotId);
std::optional<SessionRef> findSummerOccurrence(store::Connection& db, std::int64_t summerSlotId, const std::string& date);
// Why a new session of the summer slot cannot start on `day`: another weekday, outside the summer period,
// after the school's today (422).
void requireSummerStartable(store::Connection& db, const summer::SlotRef& slot, std::int64_t day, std::int64_t now);
// Inserts the session of the summer occurrence (or finds the one a concurrent request made), after linking
// the period's registrations to students; answers its id and whether this call created it.
std::pair<std::int64_t, bool> insertSummerSession(store::Connection& db, const summer::SlotRef& slot,
                                                  const std::string& date, const NewSession& n, std::int64_t now);
http::Response startSummerSession(http::Context& ctx);
// The roster of a summer slot's class (GET /api/classrooms/{id}/students?timetableId=&summerCourse=1).
http::Response summerClassStudents(http::Context& ctx, std::int64_t classroomId, bool staff,
                                   std::optional<std::int64_t> membershipId);

// The ClassSession answer.
json::object sessionJson(store::Connection& db, std::int64_t sessionId);

// Marks students of the session (upsert per student). Students outside the roster: 422, or skipped
// when `lenient` (offline sync).
void markAttendances(store::Connection& db, const SessionRef& s, const json::array& list, bool lenient, std::int64_t now);


// Teacher requests (extra sessions, session cancellations): the membership a request speaks for.
struct RequestOwner {
    std::int64_t membershipId = 0, schoolId = 0, userId = 0;
};
// The membership named by a query or body (400 when absent, 404 when unknown).
RequestOwner membershipOwner(http::Context& ctx, std::optional<std::int64_t> membershipId);
// Reads: the membership's own user, or the school's session follow-up staff (403 otherwise).
void requireRequestReader(http::Context& ctx, const RequestOwner& owner);
// Filing, editing, withdrawing: only the teacher of that membership (403 otherwise).
void requireRequestAuthor(http::Context& ctx, std::int64_t schoolId, std::int64_t membershipId);
// The reason (required, 500 characters at most) and the optional description (2000 at most): 422.
void requireRequestTexts(const std::string& reason, const std::optional<std::string>& description);
// The direction's `comment` of a decision, trimmed (empty = none); required for a rejection (422).
std::optional<std::string> decisionComment(http::Context& ctx, bool required);
// Notifies the school's founders, directors, principals and deans.
void notifyDirection(store::Connection& db, std::int64_t schoolId, const std::string& type, const std::string& title,
                     const std::string& message, const std::string& link, std::int64_t now);
// "2027-02-10" -> "10/02/2027".
std::string displayDate(const std::string& isoDate);
inline constexpr const char* kRequestDecided = "Cette demande a déjà été traitée.";

// Handlers (registered in routes.cpp).
http::Response startSession(http::Context& ctx);
http::Response readSession(http::Context& ctx);
http::Response updateSession(http::Context& ctx);
http::Response updateAttendances(http::Context& ctx);
http::Response setProgramItems(http::Context& ctx);
http::Response syncSessions(http::Context& ctx);
http::Response scanSession(http::Context& ctx);
http::Response classStudents(http::Context& ctx);
http::Response monitoringContext(http::Context& ctx);
http::Response schoolSessions(http::Context& ctx);
http::Response startOnBehalf(http::Context& ctx);
http::Response completedSessions(http::Context& ctx);
http::Response listExtraSessions(http::Context& ctx);
http::Response createExtraSession(http::Context& ctx);
http::Response updateExtraSession(http::Context& ctx);
http::Response withdrawExtraSession(http::Context& ctx);
http::Response schoolExtraSessions(http::Context& ctx);
http::Response approveExtraSession(http::Context& ctx);
http::Response rejectExtraSession(http::Context& ctx);
http::Response listSessionCancellations(http::Context& ctx);
http::Response createSessionCancellation(http::Context& ctx);
http::Response updateSessionCancellation(http::Context& ctx);
http::Response withdrawSessionCancellation(http::Context& ctx);
http::Response schoolSessionCancellations(http::Context& ctx);
http::Response approveSessionCancellation(http::Context& ctx);
http::Response rejectSessionCancellation(http::Context& ctx);

}  // namespace norbela::classsessions
