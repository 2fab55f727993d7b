/*
 * Answers UTC offsets and local dates from the system's TZif files. zoneFor parses a zone once and
 * caches it by name under a mutex. utcOffset binary-searches the zone's transition times for the
 * offset in force. localDate shifts the instant by that offset before formatting it as a calendar
 * date. A name that fails validation or parsing is cached as an empty Zone with a 3600-second
 * offset, so its file is not read again.
 */
#include "common/time.hpp"

#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace norbela::timeutil {
namespace {

struct Zone {
    std::vector<std::int64_t> transitions;
    std::vector<std::uint8_t> index;
    std::vector<std::int32_t> offsets;
    // Used before the first transition, and when an index points past the offsets.
    std::int32_t initial = 3600;
};

std::uint32_t be32(const unsigned char* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
std::int64_t be64(const unsigned char* p) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(be32(p)) << 32) | be32(p + 4));
}

// Reads the 64-bit part of a TZif (version 2+) file.
bool loadZone(const std::string& name, Zone& z) {
    std::ifstream in("/usr/share/zoneinfo/" + name, std::ios::binary);
    if (!in) return false;
    std::string data((std::istreambuf_iterator<char>(in)), {});
    auto u = reinterpret_cast<const unsigned char*>(data.data());
    auto header = [&](std::size_t at, std::uint32_t c[6]) {
        if (data.size() < at + 44 || data.compare(at, 4, "TZif") != 0) return false;
        for (int i = 0; i < 6; ++i) c[i] = be32(u + at + 20 + 4 * i);
        return true;
    };
    std::uint32_t c[6];  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    // Byte 4 is the version; version-1 files have no 64-bit block and are refused.
    if (!header(0, c) || data[4] < '2') return false;
    // Skips the version-1 block: header, 5 bytes per transition (time and index), 6 per type, the
    // abbreviations, 8 per leap record, and one byte per indicator.
    std::size_t v1 = 44 + c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0];
    if (!header(v1, c)) return false;
    std::size_t p = v1 + 44;
    // In the 64-bit block each transition takes 9 bytes (8 for the time, 1 for the index); of each
    // 6-byte type only the leading offset is read.
    if (data.size() < p + c[3] * 9 + c[4] * 6) return false;
    for (std::uint32_t i = 0; i < c[3]; ++i) z.transitions.push_back(be64(u + p + 8 * i));
    p += c[3] * 8;
    for (std::uint32_t i = 0; i < c[3]; ++i) z.index.push_back(u[p + i]);
    p += c[3];
    for (std::uint32_t i = 0; i < c[4]; ++i) z.offsets.push_back(static_cast<std::int32_t>(be32(u + p + 6 * i)));
    if (z.offsets.empty()) return false;
    z.initial = z.offsets.front();
    return true;
}

const Zone& zoneFor(const std::string& name) {
    static std::mutex mu;
    static std::map<std::string, Zone> cache;
    std::lock_guard lock(mu);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Zone z;
    // Checking the name first keeps the path under the zoneinfo folder.
    if (!validZoneName(name) || !loadZone(name, z)) {
        z = Zone{};
        z.initial = 3600;
    }
    // References into a std::map stay valid as entries are added, so callers keep the Zone after
    // the lock is released.
    return cache.emplace(name, std::move(z)).first->second;
}

}  // namespace

bool validZoneName(const std::string& zone) {
    if (zone.empty() || zone.size() > 64 || zone.front() == '/') return false;
    if (zone.find("..") != std::string::npos) return false;
    for (char c : zone)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+'))
            return false;
    return true;
}

std::int64_t utcOffset(const std::string& zone, std::int64_t t) {
    const Zone& z = zoneFor(zone);
    if (z.transitions.empty() || t < z.transitions.front()) return z.initial;
    std::size_t lo = 0, hi = z.transitions.size();
    // Keeps transitions[lo] <= t; with {100, 200, 300} and t = 250, lo ends at 1.
    while (hi - lo > 1) {
        auto mid = (lo + hi) / 2;
        if (z.transitions[mid] <= t) lo = mid;
        else hi = mid;
    }
    auto idx = z.index[lo];
    return idx < z.offsets.size() ? z.offsets[idx] : z.initial;
}

std::string localDate(const std::string& zone, std::int64_t t) {
    // A time of 23:30 UTC with an offset of 3600 gives the next day's date.
    std::time_t local = static_cast<std::time_t>(t + utcOffset(zone, t));
    std::tm tm{};
    gmtime_r(&local, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

}  // namespace norbela::timeutil
