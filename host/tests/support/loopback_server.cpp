/*
 * Runs a threaded HTTP/1.1 test server on a loopback port chosen by the kernel. The constructor
 * binds and learns the port, then starts accept_loop, which starts one thread per connection
 * running answer. answer reads up to the blank line, takes the path from the request line, counts
 * it, and replies with the answer registered by serve or with a 404. The maps, the client list and
 * the thread list are all guarded by mutex_. A stalled answer waits on stopped_ until the
 * destructor sets stopping_; the destructor also shuts down every client socket and the listener,
 * so every thread can be joined.
 */
#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace norbela::testing {

namespace {

// Loops because send may write only part of the data. MSG_NOSIGNAL makes a peer that has gone away
// return an error instead of raising SIGPIPE in the test process. Any error or zero-byte send
// gives false.
bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const auto sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
  }
}

}  // namespace

LoopbackServer::LoopbackServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The address is value-initialised, so its port is 0 and the kernel picks a free port;
  // getsockname then writes the chosen port back into address.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen on the loopback");
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    // stopping_ is set under the lock, so accept_loop cannot register a client after these
    // shutdowns. Shutting a client down wakes any recv blocked on it.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const int client : clients_) ::shutdown(client, SHUT_RDWR);
  }
  stopped_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  // The listener was shut down above, so accept4 fails and the acceptor returns before this join.
  acceptor_.join();
  for (auto& thread : threads_) thread.join();
  // Client descriptors are closed only after every answer thread has been joined, so no thread is
  // still using one.
  for (const int client : clients_) ::close(client);
  ::close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::serve(const std::string& path, ServedAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

int LoopbackServer::requests(const std::string& path) {
  std::lock_guard lock(mutex_);
  return counts_[path];
}

void LoopbackServer::accept_loop() {
  for (;;) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(client);
      return;
    }
    clients_.push_back(client);
    threads_.emplace_back([this, client] { answer(client); });
  }
}

void LoopbackServer::answer(int client) {
  std::string request;
  char buffer[4096];
  // Reads until the header terminator; any request body is ignored. A closed or failed connection
  // ends the thread without a reply.
  while (request.find("\r\n\r\n") == std::string::npos) {
    const auto got = ::recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const auto start = request.find(' ') + 1;
  // For "GET /latest.json HTTP/1.1", start is 4 and the path is "/latest.json". A query string
  // stays part of the path and is matched as such.
  const auto path = request.substr(start, request.find(' ', start) - start);
  ServedAnswer served{404, "introuvable"};
  {
    std::lock_guard lock(mutex_);
    ++counts_[path];
    if (const auto found = answers_.find(path); found != answers_.end()) served = found->second;
  }
  std::string head = "HTTP/1.1 " + std::to_string(served.status) + " " + reason(served.status) + "\r\n";
  for (const auto& [name, value] : served.headers) head += name + ": " + value + "\r\n";
  // With announce_length false the client can only find the end by the close. A 204 never gets a
  // length.
  if (served.announce_length && served.status != 204) head += "Content-Length: " + std::to_string(served.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  const std::string_view body = served.body;
  // With stall_after set, only that many body bytes go out. The thread then holds the connection
  // open until the server stops, so the client sees a body that stops halfway with no end. SHUT_WR
  // finally ends the response.
  if (send_all(client, head) && send_all(client, body.substr(0, served.stall_after.value_or(body.size()))) &&
      served.stall_after) {
    std::unique_lock lock(mutex_);
    stopped_.wait(lock, [&] { return stopping_.load(); });
  }
  ::shutdown(client, SHUT_WR);
}

}  // namespace norbela::testing
