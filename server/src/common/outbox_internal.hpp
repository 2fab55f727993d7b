#pragma once
// Shared between the outbox files (queue and SMTP transport).
#include <string>

namespace norbela::outboxfiles {
// Makes a rename or an unlink in the folder durable.
void syncDirectory(const std::string& dir);
}  // namespace norbela::outboxfiles
