#pragma once
// Programmes of a course in a class (chapters and items), as other modules use them: the class session
// names the items it covered, and the programme's figures follow from those sessions.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/json.hpp"
#include "store/store.hpp"

namespace norbela::pedagogy::programmes {

// The SubjectProgram answer: the tree with each item's status, hours and sessions, the progress and
// the pacing, all derived from the sessions that covered the items.
json::object programJson(store::Connection& db, std::int64_t programId);

// Checks the items a session says it covered: each is an item without sub-items of the programme of
// the session's course, for the session's year, in a class of the session (its class, and every class
// of a joint course); all of one programme. 422 otherwise. Answers that programme's id (none for an
// empty list).
std::optional<std::int64_t> requireSessionItems(store::Connection& db, std::int64_t sessionId,
                                                const std::vector<std::int64_t>& itemIds);
// The programme of the session's course in the session's class, if there is one.
std::optional<std::int64_t> sessionProgram(store::Connection& db, std::int64_t sessionId);

}  // namespace norbela::pedagogy::programmes
