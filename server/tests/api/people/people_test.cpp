// Students and parents directories, the school team, and the accounts made for other people.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <chrono>
#include <cstdio>
#include <thread>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <unistd.h>

#include "common/crypto.hpp"
#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// Both helpers throw when the value is not the expected JSON kind, which fails the test at that
// point.
std::string str(const bj::value& v) { return std::string(v.as_string()); }
bj::array arr(const bj::value& v) { return v.as_array(); }

// Each call returns a distinct number within one process. For example, the third call with pid
// 12345 gives 3 × 1000 + 345 = 3345. The pid part separates parallel test processes unless their
// pids share their last three digits.
int unique() {
    static std::atomic<int> n{0};
    return ++n * 1000 + ::getpid() % 1000;
}

// A fresh ten-digit NPI for this run.
std::string freshNpi() {
    // The number is padded with zeros after the leading 7 up to nine digits. For example, 3345
    // gives "7000003345".
    auto n = std::to_string(unique());
    return "7" + std::string(9 - n.size(), '0') + n;
}

// Mails are files in the data directory's outbox. If the directory does not exist yet, the result
// is an empty set.
std::set<std::string> outboxFiles() {
    std::set<std::string> out;
    auto dir = std::filesystem::path(server().dataDir()) / "outbox";
    if (!std::filesystem::exists(dir)) return out;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) out.insert(e.path().string());
    return out;
}

// The mails written since `before`, whole.
std::vector<std::string> newMails(const std::set<std::string>& before) {
    std::vector<std::string> out;
    // Only files absent from the earlier snapshot are read, each one whole.
    for (const auto& f : outboxFiles())
        if (!before.count(f)) {
            std::ifstream in(f);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return out;
}

// The set-password link of a mail to `to`, or "" when none was sent to that address.
std::string linkFor(const std::vector<std::string>& mails, const std::string& to) {
    // The regex captures the token after the reset path, allowing only letters, digits, '_' and
    // '-'.
    static const std::regex link(R"(/reinitialiser-mot-de-passe/([A-Za-z0-9_-]+))");
    for (const auto& m : mails) {
        std::smatch found;
        // A mail counts only if it contains a "To: " line for that address. The first matching
        // mail's token is returned.
        if (m.find("To: " + to) != std::string::npos && std::regex_search(m, found, link)) return found[1].str();
    }
    return {};
}

// A class of Lauriers (school 1) and a student registered in it for the year in progress.
struct Registered {
    // All fields are strings. idNumber is the number the registration answered, which other
    // endpoints call matricule or studentNumber.
    std::string classroom, lastname, firstname, idNumber;
};
Registered registerStudent(const std::string& token, const std::string& lastname, const std::string& firstname,
                           const std::string& birthIn = "Cotonou", const std::string& school = "1",
                           const std::string& educmaster = {}) {
    auto classes = get("/api/schools/" + school + "/classrooms", token);
    EXPECT_EQ(classes.status, 200) << classes.body;
    Registered out;
    // The student goes into the first classroom listed for that school.
    out.classroom = str(arr(classes.json().at("items")).front().at("id"));
    out.lastname = lastname;
    out.firstname = firstname;
    auto r = send("POST", "/api/schools/" + school + "/registrations", token,
                  json(bj::object{{"classroomId", out.classroom},
                                  {"lastname", lastname},
                                  {"firstname", firstname},
                                  {"birthAt", "2014-03-0" + std::to_string(1 + unique() % 9)},
                                  {"birthIn", birthIn},
                                  {"educmasterNumber", educmaster}}));
    EXPECT_EQ(r.status, 201) << r.body;
    out.idNumber = str(r.json().at("idNumber"));
    return out;
}

// Returns the staff entry with this email, or an empty object when none is listed.
bj::object staffMember(const std::string& token, const std::string& school, const std::string& email) {
    auto r = get("/api/schools/" + school + "/staff", token);
    EXPECT_EQ(r.status, 200) << r.body;
    for (const auto& m : arr(r.json().at("items")))
        if (m.at("user").at("email").is_string() && str(m.at("user").at("email")) == email) return m.as_object();
    return {};
}

// Returns an empty set when the entry has no roles key.
std::set<std::string> rolesOf(const bj::object& member) {
    std::set<std::string> out;
    if (auto r = member.if_contains("roles"))
        for (const auto& v : r->as_array()) out.insert(str(v));
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Students

TEST(StudentList, ClassListAnswersTheRowsAndTheSchoolCsvNeutralisesFormulaCells) {
    auto director = login("directeur@lauriers.test").token;
    // Every leading character a spreadsheet reads as a formula, in names a registration accepts.
    auto s = registerStudent(director, "=HYPERLINK(1)", "+Ami", "@Lieu");
    auto t = registerStudent(director, "-Moins", "Zoé");

    // The classroom filter and the name search narrow the list to the one row.
    auto list = get("/api/schools/1/student-list?classroomId=" + s.classroom + "&search=HYPERLINK", director);
    ASSERT_EQ(list.status, 200) << list.body;
    auto items = arr(list.json().at("items"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(str(items[0].at("matricule")), s.idNumber);
    EXPECT_EQ(str(items[0].at("birthIn")), "@Lieu");
    // The birth date comes back as dd/mm/yyyy, with the day set by registerStudent.
    EXPECT_TRUE(std::regex_match(str(items[0].at("birthAt")), std::regex(R"(\d\d/03/2014)")));

    auto csv = get("/api/schools/1/student-list/export-all", director);
    ASSERT_EQ(csv.status, 200) << csv.body;
    EXPECT_NE(csv.headers["content-type"].find("text/csv"), std::string::npos);
    // Each cell that starts with a formula character must appear prefixed with an apostrophe.
    for (const char* cell : {"'=HYPERLINK(1)", "'+Ami", "'@Lieu", "'-Moins"})
        EXPECT_NE(csv.body.find(cell), std::string::npos) << cell;
    // None of those cells may appear raw after a ';' separator or an opening quote.
    for (const char* raw : {";=HYPERLINK", ";+Ami", ";@Lieu", ";-Moins", "\"=HYPERLINK", "\"+Ami", "\"@Lieu", "\"-Moins"})
        EXPECT_EQ(csv.body.find(raw), std::string::npos) << raw;

    auto pdf = get("/api/schools/1/student-list/export?classroomId=" + s.classroom, director);
    ASSERT_EQ(pdf.status, 200) << pdf.body;
    // rfind at position 0 tests that the body starts with the PDF header.
    EXPECT_EQ(pdf.body.rfind("%PDF", 0), 0u);
}

TEST(StudentList, OtherSchoolsAndOtherRolesAreRefused) {
    auto founder = login("fondateur@lauriers.test").token;  // Lauriers only
    auto teacher = login("enseignant@lauriers.test").token;
    // The founder belongs to school 1 only, so every school-2 directory and search path answers
    // 403.
    for (const char* path : {"/api/schools/2/student-list", "/api/schools/2/student-list/export-all",
                             "/api/schools/2/parents", "/api/schools/2/staff", "/api/schools/2/students/search?q=MAT-000001"})
        EXPECT_EQ(get(path, founder).status, 403) << path;
    // A teacher cannot read the student list, and the accountant cannot read the parents.
    EXPECT_EQ(get("/api/schools/1/student-list", teacher).status, 403);
    EXPECT_EQ(get("/api/schools/1/parents", login("comptable@lauriers.test").token).status, 403);
}

// ---------------------------------------------------------------------------------------------
// Parents

TEST(Parents, NewParentOfAFoundStudentGetsASetPasswordLinkAndIsListedWithHisChild) {
    auto director = login("directeur@lauriers.test").token;
    auto s = registerStudent(director, "Kora", "Aline");
    // Searching by the registration's number finds the student. An unknown number answers found
    // false, not an error.
    auto found = get("/api/schools/1/students/search?q=" + s.idNumber, director);
    ASSERT_EQ(found.status, 200) << found.body;
    EXPECT_TRUE(found.json().at("found").as_bool());
    EXPECT_EQ(str(found.json().at("student").at("lastname")), "Kora");
    EXPECT_FALSE(get("/api/schools/1/students/search?q=INCONNU-42", director).json().at("found").as_bool());

    auto npi = freshNpi();
    // The address is built from the NPI, so each run uses a new parent account.
    auto email = "parent" + npi + "@exemple.test";
    // The outbox snapshot is taken before creation, so newMails sees only the mails this request
    // sent.
    auto before = outboxFiles();
    auto made = send("POST", "/api/schools/1/parents", director,
                     json(bj::object{{"studentNumber", s.idNumber}, {"npiNumber", npi}, {"parentFirstname", " Luc "},
                                     {"parentLastname", "Kora"}, {"parentPhone", "+229 01 97 00 00 01"},
                                     {"parentEmail", email}, {"parentHasSmartphone", true}}));
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_NE(made.message().find("Kora Aline"), std::string::npos);

    // No password was made up: the parent chooses one through the mailed link, then signs in.
    auto token = linkFor(newMails(before), email);
    ASSERT_FALSE(token.empty());
    // The reset endpoint is called with no token. The mailed token alone authorises setting the
    // password.
    auto reset = server().call("POST", "/api/password/reset",
                               json(bj::object{{"token", token}, {"password", "Parent-choisi-2026"}}));
    EXPECT_EQ(reset.status, 200) << reset.body;
    EXPECT_EQ(login(email, "Parent-choisi-2026").token.empty(), false);

    auto list = get("/api/schools/1/parents?search=" + npi, director);
    ASSERT_EQ(list.status, 200) << list.body;
    auto items = arr(list.json().at("items"));
    ASSERT_EQ(items.size(), 1u);
    // The parent's first name was sent as " Luc " and is answered trimmed.
    EXPECT_EQ(str(items[0].at("firstname")), "Luc");
    EXPECT_TRUE(items[0].at("hasSmartphone").as_bool());
    ASSERT_EQ(items[0].at("students").as_array().size(), 1u);
    EXPECT_EQ(str(items[0].at("students").at(0).at("firstname")), "Aline");

    // The same NPI again links the same account: no second one.
    auto t = registerStudent(director, "Kora", "Bruno");
    // The second request has no email and a false smartphone flag. The NPI alone matches the
    // existing account, whose id comes back again.
    auto again = send("POST", "/api/schools/1/parents", director,
                      json(bj::object{{"studentNumber", t.idNumber}, {"npiNumber", npi}, {"parentFirstname", "Luc"},
                                      {"parentLastname", "Kora"}, {"parentPhone", "+229 01 97 00 00 01"},
                                      {"parentHasSmartphone", false}}));
    ASSERT_EQ(again.status, 201) << again.body;
    EXPECT_EQ(str(again.json().at("id")), str(made.json().at("id")));
    EXPECT_EQ(arr(get("/api/schools/1/parents?search=" + npi, director).json().at("items")).front().at("students")
                  .as_array().size(),
              2u);
}

TEST(Parents, SmartphoneFlagTakesNullAndAttachingFindsOnlyThisSchoolsStudents) {
    auto director = login("directeur@lauriers.test").token;
    auto s = registerStudent(director, "Sagbo", "Irène");
    auto npi = freshNpi();
    auto made = send("POST", "/api/schools/1/parents", director,
                     json(bj::object{{"studentNumber", s.idNumber}, {"npiNumber", npi}, {"parentFirstname", "Paul"},
                                     {"parentLastname", "Sagbo"}, {"parentPhone", "0197000002"},
                                     {"parentHasSmartphone", true}}));
    ASSERT_EQ(made.status, 201) << made.body;
    auto parentId = str(made.json().at("id"));

    auto flag = [&](const bj::value& v) {
        return send("PATCH", "/api/parents/" + parentId, director, json(bj::object{{"hasSmartphone", v}}));
    };
    // null is accepted and listed as null, not as false.
    ASSERT_EQ(flag(nullptr).status, 200);
    EXPECT_TRUE(arr(get("/api/schools/1/parents?search=" + npi, director).json().at("items")).front()
                    .at("hasSmartphone").is_null());
    EXPECT_EQ(flag(false).status, 200);
    EXPECT_FALSE(arr(get("/api/schools/1/parents?search=" + npi, director).json().at("items")).front()
                     .at("hasSmartphone").as_bool());
    // Not a manager of enrolment in the parent's school.
    EXPECT_EQ(send("PATCH", "/api/parents/" + parentId, login("caissier@lauriers.test").token,
                   json(bj::object{{"hasSmartphone", true}})).status,
              403);

    // A student of the other school is not found from this one (numbers are per school: his Educmaster
    // number is his alone).
    auto elsewhere = "EM-AILLEURS-" + std::to_string(unique());
    // The student is registered in school 2, with that number given as its second identifier.
    auto other = registerStudent(director, "Ailleurs", "Nadia", "Porto-Novo", "2", elsewhere);
    auto attach = [&](const std::string& number) {
        return send("POST", "/api/schools/1/parents/" + parentId + "/students", director,
                    json(bj::object{{"studentNumber", number}}));
    };
    auto refused = attach(elsewhere);
    // Searching for that number from school 1 answers 404 with this exact message.
    EXPECT_EQ(refused.status, 404);
    EXPECT_EQ(refused.message(), "Aucun élève trouvé avec ce numéro dans cette école.");

    auto t = registerStudent(director, "Sagbo", "Marc");
    // Spaces around the number are trimmed.
    auto ok = attach(" " + t.idNumber + " ");
    ASSERT_EQ(ok.status, 200) << ok.body;
    EXPECT_EQ(ok.json().at("students").as_array().size(), 2u);
    // Attaching the same child twice answers 200 with a message, and the count stays at 2.
    auto twice = attach(t.idNumber);
    EXPECT_EQ(twice.status, 200);
    EXPECT_EQ(twice.message(), "Élève déjà rattaché.");
    EXPECT_EQ(twice.json().at("students").as_array().size(), 2u);
    // The parent is not one of the other school's.
    EXPECT_EQ(send("POST", "/api/schools/2/parents/" + parentId + "/students", director,
                   json(bj::object{{"studentNumber", elsewhere}})).status,
              404);
}

// ---------------------------------------------------------------------------------------------
// School team

TEST(SchoolTeam, NewMemberWithTwoRolesGetsALinkThenLeaves) {
    auto director = login("directeur@lauriers.test").token;
    auto npi = freshNpi();
    auto email = "membre" + npi + "@exemple.test";
    auto before = outboxFiles();
    // Members are sent as an array, and each member's failure is reported in the answer's errors
    // array.
    auto added = send("POST", "/api/schools/1/members", director,
                      json(bj::object{{"members", bj::array{bj::object{
                                                      {"roles", bj::array{"ROLE_SECRETARY", "ROLE_CASHIER"}},
                                                      {"newUser", bj::object{{"firstname", "Nadège"},
                                                                             {"lastname", "Hounsou"},
                                                                             {"email", email},
                                                                             {"phone", "+229 01 96 00 00 01"},
                                                                             {"npi", npi}}}}}}}));
    ASSERT_EQ(added.status, 200) << added.body;
    EXPECT_TRUE(added.json().at("errors").as_array().empty()) << added.body;
    // The new member receives a set-password link at the given address.
    EXPECT_FALSE(linkFor(newMails(before), email).empty());

    auto m = staffMember(director, "1", email);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(rolesOf(m), (std::set<std::string>{"ROLE_SECRETARY", "ROLE_CASHIER"}));
    EXPECT_TRUE(m.at("editable").as_bool());

    // The same address again is an error of that member, in a 2xx answer.
    auto dup = send("POST", "/api/schools/1/members", director,
                    json(bj::object{{"members", bj::array{bj::object{
                                                    {"roles", bj::array{"ROLE_DEAN"}},
                                                    {"newUser", bj::object{{"firstname", "X"}, {"lastname", "Y"},
                                                                           {"email", email}, {"phone", "0196"},
                                                                           {"npi", freshNpi()}}}}}}}));
    ASSERT_EQ(dup.status, 200) << dup.body;
    EXPECT_EQ(dup.json().at("errors").as_array().size(), 1u);

    auto id = str(m.at("membershipId"));
    // After deletion the member no longer appears in the staff list.
    EXPECT_EQ(send("DELETE", "/api/memberships/" + id, director, "").status, 200);
    EXPECT_TRUE(staffMember(director, "1", email).empty());
}

TEST(SchoolTeam, RolesAreLimitedAndATeachersTeachingRoleStays) {
    auto director = login("directeur@lauriers.test").token;
    auto teacher = staffMember(director, "1", "enseignant@lauriers.test");
    ASSERT_FALSE(teacher.empty());
    auto id = str(teacher.at("membershipId"));
    auto patch = [&](bj::array roles) {
        return send("PATCH", "/api/memberships/" + id, director, json(bj::object{{"roles", roles}}));
    };
    // ROLE_ADMIN and ROLE_TEACHER cannot be assigned here, and an empty role list is refused. All
    // three answer 422.
    EXPECT_EQ(patch(bj::array{"ROLE_ADMIN"}).status, 422);
    EXPECT_EQ(patch(bj::array{"ROLE_TEACHER"}).status, 422);
    EXPECT_EQ(patch(bj::array{}).status, 422);
    ASSERT_EQ(patch(bj::array{"ROLE_DEAN"}).status, 200);
    // The teacher role stays alongside the role that was set.
    EXPECT_EQ(rolesOf(staffMember(director, "1", "enseignant@lauriers.test")),
              (std::set<std::string>{"ROLE_DEAN", "ROLE_TEACHER"}));
    // Deleting the membership strips the other roles only. The member stays listed as a teacher.
    ASSERT_EQ(send("DELETE", "/api/memberships/" + id, director, "").status, 200);
    auto after = staffMember(director, "1", "enseignant@lauriers.test");
    EXPECT_EQ(rolesOf(after), (std::set<std::string>{"ROLE_TEACHER"}));
    EXPECT_TRUE(after.at("isTeacher").as_bool());
}

TEST(SchoolTeam, TheLastDirectorStaysAndNobodyRemovesHimself) {
    auto founder = login("fondateur@lauriers.test").token;
    auto director = login("directeur@lauriers.test").token;
    auto d = staffMember(founder, "1", "directeur@lauriers.test");
    ASSERT_FALSE(d.empty());
    auto id = str(d.at("membershipId"));
    // Even the founder cannot remove the only director. The 409 message mentions "directeur".
    auto removal = send("DELETE", "/api/memberships/" + id, founder, "");
    EXPECT_EQ(removal.status, 409) << removal.body;
    EXPECT_NE(removal.message().find("directeur"), std::string::npos);
    // Replacing the director's role is refused in the same way.
    EXPECT_EQ(send("PATCH", "/api/memberships/" + id, founder, json(bj::object{{"roles", bj::array{"ROLE_PRINCIPAL"}}}))
                  .status,
              409);
    // The director cannot delete his own membership either.
    EXPECT_EQ(send("DELETE", "/api/memberships/" + id, director, "").status, 409);
    EXPECT_EQ(rolesOf(staffMember(founder, "1", "directeur@lauriers.test")), (std::set<std::string>{"ROLE_DIRECTOR"}));

    // A director may not touch the founder; another school's membership is out of reach.
    auto f = staffMember(director, "1", "fondateur@lauriers.test");
    // The founder is shown as not editable to the director, and a deletion attempt answers 403.
    EXPECT_FALSE(f.at("editable").as_bool());
    EXPECT_EQ(send("DELETE", "/api/memberships/" + str(f.at("membershipId")), director, "").status, 403);
    auto horizon = staffMember(director, "2", "enseignant.directeur@horizon.test");
    ASSERT_FALSE(horizon.empty());
    // The Lauriers founder gets 403 on a school-2 membership.
    EXPECT_EQ(send("PATCH", "/api/memberships/" + str(horizon.at("membershipId")), founder,
                   json(bj::object{{"roles", bj::array{"ROLE_DEAN"}}})).status,
              403);
    // The secretary cannot read the staff list.
    EXPECT_EQ(get("/api/schools/1/staff", login("secretaire@lauriers.test").token).status, 403);
}

// ---------------------------------------------------------------------------------------------
// Public fee payment page and the providers' notifications

namespace {

// Encodes fields as application/x-www-form-urlencoded. Letters, digits, '-', '_' and '.' pass
// through, and every other byte becomes '%' plus two hex digits. For example, a space becomes %20,
// '/' becomes %2F and "é" becomes %C3%A9.
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty()) out += '&';
        out += k + '=';
        for (unsigned char c : v) {
            // Passing the byte as unsigned char keeps isalnum's argument in its valid range for
            // non-ASCII bytes.
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.') out += static_cast<char>(c);
            else {
                // Four bytes hold '%', two hex digits and the terminator.
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            }
        }
    }
    return out;
}

// A registration of Lauriers that still owes at least `atLeast`, with what the public page asks.
struct Payable {
    std::string registration, number, birth;
    std::int64_t remaining = 0;
};
// Returns the first active registration that owes at least atLeast and has fees. Its birth date is
// taken from the student list, in the display form the public page compares.
Payable payable(const Server& s, const std::string& token, std::int64_t atLeast) {
    auto regs = get("/api/schools/1/registrations?status=active&limit=100", token, s);
    EXPECT_EQ(regs.status, 200) << regs.body;
    for (const auto& r : arr(regs.json().at("items"))) {
        if (r.at("remaining").as_int64() < atLeast || r.at("fees").as_int64() <= 0) continue;
        auto classroom = str(r.at("classroom").at("id"));
        auto number = str(r.at("student").at("idNumber"));
        auto list = get("/api/schools/1/student-list?classroomId=" + classroom + "&search=" + number, token, s);
        for (const auto& row : arr(list.json().at("items")))
            if (str(row.at("matricule")) == number && !str(row.at("birthAt")).empty())
                return {str(r.at("id")), number, str(row.at("birthAt")), r.at("remaining").as_int64()};
    }
    // When no registration qualifies, the failure is recorded and the returned Payable is empty.
    ADD_FAILURE() << "aucune inscription à payer";
    return {};
}

std::int64_t paid(const Server& s, const std::string& token, const std::string& registration) {
    // The registration's total paid, read from its payment summary.
    return get("/api/registrations/" + registration + "/payment-summary", token, s).json().at("summary").at("totalPaid").as_int64();
}

std::string sign(const std::string& secret, const std::string& body) {
    // The signature is an HMAC-SHA256 over the exact body bytes, encoded as base64url. The same
    // string must be both signed and sent for the server's check to match.
    return norbela::crypto::base64url(norbela::crypto::hmacSha256(secret, body));
}

}  // namespace

TEST(OnlinePayment, OnlyASignedNotificationCompletesAPaymentAndOnlyOnce) {
    // This server is separate from the shared one and is started with demo payments enabled.
    Server s(std::map<std::string, std::string>{{"NORBELA_DEMO_PAYMENTS", "1"}});
    auto director = login("directeur@lauriers.test", kPassword, s).token;
    const std::string secret = "secret-partage-de-test";
    auto saved = send("POST", "/api/schools/1/payment-providers", director,
                      json(bj::object{{"provider", "demo"}, {"enabled", true}, {"sandbox", true},
                                      {"config", bj::object{{"secret", secret}}}}),
                      {}, s);
    ASSERT_EQ(saved.status, 200) << saved.body;
    // Owing at least 2 000 lets a 1 000 payment pass while remaining + 1 is still over the debt.
    auto target = payable(s, director, 2000);
    auto before = paid(s, director, target.registration);

    // The public page is called with no token, using only the student's number and birth date.
    auto page = s.call("GET", "/paiement-scolarite/1?numero=" + target.number + "&naissance=" + target.birth);
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Paiement de démonstration"), std::string::npos);
    // A wrong birth date shows nothing of the student.
    auto wrong = s.call("GET", "/paiement-scolarite/1?numero=" + target.number + "&naissance=01/01/1999");
    EXPECT_NE(wrong.body.find("Aucune inscription ne correspond"), std::string::npos);

    auto start = [&](std::int64_t amount) {
        return s.call("POST", "/paiement-scolarite/1/paiement",
                      formBody({{"numero", target.number}, {"naissance", target.birth}, {"montant", std::to_string(amount)},
                                {"payeur", "Parent Test"}, {"fournisseur", "demo"}}),
                      {{"Content-Type", "application/x-www-form-urlencoded"}});
    };
    // An amount above what is owed is refused with 422.
    EXPECT_EQ(start(target.remaining + 1).status, 422);
    auto started = start(1000);
    // The start answers a 303 redirect to the demo checkout. The checkout id is the rest of the
    // path after its prefix.
    ASSERT_EQ(started.status, 303) << started.body;
    auto location = started.headers["location"];
    ASSERT_EQ(location.rfind("/demo-paiement/", 0), 0u) << location;
    auto checkout = location.substr(std::string("/demo-paiement/").size());

    auto notify = [&](const std::string& body, const std::string& key) {
        return s.call("POST", "/api/webhooks/payments/demo", body,
                      {{"Content-Type", "application/json"}, {"X-Norbela-Signature", sign(key, body)}});
    };
    auto body = json(bj::object{{"checkout", checkout}, {"transactionId", "TX-1"}, {"status", "completed"}, {"amount", 1000}});
    // A signature made with a different key answers 400.
    EXPECT_EQ(notify(body, "un-autre-secret").status, 400);
    auto more = json(bj::object{{"checkout", checkout}, {"transactionId", "TX-1"}, {"status", "completed"}, {"amount", 900000}});
    // An amount that differs from the checkout's answers 422. Neither notification changed what
    // was paid.
    EXPECT_EQ(notify(more, secret).status, 422);
    EXPECT_EQ(paid(s, director, target.registration), before);

    auto done = notify(body, secret);
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(str(done.json().at("status")), "completed");
    // Sending the same notification again still answers 200.
    EXPECT_EQ(notify(body, secret).status, 200);  // the same notification again
    auto other = json(bj::object{{"checkout", checkout}, {"transactionId", "TX-2"}, {"status", "completed"}, {"amount", 1000}});
    // Another transaction for the same checkout is refused with 409, so exactly 1 000 was
    // recorded.
    EXPECT_EQ(notify(other, secret).status, 409);
    EXPECT_EQ(paid(s, director, target.registration), before + 1000);

    // The cashier's list shows it like any other payment.
    auto desk = get("/api/cashier/payments?search=" + str(done.json().at("reference")), login("caissier@lauriers.test", kPassword, s).token, s);
    ASSERT_EQ(desk.status, 200) << desk.body;
    auto items = arr(desk.json().at("items"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(str(items[0].at("status")), "completed");
    EXPECT_EQ(items[0].at("amount").as_int64(), 1000);
}

TEST(OnlinePayment, TheStandInProviderNotifiesTheServerAndSendsTheParentBack) {
    Server s(std::map<std::string, std::string>{{"NORBELA_DEMO_PAYMENTS", "1"}});
    auto director = login("directeur@lauriers.test", kPassword, s).token;
    ASSERT_EQ(send("POST", "/api/schools/1/payment-providers", director,
                   json(bj::object{{"provider", "demo"}, {"enabled", true}, {"config", bj::object{{"secret", "s3cret-demo"}}}}),
                   {}, s).status,
              200);
    auto target = payable(s, director, 1500);
    auto before = paid(s, director, target.registration);
    // formBody percent-encodes the payer's accented name.
    auto started = s.call("POST", "/paiement-scolarite/1/paiement",
                          formBody({{"numero", target.number}, {"naissance", target.birth}, {"montant", "1500"},
                                    {"payeur", "Parent Démo"}, {"fournisseur", "demo"}}),
                          {{"Content-Type", "application/x-www-form-urlencoded"}});
    ASSERT_EQ(started.status, 303) << started.body;
    // The redirect target is the demo checkout page, which is both fetched and posted to directly.
    auto checkout = started.headers["location"];
    ASSERT_EQ(s.call("GET", checkout).status, 200);
    // The completed decision answers 303 back to the public page.
    auto decided = s.call("POST", checkout, "decision=completed", {{"Content-Type", "application/x-www-form-urlencoded"}});
    ASSERT_EQ(decided.status, 303) << decided.body;
    auto back = decided.headers["location"];
    std::string shown;
    // The page is polled every 100 ms for up to 20 s, because the confirmation may show only after
    // the notification has been handled.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < deadline;) {
        shown = s.call("GET", back).body;
        if (shown.find("Paiement confirmé") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(shown.find("Paiement confirmé"), std::string::npos) << shown;
    // The 1 500 was recorded exactly once.
    EXPECT_EQ(paid(s, director, target.registration), before + 1500);
}
