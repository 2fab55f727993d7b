/*
 * Compiles a grading formula text into a flat array of nodes and evaluates it against per-category
 * grade lists. tokenize cuts the text into tokens that carry 1-based character positions. Parser
 * builds nodes by recursive descent (sums over products over signs over primaries), appending each
 * child before its parent and setting root_. compile checks length and emptiness first and returns
 * either the formula or its errors. evaluate walks the nodes from root_, where each aggregate
 * reads one category or all of them, and turns a division by zero or a non-finite result into an
 * error.
 */
#include "grading/formula.hpp"

#include <charconv>
#include <cmath>

namespace norbela::grading::formula {

namespace {

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// UTF-8 continuation bytes have the form 10xxxxxx, so counting only the other bytes gives
// character positions, not byte positions.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct Token {
    enum class Kind { Number, Word, Plus, Minus, Star, Slash, Open, Close, End } kind;
    std::string_view text;
    double number = 0;
    std::size_t position = 0;  // 1-based character
};

std::string quoted(std::string_view s) { return "« " + std::string(s) + " »"; }

using Failure = Error;

// Cuts the formula into tokens; a fault is thrown as Failure.
std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> out;
    // The lambda moves the byte index to a target and counts the characters passed. Every token's
    // position is derived from chars, so it must be the only way i moves.
    std::size_t i = 0, chars = 0;  // byte index, characters before it
    auto advance = [&](std::size_t to) {
        for (; i < to; ++i)
            if (!isContinuation(text[i])) ++chars;
    };
    while (i < text.size()) {
        const char c = text[i];
        const std::size_t at = chars + 1;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            advance(i + 1);
            continue;
        }
        auto single = [&](Token::Kind k) {
            out.push_back({k, text.substr(i, 1), 0, at});
            advance(i + 1);
        };
        switch (c) {
            case '+': single(Token::Kind::Plus); continue;
            case '-': single(Token::Kind::Minus); continue;
            case '*': single(Token::Kind::Star); continue;
            case '/': single(Token::Kind::Slash); continue;
            case '(': single(Token::Kind::Open); continue;
            case ')': single(Token::Kind::Close); continue;
            default: break;
        }
        // A run of word characters is a number only if it is all digits. "12" is a number, while
        // "12ab" and "_1" are words.
        if (isWordChar(c)) {
            std::size_t end = i;
            bool digitsOnly = true;
            while (end < text.size() && isWordChar(text[end])) {
                if (!isDigit(text[end])) digitsOnly = false;
                ++end;
            }
            if (!digitsOnly) {
                out.push_back({Token::Kind::Word, text.substr(i, end - i), 0, at});
                advance(end);
                continue;
            }
            if (end < text.size() && text[end] == '.') {
                std::size_t frac = end + 1;
                while (frac < text.size() && isDigit(text[frac])) ++frac;
                // A dot must be followed by digits, and the run must not go on into letters, so
                // "12." and "1.5a" are refused and "1.5" is kept. A leading "." is not a word
                // character and ends up as an unexpected character.
                if (frac == end + 1 || (frac < text.size() && isWordChar(text[frac])))
                    throw Failure{"Nombre mal écrit", at};
                end = frac;
            }
            double v = 0;
            auto [p, ec] = std::from_chars(text.data() + i, text.data() + end, v);
            // from_chars must consume exactly the scanned span. An out-of-range value or infinity
            // is reported as too large.
            if (ec != std::errc() || p != text.data() + end || !std::isfinite(v)) throw Failure{"Nombre trop grand", at};
            out.push_back({Token::Kind::Number, text.substr(i, end - i), v, at});
            advance(end);
            continue;
        }
        // Anything else: show the whole character, however many bytes it takes.
        std::size_t end = i + 1;
        while (end < text.size() && end - i < 4 && isContinuation(text[end])) ++end;
        throw Failure{"Caractère inattendu " + quoted(text.substr(i, end - i)), at};
    }
    // The End token sits one character past the text, so errors about a missing end point just
    // after the last character.
    out.push_back({Token::Kind::End, {}, 0, chars + 1});
    return out;
}

}  // namespace

// Writes its nodes straight into the Formula it is given. Syntax faults throw Failure and end
// parsing, while unknown identifiers are only collected in unknown so that all of them can be
// reported together.
class Parser {
public:
    Parser(std::vector<Token> tokens, const std::vector<std::string>& slugs, Formula& f)
        : tokens_(std::move(tokens)), slugs_(slugs), f_(f) {}

    void run() {
        f_.root_ = sum(0);
        const Token& t = peek();
        // Once the top-level sum is parsed, a leftover ")" or any other token means the text did
        // not end where the expression did.
        if (t.kind == Token::Kind::Close) throw Failure{"Parenthèse fermante en trop", t.position};
        if (t.kind != Token::Kind::End) throw Failure{"Symbole inattendu " + quoted(t.text), t.position};
    }
    std::vector<Error> unknown;

private:
    const Token& peek() const { return tokens_[next_]; }
    const Token& take() { return tokens_[next_++]; }

    // Returns the node's index in nodes_, so a node's children always have lower indices than the
    // node itself.
    std::int32_t add(Formula::Node n) {
        f_.nodes_.push_back(n);
        return static_cast<std::int32_t>(f_.nodes_.size() - 1);
    }
    std::int32_t binary(Formula::Node::Kind k, std::int32_t l, std::int32_t r, std::size_t at) {
        return add({.kind = k, .left = l, .right = r, .position = static_cast<std::uint32_t>(at)});
    }
    // Depth grows with each parenthesis, function call and unary sign, and reaching kMaxDepth is a
    // fault at that token.
    void deeper(int depth, std::size_t at) const {
        if (depth >= kMaxDepth)
            throw Failure{"Formule trop imbriquée (" + std::to_string(kMaxDepth) + " niveaux au plus)", at};
    }

    std::int32_t sum(int depth) {
        auto left = product(depth);
        // The loop makes operators left-associative, so "a - b - c" is (a - b) - c. Products bind
        // tighter because each operand is parsed by product.
        while (peek().kind == Token::Kind::Plus || peek().kind == Token::Kind::Minus) {
            const Token& op = take();
            auto right = product(depth);
            left = binary(op.kind == Token::Kind::Plus ? Formula::Node::Kind::Add : Formula::Node::Kind::Sub, left,
                          right, op.position);
        }
        return left;
    }
    std::int32_t product(int depth) {
        auto left = unary(depth);
        while (peek().kind == Token::Kind::Star || peek().kind == Token::Kind::Slash) {
            const Token& op = take();
            auto right = unary(depth);
            left = binary(op.kind == Token::Kind::Star ? Formula::Node::Kind::Mul : Formula::Node::Kind::Div, left,
                          right, op.position);
        }
        return left;
    }
    std::int32_t unary(int depth) {
        const Token& t = peek();
        if (t.kind == Token::Kind::Plus || t.kind == Token::Kind::Minus) {
            deeper(depth, t.position);
            take();
            auto operand = unary(depth + 1);
            // A "+" sign adds no node, while each "-" adds a Neg node. Both still count toward the
            // depth.
            if (t.kind == Token::Kind::Plus) return operand;
            return add({.kind = Formula::Node::Kind::Neg, .left = operand,
                        .position = static_cast<std::uint32_t>(t.position)});
        }
        return primary(depth);
    }
    // A slug or ALL: the category index (-1 for ALL); -2 when the slug is unknown (recorded).
    std::int32_t category(const Token& t) {
        if (t.text == "ALL") return -1;
        for (std::size_t i = 0; i < slugs_.size(); ++i)
            if (!slugs_[i].empty() && slugs_[i] == t.text) return static_cast<std::int32_t>(i);
        unknown.push_back({"Identifiant inconnu " + quoted(t.text), t.position});
        return -2;
    }
    static bool isFunction(std::string_view w) { return w == "AVG" || w == "SUM" || w == "COUNT" || w == "EACH"; }
    // Words made only of uppercase letters, digits and underscores are kept for functions and ALL.
    // Such a word is reported as unknown and never matched to a slug, since validSlug allows no
    // uppercase.
    static bool upperWord(std::string_view w) {
        for (char c : w)
            if (!((c >= 'A' && c <= 'Z') || c == '_' || isDigit(c))) return false;
        return true;
    }

    std::int32_t primary(int depth) {
        const Token& t = take();
        const auto at = static_cast<std::uint32_t>(t.position);
        switch (t.kind) {
            case Token::Kind::Number: return add({.kind = Formula::Node::Kind::Number, .number = t.number, .position = at});
            case Token::Kind::Open: {
                deeper(depth, t.position);
                auto inner = sum(depth + 1);
                const Token& close = peek();
                if (close.kind != Token::Kind::Close) throw Failure{"Parenthèse fermante attendue", close.position};
                take();
                return inner;
            }
            case Token::Kind::Word: {
                if (isFunction(t.text)) {
                    if (peek().kind != Token::Kind::Open)
                        throw Failure{"Parenthèse ouvrante attendue après " + std::string(t.text), peek().position};
                    deeper(depth, t.position);
                    take();
                    const Token& arg = take();
                    // The argument must be a slug-like word or ALL. "AVG(SUM)", "AVG(3)" and
                    // "AVG(FOO)" are faults, not unknown identifiers.
                    if (arg.kind != Token::Kind::Word || isFunction(arg.text) || (upperWord(arg.text) && arg.text != "ALL"))
                        throw Failure{"La fonction " + std::string(t.text) + " attend un identifiant de catégorie ou ALL",
                                      arg.position};
                    auto cat = category(arg);
                    const Token& close = peek();
                    if (close.kind != Token::Kind::Close) throw Failure{"Parenthèse fermante attendue", close.position};
                    take();
                    auto kind = t.text == "AVG"     ? Formula::Node::Kind::Avg
                                : t.text == "COUNT" ? Formula::Node::Kind::Count
                                                    : Formula::Node::Kind::Sum;  // SUM and EACH
                    return add({.kind = kind, .category = cat, .position = at});
                }
                // A non-function word followed by "(" is an unknown function, not a category.
                if (peek().kind == Token::Kind::Open) throw Failure{"Fonction inconnue " + quoted(t.text), t.position};
                if (t.text != "ALL" && upperWord(t.text)) {
                    unknown.push_back({"Identifiant inconnu " + quoted(t.text), t.position});
                    // Category -2 is a placeholder. compile returns the recorded errors, so this
                    // node is never evaluated.
                    return add({.kind = Formula::Node::Kind::Avg, .category = -2, .position = at});
                }
                // A bare slug (or ALL) is the average of its grades.
                return add({.kind = Formula::Node::Kind::Avg, .category = category(t), .position = at});
            }
            case Token::Kind::End: throw Failure{"Expression attendue", t.position};
            case Token::Kind::Close: throw Failure{"Expression attendue avant « ) »", t.position};
            default: throw Failure{"Expression attendue avant " + quoted(t.text), t.position};
        }
    }

    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    const std::vector<std::string>& slugs_;
    Formula& f_;
};

// Length is counted in characters, and the error points at character kMaxLength + 1. Text that is
// empty or only whitespace gives a single error at 1. A syntax Failure replaces any unknown
// identifiers already collected, so the caller gets either that one fault or every unknown
// identifier.
std::variant<Formula, std::vector<Error>> Formula::compile(std::string_view text, const std::vector<std::string>& slugs) {
    std::size_t chars = 0, lastNonSpace = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuation(text[i])) continue;
        ++chars;
        if (chars > kMaxLength)
            return std::vector<Error>{{"Formule trop longue (" + std::to_string(kMaxLength) + " caractères au plus)",
                                       kMaxLength + 1}};
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') lastNonSpace = chars;
    }
    if (lastNonSpace == 0) return std::vector<Error>{{"La formule est vide", 1}};
    Formula f;
    f.categories_ = slugs.size();
    try {
        Parser p(tokenize(text), slugs, f);
        p.run();
        if (!p.unknown.empty()) return std::move(p.unknown);
    } catch (const Failure& e) {
        return std::vector<Error>{e};
    }
    return f;
}

namespace {

struct Evaluator {
    const std::vector<Formula::Node>& nodes;
    std::span<const std::vector<Grade>> categories;
    // Holds the first division by zero. Once set, binary nodes stop evaluating and evaluate
    // reports it.
    std::optional<Error> error;

    template <typename F>
    void each(std::int32_t category, F&& f) const {
        // Category -2, or an index past the categories passed in, visits no grades. AVG then gives
        // no value, and SUM and COUNT give 0.
        if (category >= 0) {
            if (static_cast<std::size_t>(category) < categories.size())
                for (const auto& g : categories[category]) f(g);
            return;
        }
        if (category == -1)
            for (const auto& c : categories)
                for (const auto& g : c) f(g);
    }

    std::optional<double> eval(std::int32_t index) {
        const auto& n = nodes[index];
        using K = Formula::Node::Kind;
        switch (n.kind) {
            case K::Number: return n.number;
            // Computes a weighted mean: a 10 with weight 1 and a 16 with weight 2 give (10 + 32) /
            // 3 = 14. With no grades, or only zero weights, there is no value, and the node's
            // parents pass that on without raising an error.
            case K::Avg: {
                double total = 0, weight = 0;
                each(n.category, [&](const Grade& g) {
                    total += g.value * g.weight;
                    weight += g.weight;
                });
                if (weight <= 0) return std::nullopt;
                return total / weight;
            }
            case K::Sum: {
                double total = 0;
                // SUM ignores weights, and COUNT counts every grade, zero-weight ones included.
                each(n.category, [&](const Grade& g) { total += g.value; });
                return total;
            }
            case K::Count: {
                double count = 0;
                each(n.category, [&](const Grade&) { count += 1; });
                return count;
            }
            case K::Neg: {
                auto v = eval(n.left);
                if (!v) return std::nullopt;
                return -*v;
            }
            default: break;
        }
        // The left operand is evaluated before the right, so the error reported is the leftmost
        // division by zero. A missing operand makes the result empty without an error.
        auto l = eval(n.left);
        if (error) return std::nullopt;
        auto r = eval(n.right);
        if (error || !l || !r) return std::nullopt;
        switch (n.kind) {
            case K::Add: return *l + *r;
            case K::Sub: return *l - *r;
            case K::Mul: return *l * *r;
            default:
                // Only an exact zero divisor is an error. A tiny divisor can give an infinite
                // value, which evaluate then reports as out of range.
                if (*r == 0) {
                    error = Error{"Division par zéro", n.position};
                    return std::nullopt;
                }
                return *l / *r;
        }
    }
};

}  // namespace

Formula::Result Formula::evaluate(std::span<const std::vector<Grade>> categories) const {
    Evaluator e{nodes_, categories, std::nullopt};
    auto v = e.eval(root_);
    if (e.error) return {std::nullopt, e.error};
    // A non-finite value is reported at position 1, and an empty value without an error stays
    // empty.
    if (v && !std::isfinite(*v)) return {std::nullopt, Error{"Résultat hors limites", 1}};
    return {v, std::nullopt};
}

double round2(double v) {
    // A nudge below a cent's thousandth, so that 12.345 (held as 12.3449999...) rounds up as written.
    const double s = v * 100.0;
    // The nudge takes the sign of the value, so negative values round away from zero the same way:
    // -12.345 gives -12.35.
    return std::round(s + std::copysign(1e-7, s)) / 100.0;
}

// A slug is 1 to 50 bytes of lowercase letters, digits and underscores, and not all digits. An
// all-digit slug would be read as a number, and lowercase keeps slugs apart from ALL and the
// function names.
bool validSlug(std::string_view slug) {
    if (slug.empty() || slug.size() > 50) return false;
    bool onlyDigits = true;
    for (char c : slug) {
        if (!((c >= 'a' && c <= 'z') || isDigit(c) || c == '_')) return false;
        if (!isDigit(c)) onlyDigits = false;
    }
    return !onlyDigits;
}

}  // namespace norbela::grading::formula
