/*
 * Drives the updater in-process. The constructor builds an Updater that shares a ResourceTable and
 * registers its commands on bridge_. invoke sends a JSON message with a fresh id through bridge_,
 * then blocks on Page until the reply script for that id arrives. Page plays the page side: it
 * parses each reply or channel script the bridge evaluates, possibly from other threads, and
 * stores it under its mutex for wait and channel to read.
 */
#include "update_session.hpp"

#include <stdexcept>

#include "updater/manifest.hpp"

namespace norbela::testing {

namespace json = boost::json;

// Reads back "window.__NORBELA__.__reply(id,ok,value)" and "window.__NORBELA__.__channel(id,index,message)".
class UpdateSession::Page final : public platform::ScriptBridge {
 public:
  void evaluate(std::string script) override {
    static constexpr std::string_view kReply = "window.__NORBELA__.__reply(";
    static constexpr std::string_view kChannel = "window.__NORBELA__.__channel(";
    const bool reply = script.starts_with(kReply);
    if (!reply && !script.starts_with(kChannel)) throw std::logic_error("unexpected script: " + script);
    // Drops the prefix and the closing parenthesis and wraps the rest in brackets, so
    // "__reply(3,true,null)" parses as [3,true,null]. Element 0 is the id and element 2 is the
    // value or message.
    const auto arguments = json::parse("[" + script.substr((reply ? kReply : kChannel).size(),
                                                           script.size() - (reply ? kReply : kChannel).size() - 1) + "]").as_array();
    std::lock_guard lock(mutex_);
    const auto id = arguments[0].to_number<std::uint64_t>();
    // A reply for an id already answered overwrites the stored one. Channel messages are appended
    // in arrival order.
    if (reply) answers_[id] = Answer{arguments[1].as_bool(), arguments[2]};
    else channels_[id].push_back(arguments[2]);
    changed_.notify_all();
  }

  Answer wait(std::uint64_t id, std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate is re-checked after each notify, so the wait fails only when the timeout
    // passes without a reply for this id.
    if (!changed_.wait_for(lock, timeout, [&] { return answers_.contains(id); }))
      throw std::runtime_error("no answer within the time allowed");
    return answers_.at(id);
  }

  std::vector<json::value> channel(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    return channels_[id];
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint64_t, Answer> answers_;
  std::map<std::uint64_t, std::vector<json::value>> channels_;
};

UpdateSession::UpdateSession(updater::UpdaterOptions options)
    : page_(std::make_unique<Page>()), resources_(std::make_shared<bridge::ResourceTable>()) {
  updater_ = std::make_unique<updater::Updater>(std::move(options), resources_);
  updater_->register_commands(bridge_);
}

// The updater is destroyed first, while the bridge, resources_ and page_ still exist.
UpdateSession::~UpdateSession() { updater_.reset(); }

UpdateSession::Answer UpdateSession::invoke(const std::string& command, json::object args,
                                            std::chrono::seconds timeout) {
  // Ids start at 1 and are never reused within a session, so two calls cannot share an answer.
  const auto id = next_id_++;
  bridge_.on_message(json::serialize(json::object{{"id", id}, {"cmd", command}, {"args", std::move(args)}}), *page_);
  return page_->wait(id, timeout);
}

std::vector<json::value> UpdateSession::channel(std::uint64_t id) { return page_->channel(id); }

updater::UpdaterOptions test_options(const std::string& endpoint, const std::string& pubkey, const std::string& root) {
  updater::UpdaterOptions options;
  options.settings = {endpoint, pubkey};
  // Every session reports 0.2.0 as the running version.
  options.current_version = "0.2.0";
  options.platform_keys = updater::build_platform_keys();
  options.installation = updater::find_installation(std::filesystem::path(root) / updater::kExecutablePath);
  options.allow_loopback_http = true;
  return options;
}

}  // namespace norbela::testing
