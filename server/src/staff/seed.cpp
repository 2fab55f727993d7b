// Demo data of the teaching staff: courses, teachers with their contracts, a full week of slots,
// recruitment and pay settings, applications. Skipped when the demo teachers already exist.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "common/crypto.hpp"
#include "common/json.hpp"
#include "common/time.hpp"
#include "auth/access.hpp"
#include "pedagogy/timetables.hpp"
#include "staff/routes.hpp"

namespace norbela::staff {
namespace {

// A course that conflicts on insert is skipped. Courses are added before the already-seeded check,
// so every run adds missing ones.
constexpr const char* kAddCourse = "INSERT INTO courses (name, created_at) VALUES ($1, $2) ON CONFLICT DO NOTHING";
constexpr const char* kCourseId = "SELECT id FROM courses WHERE name = $1";
constexpr const char* kSchoolId = "SELECT id FROM schools WHERE name = $1";
// Prefers the year in progress, otherwise the one with the latest start year.
constexpr const char* kYear = "SELECT id, label FROM academic_years ORDER BY in_progress DESC, start_year DESC LIMIT 1";
// Any teacher attached to the first demo school means the whole seed is skipped.
constexpr const char* kAlreadySeeded = "SELECT 1 FROM school_teachers WHERE school_id = $1";
constexpr const char* kUserByEmail = "SELECT id FROM users WHERE email = $1";
// Demo users are created with no password hash and without admin rights.
constexpr const char* kInsertUser =
    "INSERT INTO users (email, npi, firstname, lastname, phone, password_hash, is_admin, created_at) "
    "VALUES ($1, $2, $3, $4, $5, NULL, 0, $6) RETURNING id";
constexpr const char* kAttach =
    "INSERT INTO school_teachers (membership_id, school_id, academic_year_id, created_at) VALUES ($1, $2, $3, $4)";
// An existing profile for the user is kept as it is.
constexpr const char* kProfile =
    "INSERT INTO teacher_profiles (user_id, education_level, diploma, subjects, years_of_experience, ifu, "
    "ifu_is_commercial, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (user_id) DO NOTHING";
constexpr const char* kTeaches = "INSERT INTO teacher_courses (membership_id, course_id) VALUES ($1, $2) ON CONFLICT DO NOTHING";
// $10 is bound twice, so created and updated times are equal.
constexpr const char* kContract =
    "INSERT INTO teacher_contracts (school_id, membership_id, academic_year_id, reference, type, status, start_date, "
    "salary, paid_months, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $10)";
// COALESCE lets an empty string match a NULL series or section; the demo passes "" for "none".
constexpr const char* kClass =
    "SELECT id FROM classrooms WHERE school_id = $1 AND level = $2 AND COALESCE(series, '') = $3 AND COALESCE(section, '') = $4";
constexpr const char* kGroup = "SELECT id FROM classroom_groups WHERE classroom_id = $1 AND name = $2";
// Enabled, with a fixed limit of 100 applications. $6 fills both timestamps.
constexpr const char* kRecruitment =
    "INSERT INTO teacher_recruitment_settings (school_id, academic_year_id, recruitment_enabled, recruitment_start_at, "
    "recruitment_end_at, max_applications, welcome_message, created_at, updated_at) VALUES ($1, $2, 1, $3, $4, 100, $5, $6, $6)";
// Set directly, because the seed always writes settings for the year it has just picked.
constexpr const char* kSchoolFlag = "UPDATE schools SET recruitment_enabled = 1 WHERE id = $1";
constexpr const char* kRequiredDoc =
    "INSERT INTO teacher_required_documents (school_id, academic_year_id, name, description, is_required, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id";
constexpr const char* kApplication =
    "INSERT INTO teacher_applications (school_id, academic_year_id, reference, firstname, lastname, email, phone, npi, "
    "birth_date, gender, address, education_level, years_of_experience, diploma, subjects, status, rejection_reason, "
    "reviewed_at, reviewed_by, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, "
    "$17, $18, $19, $20) RETURNING id";
constexpr const char* kApplicationDoc =
    "INSERT INTO teacher_application_documents (application_id, required_document_id, document_name, upload_name, "
    "original_name, created_at) VALUES ($1, $2, $3, $4, $5, $6)";
// Every upload is recorded as a PDF, matching the files demoPdf produces.
constexpr const char* kUpload =
    "INSERT INTO uploads (name, content_type, size, original_name, school_id, created_at) VALUES ($1, 'application/pdf', $2, $3, $4, $5)";
// The settings values are fixed in the SQL; the returned id links the hourly rates written
// afterwards.
constexpr const char* kPayroll =
    "INSERT INTO payroll_settings (school_id, academic_year_id, extra_session_coefficient_tenths, payroll_generation_day, "
    "calculation_period, tax_rate_hundredths, created_at, updated_at) VALUES ($1, $2, 15, 25, 'monthly', 500, $3, $3) "
    "RETURNING id";
constexpr const char* kRate = "INSERT INTO payroll_hourly_rates (payroll_settings_id, level, rate) VALUES ($1, $2, $3)";

// Teacher course lists and slot courses are matched against these names exactly. A name missing
// here gives id 0, and a slot with that course is skipped.
const char* const kCourses[] = {"Mathématiques", "Français", "Anglais", "Physique-Chimie", "SVT", "Histoire-Géographie",
                                "Philosophie", "EPS", "Informatique", "Espagnol", "Économie",
                                "Techniques culinaires", "Service en salle"};

// One demo teacher. "status" is used only when "contract" is set, and "salary" only for a
// permanent contract.
struct DemoTeacher {
    const char* email;
    const char* npi;
    const char* firstname;
    const char* lastname;
    const char* phone;
    // Must not be empty: the first course becomes the profile's subjects.
    std::vector<const char*> courses;
    const char* contract;  // type, or nullptr
    const char* status;    // draft | active
    std::int64_t salary;
    const char* ifu;
};

// Returns the first column of the first row, or 0 when there is no row; callers treat 0 as "not
// found".
std::int64_t id(store::Connection& db, const char* sql, const store::Params& p) {
    auto r = db.one(sql, p);
    return r ? r->integer(0) : 0;
}

// A tiny valid PDF standing for a candidate's document.
std::string demoPdf(const std::string& title) {
    // size() counts bytes, which is what the stream's /Length needs, accented letters included.
    std::string text = "BT /F1 18 Tf 60 760 Td (" + title + ") Tj ET";
    return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Resources<</Font<</F1 4 0 R>>>>/Contents 5 0 R>>endobj\n"
           "4 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\n5 0 obj<</Length " +
           std::to_string(text.size()) + ">>stream\n" + text + "\nendstream endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
}

// For each teacher: finds or creates the user, grants the teacher role, attaches the membership to
// the year, writes a profile and courses, and adds an optional contract. Each membership id is
// recorded under the teacher's email for addSlots.
void seedSchool(Services& services, store::Connection& db, std::int64_t schoolId, std::int64_t yearId,
                const std::string& yearLabel, const std::vector<DemoTeacher>& teachers, std::int64_t now,
                std::map<std::string, std::int64_t>& members) {
    // Starts at 0 for each school and rises by one per teacher, whether or not they have a
    // contract. The first teacher is attached 30 days ago with 3 years of experience and contract
    // number 0001, the second 29 days ago with 4 years and 0002.
    int seq = 0;
    for (const auto& t : teachers) {
        auto userId = id(db, kUserByEmail, {std::string(t.email)});
        if (!userId)
            userId = db.query(kInsertUser, {std::string(t.email), std::string(t.npi), std::string(t.firstname),
                                            std::string(t.lastname), std::string(t.phone), now})
                         .first()
                         .integer(0);
        // The role is granted 500 seconds before `now`.
        auto m = access::grantSchoolRoles(db, userId, schoolId, access::Teacher, now - 500);
        db.exec(kAttach, {m, schoolId, yearId, now - 86400 * (30 - seq)});
        db.exec(kProfile, {userId, std::string("licence"), std::string("Licence"), std::string(t.courses.front()),
                           std::int64_t{3 + seq}, t.ifu ? store::Param{std::string(t.ifu)} : store::Param{nullptr},
                           t.ifu ? store::Param{std::int64_t{0}} : store::Param{nullptr}, now});
        for (auto c : t.courses) db.exec(kTeaches, {m, id(db, kCourseId, {std::string(c)})});
        if (t.contract) {
            char ref[32];
            // Uses the first four characters of the year label. The counter is incremented here,
            // after the attach date and experience have used the old value.
            std::snprintf(ref, sizeof ref, "CTR-%s-%04d", yearLabel.substr(0, 4).c_str(), ++seq);
            // Only permanent contracts carry a salary and a list of paid months; other types store
            // NULL for both.
            bool permanent = std::string(t.contract) == "permanent";
            db.exec(kContract, {schoolId, m, yearId, std::string(ref), std::string(t.contract), std::string(t.status),
                                yearLabel.substr(0, 4) + "-10-01",
                                permanent ? store::Param{t.salary} : store::Param{nullptr},
                                permanent ? store::Param{std::string("10,11,12,1,2,3,4,5,6,7")} : store::Param{nullptr}, now});
        } else {
            // Keeps the numbering aligned with list position for teachers without a contract.
            ++seq;
        }
        // One map spans both schools, so teacher emails must be distinct across the lists.
        members[t.email] = m;
    }
    (void)services;
}

// One weekly slot for a teacher, given by email. "joint" lists other classes that share the slot,
// and "group" limits it to a sub-group of the class.
struct Week {
    const char* teacher;
    const char* course;
    int day;
    const char* start;
    const char* end;
    std::vector<std::int64_t> joint;
    std::optional<std::int64_t> group;
};

// Counts each slot as added or skipped. A slot is skipped when its class or course was not found
// (id 0) or when pedagogy::slotConflict reports a clash, so a rerun with missing data still
// completes.
void addSlots(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, std::int64_t classId,
              const std::vector<Week>& week, const std::map<std::string, std::int64_t>& members,
              const std::map<std::string, bool>& hourly, std::int64_t now, int& added, int& skipped) {
    for (const auto& w : week) {
        pedagogy::NewSlot s;
        s.schoolId = schoolId;
        s.yearId = yearId;
        s.classroomId = classId;
        s.courseId = id(db, kCourseId, {std::string(w.course)});
        // std::map::at throws when the email was not seeded, so every teacher in a week must
        // appear in the teacher lists.
        s.membershipId = members.at(w.teacher);
        s.groupId = w.group;
        s.jointClassroomIds = w.joint;
        s.dayOfWeek = w.day;
        // The clock strings are dereferenced without a check, so each must parse.
        s.startMinute = *pedagogy::parseClock(w.start);
        s.endMinute = *pedagogy::parseClock(w.end);
        // Teachers in the hourly map get a rate of 2500 on every slot.
        if (hourly.count(w.teacher)) s.hourlyRate = 2500;
        if (!classId || !s.courseId || pedagogy::slotConflict(db, s)) {
            ++skipped;
            continue;
        }
        pedagogy::insertSlot(db, s, std::nullopt, now);
        ++added;
    }
}

}  // namespace

// Everything runs in one transaction. The lambda returns false to skip the seed when a demo school
// or a year is missing, or when the seed has already run, and true once all data is written.
void seedDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    int added = 0, skipped = 0;
    // `done` is the lambda's result and only controls the summary line printed at the end.
    bool done = store::inTransaction(db, [&] {
        for (auto c : kCourses) db.exec(kAddCourse, {std::string(c), now});
        auto lauriers = id(db, kSchoolId, {std::string("Complexe Scolaire Les Lauriers")});
        auto horizon = id(db, kSchoolId, {std::string("Collège Horizon")});
        auto year = db.one(kYear);
        // Checked after the courses are inserted, so those still run on every call.
        if (!lauriers || !horizon || !year || db.one(kAlreadySeeded, {lauriers})) return false;
        auto yearId = year->integer(0);
        auto yearLabel = year->text(1);
        std::map<std::string, std::int64_t> members;
        const std::vector<DemoTeacher> lauriersTeachers{
            {"enseignant@lauriers.test", "1000000011", "Serge", "Hounkpatin", "", {"Physique-Chimie", "SVT"}, "vacataire",
             "active", 0, "3201812345678"},
            {"reine.agossou@lauriers.test", "2000000101", "Reine", "Agossou", "2290197110101", {"Mathématiques"},
             "permanent", "active", 185000, "3201712345601"},
            {"paul.dansou@lauriers.test", "2000000102", "Paul", "Dansou", "2290197110102", {"Français", "Philosophie"},
             "permanent", "draft", 160000, nullptr},
            {"victoire.akpovi@lauriers.test", "2000000103", "Victoire", "Akpovi", "2290197110103", {"Anglais", "Espagnol"},
             "ape", "active", 0, nullptr},
            {"marcel.hounsa@lauriers.test", "2000000104", "Marcel", "Hounsa", "2290197110104", {"Histoire-Géographie"},
             "vacataire", "active", 0, nullptr},
            {"chantal.gnonlonfoun@lauriers.test", "2000000105", "Chantal", "Gnonlonfoun", "2290197110105",
             {"Techniques culinaires", "Service en salle"}, "vacataire", "draft", 0, nullptr},
            {"herve.kiki@lauriers.test", "2000000106", "Hervé", "Kiki", "2290197110106", {"EPS", "Informatique"}, nullptr,
             nullptr, 0, nullptr},
        };
        seedSchool(services, db, lauriers, yearId, yearLabel, lauriersTeachers, now, members);
        const std::vector<DemoTeacher> horizonTeachers{
            {"enseignant.directeur@horizon.test", "1000000012", "Aïcha", "Soglo", "", {"Mathématiques"}, "permanent",
             "active", 210000, "3201612345602"},
            {"luc.ahouandjinou@horizon.test", "2000000201", "Luc", "Ahouandjinou", "2290197110201", {"Français", "Anglais"},
             "vacataire", "active", 0, nullptr},
        };
        seedSchool(services, db, horizon, yearId, yearLabel, horizonTeachers, now, members);

        // Finds a class by school, level, series and section. Missing classes give 0, and their
        // slots are skipped and counted.
        auto cls = [&](std::int64_t school, const char* level, const char* series, const char* section) {
            return id(db, kClass, {school, std::string(level), std::string(series), std::string(section)});
        };
        std::map<std::string, bool> hourly{{"enseignant@lauriers.test", true}, {"marcel.hounsa@lauriers.test", true},
                                           {"chantal.gnonlonfoun@lauriers.test", true}, {"luc.ahouandjinou@horizon.test", true}};
        auto c6a = cls(lauriers, "6e", "", "A"), c6b = cls(lauriers, "6e", "", "B"), c3a = cls(lauriers, "3e", "", "A");
        auto c2c = cls(lauriers, "2nde", "C", ""), c2d = cls(lauriers, "2nde", "D", ""), hr = cls(lauriers, "Tle", "HR", "");
        // The two sub-groups of the hotel class that the group-limited slots refer to.
        auto cuisine = id(db, kGroup, {hr, std::string("Groupe Cuisine")});
        auto service = id(db, kGroup, {hr, std::string("Groupe Service")});
        // Short aliases for the teacher emails used as keys in `members`.
        const char* S = "enseignant@lauriers.test";
        const char* R = "reine.agossou@lauriers.test";
        const char* P = "paul.dansou@lauriers.test";
        const char* V = "victoire.akpovi@lauriers.test";
        const char* M = "marcel.hounsa@lauriers.test";
        const char* C = "chantal.gnonlonfoun@lauriers.test";
        const char* H = "herve.kiki@lauriers.test";
        // 6e A: a full week; EPS on Wednesday is a joint course with 6e B.
        addSlots(db, lauriers, yearId, c6a,
                 {{R, "Mathématiques", 1, "07:00", "09:00", {}, {}}, {P, "Français", 1, "09:00", "11:00", {}, {}},
                  {V, "Anglais", 1, "11:00", "12:00", {}, {}}, {S, "SVT", 1, "15:00", "17:00", {}, {}},
                  {M, "Histoire-Géographie", 2, "07:00", "09:00", {}, {}}, {R, "Mathématiques", 2, "09:00", "11:00", {}, {}},
                  {S, "Physique-Chimie", 2, "11:00", "12:00", {}, {}}, {H, "EPS", 3, "07:00", "09:00", {c6b}, {}},
                  {P, "Français", 3, "09:00", "11:00", {}, {}}, {V, "Anglais", 4, "07:00", "08:00", {}, {}},
                  {R, "Mathématiques", 4, "08:00", "10:00", {}, {}}, {H, "Informatique", 4, "15:00", "17:00", {}, {}},
                  {M, "Histoire-Géographie", 5, "07:00", "08:00", {}, {}}, {P, "Français", 5, "08:00", "10:00", {}, {}},
                  {S, "SVT", 5, "10:00", "12:00", {}, {}}, {R, "Mathématiques", 6, "08:00", "10:00", {}, {}}},
                 members, hourly, now, added, skipped);
        addSlots(db, lauriers, yearId, c6b,
                 {{P, "Français", 1, "07:00", "09:00", {}, {}}, {R, "Mathématiques", 1, "09:00", "11:00", {}, {}},
                  {V, "Anglais", 2, "07:00", "09:00", {}, {}}, {S, "SVT", 2, "09:00", "11:00", {}, {}},
                  {R, "Mathématiques", 3, "09:00", "11:00", {}, {}}, {M, "Histoire-Géographie", 4, "09:00", "11:00", {}, {}},
                  {P, "Français", 5, "10:00", "12:00", {}, {}}},
                 members, hourly, now, added, skipped);
        addSlots(db, lauriers, yearId, c3a,
                 {{S, "Physique-Chimie", 1, "08:00", "10:00", {}, {}}, {V, "Anglais", 1, "15:00", "17:00", {}, {}},
                  {R, "Mathématiques", 2, "15:00", "17:00", {}, {}}, {P, "Français", 2, "11:00", "13:00", {}, {}},
                  {M, "Histoire-Géographie", 3, "09:00", "11:00", {}, {}}, {S, "SVT", 3, "11:00", "12:00", {}, {}},
                  {R, "Mathématiques", 4, "10:00", "12:00", {}, {}}, {H, "EPS", 5, "15:00", "17:00", {}, {}}},
                 members, hourly, now, added, skipped);
        // 2nde C and 2nde D share their philosophy course.
        addSlots(db, lauriers, yearId, c2c,
                 {{P, "Philosophie", 4, "10:00", "12:00", {c2d}, {}}, {R, "Mathématiques", 5, "10:00", "12:00", {}, {}},
                  {S, "Physique-Chimie", 4, "13:00", "15:00", {}, {}}},
                 members, hourly, now, added, skipped);
        // The hotel class works in two sub-groups whose practical classes run at the same time.
        addSlots(db, lauriers, yearId, hr,
                 {{C, "Techniques culinaires", 1, "08:00", "12:00", {}, cuisine}, {C, "Service en salle", 2, "08:00", "12:00", {}, service},
                  {V, "Anglais", 2, "13:00", "15:00", {}, {}}, {C, "Techniques culinaires", 3, "13:00", "17:00", {}, cuisine},
                  {H, "EPS", 3, "13:00", "15:00", {}, service}, {P, "Français", 4, "13:00", "15:00", {}, {}}},
                 members, hourly, now, added, skipped);
        const char* A = "enseignant.directeur@horizon.test";
        const char* L = "luc.ahouandjinou@horizon.test";
        // These classes have neither series nor section, matched as empty strings.
        auto h6 = cls(horizon, "6e", "", ""), h3 = cls(horizon, "3e", "", "");
        addSlots(db, horizon, yearId, h6,
                 {{A, "Mathématiques", 1, "08:00", "10:00", {}, {}}, {L, "Français", 1, "10:00", "12:00", {}, {}},
                  {A, "Mathématiques", 3, "08:00", "10:00", {}, {}}, {L, "Anglais", 4, "08:00", "09:00", {}, {}}},
                 members, hourly, now, added, skipped);
        addSlots(db, horizon, yearId, h3,
                 {{L, "Français", 2, "08:00", "10:00", {}, {}}, {A, "Mathématiques", 2, "10:00", "12:00", {}, {}},
                  {A, "Mathématiques", 5, "14:00", "16:00", {}, {}}},
                 members, hourly, now, added, skipped);

        // Recruitment open from ten days ago for two months, in school-local time.
        auto local = [&](std::int64_t t) {
            // Shifts the epoch time by the zone's offset and formats it as if UTC, giving the
            // local wall-clock time in the same 'YYYY-MM-DDTHH:MM' shape that localDateTime
            // stores. That shape keeps applyBody's start/end comparison valid. The 20-byte buffer
            // holds the 16 characters plus the terminator.
            std::time_t x = static_cast<std::time_t>(t + timeutil::utcOffset("Africa/Porto-Novo", t));
            std::tm tm{};
            gmtime_r(&x, &tm);
            char buf[20];
            std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M", &tm);
            return std::string(buf);
        };
        // Opens 10 days before `now` and closes 60 days after it.
        db.exec(kRecruitment, {lauriers, yearId, local(now - 10 * 86400), local(now + 60 * 86400),
                               std::string("Bienvenue sur la plateforme de recrutement du Complexe Scolaire Les Lauriers.\n"
                                           "Nous recherchons des enseignants motivés pour le collège et le lycée."),
                               now});
        db.exec(kSchoolFlag, {lauriers});
        // The CV and diploma ids are kept to link each application's uploaded files; the third
        // document gets no uploads.
        auto cv = db.query(kRequiredDoc, {lauriers, yearId, std::string("CV"), std::string("Curriculum vitae à jour"),
                                          std::int64_t{1}, now}).first().integer(0);
        auto diploma = db.query(kRequiredDoc, {lauriers, yearId, std::string("Diplôme"),
                                               std::string("Copie du diplôme le plus élevé"), std::int64_t{1}, now})
                           .first()
                           .integer(0);
        db.exec(kRequiredDoc, {lauriers, yearId, std::string("Pièce d'identité"), nullptr, std::int64_t{0}, now});
        // If this user does not exist, id yields 0 and decided applications get a NULL reviewer.
        auto director = id(db, kUserByEmail, {std::string("directeur@lauriers.test")});
        // "age" is how many days before `now` the application was filed; decided ones are reviewed
        // one day later.
        struct App { const char* first; const char* last; const char* email; const char* npi; const char* level; int years;
                     const char* diploma; const char* subjects; const char* status; const char* reason; int age; };
        const App apps[] = {
            {"Armel", "Quenum", "armel.quenum@exemple.test", "3000000001", "master", 6, "Master en Mathématiques appliquées",
             "Mathématiques, Informatique", "pending", nullptr, 2},
            {"Solange", "Dossa", "solange.dossa@exemple.test", "3000000002", "licence", 3, "Licence d'anglais",
             "Anglais", "pending", nullptr, 4},
            {"Ibrahim", "Sanni", "ibrahim.sanni@exemple.test", "3000000003", "bac+2", 1, "BTS Hôtellerie",
             "Techniques culinaires", "pending", nullptr, 5},
            {"Florent", "Adanlin", "florent.adanlin@exemple.test", "3000000004", "doctorat", 12, "Doctorat de physique",
             "Physique-Chimie", "approved", nullptr, 9},
            {"Grâce", "Tchibozo", "grace.tchibozo@exemple.test", "3000000005", "bac", 0, "Baccalauréat série A1",
             "Français", "rejected", "Le poste demande au moins une licence.", 12},
        };
        int n = 0;
        auto uploads = std::filesystem::path(services.settings.dataDir) / "uploads";
        for (const auto& a : apps) {
            char ref[32];
            // References are numbered 0001 to 0005 in array order and use the same four-character
            // year prefix as contracts.
            std::snprintf(ref, sizeof ref, "CAND-%s-%04d", yearLabel.substr(0, 4).c_str(), ++n);
            bool decided = std::string(a.status) != "pending";
            // Derived per application from n (1 to 5): the phone is a fixed prefix followed by 10
            // + n, so n = 1 appends "11"; the birth month is n; odd n gives "male", even n
            // "female". Only decided applications get a review time and reviewer.
            auto appId = db.query(kApplication,
                                  {lauriers, yearId, std::string(ref), std::string(a.first), std::string(a.last),
                                   std::string(a.email), std::string("22901971200") + std::to_string(10 + n),
                                   std::string(a.npi), std::string("1990-0") + std::to_string(n) + "-15",
                                   std::string(n % 2 ? "male" : "female"), std::string("Porto-Novo"), std::string(a.level),
                                   std::int64_t{a.years}, std::string(a.diploma), std::string(a.subjects),
                                   std::string(a.status), a.reason ? store::Param{std::string(a.reason)} : store::Param{nullptr},
                                   decided ? store::Param{now - (a.age - 1) * 86400} : store::Param{nullptr},
                                   decided && director ? store::Param{director} : store::Param{nullptr}, now - a.age * 86400})
                             .first()
                             .integer(0);
            // Each application gets one CV and one diploma. For each, a PDF is written under a
            // random name in the data directory's uploads folder, recorded in uploads, and linked
            // to its required document.
            for (auto [docId, name] : {std::pair{cv, "CV"}, std::pair{diploma, "Diplôme"}}) {
                auto pdf = demoPdf(std::string(name) + " - " + a.first + " " + a.last);
                auto file = crypto::randomHex(16) + ".pdf";
                // Creating directories that already exist does nothing, so calling this on every
                // pass is harmless.
                std::filesystem::create_directories(uploads);
                std::ofstream(uploads / file, std::ios::binary) << pdf;
                db.exec(kUpload, {file, static_cast<std::int64_t>(pdf.size()), std::string(name) + ".pdf", lauriers, now});
                db.exec(kApplicationDoc, {appId, docId, std::string(name), file, std::string(name) + ".pdf", now});
            }
        }
        // One payroll settings row for the first school and year, followed by one hourly rate per
        // class level from the list below.
        auto payroll = db.query(kPayroll, {lauriers, yearId, now}).first().integer(0);
        for (auto [level, rate] : {std::pair{"CI", 1500}, {"CP", 1500}, {"CE1", 1500}, {"CE2", 1500}, {"CM1", 1500},
                                   {"CM2", 1500}, {"6e", 2500}, {"5e", 2500}, {"4e", 2500}, {"3e", 2500},
                                   {"2nde", 3000}, {"1ere", 3000}, {"Tle", 3500}})
            db.exec(kRate, {payroll, std::string(level), std::int64_t{rate}});
        return true;
    });
    if (done)
        std::cout << "Enseignants de démonstration prêts : " << added << " créneaux" << (skipped ? " (" + std::to_string(skipped) + " ignorés)" : "")
                  << ", 5 candidatures.\n";
}

}  // namespace norbela::staff
