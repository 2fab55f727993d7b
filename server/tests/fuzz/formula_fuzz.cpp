// libFuzzer target: any text through the formula's tokenizer, parser and evaluator. The input is the
// formula; its bytes also make the sample grades. Faults must come back as French errors with a
// position inside the text, results as finite numbers, never a crash or an overflow.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "grading/formula.hpp"

using namespace norbela::grading::formula;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const std::vector<std::string> slugs{"interro", "devoir", "composition", "cc", "examen", ""};
    std::size_t chars = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    auto compiled = Formula::compile(text, slugs);
    if (auto* errors = std::get_if<std::vector<Error>>(&compiled)) {
        if (errors->empty()) std::abort();
        for (const auto& e : *errors)
            if (e.message.empty() || e.position < 1 || e.position > std::max(chars, kMaxLength) + 1) std::abort();
        return 0;
    }
    std::vector<std::vector<Grade>> grades(slugs.size());
    for (std::size_t i = 0; i < size; ++i) grades[data[i] % slugs.size()].push_back({data[i] / 12.75, 1.0 + (data[i] & 3)});
    auto r = std::get<Formula>(compiled).evaluate(grades);
    if (r.value && !std::isfinite(*r.value)) std::abort();
    if (r.value && r.error) std::abort();
    if (r.error && (r.error->position < 1 || r.error->position > chars)) std::abort();
    return 0;
}
