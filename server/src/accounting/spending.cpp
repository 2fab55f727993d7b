// Readers shared by the spending books: texts, dates, methods, AIB rates, budget lines, months.
#include "accounting/spending.hpp"

#include <cmath>

#include "common/errors.hpp"
#include "enrolment/ledger.hpp"
#include "payroll/internal.hpp"

namespace norbela::accounting {

// An absent or empty value gives nothing. Otherwise `max` is compared with the std::string size()
// and the value is returned as read.
std::optional<std::string> optText(const json::object& body, const char* field, const char* label, std::size_t max) {
    auto v = json::optString(body, field);
    if (!v || v->empty()) return std::nullopt;
    if (v->size() > max)
        throw unprocessable(std::string(label) + " : " + std::to_string(max) + " caractères au plus.", field);
    return v;
}

// Absent or empty gives the `missing` message; a value that is too long gives optText's `label`
// message.
std::string requiredText(const json::object& body, const char* field, const char* missing, const char* label,
                         std::size_t max) {
    auto v = optText(body, field, label, max);
    if (!v) throw unprocessable(missing, field);
    return *v;
}

// Keeps the first 10 characters, so "2025-10-05T11:00" becomes "2025-10-05", which
// enrolment::validDate must then accept.
std::string requiredDate(const json::object& body, const char* field, const char* missing, const char* label) {
    auto v = json::optString(body, field);
    if (!v || v->empty()) throw unprocessable(missing, field);
    auto date = v->substr(0, 10);
    if (!enrolment::validDate(date)) throw unprocessable(std::string(label) + " : date invalide.", field);
    return date;
}

// The comparison is exact and case-sensitive against the four codes; empty counts as absent.
std::optional<std::string> optMethod(const json::object& body, const char* field) {
    auto v = json::optString(body, field);
    if (!v || v->empty()) return std::nullopt;
    for (const char* m : {"cash", "check", "bank_transfer", "momo"})
        if (*v == m) return v;
    throw unprocessable("Méthode de paiement inconnue : espèces, chèque, virement bancaire ou Mobile Money.", field);
}

std::string methodLabel(const std::string& method) { return enrolment::methodLabel(method); }

namespace {
[[noreturn]] void rateRefused(const char* field, const char* label) {
    throw unprocessable(std::string(label) + " : un pourcentage entre 0 et 100, deux décimales au plus.", field);
}
}  // namespace

// For a number, it is multiplied by 100 and must land within 1e-6 of a whole value in 0..10000. So
// 5.5 gives 550, while 5.555 (555.5) is refused. For a string, "5,5" splits into whole "5" and
// fraction "5", padded to "50", giving 550. "5." and "1000" are refused. Booleans, arrays and
// objects are refused.
std::optional<std::int64_t> optRate(const json::value* v, const char* field, const char* label) {
    if (!v || v->is_null()) return std::nullopt;
    std::int64_t hundredths = 0;
    if (v->is_int64() || v->is_uint64() || v->is_double()) {
        double d = v->to_number<double>();
        double h = std::round(d * 100.0);
        if (!std::isfinite(d) || std::fabs(d * 100.0 - h) > 1e-6 || h < 0 || h > 10000) rateRefused(field, label);
        hundredths = static_cast<std::int64_t>(h);
    } else if (v->is_string()) {
        auto t = json::trim(v->as_string());
        if (t.empty()) return std::nullopt;
        auto sep = t.find_first_of(".,");
        auto whole = t.substr(0, sep);
        auto frac = sep == std::string::npos ? std::string() : t.substr(sep + 1);
        auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
        if (whole.empty() || whole.size() > 3 || !digits(whole) || !digits(frac) || frac.size() > 2 ||
            (sep != std::string::npos && frac.empty()))
            rateRefused(field, label);
        while (frac.size() < 2) frac += '0';
        // The fraction has been padded to two digits, so it is never empty here. For example,
        // "100,01" gives 10001, which the next line refuses.
        hundredths = std::stoll(whole) * 100 + std::stoll(frac);
        if (hundredths > 10000) rateRefused(field, label);
    } else {
        rateRefused(field, label);
    }
    return hundredths;
}

// Whole percents come out as integers (500 becomes 5) and others as doubles (550 becomes 5.5).
json::value rateJson(std::optional<std::int64_t> h) {
    if (!h) return nullptr;
    if (*h % 100 == 0) return json::value(*h / 100);
    return json::value(static_cast<double>(*h) / 100.0);
}



// Keys shorter than 7 characters are returned unchanged. "2026-12" is passed on as year 2026 and
// month 12.
std::string monthKeyLabel(const std::string& key) {
    if (key.size() < 7) return key;
    return payroll::monthLabel(std::stoi(key.substr(0, 4)), std::stoi(key.substr(5, 2)));
}

// A string that is blank after trimming gives nothing before json::optInteger is asked.
std::optional<std::int64_t> optId(const json::object& body, const char* field) {
    auto it = body.find(field);
    if (it != body.end() && it->value().is_string() && json::trim(it->value().as_string()).empty()) return std::nullopt;
    return json::optInteger(body, field);
}

}  // namespace norbela::accounting
