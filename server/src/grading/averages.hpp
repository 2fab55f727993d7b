#pragma once
// Period averages of a class and their ranking, from the assessments and grades already read: pure
// computation, so that the rules can be checked on small hand-made tables.
#include <cstddef>
#include <optional>
#include <vector>

#include "grading/formula.hpp"

namespace norbela::grading {

struct AssessmentInfo {
    std::size_t category = 0;  // index in the policy's slugs
    double maxGrade = 20;      // > 0
    double coefficient = 1;    // >= 0
};
// One student's line for one assessment: a value out of the assessment's maximum, or absent.
struct Mark {
    std::size_t assessment = 0;  // index in the assessments
    std::optional<double> value;
    bool absent = false;
};
struct StudentAverage {
    std::optional<double> average;  // on the scale, two decimals; nothing when the formula gives none
    int gradesCount = 0;            // values counted (absences are not grades)
    std::optional<int> rank;        // 1 for the best; equal averages share a rank and the next is skipped
};

// Each student's marks go through the formula: a value becomes value / maxGrade * scaleMax in its
// category with the assessment's coefficient as weight; absences are left out. A division by zero
// or a result out of range gives no average.
std::vector<StudentAverage> classAverages(const formula::Formula& f, std::size_t categoryCount, double scaleMax,
                                          const std::vector<AssessmentInfo>& assessments,
                                          const std::vector<std::vector<Mark>>& students);

struct ClassStatistics {
    std::optional<double> classAverage, highest, lowest;
    int gradedStudents = 0, totalStudents = 0;
};
ClassStatistics statistics(const std::vector<StudentAverage>& students);

}  // namespace norbela::grading
