// HTTPS transfers of the self-update facility, on libcurl: certificate checks, no proxy, redirects
// followed one by one under the same address rule, a stall time-out, a size cap and cancellation.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace norbela::updater {

struct TransferRules {
  bool allow_loopback_http = false;         // test builds only: http://127.0.0.1, localhost, [::1]
  std::chrono::seconds stall{60};           // no byte for this long: failure
  std::uint64_t max_bytes = 0;              // larger answers are refused
  const std::atomic<bool>* cancel = nullptr;  // set: the transfer stops at once
};

// Throws UpdateError unless `url` is an https address (or, when allowed, http on the loopback).
void check_address(std::string_view url, const TransferRules& rules);

struct TextAnswer {
  long status = 0;
  std::string body;  // only for 200
};

// GET `url`; 200 and 204 are answers, any other status is an UpdateError.
TextAnswer fetch_text(const std::string& url, const TransferRules& rules);

struct DownloadSink {
  std::function<void(std::optional<std::uint64_t> content_length)> started;  // once, when the answer begins
  std::function<void(std::span<const std::uint8_t> bytes)> data;             // may throw to stop
  std::function<void()> idle;  // called now and then during the transfer (at least once a second)
};

// GET `url` into `sink`; anything but 200 is an UpdateError.
void download(const std::string& url, const TransferRules& rules, const DownloadSink& sink);

}  // namespace norbela::updater
