// The one interface between the host's plain C++ and the platform's window and web view.
// Only platform/<toolkit>/ implements it; nothing outside that folder includes toolkit headers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norbela::platform {

// One answer on the app scheme.
struct SchemeResponse {
  int status = 200;
  std::string reason = "OK";
  std::string media_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Serves the app scheme. Called on the main thread.
class SchemeHandler {
 public:
  virtual ~SchemeHandler() = default;
  virtual SchemeResponse handle(std::string_view uri) = 0;
};

// Host -> page: runs a script in the main web view. Thread-safe (hops to the main thread itself).
class ScriptBridge {
 public:
  virtual ~ScriptBridge() = default;
  virtual void evaluate(std::string script) = 0;
};

// Page -> host: one text message posted by the page's bridge object. Called on the main thread.
class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  virtual void on_message(std::string_view message, ScriptBridge& page) = 0;
};

// The event loop. Every call is thread-safe.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Runs `task` on the main thread, in the order of the calls.
  virtual void dispatch(std::function<void()> task) = 0;
  // Ends the loop; `run` then returns `exit_code`.
  virtual void quit(int exit_code) = 0;
};

// What the platform needs to open the window and its web view.
struct WindowSetup {
  std::string application_id;     // single-instance name, e.g. com.quorat.norbela
  std::string application_name;   // shown by automation sessions
  std::string version;
  std::string title;
  int width = 0, height = 0, min_width = 0, min_height = 0;
  bool fullscreen = false;
  std::string scheme = "app";     // the page's origin is <scheme>://localhost
  std::string start_url;          // first address loaded in the window
  std::string user_script;        // runs before any script of every app page (top frame)
  std::vector<std::string> languages;
  std::string data_dir, cache_dir;  // persistent web storage
  std::string downloads_dir;        // empty: the user's Downloads folder
  bool automation = false;          // allow WebDriver to drive the window
  bool single_instance = true;
  std::string icon_png;             // window icon, PNG bytes (may be empty)
};

class Application : public EventLoop {
 public:
  // Opens the window and runs the loop until it closes (or `quit`). `argv` is handed to the
  // single-instance machinery: a second launch passes its deep link to the first.
  virtual int run(int argc, char** argv) = 0;
};

// Turns the arguments of a launch (the first or a later one) into the address to show, if any.
using LaunchRouter = std::function<std::string(const std::vector<std::string>& args)>;

std::unique_ptr<Application> create_application(WindowSetup setup, SchemeHandler& scheme, MessageHandler& messages,
                                                LaunchRouter router);

}  // namespace norbela::platform
