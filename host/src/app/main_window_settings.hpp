// The one window of the application, created at start.
#pragma once

#include <string_view>

namespace norbela::app {

struct MainWindowSettings {
  std::string_view label = "main";
  std::string_view content = "index.html";
  std::string_view title = "Norbela - Gestion complète de votre établissement scolaire !";
  int width = 1440;
  int height = 900;
  int min_width = 1024;
  int min_height = 700;
  bool fullscreen = false;
};

}  // namespace norbela::app
