/*
 * Computes one period average per student and then ranks the class. Each student's marks are
 * scaled onto the grading scale, grouped by category with the assessment's coefficient as weight,
 * and passed to the compiled formula. The result is rounded to two decimals. Students are then
 * ranked on those rounded values. statistics reads the finished list to give the class mean, the
 * extremes and the counts.
 */
#include "grading/averages.hpp"

#include <algorithm>
#include <numeric>

namespace norbela::grading {

std::vector<StudentAverage> classAverages(const formula::Formula& f, std::size_t categoryCount, double scaleMax,
                                          const std::vector<AssessmentInfo>& assessments,
                                          const std::vector<std::vector<Mark>>& students) {
    std::vector<StudentAverage> out(students.size());
    // One buffer per category is reused for every student and cleared at the start of each pass,
    // so one student's grades never reach the next student's formula.
    std::vector<std::vector<formula::Grade>> grades(categoryCount);
    for (std::size_t s = 0; s < students.size(); ++s) {
        for (auto& c : grades) c.clear();
        for (const auto& m : students[s]) {
            // Marks that are absent, have no value, or point past the assessments list are neither
            // evaluated nor counted in gradesCount.
            if (m.absent || !m.value || m.assessment >= assessments.size()) continue;
            const auto& a = assessments[m.assessment];
            if (a.category >= categoryCount || a.maxGrade <= 0) continue;
            // Example: 15 out of 30 on a scale of 20 gives 15 / 30 * 20 = 10, weighted by the
            // coefficient.
            grades[a.category].push_back({*m.value / a.maxGrade * scaleMax, a.coefficient});
            ++out[s].gradesCount;
        }
        auto r = f.evaluate(grades);
        // When the formula yields no value or reports an error, average stays empty and so does
        // rank.
        if (r.value) out[s].average = formula::round2(*r.value);
    }
    // Competition ranking on the rounded averages: 1, 2, 2, 4.
    std::vector<std::size_t> order(out.size());
    std::iota(order.begin(), order.end(), 0);
    // Students with an average sort ahead of those without, and averages sort in descending order.
    // The stable sort keeps equal averages in input order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (out[a].average.has_value() != out[b].average.has_value()) return out[a].average.has_value();
        return out[a].average && *out[a].average > *out[b].average;
    });
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto& cur = out[order[i]];
        // Every student without an average sorts after all the others, so the loop can stop at the
        // first one.
        if (!cur.average) break;
        // Ties are compared on the rounded averages. Averages 15, 12, 12 and 10 get ranks 1, 2, 2
        // and 4.
        if (i > 0 && *out[order[i - 1]].average == *cur.average) cur.rank = out[order[i - 1]].rank;
        else cur.rank = static_cast<int>(i + 1);
    }
    return out;
}

ClassStatistics statistics(const std::vector<StudentAverage>& students) {
    ClassStatistics st;
    st.totalStudents = static_cast<int>(students.size());
    double total = 0;
    for (const auto& s : students) {
        if (!s.average) continue;
        ++st.gradedStudents;
        total += *s.average;
        // Both highest and lowest start empty, and the first graded student sets both.
        st.highest = st.highest ? std::max(*st.highest, *s.average) : *s.average;
        st.lowest = st.lowest ? std::min(*st.lowest, *s.average) : *s.average;
    }
    // The class average is the mean of the already rounded student averages, rounded again. It
    // stays empty when no student is graded.
    if (st.gradedStudents > 0) st.classAverage = formula::round2(total / st.gradedStudents);
    return st;
}

}  // namespace norbela::grading
