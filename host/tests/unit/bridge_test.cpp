/*
 * Unit tests of the command bridge between page and host. They cover parsing of incoming JSON
 * messages, dispatch to registered handlers, the allow list, replies and channel messages written
 * as scripts, and the bootstrap script. Bridge wires a CommandBridge with the host commands and an
 * Updater sharing one ResourceTable, through callbacks that only record what they are asked.
 * RecordingPage keeps each script the bridge would run in the page. The tests compare exact script
 * text, so they fix the formats __reply(id,ok,value) and __channel(id,index,message).
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bridge_script.hpp"
#include "bridge/command_bridge.hpp"
#include "bridge/host_commands.hpp"
#include "updater/updater.hpp"

namespace {

using namespace norbela::bridge;

// Every script the bridge evaluates is appended in order, so a test can check both count and
// sequence.
struct RecordingPage : norbela::platform::ScriptBridge {
  std::vector<std::string> scripts;
  void evaluate(std::string script) override { scripts.push_back(std::move(script)); }
};

struct Bridge {
  CommandBridge bridge;
  RecordingPage page;
  int restarts = 0;
  // restart_fails makes the restart callback throw, replaceable is what can_self_update answers,
  // and exits records each exit code in call order.
  bool restart_fails = false;
  bool replaceable = true;
  std::vector<int> exits;
  std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
  // Declared after resources, so the shared table already exists when the updater is built; member
  // order decides initialisation order.
  norbela::updater::Updater updater{options(), resources};

  static norbela::updater::UpdaterOptions options() {
    norbela::updater::UpdaterOptions options;
    // Only the settings and version are set; no test here sends plugin:updater|check.
    options.settings = {"https://x.test/releases/latest.json", ""};
    options.current_version = "0.2.0";
    return options;
  }

  Bridge() {
    register_host_commands(bridge,
                           {.restart =
                                [this] {
                                  if (restart_fails) throw std::runtime_error("exécutable introuvable");
                                  ++restarts;
                                },
                            .exit = [this](int code) { exits.push_back(code); },
                            .can_self_update = [this] { return replaceable; }},
                           resources);
    updater.register_commands(bridge);
  }
  // Clears the recorded scripts first, then returns the single reply, or a count when there were
  // zero or several. A missing or duplicated reply therefore fails the string comparison.
  std::string send(std::string_view message) {
    page.scripts.clear();
    bridge.on_message(message, page);
    return page.scripts.size() == 1 ? page.scripts.front() : "answers: " + std::to_string(page.scripts.size());
  }
};

TEST(BridgeParsing, turns_a_message_into_id_command_and_args_or_a_reason) {
  const auto ok = parse_message(R"({"id":7,"cmd":"can_self_update","args":{"a":1}})");
  ASSERT_TRUE(std::holds_alternative<ParsedMessage>(ok));
  EXPECT_EQ(std::get<ParsedMessage>(ok).id, 7u);
  EXPECT_EQ(std::get<ParsedMessage>(ok).command, "can_self_update");
  EXPECT_EQ(std::get<ParsedMessage>(ok).args.at("a").as_int64(), 1);

  struct Case {
    const char* message;
    bool has_id;
  };
  // has_id says whether the id could still be read. Without a usable id the reply is addressed to
  // null; with one, the reply goes to that id, as the "not json" and {"id":9} cases below show.
  const Case malformed[] = {
      {"", false},         {"{", false},          {"[]", false},   {R"({"cmd":"x"})", false},
      {R"({"id":-1,"cmd":"x"})", false},          {R"({"id":"1","cmd":"x"})", false},
      {R"({"id":1.5,"cmd":"x"})", false},         {R"({"id":2})", true},
      {R"({"id":2,"cmd":""})", true},             {R"({"id":2,"cmd":5})", true},
      {R"({"id":2,"cmd":"x","args":[1]})", true}, {R"({"id":2,"cmd":"x","args":"a"})", true},
  };
  for (const auto& c : malformed) {
    const auto parsed = parse_message(c.message);
    ASSERT_TRUE(std::holds_alternative<MalformedMessage>(parsed)) << c.message;
    EXPECT_EQ(std::get<MalformedMessage>(parsed).id.has_value(), c.has_id) << c.message;
  }
  // A null args counts as no arguments, not as a malformed message.
  const auto null_args = parse_message(R"({"id":3,"cmd":"x","args":null})");
  ASSERT_TRUE(std::holds_alternative<ParsedMessage>(null_args));
  EXPECT_TRUE(std::get<ParsedMessage>(null_args).args.empty());
}

TEST(BridgeDispatch, answers_every_message_once) {
  Bridge b;
  struct Case {
    const char* message;
    const char* answer;
  };
  // Refused commands, bad or missing arguments, unknown resources and unreadable JSON are each
  // answered exactly once with ok false and a French message. Extra arguments to a command are
  // ignored.
  const Case cases[] = {
      {R"({"id":1,"cmd":"can_self_update"})", "window.__NORBELA__.__reply(1,true,true)"},
      {R"({"id":2,"cmd":"can_self_update","args":{"force":false,"x":[1,2]}})",
       "window.__NORBELA__.__reply(2,true,true)"},
      {R"({"id":3,"cmd":"plugin:shell|open","args":{"path":"/bin/sh"}})",
       "window.__NORBELA__.__reply(3,false,\"commande non autorisée : plugin:shell|open\")"},
      {R"({"id":5,"cmd":"plugin:updater|download_and_install","args":{"rid":1}})",
       "window.__NORBELA__.__reply(5,false,\"échec de la commande plugin:updater|download_and_install : argument « "
       "rid » : mise à jour inconnue\")"},
      {R"({"id":6,"cmd":"plugin:resources|close","args":{"rid":99}})",
       "window.__NORBELA__.__reply(6,false,\"ressource inconnue : 99\")"},
      {R"({"id":7,"cmd":"plugin:resources|close"})",
       "window.__NORBELA__.__reply(7,false,\"argument « rid » invalide : un entier positif est attendu\")"},
      {R"({"id":8,"cmd":"plugin:process|exit","args":{"code":"x"}})",
       "window.__NORBELA__.__reply(8,false,\"argument « code » invalide : un entier est attendu\")"},
      {"not json", "window.__NORBELA__.__reply(null,false,\"message illisible (JSON invalide)\")"},
      {R"({"id":9})", "window.__NORBELA__.__reply(9,false,\"message invalide : « cmd » doit être un nom de commande\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(b.send(c.message), c.answer) << c.message;
  EXPECT_EQ(b.restarts, 0);
  EXPECT_TRUE(b.exits.empty());
}

TEST(BridgeDispatch, allow_list_is_exactly_the_host_process_updater_and_resource_commands) {
  Bridge b;
  // The check is exact and case-sensitive: these eight names pass, while an upper-case variant or
  // any other name fails.
  for (const char* name : {"can_self_update", "plugin:process|restart", "plugin:process|exit", "plugin:resources|close",
                           "plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
                           "plugin:updater|download_and_install"})
    EXPECT_TRUE(b.bridge.allows(name)) << name;
  for (const char* name : {"CAN_SELF_UPDATE", "plugin:process|kill", "plugin:fs|read_file", "eval", ""})
    EXPECT_FALSE(b.bridge.allows(name)) << name;
}

TEST(BridgeDispatch, process_commands_and_resource_close) {
  Bridge b;
  EXPECT_EQ(b.send(R"({"id":1,"cmd":"plugin:process|exit","args":{"code":3}})"),
            "window.__NORBELA__.__reply(1,true,null)");
  // Without a code, exit is called with 0.
  EXPECT_EQ(b.send(R"({"id":2,"cmd":"plugin:process|exit"})"), "window.__NORBELA__.__reply(2,true,null)");
  EXPECT_EQ(b.exits, (std::vector<int>{3, 0}));
  EXPECT_EQ(b.send(R"({"id":3,"cmd":"plugin:process|restart","args":{"ignored":true}})"),
            "window.__NORBELA__.__reply(3,true,null)");
  EXPECT_EQ(b.restarts, 1);

  // add returns a rid, and get finds the resource only when asked for with the type it was stored
  // as.
  const auto rid = b.resources->add(std::make_shared<int>(1));
  EXPECT_EQ(*b.resources->get<int>(rid), 1);
  EXPECT_EQ(b.resources->get<std::string>(rid), nullptr) << "a resource is only found as its own type";
  const std::string close = R"({"id":4,"cmd":"plugin:resources|close","args":{"rid":)" + std::to_string(rid) + "}}";
  EXPECT_EQ(b.send(close), "window.__NORBELA__.__reply(4,true,null)");
  EXPECT_EQ(b.resources->size(), 0u);

  // A throwing restart callback turns into a rejection carrying its message, and the restart count
  // stays at 1.
  b.restart_fails = true;
  EXPECT_EQ(b.send(R"({"id":5,"cmd":"plugin:process|restart"})"),
            "window.__NORBELA__.__reply(5,false,\"échec de la commande plugin:process|restart : exécutable introuvable\")");
  EXPECT_EQ(b.restarts, 1);
}

TEST(BridgeDispatch, can_self_update_answers_whether_the_installation_can_be_replaced) {
  Bridge b;
  for (const bool replaceable : {true, false}) {
    b.replaceable = replaceable;
    const std::string value = replaceable ? "true" : "false";
    // The force argument does not change the answer.
    EXPECT_EQ(b.send(R"({"id":1,"cmd":"can_self_update"})"), "window.__NORBELA__.__reply(1,true," + value + ")");
    EXPECT_EQ(b.send(R"({"id":2,"cmd":"can_self_update","args":{"force":true}})"),
              "window.__NORBELA__.__reply(2,true," + value + ")");
  }
}

TEST(BridgeDispatch, a_call_dropped_without_an_answer_is_rejected_and_a_kept_one_answers_once) {
  CommandBridge bridge;
  RecordingPage page;
  // A handler that returns without answering and without keeping its Call gets the "terminée sans
  // réponse" rejection at once. A kept copy defers the reply until it is resolved.
  std::optional<Call> kept;
  bridge.add("drop", [](const json::object&, const Call&) {});
  bridge.add("keep", [&](const json::object&, const Call& call) { kept = call; });
  bridge.on_message(R"({"id":1,"cmd":"drop"})", page);
  bridge.on_message(R"({"id":2,"cmd":"keep"})", page);
  ASSERT_EQ(page.scripts.size(), 1u);
  EXPECT_EQ(page.scripts[0], "window.__NORBELA__.__reply(1,false,\"commande terminée sans réponse\")");
  // The reply for id 2 appears only on resolve, and dropping the copy afterwards adds no second
  // script.
  kept->resolve(7);
  kept.reset();
  ASSERT_EQ(page.scripts.size(), 2u);
  EXPECT_EQ(page.scripts[1], "window.__NORBELA__.__reply(2,true,7)");
}

TEST(BridgeDispatch, a_throwing_handler_is_a_rejection_and_the_first_answer_wins) {
  CommandBridge bridge;
  RecordingPage page;
  bridge.add("boom", [](const json::object&, const Call&) { throw std::runtime_error("panne"); });
  // Only the first resolve produces a script; the later resolve and the reject are ignored.
  bridge.add("twice", [](const json::object&, const Call& call) {
    call.resolve(1);
    call.resolve(2);
    call.reject("trop tard");
  });
  bridge.on_message(R"({"id":1,"cmd":"boom"})", page);
  bridge.on_message(R"({"id":2,"cmd":"twice"})", page);
  ASSERT_EQ(page.scripts.size(), 2u);
  EXPECT_EQ(page.scripts[0], "window.__NORBELA__.__reply(1,false,\"échec de la commande boom : panne\")");
  EXPECT_EQ(page.scripts[1], "window.__NORBELA__.__reply(2,true,1)");
}

TEST(BridgeChannel, streams_ordered_messages_on_the_page_channel) {
  CommandBridge bridge;
  RecordingPage page;
  bridge.add("progress", [](const json::object& args, const Call& call) {
    // The channel id is read from the named argument, and the result is empty when that argument
    // is missing.
    const auto channel = call.channel(args, "onEvent");
    if (!channel) {
      call.reject("canal manquant");
      return;
    }
    channel->send({{"event", "Started"}});
    channel->send({{"event", "Progress"}, {"chunkLength", 10}});
    call.resolve(nullptr);
  });
  bridge.on_message(R"({"id":1,"cmd":"progress","args":{"onEvent":42}})", page);
  bridge.on_message(R"({"id":2,"cmd":"progress","args":{}})", page);
  // Messages are numbered from 0 within each channel and go out before the reply of the same call.
  ASSERT_EQ(page.scripts.size(), 4u);
  EXPECT_EQ(page.scripts[0], R"(window.__NORBELA__.__channel(42,0,{"event":"Started"}))");
  EXPECT_EQ(page.scripts[1], R"(window.__NORBELA__.__channel(42,1,{"event":"Progress","chunkLength":10}))");
  EXPECT_EQ(page.scripts[2], "window.__NORBELA__.__reply(1,true,null)");
  EXPECT_EQ(page.scripts[3], "window.__NORBELA__.__reply(2,false,\"canal manquant\")");
}

TEST(BridgeScript, defines_the_bridge_and_the_api_base_as_a_safe_literal) {
  // The API base holds a quote and a closing script tag, so the test checks that it is inserted as
  // an escaped JavaScript string literal and that the placeholder is gone.
  const auto script = bridge_script("http://127.0.0.1:8765\"</script>");
  EXPECT_NE(script.find("window.webkit.messageHandlers"), std::string::npos);
  EXPECT_NE(script.find("handlers.norbela;"), std::string::npos);
  EXPECT_NE(script.find("'__NORBELA__'"), std::string::npos);
  EXPECT_NE(script.find(R"(value: "http://127.0.0.1:8765\"</script>")"), std::string::npos);
  EXPECT_EQ(script.find("@API_BASE@"), std::string::npos);
}

}  // namespace
