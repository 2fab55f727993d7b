#include "common/json.hpp"

#include <ctime>

#include "common/errors.hpp"

namespace norbela::json {

namespace {
std::string quoted(std::string_view f) { return "« " + std::string(f) + " »"; }
}  // namespace

object parseObject(std::string_view body) {
    if (trim(body).empty()) return {};
    boost::system::error_code ec;
    boost::json::parse_options opt;
    opt.max_depth = 64;
    value v = boost::json::parse(body, ec, {}, opt);
    if (ec) throw badRequest("Le corps de la requête n'est pas un JSON valide.");
    if (!v.is_object()) throw badRequest("Le corps de la requête doit être un objet JSON.");
    return std::move(v.as_object());
}

std::string requireString(const object& o, std::string_view field, bool notEmpty) {
    auto it = o.find(field);
    if (it == o.end() || it->value().is_null())
        throw unprocessable("Le champ " + quoted(field) + " est obligatoire.", std::string(field));
    if (!it->value().is_string())
        throw badRequest("Le champ " + quoted(field) + " doit être un texte.", std::string(field));
    auto s = trim(it->value().as_string());
    if (notEmpty && s.empty())
        throw unprocessable("Le champ " + quoted(field) + " est obligatoire.", std::string(field));
    return s;
}

std::optional<std::string> optString(const object& o, std::string_view field) {
    auto it = o.find(field);
    if (it == o.end() || it->value().is_null()) return std::nullopt;
    if (!it->value().is_string())
        throw badRequest("Le champ " + quoted(field) + " doit être un texte.", std::string(field));
    return trim(it->value().as_string());
}

std::optional<bool> optBool(const object& o, std::string_view field) {
    auto it = o.find(field);
    if (it == o.end() || it->value().is_null()) return std::nullopt;
    if (!it->value().is_bool())
        throw badRequest("Le champ " + quoted(field) + " doit être vrai ou faux.", std::string(field));
    return it->value().as_bool();
}

std::optional<std::int64_t> optInteger(const object& o, std::string_view field) {
    auto it = o.find(field);
    if (it == o.end() || it->value().is_null()) return std::nullopt;
    const auto& v = it->value();
    if (v.is_int64()) return v.as_int64();
    if (v.is_uint64() && v.as_uint64() <= INT64_MAX) return static_cast<std::int64_t>(v.as_uint64());
    if (v.is_string()) {
        auto s = trim(v.as_string());
        if (!s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos)
            return std::stoll(s);
    }
    throw badRequest("Le champ " + quoted(field) + " doit être un nombre entier.", std::string(field));
}

std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string isoTime(std::int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string serialize(const value& v) { return boost::json::serialize(v); }

}  // namespace norbela::json
