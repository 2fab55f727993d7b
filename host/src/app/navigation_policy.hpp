// Where an address may be shown: the window stays on the application's origin.
#pragma once

#include <string_view>

namespace norbela::app {

enum class NavigationTarget {
  App,          // app://localhost/...: load it
  AppDocument,  // a document the page built itself (blob: of the app origin, data:, about:blank): load it
  External,     // http(s), mailto, tel: hand it to the system's default program, never load it
  Refused,      // anything else (file:, other blob origins...): ignore it
};

NavigationTarget classify_navigation(std::string_view uri);

}  // namespace norbela::app
