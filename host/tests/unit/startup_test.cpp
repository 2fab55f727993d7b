/*
 * Covers the process start-up helpers. They run the context-building work on a dedicated thread
 * with a large stack, turn a failure into either a one-line report or an abort, and write the
 * desktop entry that registers the URL scheme. The thread tests read the real stack size through
 * pthread_getattr_np, which is a glibc extension.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <thread>

#include "app/desktop_entry.hpp"
#include "app/startup.hpp"

namespace {

using namespace norbela::app;

TEST(ContextBuildThread, runs_the_work_on_its_own_thread_with_an_8_mib_stack) {
  std::thread::id worker;
  std::size_t stack_size = 0;
  ASSERT_TRUE(run_on_context_build_thread([&] {
    worker = std::this_thread::get_id();
    // pthread_getattr_np reports the running thread's actual attributes, including its stack size.
    // The attribute object must be destroyed afterwards.
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack_size);
    pthread_attr_destroy(&attributes);
  }));
  EXPECT_NE(worker, std::this_thread::get_id());
  // The system may round the stack up, but it must stay below twice the requested size.
  EXPECT_GE(stack_size, kContextBuildThreadStack);
  EXPECT_LT(stack_size, 2 * kContextBuildThreadStack);
}

TEST(ContextBuildThread, a_thread_that_cannot_be_created_runs_nothing) {
  bool ran = false;
  // A stack larger than the address space cannot be reserved.
  EXPECT_FALSE(run_on_context_build_thread([&] { ran = true; }, std::numeric_limits<std::size_t>::max() / 2));
  EXPECT_FALSE(ran);
}

TEST(ContextBuildThreadDeathTest, aborts_with_the_thread_message) {
  // The abort message names the 8 MiB stack even though this call requests a different size.
  EXPECT_DEATH(run_on_context_build_thread_or_abort([] {}, std::numeric_limits<std::size_t>::max() / 2),
               "unable to create thread with 8MiB stack");
}

TEST(StartupFailure, configuration_failure_is_one_line_and_status_101) {
  std::ostringstream err;
  // The newline inside the message becomes a space so the report stays on one line. The returned
  // 101 is the status the caller is given.
  EXPECT_EQ(report_configuration_failure("argument inconnu :\n--x", err), 101);
  EXPECT_EQ(err.str(), "norbela: failed to create the application context: argument inconnu : --x\n");
}

TEST(StartupFailureDeathTest, running_failure_aborts_with_the_error) {
  EXPECT_DEATH(abort_running("no display"), "error while running the application: no display");
}

TEST(DesktopEntry, registers_the_norbela_scheme_with_a_quoted_exec) {
  const auto text = desktop_entry_text("/opt/Nor bela/norbela");
  // The executable path is quoted because it may contain spaces, and %u receives the opened URL.
  EXPECT_NE(text.find("Exec=\"/opt/Nor bela/norbela\" %u\n"), std::string::npos);
  EXPECT_NE(text.find("MimeType=x-scheme-handler/norbela;\n"), std::string::npos);
  // A dollar sign inside the quoted path must be escaped: the output holds two backslashes before
  // $, written in the C++ literal as four.
  EXPECT_NE(desktop_entry_text("/a$b").find("Exec=\"/a\\\\$b\" %u"), std::string::npos);
}

}  // namespace
