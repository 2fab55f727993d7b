/*
 * Turns JSON messages from the page into command calls and sends the answers back as scripts.
 * on_message parses and validates a message, looks up the command in the allow-list, and hands the
 * handler a Call. The Call's shared State sends only the first resolve or reject, and rejects
 * automatically when the last copy is destroyed unanswered. Channels give handlers an ordered
 * stream to a page callback, with the index counter and mutex shared among copies.
 */
#include "bridge/command_bridge.hpp"

#include <atomic>
#include <exception>
#include <mutex>

namespace norbela::bridge {

namespace {

// Accepts non-negative integers whether Boost.JSON stored them as int64 or uint64. Negatives,
// doubles and every other kind give nothing.
std::optional<std::uint64_t> id_of(const json::value& value) {
  if (value.is_uint64()) return value.as_uint64();
  if (value.is_int64() && value.as_int64() >= 0) return static_cast<std::uint64_t>(value.as_int64());
  return std::nullopt;
}

// A malformed message without a usable id is answered with __reply(null, …). The page finds no
// pending entry for it and only logs the error.
std::string id_text(std::optional<std::uint64_t> id) { return id ? std::to_string(*id) : "null"; }

}  // namespace

// Checks run in this order: valid JSON, an object, an id, a non-empty cmd, then args. Once the id
// is known, it is kept in the error so the page's promise can still be rejected.
std::variant<ParsedMessage, MalformedMessage> parse_message(std::string_view text) {
  json::error_code ec;
  json::value root = json::parse(text, ec);
  if (ec) return MalformedMessage{std::nullopt, "message illisible (JSON invalide)"};
  if (!root.is_object()) return MalformedMessage{std::nullopt, "message invalide : un objet JSON est attendu"};
  auto& object = root.as_object();

  const auto* id_value = object.if_contains("id");
  const auto id = id_value ? id_of(*id_value) : std::nullopt;
  if (!id) return MalformedMessage{std::nullopt, "message invalide : « id » doit être un entier positif"};

  const auto* command = object.if_contains("cmd");
  if (!command || !command->is_string() || command->as_string().empty())
    return MalformedMessage{id, "message invalide : « cmd » doit être un nom de commande"};

  ParsedMessage message{*id, std::string(command->as_string()), {}};
  // A missing or null args becomes an empty object. Any other non-object is rejected.
  if (const auto* args = object.if_contains("args"); args && !args->is_null()) {
    if (!args->is_object()) return MalformedMessage{id, "message invalide : « args » doit être un objet"};
    // Moving out is possible because root is a local, non-const value that this function owns.
    message.args = std::move(args->as_object());
  }
  return message;
}

Channel::Channel(platform::ScriptBridge& page, std::uint64_t id)
    : page_(&page), id_(id), next_index_(std::make_shared<std::uint64_t>(0)), mutex_(std::make_shared<std::mutex>()) {}

void Channel::send(const json::value& message) const {
  // The index is taken and the script queued under one lock so that indexes reach the page in order.
  std::lock_guard lock(*mutex_);
  page_->evaluate("window.__NORBELA__.__channel(" + std::to_string(id_) + "," + std::to_string((*next_index_)++) +
                  "," + json::serialize(message) + ")");
}

// Shared by the copies of a Call. When the last copy goes away unanswered (a handler dropped the
// call, or a worker ended without answering), the page's promise is rejected so that it settles.
struct Call::State {
  State(platform::ScriptBridge& page, std::optional<std::uint64_t> id) : page(&page), id(id) {}
  // When resolve or reject has already run, answered is set and this reply does nothing.
  ~State() { answer(false, json::serialize(json::string("commande terminée sans réponse"))); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void answer(bool ok, const std::string& value) {
    // exchange tests and sets in one atomic step, so a resolve and a reject racing on different
    // threads still send only one reply.
    if (answered.exchange(true)) return;
    page->evaluate("window.__NORBELA__.__reply(" + id_text(id) + (ok ? ",true," : ",false,") + value + ")");
  }

  platform::ScriptBridge* page;
  std::optional<std::uint64_t> id;
  std::atomic<bool> answered{false};
};

Call::Call(platform::ScriptBridge& page, std::optional<std::uint64_t> id) : state_(std::make_shared<State>(page, id)) {}

void Call::resolve(const json::value& value) const { state_->answer(true, json::serialize(value)); }

void Call::reject(std::string_view message) const { state_->answer(false, json::serialize(json::string(message))); }

// A missing or non-integer entry gives nothing. The id is not checked against the page's channels,
// and the page's __channel drops messages for ids it does not know.
std::optional<Channel> Call::channel(const json::object& args, std::string_view name) const {
  const auto* value = args.if_contains(name);
  if (!value) return std::nullopt;
  const auto id = id_of(*value);
  if (!id) return std::nullopt;
  return Channel(*state_->page, *id);
}

void CommandBridge::add(std::string name, Handler handler) { handlers_[std::move(name)] = std::move(handler); }

void CommandBridge::on_message(std::string_view message, platform::ScriptBridge& page) {
  auto parsed = parse_message(message);
  if (auto* bad = std::get_if<MalformedMessage>(&parsed)) {
    // This temporary's destructor would also reject. The explicit reject runs first, so the page
    // sees the specific reason and not the generic one.
    Call(page, bad->id).reject(bad->reason);
    return;
  }
  auto& call_message = std::get<ParsedMessage>(parsed);
  // Created before the lookup so every path below answers through it. Copies kept by a handler
  // keep the state alive after this function returns.
  const Call call(page, call_message.id);
  const auto handler = handlers_.find(call_message.command);
  if (handler == handlers_.end()) {
    call.reject("commande non autorisée : " + call_message.command);
    return;
  }
  // A handler that throws has its call rejected with the error text. If it had already answered,
  // that reject is ignored.
  try {
    handler->second(call_message.args, call);
  } catch (const std::exception& error) {
    call.reject(std::string("échec de la commande ") + call_message.command + " : " + error.what());
  } catch (...) {
    call.reject("échec de la commande " + call_message.command);
  }
}

}  // namespace norbela::bridge
