// The page's way to the host: one allow-list of command names, each with its handler.
//
// Wire format (page -> host), one JSON text per message:
//   {"id": <integer >= 0>, "cmd": "<name>", "args": {<named arguments>}}
// Answers (host -> page) are scripts run in the page:
//   window.__NORBELA__.__reply(id, true, <value>)  or  window.__NORBELA__.__reply(id, false, "<message>")
//   window.__NORBELA__.__channel(channelId, index, <message>)   (streamed, index counts from 0)
#pragma once

#include <boost/json.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/platform.hpp"

namespace norbela::bridge {

namespace json = boost::json;

struct ParsedMessage {
  std::uint64_t id = 0;
  std::string command;
  json::object args;
};

struct MalformedMessage {
  std::optional<std::uint64_t> id;  // known when the message had a valid id
  std::string reason;
};

std::variant<ParsedMessage, MalformedMessage> parse_message(std::string_view text);

// Streams ordered messages to a callback the page registered with __NORBELA__.channel().
// Copyable; send() is thread-safe.
class Channel {
 public:
  Channel(platform::ScriptBridge& page, std::uint64_t id);
  void send(const json::value& message) const;
  std::uint64_t id() const { return id_; }

 private:
  platform::ScriptBridge* page_;
  std::uint64_t id_;
  std::shared_ptr<std::uint64_t> next_index_;
  std::shared_ptr<std::mutex> mutex_;
};

// The answer of one command. Copyable; the first resolve/reject wins; thread-safe. When the last
// copy is destroyed unanswered, the call is rejected ("commande terminée sans réponse"), so that
// the page's promise always settles; the page (ScriptBridge) must outlive every copy.
class Call {
 public:
  Call(platform::ScriptBridge& page, std::optional<std::uint64_t> id);
  void resolve(const json::value& value) const;
  void reject(std::string_view message) const;
  // The channel whose id the page passed in args[name], if it passed one.
  std::optional<Channel> channel(const json::object& args, std::string_view name) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

using Handler = std::function<void(const json::object& args, const Call& call)>;

class CommandBridge final : public platform::MessageHandler {
 public:
  // Adds a command to the allow-list. Main thread, before the window opens.
  void add(std::string name, Handler handler);
  bool allows(std::string_view name) const { return handlers_.contains(std::string(name)); }

  // Main thread. Every message gets exactly one answer (a handler may give it later, from any thread).
  void on_message(std::string_view message, platform::ScriptBridge& page) override;

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace norbela::bridge
