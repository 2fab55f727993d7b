// The average formula (tokenizer, parser, evaluator) and the class averages and ranking, against
// hand-computed tables.
#include <gtest/gtest.h>

#include <cmath>

#include "grading/averages.hpp"
#include "grading/formula.hpp"

using namespace norbela::grading;
using formula::Formula;
using formula::Grade;

namespace {

using Sample = std::vector<std::vector<Grade>>;

std::vector<Grade> raw(std::initializer_list<double> values) {
    std::vector<Grade> out;
    for (double v : values) out.push_back({v, 1});
    return out;
}

Formula compiled(const std::string& text, const std::vector<std::string>& slugs) {
    auto c = Formula::compile(text, slugs);
    if (auto* e = std::get_if<std::vector<formula::Error>>(&c)) {
        ADD_FAILURE() << text << ": " << e->front().message << " @" << e->front().position;
        return std::get<Formula>(Formula::compile("0", {}));
    }
    return std::get<Formula>(c);
}

const std::vector<std::string> kSlugs{"interro", "devoir", "composition", "cc", "examen"};

struct Case {
    const char* text;
    Sample sample;  // grades per slug of kSlugs
    std::optional<double> expected;
};

}  // namespace

TEST(Formula, EvaluatesTheExamplesAndTheRulesOfEmptyCategories) {
    const Case cases[] = {
        // The four examples of the policy form.
        {"AVG(ALL)", {raw({12, 14}), raw({8}), {}, {}, {}}, 34.0 / 3},
        {"(AVG(interro) + EACH(devoir)) / (1 + COUNT(devoir))", {raw({12, 14}), raw({10, 16}), {}, {}, {}}, (13.0 + 26) / 3},
        {"((AVG(interro) + devoir) / 2 + composition) / 2", {raw({12, 14}), raw({10}), raw({15}), {}, {}}, 13.25},
        {"AVG(cc) * 0.4 + examen * 0.6", {{}, {}, {}, raw({10, 14}), raw({15})}, 13.8},
        // A bare slug is the average of its grades; SUM and EACH add them; COUNT counts them.
        {"devoir", {{}, raw({9, 12, 15}), {}, {}, {}}, 12},
        {"SUM(devoir) - EACH(devoir) + COUNT(ALL)", {raw({1}), raw({9, 12}), {}, {}, {}}, 3},
        // Weights (coefficients) count in AVG only.
        {"AVG(interro)", {{{10, 1}, {16, 2}}, {}, {}, {}, {}}, 14},
        {"SUM(interro)", {{{10, 1}, {16, 2}}, {}, {}, {}, {}}, 26},
        // An empty category: no average, so no result; SUM and COUNT of nothing are 0.
        {"(AVG(interro) + EACH(devoir)) / (1 + COUNT(devoir))", {raw({12, 14}), {}, {}, {}, {}}, 13},
        {"((AVG(interro) + devoir) / 2 + composition) / 2", {raw({12}), raw({10}), {}, {}, {}}, std::nullopt},
        {"AVG(ALL)", {{}, {}, {}, {}, {}}, std::nullopt},
        {"SUM(examen) + COUNT(examen)", {{}, {}, {}, {}, {}}, 0},
        {"-(2 - 5) * +3", {}, 9},
        {"2 + 3 * 4 - 10 / 4", {}, 11.5},
    };
    for (const auto& c : cases) {
        auto r = compiled(c.text, kSlugs).evaluate(c.sample);
        EXPECT_FALSE(r.error) << c.text << ": " << r.error->message;
        ASSERT_EQ(r.value.has_value(), c.expected.has_value()) << c.text;
        if (c.expected) EXPECT_NEAR(*r.value, *c.expected, 1e-9) << c.text;
    }
}

TEST(Formula, DivisionByZeroIsAnErrorAtTheOperator) {
    auto r = compiled("SUM(devoir) / COUNT(devoir)", kSlugs).evaluate(Sample(5));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->message, "Division par zéro");
    EXPECT_EQ(r.error->position, 13u);
    EXPECT_FALSE(r.value);
    EXPECT_TRUE(compiled("1 / (2 - 2)", {}).evaluate({}).error);
    // A missing value is not a division: AVG of nothing over 0 gives no result, quietly.
    auto quiet = compiled("devoir / 0", kSlugs).evaluate(Sample(5));
    EXPECT_FALSE(quiet.error);
    EXPECT_FALSE(quiet.value);
}

TEST(Formula, MalformedFormulasAreRefusedWithTheirPosition) {
    struct Bad {
        const char* text;
        const char* message;
        std::size_t position;
    };
    const Bad cases[] = {
        {"", "La formule est vide", 1},
        {"   ", "La formule est vide", 1},
        {"AVG(interro", "Parenthèse fermante attendue", 12},
        {"(1 + 2", "Parenthèse fermante attendue", 7},
        {"1 + 2)", "Parenthèse fermante en trop", 6},
        {"1 +", "Expression attendue", 4},
        {"* 2", "Expression attendue avant « * »", 1},
        {"()", "Expression attendue avant « ) »", 2},
        {"2 3", "Symbole inattendu « 3 »", 3},
        {"interro ; 2", "Caractère inattendu « ; »", 9},
        {"MOY(interro)", "Fonction inconnue « MOY »", 1},
        {"max(interro)", "Fonction inconnue « max »", 1},
        {"AVG interro", "Parenthèse ouvrante attendue après AVG", 5},
        {"AVG(1)", "La fonction AVG attend un identifiant de catégorie ou ALL", 5},
        {"AVG(SUM(devoir))", "La fonction AVG attend un identifiant de catégorie ou ALL", 5},
        {"AVG(interro, devoir)", "Caractère inattendu « , »", 12},
        {"ALL(interro)", "Fonction inconnue « ALL »", 1},
        {"devoirs + 1", "Identifiant inconnu « devoirs »", 1},
        {"TOUT", "Identifiant inconnu « TOUT »", 1},
        {"1.", "Nombre mal écrit", 1},
        {"1.5.2", "Caractère inattendu « . »", 4},
        {"é + 1", "Caractère inattendu « é »", 1},
        {"2 × 3", "Caractère inattendu « × »", 3},
        {"1e5", "Identifiant inconnu « 1e5 »", 1},
    };
    for (const auto& c : cases) {
        auto r = Formula::compile(c.text, kSlugs);
        auto* errors = std::get_if<std::vector<formula::Error>>(&r);
        ASSERT_TRUE(errors) << c.text;
        EXPECT_EQ(errors->front().message, c.message) << c.text;
        EXPECT_EQ(errors->front().position, c.position) << c.text;
    }
    // Every unknown identifier is named, and an empty slug of the form names nothing.
    auto r = Formula::compile("a + interro + b", {"", "interro"});
    auto& errors = std::get<std::vector<formula::Error>>(r);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].position, 1u);
    EXPECT_EQ(errors[1].message, "Identifiant inconnu « b »");
    EXPECT_EQ(errors[1].position, 15u);
}

TEST(Formula, LengthAndNestingAreBounded) {
    const std::string deep = std::string(formula::kMaxDepth + 1, '(') + "1" + std::string(formula::kMaxDepth + 1, ')');
    auto r = Formula::compile(deep, {});
    ASSERT_TRUE(std::holds_alternative<std::vector<formula::Error>>(r));
    EXPECT_EQ(std::get<std::vector<formula::Error>>(r).front().message, "Formule trop imbriquée (32 niveaux au plus)");
    EXPECT_EQ(std::get<std::vector<formula::Error>>(r).front().position, 33u);
    const std::string justDeep = std::string(formula::kMaxDepth, '(') + "1" + std::string(formula::kMaxDepth, ')');
    EXPECT_EQ(compiled(justDeep, {}).evaluate({}).value, 1.0);
    EXPECT_TRUE(std::holds_alternative<std::vector<formula::Error>>(Formula::compile(std::string(200, '-') + "1", {})));

    // 500 characters are read (a long sum of ones, evaluated without trouble); one more is refused.
    std::string sum = "1";
    while (sum.size() + 2 <= formula::kMaxLength) sum += "+1";
    EXPECT_EQ(compiled(sum, {}).evaluate({}).value, static_cast<double>((sum.size() + 1) / 2));
    auto tooLong = Formula::compile(sum + std::string(formula::kMaxLength, ' '), {});
    ASSERT_TRUE(std::holds_alternative<std::vector<formula::Error>>(tooLong));
    EXPECT_EQ(std::get<std::vector<formula::Error>>(tooLong).front().position, formula::kMaxLength + 1);
    // Characters, not bytes: 500 accented letters are too long only past the 500th.
    std::string accents;
    for (int i = 0; i < 501; ++i) accents += "é";
    EXPECT_EQ(std::get<std::vector<formula::Error>>(Formula::compile(accents, {})).front().message,
              "Formule trop longue (500 caractères au plus)");
    // A number too large for a double, and a result out of range.
    EXPECT_EQ(std::get<std::vector<formula::Error>>(Formula::compile(std::string(400, '9'), {})).front().message,
              "Nombre trop grand");
    std::string huge = "99999999999999999999";
    auto big = compiled(huge + "*" + huge + "*" + huge + "*" + huge + "*" + huge + "*" + huge + "*" + huge + "*" + huge +
                            "*" + huge + "*" + huge + "*" + huge + "*" + huge + "*" + huge + "*" + huge + "*" + huge + "*" +
                            huge + "*" + huge,
                        {})
                   .evaluate({});
    ASSERT_TRUE(big.error);
    EXPECT_EQ(big.error->message, "Résultat hors limites");
}

TEST(Formula, SlugsAndRounding) {
    for (const char* ok : {"interro", "devoir_surveille_n_2", "1er_devoir", "_x"}) EXPECT_TRUE(formula::validSlug(ok)) << ok;
    for (const char* bad : {"", "MOY", "Devoir", "devoir surveillé", "12", "a-b", "é"}) EXPECT_FALSE(formula::validSlug(bad)) << bad;
    EXPECT_EQ(compiled("1er_devoir * 2", {"1er_devoir"}).evaluate(Sample{raw({7})}).value, 14.0);
    EXPECT_DOUBLE_EQ(formula::round2(12.345), 12.35);
    EXPECT_DOUBLE_EQ(formula::round2(34.0 / 3), 11.33);
    EXPECT_DOUBLE_EQ(formula::round2(-1.005), -1.01);
    EXPECT_DOUBLE_EQ(formula::round2(9.994999), 9.99);
}

TEST(ClassAverages, AbsencesMissingCategoriesAndTiesFollowTheRules) {
    // "Enseignement technique": ((AVG(interro) + devoir) / 2 + composition) / 2, on 20.
    auto f = compiled("((AVG(interro) + devoir) / 2 + composition) / 2", {"interro", "devoir", "composition"});
    // Interro 1 and 2 out of 10 (normalised to 20), a devoir out of 20, a composition out of 40 with coefficient 2.
    std::vector<AssessmentInfo> a{{0, 10, 1}, {0, 10, 1}, {1, 20, 1}, {2, 40, 2}};
    std::vector<std::vector<Mark>> students{
        // Ama: interros 6 and 7 (12 and 14 on 20), devoir 10, composition 30 (15): ((13 + 10) / 2 + 15) / 2 = 13.25
        {{0, 6, false}, {1, 7, false}, {2, 10, false}, {3, 30, false}},
        // Bio: absent at interro 2, so interro = 8 (16 on 20): ((16 + 10.5) / 2 + 13) / 2 = 13.125 -> 13.13
        {{0, 8, false}, {1, std::nullopt, true}, {2, 10.5, false}, {3, 26, false}},
        // Chla: same as Ama by another road: ((14 + 9) / 2 + 15) / 2 = 13.25
        {{0, 7, false}, {1, 7, false}, {2, 9, false}, {3, 30, false}},
        // Dodo: no composition yet: no average.
        {{0, 10, false}, {1, 10, false}, {2, 20, false}},
        // Eli: absent everywhere: no grade, no average.
        {{0, std::nullopt, true}, {3, std::nullopt, true}},
        // Fifa: ((10 + 2) / 2 + 4) / 2 = 5
        {{0, 5, false}, {2, 2, false}, {3, 8, false}},
    };
    auto out = classAverages(f, 3, 20, a, students);
    struct Want {
        std::optional<double> average;
        int grades;
        std::optional<int> rank;
    };
    const Want want[] = {{13.25, 4, 1}, {13.13, 3, 3}, {13.25, 4, 1}, {std::nullopt, 3, std::nullopt},
                         {std::nullopt, 0, std::nullopt}, {5, 3, 4}};
    ASSERT_EQ(out.size(), std::size(want));
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].average, want[i].average) << i;
        EXPECT_EQ(out[i].gradesCount, want[i].grades) << i;
        EXPECT_EQ(out[i].rank, want[i].rank) << i;
    }
    auto st = statistics(out);
    EXPECT_EQ(st.totalStudents, 6);
    EXPECT_EQ(st.gradedStudents, 4);
    EXPECT_EQ(st.highest, 13.25);
    EXPECT_EQ(st.lowest, 5);
    EXPECT_EQ(st.classAverage, formula::round2((13.25 + 13.13 + 13.25 + 5) / 4));  // 11.1575 -> 11.16

    // On a scale of 10, and a division by zero for one student only: that student has no average.
    auto g = compiled("SUM(devoir) / COUNT(devoir)", {"devoir"});
    auto ten = classAverages(g, 1, 10, {{0, 20, 1}}, {{{0, 15, false}}, {{0, std::nullopt, true}}, {}});
    EXPECT_EQ(ten[0].average, 7.5);
    EXPECT_EQ(ten[0].rank, 1);
    EXPECT_FALSE(ten[1].average);
    EXPECT_FALSE(ten[2].average);
    EXPECT_EQ(statistics(ten).classAverage, 7.5);
    EXPECT_FALSE(statistics({}).classAverage);
}
