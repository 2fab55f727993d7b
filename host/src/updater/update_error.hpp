// A refusal of the self-update facility; its text (French) is the answer the page receives.
#pragma once

#include <stdexcept>

namespace norbela::updater {

class UpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace norbela::updater
