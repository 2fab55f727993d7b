#pragma once
// One HTTP POST to another server (payment notifications), with a deadline.
#include <string>
#include <utility>
#include <vector>

namespace norbela::httppost {

// Posts `body` as JSON; answers the HTTP status, 0 when no answer came within `timeoutSeconds`.
int postJson(const std::string& url, const std::string& body,
             const std::vector<std::pair<std::string, std::string>>& headers, int timeoutSeconds);

}  // namespace norbela::httppost
