#include "common/money.hpp"

namespace norbela::money {
std::string group(std::int64_t amount) {
    bool negative = amount < 0;
    std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    std::string digits = std::to_string(v), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u202F";
        out += digits[i];
    }
    return negative ? "-" + out : out;
}
}  // namespace norbela::money
