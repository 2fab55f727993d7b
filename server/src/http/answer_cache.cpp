#include "http/answer_cache.hpp"

namespace norbela::http {
namespace {

std::size_t weight(const std::string& key, const Response& r) {
    std::size_t n = key.size() + r.body.size() + r.contentType.size() + 64;
    for (const auto& h : r.headers) n += h.name.size() + h.value.size();
    return n;
}

}  // namespace

std::optional<Response> AnswerCache::find(const std::string& key, std::uint64_t stamp, Clock::time_point now) {
    if (!enabled()) return std::nullopt;
    std::shared_ptr<const Response> found;
    {
        std::lock_guard lock(mu_);
        if (stamp != stamp_) {
            // The data moved: nothing kept can be served any more.
            if (stamp > stamp_) {
                forgetAll();
                stamp_ = stamp;
            }
            return std::nullopt;
        }
        auto it = entries_.find(key);
        if (it == entries_.end()) return std::nullopt;
        if (it->second.stamp != stamp || now >= it->second.expires) {
            erase(it);
            return std::nullopt;
        }
        found = it->second.answer;
    }
    return *found;
}

void AnswerCache::store(const std::string& key, std::uint64_t stamp, Clock::time_point expires, const Response& answer) {
    if (!enabled()) return;
    std::size_t w = weight(key, answer);
    if (w > maxBytes_ / 4) return;  // one answer never takes most of the room
    auto kept = std::make_shared<const Response>(answer);
    std::lock_guard lock(mu_);
    if (stamp < stamp_) return;  // built from data that has changed since
    if (stamp > stamp_) {
        forgetAll();
        stamp_ = stamp;
    }
    if (auto it = entries_.find(key); it != entries_.end()) erase(it);
    auto serial = ++serial_;
    entries_.emplace(key, Entry{std::move(kept), stamp, expires, serial});
    order_.emplace_back(key, serial);
    bytes_ += w;
    while (bytes_ > maxBytes_ && !order_.empty()) {
        auto [oldest, s] = std::move(order_.front());
        order_.pop_front();
        auto it = entries_.find(oldest);
        if (it != entries_.end() && it->second.serial == s) erase(it);
    }
    if (order_.size() > 2 * entries_.size() + 64) {
        // Drop the places of answers replaced or expired since.
        std::erase_if(order_, [&](const auto& o) {
            auto it = entries_.find(o.first);
            return it == entries_.end() || it->second.serial != o.second;
        });
    }
}

std::size_t AnswerCache::bytes() const {
    std::lock_guard lock(mu_);
    return bytes_;
}

void AnswerCache::forgetAll() {
    entries_.clear();
    order_.clear();
    bytes_ = 0;
}

void AnswerCache::erase(std::unordered_map<std::string, Entry>::iterator it) {
    bytes_ -= weight(it->first, *it->second.answer);
    entries_.erase(it);
    // Its place in order_ stays until it reaches the front; the serial tells it apart from a newer entry.
}

}  // namespace norbela::http
