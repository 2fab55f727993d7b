// Demo teaching records of the demo teacher (Complexe Scolaire Les Lauriers): the programme of one of
// his courses, partly covered by his completed demo sessions; two exercises with some completions;
// three punishments in different states. Skipped when he already has a programme.
#include <iostream>

#include "common/clock.hpp"
#include "pedagogy/routes.hpp"
#include "pedagogy/teaching.hpp"

namespace norbela::pedagogy {
namespace {

// Finds the demo teacher's membership id and school id by the account's email and the school's
// name. No row means that school's demo data is absent, and the seed stops before writing
// anything.
constexpr const char* kTeacher =
    "SELECT m.id, m.school_id FROM memberships m JOIN users u ON u.id = m.user_id JOIN schools s ON s.id = m.school_id "
    "WHERE u.email = $1 AND s.name = $2";
// Takes the year flagged in progress first, then the latest start year, so a year is still found
// when none is in progress.
constexpr const char* kYear = "SELECT id FROM academic_years ORDER BY in_progress DESC, start_year DESC LIMIT 1";
// The class and course of his most held whole-class lessons.
constexpr const char* kBusiest =
    "SELECT s.classroom_id, s.course_id, COUNT(*) FROM class_sessions s JOIN timetable_entries t ON t.id = s.timetable_entry_id "
    "WHERE s.membership_id = $1 AND s.status = 'completed' AND t.group_id IS NULL AND t.joint_main_id IS NULL "
    "GROUP BY s.classroom_id, s.course_id ORDER BY COUNT(*) DESC, s.classroom_id, s.course_id LIMIT 1";
// Any programme on a class and course the teacher has a slot for counts. A second run, or a
// programme the teacher made himself, therefore skips the whole seed.
constexpr const char* kHasProgram =
    "SELECT 1 FROM subject_programs p JOIN timetable_entries t ON t.classroom_id = p.classroom_id "
    "AND t.course_id = p.course_id WHERE t.membership_id = $1 LIMIT 1";
// Sorted by date then id, so index k in the covering loop below is the k-th lesson held.
constexpr const char* kSessions =
    "SELECT id, session_date FROM class_sessions WHERE membership_id = $1 AND classroom_id = $2 AND course_id = $3 "
    "AND status = 'completed' ORDER BY session_date, id";
constexpr const char* kInsertProgram =
    "INSERT INTO subject_programs (school_id, academic_year_id, classroom_id, course_id, description, created_at, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $6) RETURNING id";
constexpr const char* kInsertItem =
    "INSERT INTO program_items (program_id, parent_id, position, title, expected_duration, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id";
constexpr const char* kCover =
    "INSERT INTO session_program_items (session_id, item_id) VALUES ($1, $2) ON CONFLICT DO NOTHING";
// The grading period is resolved inside the INSERT: the year's period at position 1 that is shared
// by all schools (school_id NULL). If there is no such period, the subquery gives NULL.
constexpr const char* kInsertExercise =
    "INSERT INTO exercises (school_id, academic_year_id, classroom_id, course_id, period_id, membership_id, title, "
    "description, exercise_date, due_date, created_at, updated_at) VALUES ($1, $2, $3, $4, "
    "(SELECT gp.id FROM grading_periods gp WHERE gp.academic_year_id = $2 AND gp.school_id IS NULL AND gp.position = 1), "
    "$5, $6, $7, $8, $9, $10, $10) RETURNING id";
constexpr const char* kCompletion =
    "INSERT INTO exercise_completions (exercise_id, student_id, is_completed, comment, updated_at) VALUES ($1, $2, 1, NULL, $3)";
// $13 fills both created_at and updated_at. Nullable columns such as description, due_date and
// points_to_deduct take nullptr where a punishment has none.
constexpr const char* kInsertPunishment =
    "INSERT INTO punishments (school_id, academic_year_id, classroom_id, student_id, membership_id, type, status, reason, "
    "description, punishment_date, due_date, points_to_deduct, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $13)";

// One chapter of the demo programme. The title becomes a top-level item that carries the expected
// hours; each entry of `items` becomes a child item with no duration.
struct Chapter {
    const char* title;
    int hours;
    std::vector<const char*> items;
};

}  // namespace

// All writes happen in one transaction on a leased connection. The lambda returns false before any
// write when the teacher, year or busiest class is missing, or when a programme already exists.
// The message is printed only when it returned true.
void seedTeachingDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    bool done = store::inTransaction(db, [&] {
        auto t = db.one(kTeacher, {std::string("enseignant@lauriers.test"), std::string("Complexe Scolaire Les Lauriers")});
        auto y = db.one(kYear);
        if (!t || !y || db.one(kHasProgram, {t->integer(0)})) return false;
        // Only completed whole-class lessons count (no sub-group, not a joint guest). The
        // programme therefore lands on a class and course that has sessions to mark items as
        // covered.
        auto busiest = db.one(kBusiest, {t->integer(0)});
        if (!busiest) return false;
        const auto membershipId = t->integer(0), schoolId = t->integer(1), yearId = y->integer(0);
        const auto classId = busiest->integer(0), courseId = busiest->integer(1);

        // The programme: three chapters; the first sessions work through the first chapter and start
        // the second, so that the programme shows done, in-progress and pending items.
        const std::vector<Chapter> chapters = {
            {"Chapitre 1 : Notions de base", 6, {"Définitions et vocabulaire", "Exemples guidés", "Exercices d'application"}},
            {"Chapitre 2 : Approfondissement", 8, {"Méthodes de résolution", "Études de cas"}},
            {"Chapitre 3 : Synthèse", 4, {"Révision générale", "Évaluation de fin de chapitre"}},
        };
        auto programId = db.one(kInsertProgram, {schoolId, yearId, classId, courseId,
                                                 std::string("Programme officiel du trimestre, adapté au rythme de la classe."), now})
                             ->integer(0);
        // Holds the child item ids in chapter order. With the chapters above, indices 0–2 belong
        // to chapter 1, 3–4 to chapter 2 and 5–6 to chapter 3.
        std::vector<std::int64_t> leaves;
        int position = 0;
        for (const auto& c : chapters) {
            // Chapters take positions 1..3 with a NULL parent. `itemPosition` restarts at 1 inside
            // each chapter, so child positions are relative to their chapter.
            auto chapterId = db.one(kInsertItem, {programId, nullptr, static_cast<std::int64_t>(++position), std::string(c.title),
                                                  static_cast<std::int64_t>(c.hours), now})->integer(0);
            int itemPosition = 0;
            for (const auto* title : c.items)
                leaves.push_back(db.one(kInsertItem, {programId, chapterId, static_cast<std::int64_t>(++itemPosition), std::string(title), nullptr, now})
                                     ->integer(0));
        }
        std::vector<std::int64_t> sessions;
        std::string firstDate;
        // `firstDate` keeps the date of the earliest completed session. It dates the exercises and
        // punishments below.
        for (const auto& r : db.query(kSessions, {membershipId, classId, courseId}).rows) {
            sessions.push_back(r.integer(0));
            if (firstDate.empty()) firstDate = r.text(1);
        }
        // Session k covers leaf k (and the first session also starts the second leaf): four sessions
        // at most, the rest of the programme stays to be done.
        for (std::size_t k = 0; k < sessions.size() && k < 4; ++k) {
            // Example with five sessions: sessions 0–3 cover leaves 0–3, and session 0 also covers
            // leaf 1. Chapter 1 is then fully covered and chapter 2 is started, while leaves 4–6
            // stay pending. With fewer sessions, fewer leaves are covered.
            db.exec(kCover, {sessions[k], leaves[k]});
            if (k == 0) db.exec(kCover, {sessions[k], leaves[1]});
        }

        // Exercises of the first grading period, with about half the class done on the first one.
        auto students = classStudents(db, classId, yearId);
        // With no completed session a fixed date is used instead, so the exercises always get a
        // date.
        auto day = firstDate.empty() ? std::string("2027-01-11") : firstDate;
        // The first exercise is dated and due on the same day. The second has no description and
        // no due date.
        auto first = db.one(kInsertExercise, {schoolId, yearId, classId, courseId, membershipId,
                                              std::string("Exercices page 42"), std::string("Numéros 1 à 5."), day, day, now})
                         ->integer(0);
        db.one(kInsertExercise, {schoolId, yearId, classId, courseId, membershipId, std::string("Fiche de révision"),
                                 nullptr, day, nullptr, now});
        // Every other student from index 0 is marked done. With 7 students, indices 0, 2, 4 and 6
        // complete it: four of seven.
        for (std::size_t i = 0; i < students.size(); i += 2) db.exec(kCompletion, {first, students[i].studentId, now});

        // Punishments: a detention to be carried out, a warning done, an extra work cancelled.
        if (students.size() >= 3) {
            // Only the detention deducts points (5); the other two leave points_to_deduct NULL.
            db.exec(kInsertPunishment, {schoolId, yearId, classId, students[0].studentId, membershipId, std::string("detention"),
                                        std::string("pending"), std::string("Bavardage en classe"),
                                        std::string("Retenue le mercredi après-midi."), day, day,
                                        static_cast<std::int64_t>(5), now});
            db.exec(kInsertPunishment, {schoolId, yearId, classId, students[1].studentId, membershipId, std::string("warning"),
                                        std::string("completed"), std::string("Retard répété"), nullptr, day, nullptr,
                                        nullptr, now});
            db.exec(kInsertPunishment, {schoolId, yearId, classId, students[2].studentId, membershipId,
                                        std::string("extra_work"), std::string("cancelled"),
                                        std::string("Devoir non rendu"), nullptr, day, nullptr, nullptr, now});
        }
        return true;
    });
    // `done` is false both when the seed was skipped and when data was missing, so nothing is
    // printed in either case.
    if (done) std::cout << "Données de démonstration : programme, exercices et punitions de l'enseignant.\n";
}

}  // namespace norbela::pedagogy
