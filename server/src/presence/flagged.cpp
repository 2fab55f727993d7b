// Sessions whose presence check looked suspicious, and the French labels of the check statuses that
// the class-session module stores at start and at close.
#include <array>
#include <cstdio>
#include <utility>

#include "presence/internal.hpp"
#include "presence/presence.hpp"

namespace norbela::presence {
namespace {

// One check status: the code stored on a session, the French label that checkLabel returns for it,
// and whether isAlarmStatus flags it.
struct Status {
    std::string_view code, label;
    bool alarm;
};
// checkLabel and isAlarmStatus scan this table in order. The SQL filter in kFlagged writes the
// alarm codes out separately, so the true entries here and that list must be changed together.
constexpr std::array<Status, 9> kStatuses{{
    {"not_checked", "Non vérifié", false},
    {"in_zone", "Dans l'établissement", false},
    {"qr_verified", "QR vérifié", false},
    {"out_of_zone", "Hors zone", true},
    {"gps_unavailable", "Position indisponible", true},
    {"offline_unverified", "Hors-ligne, non vérifiable", true},
    {"started_by_staff", "Démarrée par le personnel", true},
    {"qr_verified_out_of_zone", "QR valide, hors zone", true},
    {"qr_verified_no_gps", "QR valide, position indisponible", true},
}};

// One flagged session as the class-session module stores it.
struct FlaggedRow {
    std::int64_t id = 0;
    std::string sessionDate;  // YYYY-MM-DD
    std::string scheduledStartTime;  // HH:MM
    // teacher is empty only when both name columns are NULL. course and classroom are empty when
    // their name column is NULL.
    std::optional<std::string> teacher, course, classroom;
    std::string startCheckStatus, endCheckStatus;
    std::optional<std::int64_t> startDistanceMeters, endDistanceMeters;
    // These are set only for a session whose start or close display row was found. Otherwise they
    // stay empty and display() emits null.
    std::optional<std::string> startDisplayLabel, startDisplayAccount, endDisplayLabel, endDisplayAccount;
};

// The alarm statuses (isAlarmStatus), written out for the statement below.
#define ALARM_STATUSES \
    "('out_of_zone', 'gps_unavailable', 'offline_unverified', 'started_by_staff', 'qr_verified_out_of_zone', " \
    "'qr_verified_no_gps')"
// The columns are read by position in readFlaggedSessions, so their order must not change. The
// teacher, course and classroom joins are inner joins, so a session without a match in any of them
// is not listed. The display devices and their accounts use left joins, so columns 11 to 16 are
// NULL when absent.
constexpr const char* kFlagged =
    "SELECT s.id, s.session_date, s.scheduled_start_minute, u.firstname, u.lastname, co.name, c.full_name, "
    "s.start_check_status, s.end_check_status, s.start_distance_meters, s.end_distance_meters, "
    "ds.label, dsu.firstname, dsu.lastname, de.label, deu.firstname, deu.lastname "
    "FROM class_sessions s JOIN memberships m ON m.id = s.membership_id JOIN users u ON u.id = m.user_id "
    "JOIN courses co ON co.id = s.course_id JOIN classrooms c ON c.id = s.classroom_id "
    "LEFT JOIN qr_display_devices ds ON ds.id = s.start_qr_display_id LEFT JOIN users dsu ON dsu.id = ds.user_id "
    "LEFT JOIN qr_display_devices de ON de.id = s.end_qr_display_id LEFT JOIN users deu ON deu.id = de.user_id "
    "WHERE s.school_id = $1 AND (s.start_check_status IN " ALARM_STATUSES " OR s.end_check_status IN " ALARM_STATUSES ") "
    "ORDER BY s.session_date DESC, s.scheduled_start_minute DESC, s.id DESC LIMIT 200";
#undef ALARM_STATUSES

// Joins the first-name column at `first` and the last-name column at `first + 1` with a space,
// then trims the result. For example, "Awa" and NULL give "Awa". It returns nothing only when both
// columns are NULL.
std::optional<std::string> fullName(const store::Row& r, int first) {
    if (r.isNull(first) && r.isNull(first + 1)) return std::nullopt;
    return json::trim(r.optText(first).value_or("") + " " + r.optText(first + 1).value_or(""));
}

// Turns minutes since midnight into HH:MM. For example, 545 gives 545/60 = 9 and 545%60 = 5, so
// "09:05". Hours wrap modulo 24, so 1500 gives "01:00".
std::string clockTime(std::int64_t minute) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minute / 60 % 24), static_cast<int>(minute % 60));
    return text;
}

// The flagged sessions of a school, newest first (at most 200): those whose start or close check status
// is an alarm status.
std::vector<FlaggedRow> readFlaggedSessions(store::Connection& db, std::int64_t schoolId) {
    std::vector<FlaggedRow> out;
    // Columns 3 to 4 hold the teacher's names. Columns 12 to 13 and 15 to 16 hold the display
    // accounts' names.
    for (const auto& r : db.query(kFlagged, {schoolId}).rows) {
        FlaggedRow f;
        f.id = r.integer(0);
        f.sessionDate = r.text(1);
        f.scheduledStartTime = clockTime(r.integer(2));
        f.teacher = fullName(r, 3);
        f.course = r.optText(5);
        f.classroom = r.optText(6);
        f.startCheckStatus = r.text(7);
        f.endCheckStatus = r.text(8);
        // A NULL distance stays empty and later becomes JSON null through distance().
        if (!r.isNull(9)) f.startDistanceMeters = r.integer(9);
        if (!r.isNull(10)) f.endDistanceMeters = r.integer(10);
        // The start display counts as present when its label or its account's first name came back
        // from the left joins. Otherwise both fields stay empty.
        if (!r.isNull(11) || !r.isNull(12)) {
            f.startDisplayLabel = r.optText(11);
            f.startDisplayAccount = fullName(r, 12);
        }
        if (!r.isNull(14) || !r.isNull(15)) {
            f.endDisplayLabel = r.optText(14);
            f.endDisplayAccount = fullName(r, 15);
        }
        out.push_back(std::move(f));
    }
    return out;
}

// Returns null when neither half is known. Otherwise it returns an object whose missing half is
// null.
json::value display(const std::optional<std::string>& label, const std::optional<std::string>& account) {
    if (!label && !account) return nullptr;
    return json::object{{"label", json::textOrNull(label)}, {"account", json::textOrNull(account)}};
}

json::value distance(std::optional<std::int64_t> v) { return v ? json::value(*v) : json::value(nullptr); }

}  // namespace

// Uses a linear search of kStatuses. An unknown status is returned as it is, so "foo" gives "foo".
std::string checkLabel(std::string_view status) {
    for (const auto& s : kStatuses)
        if (s.code == status) return std::string(s.label);
    return std::string(status);
}

// An unknown status never counts as an alarm.
bool isAlarmStatus(std::string_view status) {
    for (const auto& s : kStatuses)
        if (s.code == status) return s.alarm;
    return false;
}

// Answers {"items": [...]} for the request's school. Each item carries both raw status codes next
// to their French labels, and distances and displays as null when unknown.
http::Response flaggedSessions(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    json::array items;
    // Keeps the order of readFlaggedSessions: date, then start minute, then id, all descending.
    for (const auto& r : readFlaggedSessions(ctx.db, schoolId))
        items.push_back(json::object{{"id", json::id(r.id)},
                                     {"sessionDate", r.sessionDate},
                                     {"scheduledStartTime", r.scheduledStartTime},
                                     {"teacher", json::textOrNull(r.teacher)},
                                     {"course", json::textOrNull(r.course)},
                                     {"classroom", json::textOrNull(r.classroom)},
                                     {"startCheckStatus", r.startCheckStatus},
                                     {"startCheckLabel", checkLabel(r.startCheckStatus)},
                                     {"endCheckStatus", r.endCheckStatus},
                                     {"endCheckLabel", checkLabel(r.endCheckStatus)},
                                     {"startDistanceMeters", distance(r.startDistanceMeters)},
                                     {"endDistanceMeters", distance(r.endDistanceMeters)},
                                     {"startQrDisplay", display(r.startDisplayLabel, r.startDisplayAccount)},
                                     {"endQrDisplay", display(r.endDisplayLabel, r.endDisplayAccount)}});
    return http::ok(json::object{{"items", items}});
}

}  // namespace norbela::presence
