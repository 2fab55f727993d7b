#pragma once
#include "http/app.hpp"

namespace norbela::http {
// Serves `app` on settings.listen until SIGINT or SIGTERM; answers the requests in flight first.
// Calls `ready(port)` once listening. Returns the process exit status.
int serve(App& app, const Settings& settings, const std::function<void(unsigned short)>& ready = {});
}  // namespace norbela::http
