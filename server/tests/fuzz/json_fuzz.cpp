// libFuzzer target: any bytes as a JSON request body through json::parseObject, then every member
// through the field readers the handlers use. Refusals must be ApiError 400 or 422 with a French
// message; what is accepted must keep the readers' promises (clean texts, trimmed, amounts in range).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/errors.hpp"
#include "common/json.hpp"

using namespace norbela;

namespace {

void checkRefusal(const ApiError& e, std::string_view field) {
    if ((e.status() != 400 && e.status() != 422) || std::string_view(e.what()).empty()) std::abort();
    if (!field.empty() && e.field() != field) std::abort();
}

bool trimmed(const std::string& s) { return s == json::trim(s); }

template <typename Read>
void read(std::string_view field, Read r) {
    try {
        r();
    } catch (const ApiError& e) {
        checkRefusal(e, field);
    }
}

void readMember(const json::object& o, std::string_view field) {
    read(field, [&] {
        auto s = json::requireString(o, field);
        if (s.empty() || !trimmed(s) || !json::cleanText(s)) std::abort();
    });
    read(field, [&] {
        if (auto s = json::optString(o, field); s && (!trimmed(*s) || !json::cleanText(*s))) std::abort();
    });
    read(field, [&] { (void)json::optBool(o, field); });
    read(field, [&] { (void)json::optInteger(o, field); });
    for (auto texts : {json::AmountTexts::Refused, json::AmountTexts::Accepted})
        read(field, [&] {
            if (auto a = json::optAmount(o, field, "Montant", texts); a && (*a < 0 || *a > json::kMaxAmount))
                std::abort();
        });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (json::cleanText(body) && !json::validUtf8(body)) std::abort();
    (void)json::lower(body);
    json::object o;
    try {
        o = json::parseObject(body);
    } catch (const ApiError& e) {
        if (e.status() != 400 || std::string_view(e.what()).empty()) std::abort();
        return 0;
    }
    for (const auto& m : o) {
        if (!json::cleanText(m.key())) std::abort();
        readMember(o, m.key());
    }
    // What was accepted serialises to a body that reads back, with the same members (numbers may move
    // by a rounding: the parser is not exact on long decimals).
    if (json::parseObject(json::serialize(o)).size() != o.size()) std::abort();
    readMember(o, "absent");
    return 0;
}
