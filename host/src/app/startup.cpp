#include "app/startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace norbela::app {

namespace {

void* run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

[[noreturn]] void abort_with(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

std::string one_line(std::string_view text) {
  std::string line{text};
  for (auto& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

}  // namespace

bool run_on_context_build_thread(const std::function<void()>& work, std::size_t stack_size) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  const bool created = pthread_attr_setstacksize(&attributes, stack_size) == 0 &&
                       pthread_create(&thread, &attributes, run_work, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) return false;
  pthread_join(thread, nullptr);
  return true;
}

void run_on_context_build_thread_or_abort(const std::function<void()>& work, std::size_t stack_size) {
  if (!run_on_context_build_thread(work, stack_size)) abort_with(kThreadFailureMessage);
}

int report_configuration_failure(std::string_view error, std::ostream& err) {
  err << "norbela: failed to create the application context: " << one_line(error) << std::endl;
  return kConfigurationFailureStatus;
}

void abort_running(std::string_view error) {
  abort_with("error while running the application: " + one_line(error));
}

}  // namespace norbela::app
