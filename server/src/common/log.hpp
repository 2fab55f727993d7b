#pragma once
// One-line log records on standard error. Never pass secrets, tokens, passwords or bodies.
#include <string_view>

namespace norbela::log {
void info(std::string_view line);
void error(std::string_view line);
void access(std::string_view method, std::string_view path, int status, double millis);
void setAccessLog(bool on);
}  // namespace norbela::log
