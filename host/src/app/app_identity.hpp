// Who the application is: fixed when the executable is built.
#pragma once

#include <array>
#include <string_view>

#include "build_settings.hpp"

namespace norbela::app {

// Each member is a string_view, so every value must be a literal or a constant that lives as long
// as the program.
struct AppIdentity {
  std::string_view product_name = "Norbela";
  std::string_view version = build_settings::kVersion;  // "0.2.0"
  std::string_view identifier = "com.quorat.norbela";
  std::string_view authors = "Quorat";
  std::string_view description = "Application de gestion scolaire Norbela";
  std::string_view package_name = "norbela";
  // With fewer than five paths, the array ends in empty views; with more than five, it does not
  // compile.
  std::array<std::string_view, 5> icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                           "icons/icon.icns", "icons/icon.ico"};
};

}  // namespace norbela::app
