// Registration requests over the real server: the public registration page, the direction's review
// and its decisions, and the enrolment (with or without a first payment) that follows an approval.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// Copies a JSON string into a std::string; as_string throws when the value is not a string, which
// fails the running test instead of yielding a wrong value.
std::string str(const bj::value& v) { return std::string(v.as_string()); }
// Returns a copy of the array, so a range-for over arr(get(...).json().at(...)) does not iterate a
// temporary reply that has already been destroyed.
bj::array arr(const bj::value& v) { return v.as_array(); }

// Counter shared by the whole test process; it is combined with the process id below so names and
// keys stay distinct across runs that share one server's data.
int unique() {
    static std::atomic<int> n{0};
    return ++n;
}

// Scans the academic years for the one starting in startYear. It returns an empty id when none
// matches, and later URLs then carry that empty yearId.
std::string yearId(const std::string& token, int startYear) {
    for (const auto& y : arr(get("/api/academic-years", token).json().at("items")))
        if (y.at("startYear").as_int64() == startYear) return str(y.at("id"));
    return {};
}

// A multipart form as a browser sends it.
struct Form {
    // Part delimiter; it is declared both in each part and in the Content-Type header that post
    // sends.
    std::string boundary = "----norbelaFormBoundaryPre7MA4";
    std::string body;
    // Appends one text part: delimiter line, disposition header, blank line, value, CRLF.
    void field(const std::string& name, const std::string& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }
    // Every file part declares application/pdf whatever its bytes. The HTML case in the first test
    // still carries this header, so its refusal shows the server does not accept on the declared
    // type alone.
    void file(const std::string& name, const std::string& filename, const std::string& data) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + filename +
                "\"\r\nContent-Type: application/pdf\r\n\r\n" + data + "\r\n";
    }
    // Adds the closing delimiter only when sending, so body stays open and the same Form can be
    // posted more than once. No token is sent because this is the public page.
    Reply post(const std::string& school) const {
        return server().call("POST", "/inscription/" + school, body + "--" + boundary + "--\r\n",
                             {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    }
};

// Small document starting with the PDF signature; downloads are later compared byte for byte with
// it.
const std::string kPdf = "%PDF-1.4\n%demo\n";

// Lauriers (school 1), its year in progress open to online requests, a fresh CM2 class with fees.
struct World {
    // Members initialise in declaration order, so the director token exists before year and
    // lastYear use it.
    std::string director = login("directeur@lauriers.test").token;  // director of both demo schools
    std::string year = yearId(director, 2026);
    std::string lastYear = yearId(director, 2025);
    std::string classroom, section;
    std::vector<std::string> requiredDocs;  // ids of the required documents of the year
    std::string settingsId;

    // One-time setup: find the settings id, open the window, create a fresh CM2 class, give it
    // fees and collect the required documents. EXPECT is used because ASSERT cannot appear in a
    // constructor; a failed step lets the later .at() calls throw.
    World() {
        auto s = get("/api/schools/1/registration-settings?yearId=" + year, director).json();
        settingsId = str(s.at("settings").at("id"));
        // A window from 2020 to 2099 keeps every request filed during the run inside it.
        open("2020-01-01T08:00", "2099-12-31T23:59");
        // Section from counter and pid: a first call in process 4321 gives "P" + "1" + "321" =
        // "P1321", so repeated runs do not collide on an existing class.
        section = "P" + std::to_string(unique()) + std::to_string(::getpid() % 1000);
        auto c = send("POST", "/api/schools/1/classrooms", director,
                      json(bj::object{{"level", "CM2"}, {"series", nullptr}, {"section", section}}));
        EXPECT_EQ(c.status, 201) << c.body;
        classroom = str(c.json().at("id"));
        // Registration 20000 plus tuition 100000 (one installment) makes the class cost 120000;
        // the payment tests rely on 50000 fitting under that and 500000 exceeding it.
        auto fees = send("POST", "/api/schools/1/classroom-fees", director,
                         json(bj::object{{"yearId", year},
                                         {"fees", bj::array{bj::object{{"classroomId", classroom},
                                                                       {"registrationFee", 20000},
                                                                       {"tuitionFee", 100000},
                                                                       {"installments", bj::array{bj::object{
                                                                            {"amount", 100000}, {"dueDate", "2027-01-15"}}}}}}}}));
        EXPECT_EQ(fees.status, 200) << fees.body;
        // Only documents flagged isRequired are kept; request attaches exactly these.
        for (const auto& d : arr(get("/api/schools/1/required-documents?yearId=" + year, director).json().at("items")))
            if (d.at("isRequired").as_bool()) requiredDocs.push_back(str(d.at("id")));
    }
    // Sends all five settings each time, with pre-registration and accounting on, so a later call
    // fully restores what another test changed.
    void open(const std::string& start, const std::string& end) const {
        auto r = send("PATCH", "/api/registration-settings/" + settingsId, director,
                      json(bj::object{{"onlineRegistrationEnabled", true}, {"preRegistrationRequired", true},
                                      {"accountingEnabled", true}, {"registrationStartAt", start}, {"registrationEndAt", end}}));
        EXPECT_EQ(r.status, 200) << r.body;
    }
    // A complete request for a new child (every required document attached).
    Form request(const std::string& lastname, const std::string& firstname, const std::string& birthAt = "2015-04-12") const {
        // Builds the form a parent would send, with every required field filled.
        Form f;
        for (auto [k, v] : std::vector<std::pair<std::string, std::string>>{
                 {"lastname", lastname}, {"firstname", firstname}, {"birthAt", birthAt}, {"birthIn", "Cotonou"},
                 {"gender", "female"}, {"requestedClass", "CM2"}, {"parentLastname", "Parent"},
                 {"parentFirstname", "Aimé"}, {"parentPhone", "01 97 00 00 01"}, {"parentEmail", "parent@famille.test"}})
            f.field(k, v);
        // One file part per required document, named "document_<id>" as the public page names its
        // inputs.
        for (const auto& d : requiredDocs) f.file("document_" + d, "piece.pdf", kPdf);
        return f;
    }
    // Files a request and answers its id.
    std::string file(const std::string& lastname, const std::string& firstname = "Eva", const std::string& birthAt = "2015-04-12") const {
        // Posts to school 1's public page and expects 201, which creates the request as pending.
        auto sent = request(lastname, firstname, birthAt).post("1");
        EXPECT_EQ(sent.status, 201) << sent.body;
        std::smatch m;
        // The answer is the HTML confirmation page, so the reference (PRE-, four digits, six
        // digits) is pulled out by pattern.
        EXPECT_TRUE(std::regex_search(sent.body, m, std::regex("PRE-[0-9]{4}-[0-9]{6}"))) << sent.body;
        // The API routes take the internal id, not the reference, so the reference is searched for
        // and must match exactly one request.
        auto list = get("/api/schools/1/pre-registrations?yearId=" + year + "&search=" + m.str(0), director).json();
        EXPECT_EQ(list.at("items").as_array().size(), 1u) << json(list);
        return str(list.at("items").at(0).at("id"));
    }
    // Builds the body each action needs; enroll and unknown actions send an empty object. A
    // non-empty key is handed to send as the idempotency key.
    Reply act(const std::string& id, const std::string& action, const std::string& key = {}) const {
        bj::object body;
        // Approves into the fresh CM2 class as a new pupil, which does not create a registration
        // by itself.
        if (action == "approve") body = {{"classroomId", classroom}, {"isReturning", false}};
        // Padded with spaces so the review test can check that the stored reason is trimmed.
        if (action == "reject") body = {{"rejectionReason", "  Dossier incomplet  "}};
        // Cash payment of 50000, below the 120000 the class costs.
        if (action == "register-payment") body = {{"method", "cash"}, {"amount", 50000}, {"payerName", "Aimé Parent"}};
        return send("POST", "/api/pre-registrations/" + id + "/" + action, director, json(body), key);
    }
    bj::value detail(const std::string& id) const { return get("/api/pre-registrations/" + id, director).json(); }
    // Counts the registrations in the fresh class through the list's totalItems.
    std::int64_t classCount() const {
        return get("/api/schools/1/registrations?yearId=" + year + "&classroomId=" + classroom, director)
            .json().at("view").at("totalItems").as_int64();
    }
};

// Built on first use and shared by every test in the process; tests that change its window set it
// back to the wide one afterwards.
World& world() {
    static World w;
    return w;
}

// A last name no other test of this run uses (letters only).
std::string name(const char* base) {
    // Appends letters from n in base 26, least significant digit first. With unique() = 1 and pid
    // % 1000 = 0, n = 1000 = 1*676 + 12*26 + 12, giving "mmb", so "Fenetre" becomes "Fenetremmb".
    std::string out = base;
    for (long n = static_cast<long>(unique()) * 1000 + ::getpid() % 1000; n > 0; n /= 26) out += char('a' + n % 26);
    return out;
}

}  // namespace

TEST(PublicRegistrationPage, ShowsTheRequiredDocumentsAndRefusesBadFilesAndEscapes) {
    auto& w = world();
    // Fetched without a token, as a parent would see it.
    auto page = server().call("GET", "/inscription/1");
    ASSERT_EQ(page.status, 200) << page.body;
    for (const auto& d : w.requiredDocs) EXPECT_NE(page.body.find("name=\"document_" + d + "\""), std::string::npos);
    EXPECT_NE(page.body.find("<option value=\"CM2\""), std::string::npos);
    // The reply's header map is keyed in lower case.
    EXPECT_NE(page.headers["content-security-policy"].find("default-src 'none'"), std::string::npos);
    // The cases below alter the first required document, so at least one must exist.
    ASSERT_FALSE(w.requiredDocs.empty());

    struct Case {
        const char* what;
        std::string data;  // of the first required document; empty = left out
        const char* expected;
    };
    // The third case is (5 << 20) + 10 = 5242890 bytes of filler plus the header, just over 5 MiB
    // (5242880).
    const std::vector<Case> cases = {
        {"missing", "", "est obligatoire."},
        {"HTML named .pdf", "<html><script>alert(1)</script></html>", "doit être une image (JPEG, PNG, GIF, WebP) ou un PDF."},
        {"larger than 5 MiB", "%PDF-1.4\n" + std::string((5u << 20) + 10, 'x'), "dépasse 5 Mo."},
    };
    for (const auto& c : cases) {
        Form f;
        // The last name holds markup to check escaping. Gender and email are left out, and each
        // form must still fail only for the case's reason.
        for (auto [k, v] : std::vector<std::pair<std::string, std::string>>{
                 {"lastname", "<b>Gras</b>"}, {"firstname", "Eva"}, {"birthAt", "2015-04-12"}, {"birthIn", "Cotonou"},
                 {"requestedClass", "CM2"}, {"parentLastname", "Parent"}, {"parentFirstname", "Aimé"},
                 {"parentPhone", "0197000001"}})
            f.field(k, v);
        // Only the first document is replaced by the case data, or omitted when it is empty; the
        // others stay valid.
        for (std::size_t i = 0; i < w.requiredDocs.size(); ++i) {
            if (i == 0 && c.data.empty()) continue;
            f.file("document_" + w.requiredDocs[i], "piece.pdf", i == 0 ? c.data : kPdf);
        }
        auto r = f.post("1");
        EXPECT_EQ(r.status, 422) << c.what;
        EXPECT_NE(r.body.find(c.expected), std::string::npos) << c.what << ": " << r.body.substr(0, 3000);
        // A refused form is shown again with the typed values escaped, never as raw markup.
        EXPECT_NE(r.body.find("&lt;b&gt;Gras"), std::string::npos) << c.what << ": typed values come back escaped";
        EXPECT_EQ(r.body.find("<b>Gras"), std::string::npos) << c.what;
    }
    // None of the refused forms may have stored a request.
    auto list = get("/api/schools/1/pre-registrations?yearId=" + w.year + "&search=gras", w.director).json();
    EXPECT_EQ(list.at("view").at("totalItems"), 0) << "a refused form files nothing";
}

TEST(PublicRegistrationPage, AcceptsOnlyInsideTheWindow) {
    auto& w = world();
    struct Case {
        std::string start, end;
        const char* says;
    };
    // One window already over and one not yet open; the page shows each date as dd/mm/yyyy hh:mm.
    for (const auto& c : {Case{"2020-01-01T08:00", "2020-02-01T18:00", "terminée depuis le 01/02/2020 à 18:00"},
                          Case{"2099-01-01T08:00", "2099-12-31T18:00", "ouvriront le 01/01/2099 à 08:00"}}) {
        // Changes the shared settings; they are restored further down.
        w.open(c.start, c.end);
        auto page = server().call("GET", "/inscription/1");
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find(c.says), std::string::npos) << page.body.substr(0, 2000);
        // A closed window renders no form at all.
        EXPECT_EQ(page.body.find("<form"), std::string::npos);
        auto last = name("Fenetre");
        // Posting anyway is refused with 403, so the window is enforced on submission as well as
        // on display.
        EXPECT_EQ(w.request(last, "Eva").post("1").status, 403);
        EXPECT_EQ(get("/api/schools/1/pre-registrations?yearId=" + w.year + "&search=" + last, w.director)
                      .json().at("view").at("totalItems"), 0);
    }
    w.open("2020-01-01T08:00", "2099-12-31T23:59");
    // Online registration switched off: closed as well.
    auto off = send("PATCH", "/api/registration-settings/" + w.settingsId, w.director,
                    json(bj::object{{"onlineRegistrationEnabled", false}, {"preRegistrationRequired", false},
                                    {"accountingEnabled", true}, {"registrationStartAt", nullptr}, {"registrationEndAt", nullptr}}));
    // Online registration off with no window dates.
    ASSERT_EQ(off.status, 200);
    // The page then takes the previous year, whose window is over.
    EXPECT_EQ(w.request(name("Ferme"), "Eva").post("1").status, 403);
    // Restores the open window for the tests that follow in this process.
    w.open("2020-01-01T08:00", "2099-12-31T23:59");
}

TEST(PublicRegistrationPage, FilesAPendingRequestWithItsDocumentsAndMailsTheParent) {
    auto& w = world();
    auto last = name("Houessou");
    // An accented first name checks that UTF-8 values pass through the multipart form.
    auto id = w.file(last, "Éléonore");
    auto d = w.detail(id);
    EXPECT_EQ(d.at("status"), "pending");
    EXPECT_EQ(d.at("requestedClassLabel"), "CM2");
    EXPECT_EQ(d.at("hasRegistration"), false);
    EXPECT_EQ(d.at("parentEmail"), "parent@famille.test");
    ASSERT_EQ(d.at("documents").as_array().size(), w.requiredDocs.size());
    // The stored file is served under /uploads with exactly the bytes that were sent.
    auto file = str(d.at("documents").at(0).at("media").at("filename"));
    EXPECT_EQ(server().call("GET", "/uploads/" + file).body, kPdf);
    // The confirmation mail names the reference.
    auto reference = str(d.at("reference"));
    bool mailed = false;
    // Any file in the server's outbox whose text contains the reference counts as the confirmation
    // mail.
    for (const auto& e : std::filesystem::directory_iterator(server().dataDir() + "/outbox")) {
        std::stringstream s;
        s << std::ifstream(e.path()).rdbuf();
        if (s.str().find(reference) != std::string::npos) mailed = true;
    }
    EXPECT_TRUE(mailed) << "no mail in the outbox names " << reference;
    // The same child cannot be filed twice while the first request waits.
    auto twin = w.request(last, "Éléonore").post("1");
    EXPECT_EQ(twin.status, 422);
    EXPECT_NE(twin.body.find(reference), std::string::npos);
}

TEST(PreRegistrationReview, DecisionsFollowTheStateMachine) {
    auto& w = world();
    // Each state, reached through the API from a fresh request.
    auto inState = [&](const std::string& state) {
        auto id = w.file(name("Etat"));
        if (state == "approved" || state == "enrolled") EXPECT_EQ(w.act(id, "approve").status, 200);
        if (state == "enrolled") EXPECT_EQ(w.act(id, "enroll").status, 200);
        if (state == "rejected") EXPECT_EQ(w.act(id, "reject").status, 200);
        return id;
    };
    const std::vector<std::string> actions = {"approve", "reject", "enroll", "register-payment"};
    // Rows follow the order of actions. Pending allows only approve and reject, approved only
    // enroll and register-payment, and enrolled and rejected allow nothing; for example approved +
    // approve gives 409.
    const std::map<std::string, std::vector<int>> table = {
        {"pending", {200, 200, 409, 409}},
        {"approved", {409, 409, 200, 200}},
        {"enrolled", {409, 409, 409, 409}},
        {"rejected", {409, 409, 409, 409}},
    };
    // std::map visits states in key order, so 16 requests are filed, one per state and action
    // pair.
    for (const auto& [state, expected] : table)
        for (std::size_t i = 0; i < actions.size(); ++i) {
            auto id = inState(state);
            auto r = w.act(id, actions[i]);
            EXPECT_EQ(r.status, expected[i]) << state << " + " << actions[i] << ": " << r.body;
        }
    // A rejection keeps its trimmed reason, time and reviewer.
    auto rejected = inState("rejected");
    auto d = w.detail(rejected);
    EXPECT_EQ(d.at("status"), "rejected");
    EXPECT_EQ(d.at("rejectionReason"), "Dossier incomplet");
    // reviewedBy is the account whose token made the decision.
    EXPECT_EQ(d.at("reviewedBy").at("lastname"), "Adjovi");
    EXPECT_FALSE(d.at("reviewedAt").is_null());
    // A blank reason and a class of another level are refused, the request stays pending.
    auto pending = inState("pending");
    // A reason of spaces only counts as blank once trimmed.
    EXPECT_EQ(send("POST", "/api/pre-registrations/" + pending + "/reject", w.director,
                   json(bj::object{{"rejectionReason", "   "}})).status, 422);
    // A CM1 class reusing the section name; approving a CM2 request into it must fail because the
    // level differs.
    auto other = send("POST", "/api/schools/1/classrooms", w.director,
                      json(bj::object{{"level", "CM1"}, {"series", nullptr}, {"section", w.section}}));
    ASSERT_EQ(other.status, 201) << other.body;
    EXPECT_EQ(send("POST", "/api/pre-registrations/" + pending + "/approve", w.director,
                   json(bj::object{{"classroomId", str(other.json().at("id"))}})).status, 422);
    // An approval with no classroomId is refused too.
    EXPECT_EQ(send("POST", "/api/pre-registrations/" + pending + "/approve", w.director, json(bj::object{})).status, 422);
    EXPECT_EQ(w.detail(pending).at("status"), "pending");
}

TEST(PreRegistrationReview, EnrolWithPaymentMakesOneRegistrationAndOnePaymentEvenReplayed) {
    auto& w = world();
    auto id = w.file(name("Payeur"));
    ASSERT_EQ(w.act(id, "approve").status, 200);
    // Taken after approval, which adds nothing to the class for a non-returning child.
    auto before = w.classCount();
    // An amount above what the class costs is refused, and nothing of the enrolment stays.
    auto tooMuch = send("POST", "/api/pre-registrations/" + id + "/register-payment", w.director,
                        json(bj::object{{"method", "cash"}, {"amount", 500000}}));
    EXPECT_EQ(tooMuch.status, 422) << tooMuch.body;
    // A refused payment leaves no registration behind, so enrolment and payment succeed or fail
    // together.
    EXPECT_EQ(w.classCount(), before);
    EXPECT_EQ(w.detail(id).at("hasRegistration"), false);

    // Unique per process and call, so a rerun against the same server does not replay an answer
    // stored earlier.
    const std::string key = "prereg-pay-" + std::to_string(::getpid()) + "-" + std::to_string(unique());
    auto first = w.act(id, "register-payment", key);
    ASSERT_EQ(first.status, 200) << first.body;
    // Same key: the first answer comes back unchanged and is marked as replayed.
    auto replay = w.act(id, "register-payment", key);
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.body, first.body);
    EXPECT_EQ(replay.headers["idempotent-replayed"], "true");
    // A second attempt without the key is a new write: refused, the request has its registration.
    EXPECT_EQ(w.act(id, "register-payment").status, 409);
    // Enroll is refused as well, since the request already has its registration.
    EXPECT_EQ(w.act(id, "enroll").status, 409);

    // One registration added in total, despite three payment calls.
    EXPECT_EQ(w.classCount(), before + 1);
    auto registration = str(first.json().at("registrationId"));
    auto summary = get("/api/registrations/" + registration + "/payment-summary", w.director).json().at("summary");
    EXPECT_EQ(summary.at("totalPaid"), 50000);
    ASSERT_EQ(summary.at("payments").as_array().size(), 1u) << json(summary);
    EXPECT_EQ(summary.at("payments").at(0).at("status"), "completed");
    auto d = w.detail(id);
    EXPECT_EQ(d.at("hasRegistration"), true);
    // Enrolment through a payment leaves the status approved; it shows only through
    // hasRegistration.
    EXPECT_EQ(d.at("status"), "approved");
}

TEST(PreRegistrationReview, TransferPaymentsAreChecked) {
    auto& w = world();
    auto id = w.file(name("Virement"));
    ASSERT_EQ(w.act(id, "approve").status, 200);
    // The other school's director creates an account in school 2, which school 1's payments must
    // not use.
    auto horizonDirector = login("enseignant.directeur@horizon.test").token;
    auto foreign = send("POST", "/api/schools/2/bank-accounts", horizonDirector,
                        json(bj::object{{"bankName", "Banque Test"}, {"accountName", "Horizon"}, {"accountNumber", "BJ0001"}}));
    // Any 2xx answer is accepted.
    ASSERT_EQ(foreign.status / 100, 2) << foreign.body;
    auto foreignId = str(foreign.json().at("id"));
    struct Case {
        bj::object body;
        int status;
    };
    // All cases hit the same approved request, in order, so only the last may succeed. The first
    // two transfers also lack a bank reference, so either gap may explain their 422.
    const std::vector<Case> cases = {
        {{{"method", "bank_transfer"}, {"amount", 30000}, {"paymentDate", "2099-01-01"}}, 422},
        {{{"method", "bank_transfer"}, {"amount", 30000}, {"bankAccountId", foreignId}}, 422},
        {{{"method", "crypto"}, {"amount", 30000}}, 422},
        {{{"method", "cash"}, {"amount", 0}}, 422},
        {{{"method", "bank_transfer"}, {"amount", 30000}, {"bankReference", "VIR-42"}, {"paymentDate", "2026-01-05"}}, 200},
    };
    for (const auto& c : cases) {
        auto r = send("POST", "/api/pre-registrations/" + id + "/register-payment", w.director, json(c.body));
        EXPECT_EQ(r.status, c.status) << json(c.body) << ": " << r.body;
    }
}

TEST(PreRegistrationReview, ReturningStudentIsCheckedByTheServer) {
    auto& w = world();
    // A child registered last year in a class of the school.
    auto last = name("Ancien");
    // The "R" prefix keeps this CM1 class apart from the CM1 class the review test creates with
    // the bare section.
    auto old = send("POST", "/api/schools/1/classrooms", w.director,
                    json(bj::object{{"level", "CM1"}, {"series", nullptr}, {"section", "R" + w.section}}));
    ASSERT_EQ(old.status, 201) << old.body;
    // Registering directly in last year creates the student record whose id the reply returns.
    auto reg = send("POST", "/api/schools/1/registrations", w.director,
                    json(bj::object{{"yearId", w.lastYear}, {"classroomId", str(old.json().at("id"))}, {"lastname", last},
                                    {"firstname", "Noé"}, {"birthAt", "2014-09-01"}, {"birthIn", "Ouidah"}}));
    ASSERT_EQ(reg.status, 201) << reg.body;
    auto studentId = str(reg.json().at("studentId"));

    // Same last name, first name and birth date as last year's pupil.
    auto id = w.file(last, "Noé", "2014-09-01");
    // The check finds that pupil with the class and year of the last registration.
    auto check = get("/api/pre-registrations/" + id + "/check-returning", w.director).json();
    EXPECT_EQ(check.at("isReturning"), true);
    EXPECT_EQ(str(check.at("student").at("id")), studentId);
    EXPECT_NE(str(check.at("lastResult").at("classroom")).find("CM1"), std::string::npos);
    EXPECT_EQ(check.at("lastResult").at("year"), "2025-2026");
    // A new child is not returning; a forged student id is refused.
    auto fresh = w.file(name("Nouveau"));
    EXPECT_EQ(get("/api/pre-registrations/" + fresh + "/check-returning", w.director).json().at("isReturning"), false);
    // The student id is valid but belongs to another child, so approving the new request with it
    // is refused.
    EXPECT_EQ(send("POST", "/api/pre-registrations/" + fresh + "/approve", w.director,
                   json(bj::object{{"classroomId", w.classroom}, {"isReturning", true}, {"studentId", studentId}}))
                  .status, 422);
    // Approving the former student re-registers him at once, in the same student record.
    auto approved = send("POST", "/api/pre-registrations/" + id + "/approve", w.director,
                         json(bj::object{{"classroomId", w.classroom}, {"isReturning", true}, {"studentId", studentId}}));
    // A returning approval registers at once, so the later enroll gets 409.
    ASSERT_EQ(approved.status, 200) << approved.body;
    auto d = w.detail(id);
    EXPECT_EQ(d.at("hasRegistration"), true);
    EXPECT_EQ(d.at("classroom").at("fullName").as_string().empty(), false);
    auto summary = get("/api/registrations/" + str(d.at("registrationId")) + "/payment-summary", w.director).json();
    // The new registration points at the existing student record, not a copy.
    EXPECT_EQ(str(summary.at("registration").at("student").at("id")), studentId);
    EXPECT_EQ(w.act(id, "enroll").status, 409);
}

TEST(PreRegistrationReview, ASchoolSeesOnlyItsOwnRequests) {
    auto& w = world();
    auto id = w.file(name("Prive"));
    auto horizonDirector = login("enseignant.directeur@horizon.test").token;  // director of Horizon only
    auto cashier = login("caissier@lauriers.test").token;                    // no review role at Lauriers
    // Every read and every action is refused with 403, even with bodies that would fail
    // validation, so access is checked first.
    for (const auto& token : {horizonDirector, cashier}) {
        EXPECT_EQ(get("/api/schools/1/pre-registrations", token).status, 403);
        EXPECT_EQ(get("/api/pre-registrations/" + id, token).status, 403);
        EXPECT_EQ(get("/api/pre-registrations/" + id + "/check-returning", token).status, 403);
        for (const auto& action : {"approve", "reject", "enroll", "register-payment"})
            EXPECT_EQ(send("POST", "/api/pre-registrations/" + id + "/" + action, token, "{}").status, 403) << action;
    }
    // The other school's own list never shows this request.
    auto horizonList = get("/api/schools/2/pre-registrations", horizonDirector).json();
    for (const auto& item : arr(horizonList.at("items"))) EXPECT_NE(str(item.at("id")), id);
    // None of the refused calls changed the request.
    EXPECT_EQ(w.detail(id).at("status"), "pending");
    // A reviewer gets 404 for an unknown id, unlike the 403 given to outsiders.
    EXPECT_EQ(get("/api/pre-registrations/999999999", w.director).status, 404);
}

TEST(PreRegistrationReview, ListFiltersAndPages) {
    auto& w = world();
    auto tag = name("Liste");
    std::vector<std::string> ids;
    // Three requests under one last name; different first names keep them from being refused as
    // the same child.
    for (int i = 0; i < 3; ++i) ids.push_back(w.file(tag, "Enfant" + std::string(1, char('a' + i))));
    // Rejects the first one filed, the oldest.
    ASSERT_EQ(w.act(ids[0], "reject").status, 200);
    auto base = "/api/schools/1/pre-registrations?yearId=" + w.year + "&search=" + tag;
    EXPECT_EQ(get(base, w.director).json().at("view").at("totalItems"), 3);
    EXPECT_EQ(get(base + "&status=rejected", w.director).json().at("view").at("totalItems"), 1);
    EXPECT_EQ(get(base + "&status=pending", w.director).json().at("view").at("totalItems"), 2);
    // Three results at two per page give two pages; newest first, the second page holds only the
    // oldest, ids[0].
    auto page = get(base + "&limit=2&page=2", w.director).json();
    EXPECT_EQ(page.at("view").at("totalPages"), 2);
    ASSERT_EQ(page.at("items").as_array().size(), 1u);
    EXPECT_EQ(str(page.at("items").at(0).at("id")), ids[0]) << "newest first";
    // An unknown status filter is a bad request rather than an empty list.
    EXPECT_EQ(get(base + "&status=unknown", w.director).status, 400);
    // The fresh CM2 class must be listed among the CM2 sections of the year.
    auto sections = get("/api/schools/1/classroom-sections?level=CM2&yearId=" + w.year, w.director).json();
    bool found = false;
    for (const auto& s : arr(sections.at("items")))
        if (str(s.at("id")) == w.classroom) found = true;
    EXPECT_TRUE(found);
}
