#pragma once
// The server's one clock: every "now" of the server (requests, tokens, timers, demo data) comes from
// nowSeconds(). It is the real time, except in test mode with a test clock (see useTestClock).
#include <cstdint>
#include <string>

namespace norbela {

// Unix seconds.
std::int64_t nowSeconds();

// From now on nowSeconds() answers the instant written in `file`, read again at every call, so that a
// test moves the clock of a running server by rewriting the file. The file holds an ISO 8601 UTC
// instant ("2027-01-31T22:50:00Z") or Unix seconds. Throws when the file does not hold one. Only
// main() calls it, and only in test mode (NORBELA_TEST_MODE=1 with NORBELA_TEST_CLOCK).
void useTestClock(const std::string& file);

// The instant held by a test clock file; throws std::runtime_error when unreadable or malformed.
std::int64_t readTestClock(const std::string& file);

}  // namespace norbela
