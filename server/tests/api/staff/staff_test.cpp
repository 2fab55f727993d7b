// Teachers, slot conflicts, applications and the public recruitment page, against the real server.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>
#include <tuple>
#include <set>
#include <vector>
#include <sstream>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// Reads the director dashboard's availableSchools and returns the id of the first school whose
// name matches exactly. It returns an empty string when no name matches, so a caller that does not
// check gets URLs with an empty segment.
std::string idOfSchool(const std::string& token, const std::string& name) {
    auto d = get("/api/dashboard/director", token).json();
    for (auto& s : d.at("availableSchools").as_array())
        if (s.at("name").as_string() == name) return std::string(s.at("id").as_string());
    return {};
}

// Shorthand for the string payload of a JSON value. boost::json's as_string throws if the value is
// not a string, so a missing or null field ends the test with an exception rather than yielding an
// empty string.
std::string str(const bj::value& v) { return std::string(v.as_string()); }

// Snapshots the paths currently in the server's outbox directory, or an empty set if the directory
// does not exist yet. Tests take a snapshot before an action and diff against it afterwards, so
// mails written by earlier tests are ignored.
std::set<std::string> outboxFiles() {
    std::set<std::string> out;
    auto dir = std::filesystem::path(server().dataDir()) / "outbox";
    if (std::filesystem::exists(dir))
        for (auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().string());
    return out;
}
// Returns a whole file's contents as one string; a file that cannot be opened yields an empty
// string.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Per-test context: signs the demo director in once and resolves the ids of the two demo schools
// by name. Every later request in a test reuses this token and these ids.
struct Fixture {
    std::string director, lauriers, horizon;
    Fixture() {
        director = login("directeur@lauriers.test").token;
        lauriers = idOfSchool(director, "Complexe Scolaire Les Lauriers");
        horizon = idOfSchool(director, "Collège Horizon");
    }
    // A class of the school by its full name.
    std::string classroom(const std::string& school, const std::string& prefix) {
        auto list = get("/api/schools/" + school + "/classrooms", director).json();
        for (auto& c : list.at("items").as_array())
            if (str(c.at("fullName")).rfind(prefix, 0) == 0) return str(c.at("id"));
        ADD_FAILURE() << "no class " << prefix;
        return {};
    }
    // Unlike classroom, the group name must match exactly; a miss is reported the same way and
    // yields an empty id.
    std::string group(const std::string& classroomId, const std::string& name) {
        auto list = get("/api/classrooms/" + classroomId + "/groups", director).json();
        for (auto& g : list.at("items").as_array())
            if (str(g.at("name")) == name) return str(g.at("id"));
        ADD_FAILURE() << "no group " << name;
        return {};
    }
    // Registers a new teacher in the school; answers his membership id.
    std::string newTeacher(const std::string& school, const std::string& first, const std::string& last,
                           const std::string& npi, const char* contract = nullptr) {
        bj::object body{{"firstname", first}, {"lastname", last}, {"email", npi + "@exemple.test"},
                        {"phone", "01" + npi.substr(2)}, {"npi", npi}, {"educationLevel", "licence"},
                        {"diploma", "Licence"}, {"subjects", "Mathématiques"}, {"yearsOfExperience", 2}};
        // Only set when given, so a null contract sends no contractType key at all.
        if (contract) body["contractType"] = contract;
        auto r = send("POST", "/api/schools/" + school + "/register-teacher", director, json(body));
        EXPECT_EQ(r.status, 201) << r.body;
        return str(r.json().at("teacher").at("id"));
    }
};

// The mails written to the outbox since `before` for `address`, waiting a little for them.
std::vector<std::string> mailsTo(const std::set<std::string>& before, const std::string& address) {
    // Polls every 20 ms for up to 3 seconds, rebuilding the list from scratch on each round. It
    // returns on the first round that finds any matching mail, so a mail written just after that
    // round is not counted. Tests asserting exactly one mail depend on this.
    std::vector<std::string> out;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);;
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        out.clear();
        // A file counts only if it is new since the snapshot and contains a "To: " header for the
        // address; a matching file is read twice.
        for (auto& file : outboxFiles())
            if (!before.count(file) && readFile(file).find("To: " + address) != std::string::npos)
                out.push_back(readFile(file));
        if (!out.empty() || std::chrono::steady_clock::now() >= deadline) return out;
    }
}

// Extracts the token segment of a password-reset link, letters, digits, '_' and '-', from a mail.
// It returns an empty string when the mail has no such link, and one test uses that to prove a
// notice carries no link.
std::string linkToken(const std::string& mail) {
    static const std::regex link(R"(/reinitialiser-mot-de-passe/([A-Za-z0-9_-]+))");
    std::smatch m;
    return std::regex_search(mail, m, link) ? m[1].str() : std::string();
}

// Exact-name lookup in the course list visible to the token; an empty string means no such course.
std::string courseId(const std::string& token, const std::string& name) {
    auto list = get("/api/courses", token).json();
    for (auto& c : list.at("items").as_array())
        if (str(c.at("name")) == name) return str(c.at("id"));
    return {};
}

}  // namespace

// Cases run in table order on one day and each result depends on the slots accepted before it. For
// example, the first case books 08:00–10:00 in CM1, so 09:00–11:00 collides while 10:00–11:00 is
// accepted: a slot may start exactly where another ends.
TEST(Assignments, SlotConflictsFollowTeachersClassesAndSubGroups) {
    Fixture f;
    // Only this teacher gets a contract type, and the hourly-rate checks at the end rely on that
    // difference.
    auto t1 = f.newTeacher(f.lauriers, "Tanguy", "Un", "4100000001", "vacataire");
    auto t2 = f.newTeacher(f.lauriers, "Théo", "Deux", "4100000002");
    auto t3 = f.newTeacher(f.lauriers, "Tina", "Trois", "4100000003");
    auto cm1 = f.classroom(f.lauriers, "CM1"), cm2 = f.classroom(f.lauriers, "CM2");
    auto ce1 = f.classroom(f.lauriers, "CE1"), ce2 = f.classroom(f.lauriers, "CE2");
    auto hr = f.classroom(f.lauriers, "Terminale HR");
    auto cuisine = f.group(hr, "Groupe Cuisine"), service = f.group(hr, "Groupe Service");
    auto maths = courseId(f.director, "Mathématiques");
    ASSERT_FALSE(maths.empty());

    struct Case {
        const char* what;
        std::string teacher, classroom, group;
        std::vector<std::string> joint;
        const char* start;
        const char* end;
        int status;
        const char* messagePart;
    };
    // Sunday (7) holds no demo slot, so the table starts from an empty day.
    const std::vector<Case> cases{
        {"first slot", t1, cm1, "", {}, "08:00", "10:00", 201, ""},
        {"class overlap", t2, cm1, "", {}, "09:00", "11:00", 409, "la classe"},
        {"touching the class slot", t2, cm1, "", {}, "10:00", "11:00", 201, ""},
        {"teacher double-booked", t1, cm2, "", {}, "09:30", "10:30", 409, "Tanguy Un enseigne déjà"},
        {"touching the teacher slot", t1, cm2, "", {}, "07:00", "08:00", 201, ""},
        {"sub-group slot", t2, hr, cuisine, {}, "13:00", "15:00", 201, ""},
        {"other sub-group at the same time", t3, hr, service, {}, "13:00", "15:00", 201, ""},
        {"same sub-group overlap", t1, hr, cuisine, {}, "14:00", "16:00", 409, "le groupe Groupe Cuisine"},
        {"whole class over a sub-group", t1, hr, "", {}, "14:30", "15:30", 409, "Conflit d'horaire"},
        {"joint course", t3, cm2, "", {ce2}, "10:00", "12:00", 201, ""},
        {"guest class of a joint course is busy", t1, ce2, "", {}, "11:00", "12:00", 409, "la classe"},
        {"joint course on a busy class", t3, ce1, "", {cm1}, "08:30", "09:00", 409, "la classe"},
        {"teacher busy through a joint course", t3, ce1, "", {}, "11:30", "12:30", 409, "Tina Trois enseigne déjà"},
        {"end before start", t1, ce1, "", {}, "12:00", "11:00", 422, "après l'heure de début"},
        {"hour out of range", t1, ce1, "", {}, "24:00", "25:00", 422, "Heure de début invalide"},
    };
    // Receives the id of the slot created by the "joint course" case, which is found by comparing
    // the case description.
    std::string jointMain;
    for (const auto& c : cases) {
        // Every request sends the same hourly rate; whether it is kept depends on the teacher,
        // which is checked after the loop.
        bj::object body{{"membershipId", c.teacher}, {"classroomId", c.classroom}, {"courseId", maths},
                        {"dayOfWeek", 7},           {"startTime", c.start},      {"endTime", c.end},
                        {"hourlyRate", "3000"}};
        if (!c.group.empty()) body["groupId"] = c.group;
        if (!c.joint.empty()) body["jointClassroomIds"] = bj::array(c.joint.begin(), c.joint.end());
        auto r = send("POST", "/api/schools/" + f.lauriers + "/teacher-assignments", f.director, json(body));
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        // Refusals are also matched on a fragment of their message. This tells apart a class
        // conflict, a teacher conflict, a group conflict and a time validation error that would
        // share a status.
        if (c.status != 201) EXPECT_NE(r.message().find(c.messagePart), std::string::npos) << c.what << ": " << r.message();
        if (std::string(c.what) == "joint course") jointMain = str(r.json().at("item").at("id"));
    }

    // The guest class shows the joint course with the main class; the teacher sees it as main slot.
    auto guest = get("/api/classrooms/" + ce2 + "/timetables", f.director).json();
    std::string guestSlot;
    for (auto& s : guest.at("items").as_array())
        if (s.at("dayOfWeek") == 7) {
            guestSlot = str(s.at("id"));
            // The guest slot points back to its main class, CM2, in jointWith and is flagged as a
            // guest.
            EXPECT_NE(str(s.at("jointWith").at(0).at("fullName")).find("CM2"), std::string::npos);
            EXPECT_EQ(s.at("joint").at("isGuest"), true);
        }
    ASSERT_FALSE(guestSlot.empty());
    // The same course seen from the teacher's side is the main slot: not a guest, labelled with
    // the day name for 7, and starting at the booked hour.
    auto mine = get("/api/memberships/" + t3 + "/timetables", f.director).json();
    bool sawMain = false;
    for (auto& s : mine.at("items").as_array())
        if (str(s.at("id")) == jointMain) {
            sawMain = true;
            EXPECT_EQ(s.at("joint").at("isGuest"), false);
            EXPECT_EQ(s.at("dayOfWeekLabel"), "Dimanche");
            EXPECT_EQ(s.at("startTime"), "10:00");
        }
    EXPECT_TRUE(sawMain);
    // Only an hourly teacher's slot carries a rate.
    auto hourly = get("/api/memberships/" + t1 + "/timetables", f.director).json();
    for (auto& s : hourly.at("items").as_array()) EXPECT_EQ(s.at("hourlyRate"), "3000");
    for (auto& s : mine.at("items").as_array()) EXPECT_TRUE(s.at("hourlyRate").is_null());

    // Deleting the guest slot keeps the main; deleting the main removes the course everywhere.
    EXPECT_EQ(send("DELETE", "/api/timetables/" + guestSlot, f.director, "").status, 200);
    EXPECT_EQ(send("DELETE", "/api/timetables/" + guestSlot, f.director, "").status, 404);
    // Stays false unless the main slot is still listed for CM2 with a null jointWith. That means
    // removing the guest both keeps the main slot and detaches it from the removed class.
    bool mainLeft = false;
    auto cm2Week = get("/api/classrooms/" + cm2 + "/timetables", f.director).json();
    for (auto& s : cm2Week.at("items").as_array())
        if (str(s.at("id")) == jointMain) mainLeft = s.at("jointWith").is_null();
    EXPECT_TRUE(mainLeft);
    // Deleting the main slot removes it from the teacher's timetable too.
    EXPECT_EQ(send("DELETE", "/api/timetables/" + jointMain, f.director, "").status, 200);
    auto after = get("/api/memberships/" + t3 + "/timetables", f.director).json();
    for (auto& s : after.at("items").as_array())
        EXPECT_NE(str(s.at("id")), jointMain);
    // The freed hours can be taken again.
    bj::object again{{"membershipId", t1}, {"classroomId", ce2}, {"courseId", maths}, {"dayOfWeek", 7},
                     {"startTime", "11:00"}, {"endTime", "12:00"}};
    EXPECT_EQ(send("POST", "/api/schools/" + f.lauriers + "/teacher-assignments", f.director, json(again)).status, 201);
}

// The first request pairs an email of one existing account with the NPI of a different one, and
// expects a 409 naming the two accounts.
TEST(Teachers, RegisterRefusesAnNpiAndAnEmailOfDifferentUsers) {
    Fixture f;
    bj::object body{{"firstname", "Clarisse"}, {"lastname", "Dossou"}, {"email", "secretaire@lauriers.test"},
                    {"phone", "0197000000"}, {"npi", "1000000004"}, {"educationLevel", "licence"},
                    {"diploma", "Licence"}, {"subjects", "Français"}, {"yearsOfExperience", 3}};
    auto r = send("POST", "/api/schools/" + f.lauriers + "/register-teacher", f.director, json(body));
    EXPECT_EQ(r.status, 409);
    EXPECT_NE(r.message().find("deux comptes différents"), std::string::npos) << r.message();

    // A new person: an account without password and a mailed link to choose one.
    auto before = outboxFiles();
    // Fresh email and NPI make the server create a new user. The body also carries a permanent
    // contract with a salary and a list of paid months.
    body["email"] = "nouvel.enseignant@exemple.test";
    body["npi"] = "4200000001";
    body["contractType"] = "permanent";
    body["salary"] = 150000;
    body["paidMonths"] = bj::array{10, 11, 10};
    auto created = send("POST", "/api/schools/" + f.lauriers + "/register-teacher", f.director, json(body));
    ASSERT_EQ(created.status, 201) << created.body;
    auto answer = created.json();
    EXPECT_EQ(answer.at("isNewUser"), true);
    // The phone sent as 0197000000 comes back as 2290197000000, with the prefix added by the
    // server.
    EXPECT_EQ(answer.at("teacher").at("phone"), "2290197000000");
    EXPECT_EQ(answer.at("teacher").at("contractType"), "permanent");
    std::string mail;
    // Inline form of the outbox polling, same 3 s budget and 20 ms step, but it matches the
    // address anywhere in the file rather than in a "To: " header.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
         mail.empty() && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        for (auto& file : outboxFiles())
            if (!before.count(file) && readFile(file).find("nouvel.enseignant@exemple.test") != std::string::npos)
                mail = readFile(file);
    EXPECT_NE(mail.find("/reinitialiser-mot-de-passe/"), std::string::npos) << mail;
    // The mail must carry a reset link and must not contain the NPI, so the NPI is not handed out
    // as an initial password.
    EXPECT_EQ(mail.find("4200000001"), std::string::npos) << "the NPI must not serve as a password";
    // The account has no usable password.
    auto signIn = server().call("POST", "/api/login", json(bj::object{{"username", "4200000001"}, {"password", "4200000001"}}),
                                {{"Content-Type", "application/json"}});
    EXPECT_NE(signIn.status, 200);
    // Registered twice in the same year: refused.
    EXPECT_EQ(send("POST", "/api/schools/" + f.lauriers + "/register-teacher", f.director, json(body)).status, 409);
    // The same person joins another school as an existing user.
    auto other = send("POST", "/api/schools/" + f.horizon + "/register-teacher", f.director, json(body));
    EXPECT_EQ(other.status, 201);
    EXPECT_EQ(other.json().at("isNewUser"), false);
}

TEST(Teachers, OnlyAFounderOrADirectorChangesTheIfu) {
    Fixture f;
    // The principal may save identity fields, but adding an IFU is refused with 403 and a fixed
    // message; the director's identical request succeeds.
    auto id = f.newTeacher(f.lauriers, "Irène", "Fiscale", "4300000001");
    auto principal = login("principal@lauriers.test").token;
    bj::object identity{{"firstname", "Irène"}, {"lastname", "Fiscale"}, {"email", "4300000001@exemple.test"},
                        {"phone", "2290100000001"}};
    EXPECT_EQ(send("PUT", "/api/teachers/" + id, principal, json(identity)).status, 200);
    auto withIfu = identity;
    withIfu["ifu"] = "1234567890123";
    withIfu["ifuIsCommercial"] = false;
    auto refused = send("PUT", "/api/teachers/" + id, principal, json(withIfu));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.message(), "Seul un fondateur ou un directeur peut modifier l'IFU.");
    auto accepted = send("PUT", "/api/teachers/" + id, f.director, json(withIfu));
    ASSERT_EQ(accepted.status, 200) << accepted.body;
    EXPECT_EQ(accepted.json().at("teacher").at("ifu"), "1234567890123");
    EXPECT_EQ(accepted.json().at("teacher").at("ifuIsCommercial"), false);
    // Sending the stored IFU unchanged is not a change.
    EXPECT_EQ(send("PUT", "/api/teachers/" + id, principal, json(withIfu)).status, 200);
    // A 5-character IFU is refused with 422 where the 13-character one was accepted.
    withIfu["ifu"] = "12345";
    EXPECT_EQ(send("PUT", "/api/teachers/" + id, f.director, json(withIfu)).status, 422);
}


// The takeover chain: find an account's e-mail from its NPI, attach the account as a teacher, change
// its sign-in e-mail, receive its password link. The school sees a masked e-mail, the owner is told,
// and the e-mail of an account the school does not hold alone (or whose owner chose a password) stays.
TEST(Teachers, SchoolStaffNeverTakeOverAnAccountThroughTheTeacherEdit) {
    // The flow checks, in order, the user search, attaching an existing account, the locked-email
    // cases, the forgot-password probe and finally a never-activated account whose address may be
    // corrected.
    Fixture f;
    auto secretary = login("secretaire@lauriers.test").token;
    auto school = f.lauriers;

    // The search answers the identifier typed and masks the other one; no phone.
    auto byNpi = get("/api/users/search?identifier=1000000001", secretary);
    ASSERT_EQ(byNpi.status, 200) << byNpi.body;
    auto admin = byNpi.json().at("user");
    EXPECT_EQ(admin.at("email"), "a***@n***.test");
    EXPECT_EQ(admin.at("npi"), "1000000001");
    EXPECT_TRUE(admin.at("phone").is_null());
    EXPECT_EQ(byNpi.body.find("admin@norbela"), std::string::npos) << byNpi.body;
    // Searching by email, typed here with different capitals, returns the email in lower case and
    // masks the NPI, keeping its first two and last two digits of ten.
    auto byEmail = get("/api/users/search?identifier=Admin@Norbela.test", secretary).json().at("user");
    EXPECT_EQ(byEmail.at("npi"), "10******01");
    EXPECT_EQ(byEmail.at("email"), "admin@norbela.test");

    // Attaching the account (as the wizard does: the NPI typed, no e-mail) mails its owner.
    auto before = outboxFiles();
    // Only the NPI identifies the account, as the wizard sends it. The answer marks the existing
    // user and an email the school cannot edit.
    bj::object attach{{"firstname", "Awa"}, {"lastname", "Administratrice"}, {"npi", "1000000001"},
                      {"educationLevel", "master"}, {"diploma", "-"}, {"subjects", "-"}, {"yearsOfExperience", 0}};
    auto attached = send("POST", "/api/schools/" + school + "/register-teacher", secretary, json(attach));
    ASSERT_EQ(attached.status, 201) << attached.body;
    EXPECT_EQ(attached.json().at("isNewUser"), false);
    EXPECT_EQ(attached.json().at("teacher").at("emailEditable"), false);
    // Exactly one mail goes to the attached account's owner. It must contain a given name, and
    // linkToken must find no reset link in it.
    auto notice = mailsTo(before, "admin@norbela.test");
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_NE(notice[0].find("Estelle Gbaguidi"), std::string::npos) << notice[0];
    EXPECT_EQ(linkToken(notice[0]), "") << "the notice carries no password link";

    // Accounts the school does not hold alone keep their e-mail, whoever of the staff asks.
    auto parentNpi = "4600000001";
    // A student registration carrying this NPI and parent details; the account behind this NPI is
    // the one labelled "a parent" below.
    auto registration = send("POST", "/api/schools/" + school + "/registrations", secretary,
                             json(bj::object{{"classroomId", f.classroom(school, "CM1")}, {"lastname", "Parenté"},
                                             {"firstname", "Élève"}, {"birthAt", "2016-04-02"}, {"birthIn", "Cotonou"},
                                             {"npiNumber", parentNpi}, {"parentLastname", "Parenté"},
                                             {"parentFirstname", "Mère"}, {"parentPhone", "0196000001"},
                                             {"parentEmail", "mere.parente@exemple.test"}, {"parentHasSmartphone", true}}));
    ASSERT_EQ(registration.status, 201) << registration.body;
    // The same person is registered first at the other school and then at this one, so the
    // membership here belongs to an account shared by two schools.
    f.newTeacher(f.horizon, "Double", "Ecole", "4600000002");
    auto twoSchools = f.newTeacher(school, "Double", "Ecole", "4600000002");
    // Attaches an account by NPI alone and returns its membership id. On 409 the account is
    // already a teacher here, and the id is taken from the first item of a teachers search by that
    // NPI. If that search is empty, execution falls through to the 201 expectation.
    auto idOf = [&](const std::string& npi) {
        bj::object body{{"firstname", "X"}, {"lastname", "Y"}, {"npi", npi}, {"educationLevel", "bac"},
                        {"diploma", "-"}, {"subjects", "-"}, {"yearsOfExperience", 0}};
        auto r = send("POST", "/api/schools/" + school + "/register-teacher", secretary, json(body));
        if (r.status == 409) {  // already attached: find him in the list
            auto list = get("/api/schools/" + school + "/teachers?search=" + npi, secretary).json();
            for (auto& t : list.at("items").as_array()) return str(t.at("id"));
        }
        EXPECT_EQ(r.status, 201) << npi << ": " << r.body;
        return str(r.json().at("teacher").at("id"));
    };
    struct Locked {
        const char* what;
        std::string id;
    };
    // Each entry is an account whose email the school must not change: the one attached above,
    // three demo or registered accounts found by NPI, and the two-school teacher.
    const std::vector<Locked> locked{
        {"an administrator", str(attached.json().at("teacher").at("id"))},
        {"the director of another school", idOf("1000000012")},
        {"a parent", idOf(parentNpi)},
        {"a teacher who chose his password", idOf("1000000011")},
        {"a new teacher of two schools", twoSchools},
    };
    const std::string lockedMessage =
        "L'adresse e-mail de ce compte ne peut être modifiée que par son titulaire, depuis son profil : le compte "
        "est déjà activé ou utilisé ailleurs sur Norbela.";
    // For each locked account the list shows the email as not editable, and both the secretary and
    // the director get 403 with the exact message above. Re-sending the current email is still
    // accepted.
    for (const auto& c : locked) {
        auto list = get("/api/schools/" + school + "/teachers", secretary).json();
        for (auto& t : list.at("items").as_array())
            if (str(t.at("id")) == c.id) EXPECT_EQ(t.at("emailEditable"), false) << c.what;
        for (const auto& who : {secretary, f.director}) {
            auto r = send("PUT", "/api/teachers/" + c.id, who, json(bj::object{{"email", "pirate@exemple.test"}}));
            EXPECT_EQ(r.status, 403) << c.what << ": " << r.body;
            EXPECT_EQ(r.message(), lockedMessage) << c.what;
        }
        // The e-mail sent unchanged (as the edit dialog does) is not a change.
        auto current = get("/api/schools/" + school + "/teachers", secretary).json();
        for (auto& t : current.at("items").as_array())
            if (str(t.at("id")) == c.id)
                EXPECT_EQ(send("PUT", "/api/teachers/" + c.id, secretary,
                               json(bj::object{{"email", t.at("email")}})).status, 200)
                    << c.what;
    }
    before = outboxFiles();
    // The forgot-password request answers 200 and no mail reaches the address used in the
    // attempts. This shows no account took that address, and the attached administrator can still
    // sign in.
    EXPECT_EQ(server().call("POST", "/api/password/forgot", json(bj::object{{"identifier", "pirate@exemple.test"}})).status, 200);
    EXPECT_TRUE(mailsTo(before, "pirate@exemple.test").empty());
    EXPECT_NO_THROW(login("admin@norbela.test"));

    // A new account the school holds alone and that was never activated: a mistyped address is
    // corrected, the link sent to it stops working and a new one goes to the right address.
    before = outboxFiles();
    // The email is misspelled on purpose. Created by the school and never activated, the account's
    // email stays editable.
    bj::object typo{{"firstname", "Rosine"}, {"lastname", "Coquille"}, {"email", "rosine.coquile@exemple.test"},
                    {"phone", "0196000003"}, {"npi", "4600000003"}, {"educationLevel", "licence"},
                    {"diploma", "Licence"}, {"subjects", "Anglais"}, {"yearsOfExperience", 1}};
    auto created = send("POST", "/api/schools/" + school + "/register-teacher", secretary, json(typo));
    ASSERT_EQ(created.status, 201) << created.body;
    EXPECT_EQ(created.json().at("teacher").at("emailEditable"), true);
    auto id = str(created.json().at("teacher").at("id"));
    auto firstLink = mailsTo(before, "rosine.coquile@exemple.test");
    ASSERT_EQ(firstLink.size(), 1u);
    before = outboxFiles();
    // The corrected address is sent with capitals and stored in lower case. A new link goes to it.
    auto corrected = send("PUT", "/api/teachers/" + id, secretary, json(bj::object{{"email", "Rosine.Coquille@exemple.test"}}));
    ASSERT_EQ(corrected.status, 200) << corrected.body;
    EXPECT_EQ(corrected.json().at("teacher").at("email"), "rosine.coquille@exemple.test");
    auto secondLink = mailsTo(before, "rosine.coquille@exemple.test");
    ASSERT_EQ(secondLink.size(), 1u);
    auto reset = [](const std::string& token) {
        return server().call("POST", "/api/password/reset", json(bj::object{{"token", token}, {"password", "Rosine-2026!"}}));
    };
    // After the correction the first link is rejected with 400 and only the second resets the
    // password; both are tried with the same new password.
    EXPECT_EQ(reset(linkToken(firstLink[0])).status, 400);
    ASSERT_EQ(reset(linkToken(secondLink[0])).status, 200);
    // Once she has chosen her password, the address is hers alone.
    auto locked2 = send("PUT", "/api/teachers/" + id, secretary, json(bj::object{{"email", "autre@exemple.test"}}));
    EXPECT_EQ(locked2.status, 403);
    EXPECT_NO_THROW(login("rosine.coquille@exemple.test", "Rosine-2026!"));
}


TEST(Teachers, TypedSubjectsThatNameCoursesBecomeTheTeachersCourses) {
    Fixture f;
    bj::object body{{"firstname", "Sidonie"}, {"lastname", "Matières"}, {"email", "4700000001@exemple.test"},
                    {"phone", "0147000001"}, {"npi", "4700000001"}, {"educationLevel", "master"},
                    {"diploma", "Master"}, {"subjects", "mathématiques, Physique chimie ; Cuisine créole / MATHEMATIQUES"},
                    {"yearsOfExperience", 5}};
    // The subjects text is split on ",", ";" and "/". This example yields Mathématiques and
    // Physique-Chimie as courses, with the second Mathématiques spelling adding nothing. The one
    // piece naming no course, "Cuisine créole", is returned in unknownSubjects.
    auto r = send("POST", "/api/schools/" + f.lauriers + "/register-teacher", f.director, json(body));
    ASSERT_EQ(r.status, 201) << r.body;
    // Collects the course names of a teacher object in the order the server lists them.
    auto names = [](const bj::value& teacher) {
        std::vector<std::string> out;
        for (auto& c : teacher.at("courses").as_array()) out.push_back(str(c.at("name")));
        return out;
    };
    EXPECT_EQ(names(r.json().at("teacher")), (std::vector<std::string>{"Mathématiques", "Physique-Chimie"}));
    EXPECT_EQ(r.json().at("unknownSubjects"), (bj::array{"Cuisine créole"}));
    // The list shows them at once.
    auto list = get("/api/schools/" + f.lauriers + "/teachers?search=4700000001", f.director).json();
    ASSERT_EQ(list.at("items").as_array().size(), 1u);
    EXPECT_EQ(names(list.at("items").at(0)), (std::vector<std::string>{"Mathématiques", "Physique-Chimie"}));
    // Another school adding the same person from his profile's subjects gets the same courses.
    bj::object existing{{"firstname", "Sidonie"}, {"lastname", "Matières"}, {"npi", "4700000001"},
                        {"educationLevel", "master"}, {"diploma", "Master"}, {"subjects", "EPS"}, {"yearsOfExperience", 5}};
    // The existing account is added to the other school with only "EPS" typed as subjects, and its
    // courses there are EPS alone.
    auto other = send("POST", "/api/schools/" + f.horizon + "/register-teacher", f.director, json(existing));
    ASSERT_EQ(other.status, 201) << other.body;
    EXPECT_EQ(names(other.json().at("teacher")), (std::vector<std::string>{"EPS"}));
}


// The teacher's figures (profile and dashboard) follow his live slots of the year in progress.
TEST(Teachers, TheTeachersWeekGivesHisClassesCoursesAndHours) {
    // The test compares the dashboard statistics with figures recomputed from the teacher's own
    // timetable, before and after adding one slot.
    Fixture f;
    auto serge = login("enseignant@lauriers.test").token;
    // Re-fetched on every call so each comparison reads the server's current statistics.
    auto figures = [&] { return get("/api/dashboard/teacher", serge).json().at("statistics"); };
    auto own = str(get("/api/dashboard/teacher", serge).json().at("membership").at("id"));
    // Expected from his timetable (a joint course's guest classes come as slots of their own): classes,
    // courses, minutes of the slots that are not guests.
    auto expected = [&] {
        std::set<std::string> classes, courses;
        long minutes = 0;
        auto week = get("/api/memberships/" + own + "/timetables", serge).json();
        for (auto& slot : week.at("items").as_array()) {
            classes.insert(str(slot.at("classroom").at("id")));
            courses.insert(str(slot.at("course").at("id")));
            if (slot.at("jointWith").is_array())
                for (auto& j : slot.at("jointWith").as_array()) classes.insert(str(j.at("id")));
            // Converts "HH:MM" to minutes from its first two and last two characters; for example
            // "19:30" gives 19*60 + 30 = 1170.
            auto at = [&](const char* k) {
                auto t = str(slot.at(k));
                return std::stol(t.substr(0, 2)) * 60 + std::stol(t.substr(3, 2));
            };
            // A slot without a joint object counts as not a guest.
            bool guest = slot.at("joint").is_object() && slot.at("joint").at("isGuest") == true;
            if (!guest) minutes += at("endTime") - at("startTime");  // a joint course is taught once
        }
        return std::tuple{classes.size(), courses.size(), minutes};
    };
    auto [classes, courses, minutes] = expected();
    ASSERT_GT(minutes, 0) << "the demo gives him a week";
    auto before = figures();
    EXPECT_EQ(before.at("classroomCount"), classes);
    EXPECT_EQ(before.at("courseCount"), courses);
    // Whole hours as an integer, else hours to two decimals (the demo's slot under way may end at 23:59).
    EXPECT_NEAR(before.at("totalWeeklyHours").to_number<double>(), minutes / 60.0, 0.005);
    EXPECT_EQ(before.at("totalWeeklyHours").is_int64(), minutes % 60 == 0);

    // Half an hour more, in a joint course of two classes he did not teach, in a new course.
    auto cm1 = f.classroom(f.lauriers, "CM1"), ce1 = f.classroom(f.lauriers, "CE1");
    // A 30-minute joint slot for CM1 and CE1 in another course. The totals must grow by exactly 30
    // minutes, not 60, since the guest side is not counted.
    bj::object slot{{"membershipId", own}, {"classroomId", cm1}, {"jointClassroomIds", bj::array{ce1}},
                    {"courseId", courseId(f.director, "Techniques culinaires")}, {"dayOfWeek", 7},
                    {"startTime", "19:00"}, {"endTime", "19:30"}};
    auto added = send("POST", "/api/schools/" + f.lauriers + "/teacher-assignments", f.director, json(slot));
    ASSERT_EQ(added.status, 201) << added.body;
    auto [classes2, courses2, minutes2] = expected();
    auto after = figures();
    EXPECT_EQ(after.at("classroomCount"), classes2);
    EXPECT_EQ(after.at("courseCount"), courses2);
    EXPECT_EQ(minutes2, minutes + 30);
    EXPECT_NEAR(after.at("totalWeeklyHours").to_number<double>(), minutes2 / 60.0, 0.005);
    // Deleting the added slot must bring the total back to the value read before it was added.
    EXPECT_EQ(send("DELETE", "/api/timetables/" + str(added.json().at("item").at("id")), f.director, "").status, 200);
    EXPECT_EQ(figures().at("totalWeeklyHours"), before.at("totalWeeklyHours"));
}

namespace {
// A multipart form as a browser sends it.
struct Form {
    // A fixed boundary string; the parts added never contain it, so the server can split the body
    // on it.
    std::string boundary = "----norbelaFormBoundary7MA4YWxk";
    std::string body;
    void field(const std::string& name, const std::string& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }
    // Every file part is declared as application/pdf whatever its bytes. This lets the recruitment
    // tests show that the content itself decides whether a file is accepted.
    void file(const std::string& name, const std::string& filename, const std::string& data) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + filename +
                "\"\r\nContent-Type: application/pdf\r\n\r\n" + data + "\r\n";
    }
    // Appends the closing boundary only to the copy sent, so the form's body is left unchanged.
    Reply post(const std::string& school) {
        return server().call("POST", "/recrutement/" + school, body + "--" + boundary + "--\r\n",
                             {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    }
};

// A candidate form with fixed answers. The last name contains markup so tests can check escaping.
// Email and phone are derived from the NPI, as in newTeacher, and every value is sent as text,
// including the years of experience.
Form candidate(const std::string& npi) {
    Form f;
    for (auto [k, v] : std::vector<std::pair<std::string, std::string>>{
             {"firstname", "Candide"}, {"lastname", "<b>Voltaire</b>"}, {"email", npi + "@candidat.test"},
             {"phone", "01" + npi.substr(2)}, {"npi", npi}, {"educationLevel", "master"}, {"diploma", "Master"},
             {"subjects", "Philosophie"}, {"yearsOfExperience", "4"}})
        f.field(k, v);
    return f;
}
}  // namespace

TEST(Recruitment, ThePublicFormFollowsTheSettingsAndApplicationsArrive) {
    Fixture f;
    // The Horizon director opens a school that has no recruitment settings for the current year,
    // which the null settings assert.
    auto horizonDirector = login("enseignant.directeur@horizon.test").token;
    auto settings = get("/api/schools/" + f.horizon + "/teacher-recruitment-settings", horizonDirector).json();
    ASSERT_TRUE(settings.at("settings").is_null());
    auto yearId = str(settings.at("year").at("id"));
    // Closed: the window ended yesterday.
    auto created = send("POST", "/api/schools/" + f.horizon + "/teacher-recruitment-settings", horizonDirector,
                        json(bj::object{{"yearId", yearId}, {"recruitmentEnabled", true},
                                        {"recruitmentStartAt", "2020-01-01T08:00"}, {"recruitmentEndAt", "2020-02-01T18:00"},
                                        {"maxApplications", nullptr}, {"welcomeMessage", "<script>alert(1)</script>"}}));
    ASSERT_EQ(created.status, 201) << created.body;
    auto settingsId = str(created.json().at("settings").at("id"));
    auto page = server().call("GET", "/recrutement/" + f.horizon);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("terminée"), std::string::npos);
    EXPECT_EQ(candidate("5100000001").post(f.horizon).status, 403);
    // A window start after its end is refused.
    EXPECT_EQ(send("PATCH", "/api/teacher-recruitment-settings/" + settingsId, horizonDirector,
                   json(bj::object{{"recruitmentStartAt", "2031-01-01T08:00"}, {"recruitmentEndAt", "2030-01-01T08:00"}}))
                  .status, 422);
    // Open, with one required document.
    ASSERT_EQ(send("PATCH", "/api/teacher-recruitment-settings/" + settingsId, horizonDirector,
                   json(bj::object{{"recruitmentStartAt", nullptr}, {"recruitmentEndAt", "2099-12-31T23:59"}})).status, 200);
    // The document name is sent with surrounding spaces and appears later as "CV" in both the
    // error message and the application detail.
    auto doc = send("POST", "/api/schools/" + f.horizon + "/teacher-required-documents", horizonDirector,
                    json(bj::object{{"yearId", yearId}, {"name", "  CV  "}, {"description", nullptr}, {"isRequired", true}}));
    ASSERT_EQ(doc.status, 201) << doc.body;
    auto docId = str(doc.json().at("document").at("id"));
    page = server().call("GET", "/recrutement/" + f.horizon);
    // The public page offers one file input per required document, named "document_" followed by
    // its id.
    EXPECT_NE(page.body.find("name=\"document_" + docId + "\""), std::string::npos);
    EXPECT_EQ(page.body.find("<script>"), std::string::npos) << "the welcome message must be escaped";
    EXPECT_NE(page.body.find("&lt;script&gt;"), std::string::npos);

    // No file is attached, so the submission is refused with the document's message. The
    // re-rendered form returns the typed last name escaped.
    auto missing = candidate("5100000002").post(f.horizon);
    EXPECT_EQ(missing.status, 422);
    EXPECT_NE(missing.body.find("Le document « CV » est obligatoire."), std::string::npos);
    EXPECT_NE(missing.body.find("&lt;b&gt;Voltaire"), std::string::npos) << "typed values come back escaped";

    // The file is named .pdf and declared as PDF, but its bytes are HTML, and it is refused. The
    // accepted file below begins with the PDF header.
    auto wrongType = candidate("5100000002");
    wrongType.file("document_" + docId, "cv.pdf", "<html>not a pdf</html>");
    EXPECT_EQ(wrongType.post(f.horizon).status, 422);

    auto good = candidate("5100000002");
    good.file("document_" + docId, "cv.pdf", "%PDF-1.4\n%demo\n");
    auto sent = good.post(f.horizon);
    ASSERT_EQ(sent.status, 201) << sent.body;
    // A successful submission shows a reference containing "CAND-".
    EXPECT_NE(sent.body.find("CAND-"), std::string::npos);
    // The same candidate cannot file twice while pending.
    auto twin = candidate("5100000002");
    twin.file("document_" + docId, "cv.pdf", "%PDF-1.4\n%demo\n");
    EXPECT_EQ(twin.post(f.horizon).status, 422);

    auto list = get("/api/schools/" + f.horizon + "/teacher-applications?status=pending&search=candide", horizonDirector).json();
    ASSERT_EQ(list.at("items").as_array().size(), 1u) << json(list);
    EXPECT_EQ(list.at("counts").at("pending"), 1);
    auto appId = str(list.at("items").at(0).at("id"));
    auto detail = get("/api/teacher-applications/" + appId, horizonDirector).json().at("application");
    // The JSON detail keeps the name as typed, markup included; escaping is applied only on the
    // HTML page.
    EXPECT_EQ(detail.at("fullname"), "Candide <b>Voltaire</b>");
    EXPECT_EQ(detail.at("educationLevelLabel"), "Master (BAC+5)");
    EXPECT_EQ(detail.at("documents").at(0).at("requiredDocument").at("name"), "CV");
    auto file = str(detail.at("documents").at(0).at("media").at("filename"));
    EXPECT_EQ(server().call("GET", "/uploads/" + file).status, 200);

    // Approve once; the second approval and a late rejection are refused.
    auto approve = send("POST", "/api/teacher-applications/" + appId + "/approve", horizonDirector,
                        json(bj::object{{"contractType", "vacataire"}}));
    ASSERT_EQ(approve.status, 200) << approve.body;
    EXPECT_EQ(approve.json().at("isNewUser"), true);
    auto again = send("POST", "/api/teacher-applications/" + appId + "/approve", horizonDirector, "{}");
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.message(), "Cette candidature a déjà été traitée.");
    EXPECT_EQ(send("POST", "/api/teacher-applications/" + appId + "/reject", horizonDirector, "{}").status, 409);
    auto teachers = get("/api/schools/" + f.horizon + "/teachers?search=voltaire", horizonDirector).json();
    ASSERT_EQ(teachers.at("items").as_array().size(), 1u);
    EXPECT_EQ(teachers.at("items").at(0).at("contractType"), "vacataire");

    // The maximum closes the form once reached.
    ASSERT_EQ(send("PATCH", "/api/teacher-recruitment-settings/" + settingsId, horizonDirector,
                   json(bj::object{{"maxApplications", 1}})).status, 200);
    auto late = candidate("5100000003");
    late.file("document_" + docId, "cv.pdf", "%PDF-1.4\n%demo\n");
    EXPECT_EQ(late.post(f.horizon).status, 403);
}

TEST(Teachers, ATeacherOfOneSchoolIsInvisibleToAnother) {
    Fixture f;
    // A teacher registered at Lauriers is checked against the Horizon-only account for each route:
    // list, edit, courses and timetable.
    auto id = f.newTeacher(f.lauriers, "Secret", "Lauriers", "4400000001");
    auto horizonOnly = login("enseignant.directeur@horizon.test").token;
    EXPECT_EQ(get("/api/schools/" + f.lauriers + "/teachers", horizonOnly).status, 403);
    EXPECT_EQ(send("PUT", "/api/teachers/" + id, horizonOnly, json(bj::object{{"firstname", "Pirate"}})).status, 403);
    EXPECT_EQ(send("PUT", "/api/teachers/" + id + "/courses", horizonOnly, json(bj::object{{"courseIds", bj::array{}}})).status, 403);
    EXPECT_EQ(get("/api/memberships/" + id + "/timetables", horizonOnly).status, 403);
    auto list = get("/api/schools/" + f.horizon + "/teachers", horizonOnly).json();
    for (auto& t : list.at("items").as_array()) EXPECT_NE(str(t.at("id")), id);
    // Nor can the other school put him in its timetable.
    auto horizonClass = f.classroom(f.horizon, "6");
    bj::object slot{{"membershipId", id}, {"classroomId", horizonClass}, {"courseId", courseId(horizonOnly, "Français")},
                    {"dayOfWeek", 6}, {"startTime", "15:00"}, {"endTime", "16:00"}};
    // Scheduling a membership from another school answers 422 here, not 403.
    EXPECT_EQ(send("POST", "/api/schools/" + f.horizon + "/teacher-assignments", horizonOnly, json(slot)).status, 422);
    // A teacher reads his own slots, not a colleague's.
    auto serge = login("enseignant@lauriers.test").token;
    auto mine = get("/api/dashboard/teacher", serge).json();
    auto own = str(mine.at("membership").at("id"));
    // The teacher can read his own timetable, which the demo fills, but gets 403 for the Lauriers
    // teacher created above.
    auto slots = get("/api/memberships/" + own + "/timetables", serge);
    EXPECT_EQ(slots.status, 200);
    EXPECT_GT(slots.json().at("items").as_array().size(), 0u);
    EXPECT_EQ(get("/api/memberships/" + id + "/timetables", serge).status, 403);
    // The user search is for those who add teachers.
    EXPECT_EQ(get("/api/users/search?identifier=1000000004", serge).status, 403);
    auto found = get("/api/users/search?identifier=1000000004", f.director).json();
    EXPECT_EQ(found.at("found"), true);
    EXPECT_TRUE(found.at("user").as_object().contains("id"));  // the school team adds a found user by id
}

TEST(Settings, PayrollSettingsKeepDecimalsExactly) {
    Fixture f;
    // Builds a settings body with two default rates, one of them 0. The stored list keeps only one
    // entry, so the zero-rate level is not stored.
    auto body = [](bj::value coefficient, bj::value tax, bj::value day) {
        return json(bj::object{{"defaultHourlyRates", bj::array{bj::object{{"level", "6e"}, {"rate", 2500}},
                                                                 bj::object{{"level", "5e"}, {"rate", 0}}}},
                               {"extraSessionCoefficient", coefficient}, {"payrollGenerationDay", day},
                               {"calculationPeriod", "monthly"}, {"taxRate", tax}});
    };
    auto url = "/api/schools/" + f.horizon + "/payroll-settings";
    EXPECT_EQ(send("POST", url, f.director, body(1.1, 0.29, 25)).status, 200);
    auto s = get(url, f.director).json().at("settings");
    // Coefficient 1.1 and tax rate 0.29 must read back as those exact doubles.
    EXPECT_DOUBLE_EQ(s.at("extraSessionCoefficient").to_number<double>(), 1.1);
    EXPECT_DOUBLE_EQ(s.at("taxRate").to_number<double>(), 0.29);
    EXPECT_EQ(s.at("defaultHourlyRates").as_array().size(), 1u);
    // Each call changes one value from the accepted pattern: coefficient 1.55, generation day 29,
    // tax rate 100.001. Each is refused with 422. The accountant's request with accepted values is
    // refused with 403.
    EXPECT_EQ(send("POST", url, f.director, body(1.55, 5, 25)).status, 422);
    EXPECT_EQ(send("POST", url, f.director, body(1.5, 5, 29)).status, 422);
    EXPECT_EQ(send("POST", url, f.director, body(1.5, 100.001, 20)).status, 422);
    EXPECT_EQ(send("POST", url, login("comptable@lauriers.test").token, body(1.5, 5, 20)).status, 403);
}

namespace {
// The open recruitment of Lauriers (demo): a candidate form with its required documents (CV, diploma).
struct LauriersRecruitment {
    std::string school, director, cv, diploma;
    // Relies on the demo's open recruitment at Lauriers having required documents named exactly
    // "CV" and "Diplôme". A missing one is reported, and later forms would then use an empty
    // document id.
    LauriersRecruitment() {
        Fixture f;
        school = f.lauriers;
        director = f.director;
        auto docs = get("/api/schools/" + school + "/teacher-required-documents", director).json();
        for (auto& d : docs.at("items").as_array()) {
            if (d.at("name") == "CV") cv = str(d.at("id"));
            if (d.at("name") == "Diplôme") diploma = str(d.at("id"));
        }
        EXPECT_FALSE(cv.empty() || diploma.empty());
    }
    // Asks for one item but reads view.totalItems, which is the total count of applications
    // whatever the page size. Tests compare it before and after their submissions.
    std::int64_t applications() const {
        auto list = get("/api/schools/" + school + "/teacher-applications?limit=1", director);
        EXPECT_EQ(list.status, 200) << list.body;
        return list.json().at("view").at("totalItems").as_int64();
    }
};

// A valid PDF header padded with 'x' up to n bytes; resize would truncate the header if n were
// below its 9 bytes.
std::string pdfOfSize(std::size_t n) {
    std::string d = "%PDF-1.4\n";
    d.resize(n, 'x');
    return d;
}
}  // namespace

// The public form takes what its route allows (documents of 5 MiB each), not the default 1 MiB of
// the API; its files are served with headers that keep a browser from running them.
TEST(Recruitment, DocumentsUpToTheirLimitAndServedSafely) {
    LauriersRecruitment r;
    auto before = r.applications();
    // Each case submits a CV of a given size together with a valid diploma.
    struct Case {
        const char* what;
        std::string cv;
        int status;
        const char* says;
    };
    // An empty file counts as a missing document. (5 << 20) + 1 = 5,242,881 bytes is one byte over
    // the limit, while 2,000,000 bytes is well under it and must be accepted.
    const Case cases[] = {
        {"an empty CV", "", 422, "Le document « CV » est obligatoire."},
        {"a CV above 5 MiB", pdfOfSize((5 << 20) + 1), 422, "Le document « CV » dépasse 5 Mo."},
        {"a real CV of 2 MB", pdfOfSize(2'000'000), 201, "Votre candidature a bien été envoyée."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // NPIs 5200000010, 5200000011 and 5200000012 in case order. The accepted CV belongs to
        // 5200000012, which the search below relies on.
        auto form = candidate("52000000" + std::to_string(10 + n++));
        form.file("document_" + r.cv, "cv.pdf", c.cv);
        form.file("document_" + r.diploma, "diplome.pdf", "%PDF-1.4\n%diplome\n");
        auto sent = form.post(r.school);
        EXPECT_EQ(sent.status, c.status) << sent.body.substr(0, 300);
        EXPECT_NE(sent.body.find(c.says), std::string::npos);
    }
    // Only the accepted case adds an application, so the refused submissions stored nothing.
    EXPECT_EQ(r.applications(), before + 1);
    // The stored CV is served as a download that cannot be sniffed or scripted.
    auto list = get("/api/schools/" + r.school + "/teacher-applications?search=5200000012", r.director).json();
    ASSERT_EQ(list.at("items").as_array().size(), 1u);
    auto detail = get("/api/teacher-applications/" + str(list.at("items").at(0).at("id")), r.director).json();
    std::string cvFile;
    for (auto& d : detail.at("application").at("documents").as_array())
        if (d.at("requiredDocument").at("name") == "CV") cvFile = str(d.at("media").at("filename"));
    auto file = server().call("GET", "/uploads/" + cvFile);
    EXPECT_EQ(file.status, 200);
    // The stored file is served whole, at its 2,000,000 bytes, with nosniff, a sandboxing content
    // security policy and an attachment disposition.
    EXPECT_EQ(file.body.size(), 2'000'000u);
    EXPECT_EQ(file.headers["x-content-type-options"], "nosniff");
    EXPECT_NE(file.headers["content-security-policy"].find("sandbox"), std::string::npos);
    EXPECT_NE(file.headers["content-disposition"].find("attachment"), std::string::npos);
}

// A form field or a file name that is not UTF-8 text is refused (400) and nothing is stored, so the
// applications list stays valid JSON.
TEST(Recruitment, FieldsAndFileNamesMustBeUtf8) {
    LauriersRecruitment r;
    auto before = r.applications();
    struct Case {
        const char* what;
        std::string lastname, filename;
    };
    // 0xE9 followed by an ASCII letter is not valid UTF-8. The NUL case uses the length-taking
    // string constructor so the NUL and the bytes after it are kept.
    const Case cases[] = {
        {"a name in Latin-1", "Hou\xE9nou", "cv.pdf"},
        {"a NUL in a name", std::string("Hou\0nou", 7), "cv.pdf"},
        {"a file name in Latin-1", "Houenou", "cv-\xE9t\xE9.pdf"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // NPIs 5300000010 to 5300000012, one per case.
        auto form = candidate("53000000" + std::to_string(10 + n++));
        form.field("lastname", c.lastname);  // the last value of a field is the one read
        form.file("document_" + r.cv, c.filename, "%PDF-1.4\n%cv\n");
        form.file("document_" + r.diploma, "diplome.pdf", "%PDF-1.4\n%diplome\n");
        auto sent = form.post(r.school);
        EXPECT_EQ(sent.status, 400) << sent.body.substr(0, 300);
        EXPECT_NE(sent.body.find("UTF-8"), std::string::npos);
    }
    // The count is unchanged, so none of the refused forms stored an application.
    EXPECT_EQ(r.applications(), before);
}

// Pay settings: rates are amounts, the coefficient goes from 1 to 10 and the tax rate from 0 to 100;
// absurd values are refused and leave the stored settings as they were.
TEST(Settings, PayrollSettingsRefuseAbsurdValues) {
    Fixture f;
    auto url = "/api/schools/" + f.horizon + "/payroll-settings";
    auto save = [&](bj::value rate, bj::value coefficient, bj::value tax) {
        return send("POST", url, f.director,
                    json(bj::object{{"defaultHourlyRates", bj::array{bj::object{{"level", "6e"}, {"rate", rate}}}},
                                    {"extraSessionCoefficient", coefficient}, {"payrollGenerationDay", 10},
                                    {"calculationPeriod", "monthly"}, {"taxRate", tax}}));
    };
    // The baseline must be accepted first. Each refused case afterwards must leave the settings
    // read back equal to this stored copy.
    ASSERT_EQ(save(3000, 1.5, 2.5).status, 200);
    auto stored = get(url, f.director).json().at("settings");
    struct Case {
        const char* what;
        bj::value rate, coefficient, tax;
        int status;
    };
    // 9223372036854775807 is the largest int64. 10000000000000000000 exceeds it and parses as an
    // unsigned 64-bit value. A boolean coefficient is refused with 400, a wrong type, while the
    // out-of-range values get 422.
    const Case cases[] = {
        {"tax rate 1e20", 3000, 1.5, 1e20, 422},
        {"tax rate as a huge integer", 3000, 1.5, bj::parse("9223372036854775807"), 422},
        {"tax rate above 100", 3000, 1.5, 100.01, 422},
        {"coefficient 1e20", 3000, 1e20, 2.5, 422},
        {"coefficient above 10", 3000, 10.1, 2.5, 422},
        {"coefficient below 1", 3000, 0.9, 2.5, 422},
        {"coefficient as a flag", 3000, true, 2.5, 400},
        {"rate beyond int64", bj::parse("10000000000000000000"), 1.5, 2.5, 422},
        {"rate above the maximum amount", 1000000001, 1.5, 2.5, 422},
        {"fractional rate", "2500.5", 1.5, 2.5, 422},
        {"negative rate", -2500, 1.5, 2.5, 422},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = save(c.rate, c.coefficient, c.tax);
        EXPECT_EQ(r.status, c.status) << r.body;
        // Every refusal carries a non-empty message.
        EXPECT_FALSE(r.message().empty());
        EXPECT_EQ(get(url, f.director).json().at("settings"), stored);
    }
    // The edges are accepted, rates also as texts of whole francs.
    auto edge = save("1000000000", 10, 100);
    EXPECT_EQ(edge.status, 200) << edge.body;
    auto s = get(url, f.director).json().at("settings");
    EXPECT_EQ(s.at("defaultHourlyRates").at(0).at("rate"), 1000000000);
    EXPECT_EQ(s.at("extraSessionCoefficient"), 10);
    EXPECT_EQ(s.at("taxRate"), 100);
}
