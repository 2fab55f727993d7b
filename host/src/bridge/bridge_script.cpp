/*
 * Builds the JavaScript that lets the page reach the host. It defines a frozen window.__NORBELA__
 * that posts {id, cmd, args} requests to one message handler and settles the matching promise when
 * the host calls __reply. Channels deliver indexed host messages to a page callback in order. When
 * the console handler exists, the script also wraps console.error/warn/log/info and listens for
 * uncaught errors, unhandled rejections and CSP violations, forwarding them as text. bridge_script
 * fills three placeholders before the script is injected.
 */
#include "bridge/bridge_script.hpp"

#include <boost/json.hpp>

namespace norbela::bridge {

namespace {

// Template with the @HANDLER@, @CONSOLE@ and @API_BASE@ placeholders. The early return keeps a
// second injection from replacing the bridge and its pending map. __channel buffers out-of-order
// messages in `early` and flushes every consecutive run starting at `next`: if index 1 arrives
// before 0, it waits, then 0 and 1 are delivered together. A __reply with no pending id is only
// logged when it is an error. The console wrappers still call the original method so the page's
// own console shows the output.
constexpr std::string_view kScript = R"JS((() => {
  if (window.__NORBELA__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const host = handlers && handlers.@HANDLER@;
  const consoleHost = handlers && handlers.@CONSOLE@;
  const pending = new Map();
  const channels = new Map();
  let nextId = 1;

  const bridge = {
    invoke(cmd, args = {}) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        try {
          host.postMessage(JSON.stringify({ id, cmd, args }));
        } catch (error) {
          pending.delete(id);
          reject(error instanceof Error ? error : new Error(String(error)));
        }
      });
    },
    channel(callback) {
      const id = nextId++;
      channels.set(id, { callback, next: 0, early: new Map() });
      return id;
    },
    unchannel(id) {
      channels.delete(id);
    },
    __reply(id, ok, value) {
      const entry = pending.get(id);
      if (!entry) {
        if (!ok) console.error('Norbela : ' + value);
        return;
      }
      pending.delete(id);
      if (ok) entry.resolve(value);
      else entry.reject(new Error(value));
    },
    __channel(id, index, message) {
      const channel = channels.get(id);
      if (!channel) return;
      channel.early.set(index, message);
      while (channel.early.has(channel.next)) {
        const next = channel.early.get(channel.next);
        channel.early.delete(channel.next);
        channel.next += 1;
        try { channel.callback(next); } catch (error) { console.error(error); }
      }
    },
  };
  Object.defineProperty(window, '__NORBELA__', { value: Object.freeze(bridge), enumerable: false });
  Object.defineProperty(window, '__NORBELA_API_BASE__', { value: @API_BASE@, enumerable: false });

  if (consoleHost) {
    const text = (value) => {
      if (value instanceof Error) return value.stack || String(value);
      if (typeof value === 'string') return value;
      try { return JSON.stringify(value); } catch (_) { return String(value); }
    };
    const send = (level, values) => {
      try { consoleHost.postMessage(level + ': ' + values.map(text).join(' ')); } catch (_) { /* closing */ }
    };
    for (const level of ['error', 'warn', 'log', 'info']) {
      const original = console[level].bind(console);
      console[level] = (...values) => { send(level, values); original(...values); };
    }
    window.addEventListener('error', (event) => send('uncaught', [event.error || event.message]));
    window.addEventListener('unhandledrejection', (event) => send('unhandled rejection', [event.reason]));
    document.addEventListener('securitypolicyviolation', (event) =>
      send('csp', [event.violatedDirective + ' refused ' + event.blockedURI]));
  }
})();
)JS";

// The search resumes after the inserted text, so a replacement that contains `from` is not
// expanded again. For example, replacing "@A@" with "x@A@" ends instead of looping.
void replace(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// The API base is serialized as a JSON string literal so quotes or backslashes in it cannot break
// the script. The handler names are inserted as they are.
std::string bridge_script(std::string_view api_base) {
  std::string script{kScript};
  replace(script, "@HANDLER@", kMessageHandlerName);
  replace(script, "@CONSOLE@", kConsoleHandlerName);
  replace(script, "@API_BASE@", boost::json::serialize(boost::json::string(api_base)));
  return script;
}

}  // namespace norbela::bridge
