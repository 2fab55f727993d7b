/*
 * Supplies the server's current time in Unix seconds. By default nowSeconds reads the system
 * clock. After useTestClock has accepted a file, every call reads and parses that file again
 * instead. useTestClock parses the file once first, so a bad file throws before the switch. The
 * file name is stored before the atomic flag is raised, and readers load the flag with acquire
 * ordering.
 */
#include "common/clock.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace norbela {
namespace {

// Set once by main() before any other thread starts; read by every thread afterwards.
std::string testClockFile;
std::atomic<bool> testClock{false};

// Days from 1970-01-01 of a civil date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March so that the leap day falls at the end of the year. Tracing
    // 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080; then 4*146097+135080-719468
    // gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::int64_t readTestClock(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    if (!in || !std::getline(in, text)) throw std::runtime_error("horloge de test illisible : " + file);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // Up to 12 digits are taken as Unix seconds directly.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 12)
        return std::stoll(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char z = 0;
    // The ISO form must be exactly 20 characters and end in Z. For example, "1970-01-02T00:00:10Z"
    // gives 1*86400+10 = 86410.
    if (text.size() == 20 && std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &z) == 7 &&
        z == 'Z' && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h < 24 && mi < 60 && s < 60)
        return daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 + mi * 60 + s;
    throw std::runtime_error("horloge de test invalide dans " + file + " : « " + text +
                             " » (attendu : AAAA-MM-JJTHH:MM:SSZ ou secondes Unix)");
}

void useTestClock(const std::string& file) {
    readTestClock(file);
    testClockFile = file;
    testClock = true;
}

std::int64_t nowSeconds() {
    if (testClock.load(std::memory_order_acquire)) return readTestClock(testClockFile);
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace norbela
