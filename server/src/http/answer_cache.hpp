#pragma once
// Answers of read routes kept per caller and target while the data they were built from has not
// changed. Validity is a store change stamp (it moves on every commit, ours or another server's),
// plus a maximum age for answers that also depend on the clock (today's date, "due soon").
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "http/message.hpp"

namespace norbela::http {

class AnswerCache {
public:
    using Clock = std::chrono::steady_clock;

    // `maxBytes` bounds the answers' bodies kept together; 0 turns the cache off.
    explicit AnswerCache(std::size_t maxBytes) : maxBytes_(maxBytes) {}

    bool enabled() const { return maxBytes_ > 0; }
    // The answer kept under `key` if it was stored under this same stamp and has not expired.
    std::optional<Response> find(const std::string& key, std::uint64_t stamp, Clock::time_point now);
    // Keeps `answer` (built from data read after `stamp` was taken) until `expires`.
    void store(const std::string& key, std::uint64_t stamp, Clock::time_point expires, const Response& answer);
    std::size_t bytes() const;

private:
    struct Entry {
        std::shared_ptr<const Response> answer;  // shared, so that a reader copies it outside the lock
        std::uint64_t stamp;
        Clock::time_point expires;
        std::uint64_t serial;
    };
    void forgetAll();  // caller holds mu_
    void erase(std::unordered_map<std::string, Entry>::iterator it);

    std::size_t maxBytes_;
    mutable std::mutex mu_;
    std::unordered_map<std::string, Entry> entries_;
    std::deque<std::pair<std::string, std::uint64_t>> order_;  // oldest first: evicted first
    std::uint64_t stamp_ = 0;   // the newest stamp seen: older entries are dropped together
    std::uint64_t serial_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace norbela::http
