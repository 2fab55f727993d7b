#pragma once
// The average formula of a grading policy: a small arithmetic language over category slugs, read by a
// tokenizer and a recursive-descent parser into a syntax tree, then evaluated on a student's grades.
// Text is never run as code. The rules (what an empty category, an absence or a division by zero
// gives, and the rounding) are written in server/RULES.md, "Grading".
//
//   formula  := sum
//   sum      := product (('+' | '-') product)*
//   product  := unary (('*' | '/') unary)*
//   unary    := ('+' | '-') unary | primary
//   primary  := number | slug | 'ALL' | FUNCTION '(' (slug | 'ALL') ')' | '(' sum ')'
//   FUNCTION := 'AVG' | 'SUM' | 'COUNT' | 'EACH'
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace norbela::grading::formula {

inline constexpr std::size_t kMaxLength = 500;  // characters of a formula
inline constexpr int kMaxDepth = 32;            // nested parentheses, signs and function calls

// A French message; `position` is the 1-based character (not byte) where the fault is.
struct Error {
    std::string message;
    std::size_t position = 0;
};

// One grade of a category: its value on the policy's scale and the weight of its assessment.
struct Grade {
    double value = 0;
    double weight = 1;
};

class Formula {
public:
    // Reads `text` against the categories' slugs (a category is its index in `slugs`; empty slugs
    // are skipped). Answers the formula, or every fault found: the first syntax fault, else each
    // unknown identifier.
    static std::variant<Formula, std::vector<Error>> compile(std::string_view text, const std::vector<std::string>& slugs);

    struct Result {
        std::optional<double> value;  // nothing when an empty category left no value
        std::optional<Error> error;   // division by zero, or a result out of range
    };
    // `categories[i]` holds the grades of slug i (absences are not grades). The value is not rounded.
    Result evaluate(std::span<const std::vector<Grade>> categories) const;

    struct Node {
        enum class Kind : std::uint8_t { Number, Avg, Sum, Count, Add, Sub, Mul, Div, Neg } kind;
        double number = 0;
        std::int32_t category = -1;  // -1 = every category (ALL)
        std::int32_t left = -1, right = -1;
        std::uint32_t position = 0;
    };

private:
    std::vector<Node> nodes_;
    std::int32_t root_ = -1;
    std::size_t categories_ = 0;
    friend class Parser;
};

// The value rounded to two decimals, halves away from zero.
double round2(double v);

// A category identifier: 1 to 50 characters of a-z, 0-9 and '_', not only digits.
bool validSlug(std::string_view slug);

}  // namespace norbela::grading::formula
