// A small HTTP/1.1 server on 127.0.0.1 for the update tests: fixed answers per path, with the
// misbehaviours the updater must survive (no announced length, a body that stops halfway).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace norbela::testing {

struct ServedAnswer {
  ServedAnswer() = default;
  ServedAnswer(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {})
      : status(status), body(std::move(body)), headers(std::move(headers)) {}

  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool announce_length = true;
  std::optional<std::size_t> stall_after;  // send this many bytes of the body, then nothing more
};

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url(const std::string& path) const;
  void serve(const std::string& path, ServedAnswer answer);
  int requests(const std::string& path);

 private:
  void accept_loop();
  void answer(int client);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable stopped_;
  std::map<std::string, ServedAnswer> answers_;
  std::map<std::string, int> counts_;
  std::vector<int> clients_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace norbela::testing
