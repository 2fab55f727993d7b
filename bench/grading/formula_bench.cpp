// Evaluations per second of the "Enseignement général" formula on 12 grades (6 tests, 6 homeworks), by the
// formula engine and by the same expression written in C++, in the same run. Each evaluation changes one
// grade first, so that neither side can reuse a previous result.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "grading/formula.hpp"

using namespace norbela::grading::formula;
using Clock = std::chrono::steady_clock;

namespace {

using Sample = std::vector<std::vector<Grade>>;

// (AVG(interro) + EACH(devoir)) / (1 + COUNT(devoir)), with the engine's rules for an empty category.
__attribute__((noinline)) std::optional<double> handWritten(const Sample& s) {
    double total = 0, weight = 0;
    for (const auto& g : s[0]) {
        total += g.value * g.weight;
        weight += g.weight;
    }
    if (weight <= 0) return std::nullopt;
    double sum = 0;
    for (const auto& g : s[1]) sum += g.value;
    const double count = static_cast<double>(s[1].size());
    if (1 + count == 0) return std::nullopt;
    return (total / weight + sum) / (1 + count);
}

template <typename F>
double perSecond(Sample& s, long n, double& sink, F&& f) {
    const auto start = Clock::now();
    for (long i = 0; i < n; ++i) {
        s[i & 1][i % 6].value = static_cast<double>(i % 21);
        if (auto v = f(s)) sink += *v;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return n / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 5'000'000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    auto compiled = Formula::compile("(AVG(interro) + EACH(devoir)) / (1 + COUNT(devoir))", {"interro", "devoir"});
    const auto& f = std::get<Formula>(compiled);
    Sample s(2);
    for (int i = 0; i < 6; ++i) {
        s[0].push_back({10.0 + i, 1.0 + (i % 2)});
        s[1].push_back({8.0 + i, 1.0});
    }
    // Both must agree before anything is timed.
    for (int i = 0; i < 100; ++i) {
        s[i & 1][i % 6].value = i % 21;
        auto a = f.evaluate(s).value, b = handWritten(s);
        if (!a || !b || std::fabs(*a - *b) > 1e-9) {
            std::fprintf(stderr, "les deux calculs diffèrent\n");
            return 1;
        }
    }
    double sink = 0;
    std::vector<double> engine, native;
    for (int r = 0; r < rounds; ++r) {  // interleaved, so that the machine's load hits both alike
        engine.push_back(perSecond(s, n, sink, [&](const Sample& x) { return f.evaluate(x).value; }));
        native.push_back(perSecond(s, n, sink, [](const Sample& x) { return handWritten(x); }));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double e = median(engine), c = median(native);
    std::printf("moteur de formules : %.0f évaluations/s\n", e);
    std::printf("C++ écrit à la main : %.0f évaluations/s\n", c);
    std::printf("rapport C++ / moteur : %.2f (objectif ≤ 10)\n", c / e);
    std::printf("(contrôle %.1f)\n", sink);
    return 0;
}
