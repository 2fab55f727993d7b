#pragma once
// Weekly slots (timetable entries) as other modules read them: sessions start from a slot,
// monitoring compares slots with sessions, pay reads the slot's hourly rate.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "store/store.hpp"

namespace norbela::pedagogy {

struct SlotRef {
    std::int64_t id = 0, schoolId = 0, yearId = 0, classroomId = 0, courseId = 0, membershipId = 0;
    std::optional<std::int64_t> groupId, jointMainId, hourlyRate;
    int dayOfWeek = 0, startMinute = 0, endMinute = 0;
    bool deleted = false;
};
// The slot with that id, deleted or not (sessions already held keep pointing at deleted slots).
std::optional<SlotRef> findSlot(store::Connection& db, std::int64_t slotId);

struct NewSlot {
    std::int64_t schoolId = 0, yearId = 0, classroomId = 0, courseId = 0, membershipId = 0;
    std::optional<std::int64_t> groupId, hourlyRate;
    std::vector<std::int64_t> jointClassroomIds;  // other classes of a joint course (whole classes only)
    int dayOfWeek = 1, startMinute = 0, endMinute = 0;
};
// Why the slot cannot be added (the teacher, a class or the sub-group is already busy at that time),
// as the French message shown to the user; nothing when it fits. Touching slots do not overlap.
std::optional<std::string> slotConflict(store::Connection& db, const NewSlot& s);
// Inserts the slot (and the guest slots of a joint course) without checks; answers the main slot id.
std::int64_t insertSlot(store::Connection& db, const NewSlot& s, std::optional<std::int64_t> createdBy, std::int64_t now);

// A teacher membership's live slots of a year as `TimetableEntry` answers (the membership timetable).
json::array membershipSlots(store::Connection& db, std::int64_t membershipId, std::int64_t yearId);

// "HH:MM" of minutes since midnight, and back (nullopt for anything but a valid HH:MM[:SS]).
std::string clockText(int minutes);
std::optional<int> parseClock(const std::string& text);
// "Lundi" ... "Dimanche" for 1..7.
std::string dayLabel(int dayOfWeek);

}  // namespace norbela::pedagogy
