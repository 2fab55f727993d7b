// Start-up steps that can fail, each with its documented outcome.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string_view>

namespace norbela::app {

inline constexpr std::size_t kContextBuildThreadStack = 8 * 1024 * 1024;
inline constexpr int kConfigurationFailureStatus = 101;
inline constexpr std::string_view kThreadFailureMessage = "unable to create thread with 8MiB stack";

// Runs `work` on the ContextBuildThread (a new thread with `stack_size` bytes of stack) and waits
// for it. Returns false, without running `work`, when the thread cannot be created.
bool run_on_context_build_thread(const std::function<void()>& work,
                                 std::size_t stack_size = kContextBuildThreadStack);

// Same, but aborts the process with kThreadFailureMessage when the thread cannot be created.
void run_on_context_build_thread_or_abort(const std::function<void()>& work,
                                          std::size_t stack_size = kContextBuildThreadStack);

// Writes the one-line report of a failed configuration and returns the exit status (101).
int report_configuration_failure(std::string_view error, std::ostream& err);

// Writes "error while running the application: <error>" and aborts.
[[noreturn]] void abort_running(std::string_view error);

// Start-up timing (NORBELA_TRACE_STARTUP=1, read by bench/host-start): writes
// "startup: +0.123 s <step>" to standard error, the time counted from the process's creation.
// Does nothing otherwise. Thread-safe.
void trace_startup(std::string_view step);
bool startup_tracing();

}  // namespace norbela::app
