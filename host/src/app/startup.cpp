/*
 * Runs the context-building work on a dedicated thread with a chosen stack size, reports
 * configuration and runtime failures on one line, and prints optional start-up timings.
 * trace_startup measures each step from the process's creation: the start time comes from
 * /proc/self/stat and is compared with CLOCK_BOOTTIME, so both count seconds since boot. The
 * tracing switch and the start time are cached in function-local statics, so the environment and
 * /proc are read only on first use.
 */
#include "app/startup.hpp"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace norbela::app {

namespace {

// Trampoline for pthread_create. The argument is the caller's std::function, which stays alive
// because run_on_context_build_thread joins before it returns.
void* run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

// %.*s is used because a string_view need not be null-terminated. stderr is flushed first because
// std::abort does not flush stdio streams.
[[noreturn]] void abort_with(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

// Replaces every CR and LF with a space so a multi-line error stays on one report line, e.g.
// "a\r\nb" becomes "a  b".
std::string one_line(std::string_view text) {
  std::string line{text};
  for (auto& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

// Seconds since boot at which this process was created (field 22 of /proc/self/stat), so that
// the time spent loading libraries before main() counts too.
double process_start_seconds() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may itself contain spaces or ')', so parsing starts after the
  // last ')'. The +2 skips ") " to land on field 3.
  const auto end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return -1;
  std::istringstream fields(text.substr(end_of_name + 2));
  std::string field;
  // Each field is read into the same string, so after the loop `field` holds field 22, the start
  // time in clock ticks.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const long ticks = sysconf(_SC_CLK_TCK);
  // Ticks divided by ticks per second gives seconds since boot, e.g. 250 ticks at 100 Hz is 2.5 s.
  // The result is -1 when the tick rate is unknown.
  return ticks > 0 ? std::stod(field) / static_cast<double>(ticks) : -1;
}

double boot_clock_seconds() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

bool startup_tracing() {
  // Only a value starting with '1' enables tracing. A static local's initialization is
  // thread-safe, which is why startup_tracing is thread-safe.
  static const bool enabled = [] {
    const char* value = std::getenv("NORBELA_TRACE_STARTUP");
    return value && value[0] == '1';
  }();
  return enabled;
}

void trace_startup(std::string_view step) {
  if (!startup_tracing()) return;
  // Computed on the first traced step only, so every later line subtracts the same origin.
  static const double started = process_start_seconds();
  std::fprintf(stderr, "startup: +%.3f s %.*s\n", boot_clock_seconds() - started, static_cast<int>(step.size()),
               step.data());
}

// Creates a joinable thread with the requested stack, runs `work` on it and blocks until it
// finishes, so the work gets that stack instead of the calling thread's.
bool run_on_context_build_thread(const std::function<void()>& work, std::size_t stack_size) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  // The && short-circuits, so the thread is never created if the stack size is refused. const_cast
  // is needed only because pthread_create takes void*, and run_work calls the function through a
  // const pointer.
  const bool created = pthread_attr_setstacksize(&attributes, stack_size) == 0 &&
                       pthread_create(&thread, &attributes, run_work, const_cast<std::function<void()>*>(&work)) == 0;
  // The attributes are only read at creation, so they can be destroyed before the join.
  pthread_attr_destroy(&attributes);
  if (!created) return false;
  pthread_join(thread, nullptr);
  return true;
}

void run_on_context_build_thread_or_abort(const std::function<void()>& work, std::size_t stack_size) {
  if (!run_on_context_build_thread(work, stack_size)) abort_with(kThreadFailureMessage);
}

// std::endl flushes, so the line is written before the caller exits with status 101.
int report_configuration_failure(std::string_view error, std::ostream& err) {
  err << "norbela: failed to create the application context: " << one_line(error) << std::endl;
  return kConfigurationFailureStatus;
}

void abort_running(std::string_view error) {
  abort_with("error while running the application: " + one_line(error));
}

}  // namespace norbela::app
