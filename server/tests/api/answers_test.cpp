// The recorded answers of the server (client/test/answers/*.json) that the interface's unit tests
// fake their server with. Each is the real answer of one request of the scenario below, on a server
// of its own with the demo data. The test fails when a live answer's shape (its keys, and the kind
// of each value) or status differs from its recording, so that the fakes cannot drift from the
// server. NORBELA_RECORD_ANSWERS=1 writes the recordings again instead (then review the diff).
//
// Shapes: objects must have the same keys; values the same kind (text, number, true/false, object,
// list); null matches any kind (a field that may be empty); each element of a list has the shape of
// one of the recording's elements.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

// Turns a JSON kind into the word used in the shape messages. The int64, uint64 and double kinds
// all give "number", so a recorded 5000 and a live 5000.5 count as the same kind. The "?" after
// the switch is reached only for a kind outside the listed ones.
const char* kind(const bj::value& v) {
    switch (v.kind()) {
        case bj::kind::string: return "text";
        case bj::kind::int64:
        case bj::kind::uint64:
        case bj::kind::double_: return "number";
        case bj::kind::bool_: return "true/false";
        case bj::kind::object: return "object";
        case bj::kind::array: return "list";
        case bj::kind::null: return "null";
    }
    return "?";
}

// The differences between the shape of `live` and that of `recorded`, one line each.
void compareShapes(const bj::value& live, const bj::value& recorded, const std::string& path, std::vector<std::string>& out) {
    // A null on either side ends the comparison with no difference. A field that is empty in the
    // recording therefore accepts any live value, and the reverse holds too.
    if (live.is_null() || recorded.is_null()) return;
    // Both sides go through std::string so that the texts are compared, not the addresses of the
    // two literals.
    if (std::string(kind(live)) != kind(recorded)) {
        out.push_back(path + ": " + kind(live) + " in the answer, " + kind(recorded) + " in the recording");
        // A kind mismatch stops the descent here: the children of the two values are not compared,
        // so only one line is reported for the whole subtree.
        return;
    }
    // Objects are checked both ways, and each missing key gives its own line with a dotted path
    // such as body.items.
    if (live.is_object()) {
        const auto &a = live.as_object(), &b = recorded.as_object();
        // Keys of the live answer are checked first: a shared key recurses into its value, and a
        // key the recording lacks is reported.
        for (const auto& [k, v] : a)
            if (auto r = b.if_contains(k)) compareShapes(v, *r, path + "." + std::string(k), out);
            else out.push_back(path + "." + std::string(k) + ": in the answer, not in the recording");
        // The second pass reports keys that only the recording has.
        for (const auto& [k, v] : b)
            if (!a.contains(k)) out.push_back(path + "." + std::string(k) + ": in the recording, not in the answer");
    } else if (live.is_array() && !recorded.as_array().empty()) {
        // This branch is reached only when the recording's list has elements. An empty recorded
        // list accepts any live list, and an empty live list passes because the loop below never
        // runs.
        const auto& others = recorded.as_array();
        // Each live element passes if any recorded element has its shape, so lists that mix
        // several kinds of item can be recorded with one sample of each.
        for (std::size_t i = 0; i < live.as_array().size(); ++i) {
            // These are the differences reported for this element when no recorded element
            // matches.
            std::vector<std::string> nearest;
            bool matched = false;
            // The search stops at the first recorded element that gives no difference.
            for (std::size_t j = 0; j < others.size() && !matched; ++j) {
                std::vector<std::string> d;
                // The path carries the live index, so a message reads like body.items[3].id.
                compareShapes(live.as_array()[i], others[j], path + "[" + std::to_string(i) + "]", d);
                matched = d.empty();
                // The differences kept for reporting are those against the recorded element with
                // the same index, or against the last one when the live list is longer. For
                // example, with two recorded elements, live element 5 is compared against
                // others[min(5, 1)], the second one.
                if (j == std::min(i, others.size() - 1)) nearest = std::move(d);
            }
            // Only an element that matched nothing adds lines, and then only its nearest
            // comparison, not one set per recorded element.
            if (!matched) out.insert(out.end(), nearest.begin(), nearest.end());
        }
    }
}

// JSON with two-space indents, keys in the server's order.
void pretty(const bj::value& v, std::ostream& o, int depth = 0) {
    // `in` is the indent of the contents and `out` is the indent of the closing bracket. At depth
    // 0 the contents sit 2 spaces in and the bracket at column 0; at depth 1 they sit at 4 and 2.
    const std::string in(2 * (depth + 1), ' '), out(2 * depth, ' ');
    // Empty objects and lists fall through to the last branch and are written compactly as {} or
    // [].
    if (v.is_object() && !v.as_object().empty()) {
        o << "{\n";
        bool first = true;
        for (const auto& [k, e] : v.as_object()) {
            // A comma and newline go before every entry but the first, so there is no trailing
            // comma. The key is serialized as a JSON string, so its quotes and escapes come out
            // valid.
            o << (first ? "" : ",\n") << in << bj::serialize(bj::string(k)) << ": ";
            pretty(e, o, depth + 1);
            first = false;
        }
        o << "\n" << out << "}";
    } else if (v.is_array() && !v.as_array().empty()) {
        o << "[\n";
        bool first = true;
        for (const auto& e : v.as_array()) {
            o << (first ? "" : ",\n") << in;
            pretty(e, o, depth + 1);
            first = false;
        }
        o << "\n" << out << "]";
    } else {
        // Scalars and empty containers are written on one line by the library's serializer.
        o << bj::serialize(v);
    }
}

// Carries the server and token shared by every step of the scenario. It gathers problems instead
// of failing at once, so one run lists every mismatch. `record` is read once at construction and
// is true only when the variable is exactly "1".
struct Recorder {
    const Server& server;
    std::string token;
    std::vector<std::string> problems;
    bool record = std::getenv("NORBELA_RECORD_ANSWERS") && std::string(std::getenv("NORBELA_RECORD_ANSWERS")) == "1";

    // Sends the request, checks (or records) its answer under `name`, and answers the live body.
    // `pattern` is the request as the interface's tests name it, ids as {placeholders}.
    bj::value answer(const std::string& name, const std::string& pattern, const std::string& method,
                     const std::string& target, const std::string& body = {}) {
        // GET goes through the get helper. Every other method goes through send with the optional
        // body.
        auto r = method == "GET" ? get(target, token, server) : send(method, target, token, body, {}, server);
        // An empty body becomes null, which compareShapes matches against anything. bj::parse
        // throws on a body that is not JSON.
        bj::value live = r.body.empty() ? bj::value() : bj::parse(r.body);
        auto file = std::filesystem::path(NORBELA_ANSWERS_DIR) / (name + ".json");
        // In recording mode the file is overwritten with the request pattern, the status and the
        // body, and nothing is compared. The live body is still returned so that the scenario can
        // go on.
        if (record) {
            std::ofstream o(file, std::ios::trunc);
            // boost::json objects keep insertion order, so each file lists request, status and
            // body in that order.
            pretty(bj::object{{"request", pattern}, {"status", r.status}, {"body", live}}, o);
            o << "\n";
            return live;
        }
        std::ifstream in(file);
        // A missing recording is one problem. The live body is still returned so that the later
        // steps, which need its ids, can run.
        if (!in) {
            problems.push_back(name + ": no recording (run with NORBELA_RECORD_ANSWERS=1)");
            return live;
        }
        std::stringstream text;
        text << in.rdbuf();
        auto recorded = bj::parse(text.str()).as_object();
        // Catches a recording made for another request pattern, for example after a scenario step
        // was renamed.
        if (recorded.at("request") != pattern.c_str())
            problems.push_back(name + ": recorded for " + std::string(recorded.at("request").as_string()));
        // to_number accepts the recorded status whatever number kind it was parsed as. The message
        // carries the live body to show why the status differs.
        if (recorded.at("status").to_number<int>() != r.status)
            problems.push_back(name + ": status " + std::to_string(r.status) + ", recorded " +
                               bj::serialize(recorded.at("status")) + " (" + r.body + ")");
        std::vector<std::string> diff;
        // The root path is "body", so the messages name fields as body.items[0].id and so on.
        compareShapes(live, recorded.at("body"), "body", diff);
        for (auto& d : diff) problems.push_back(name + ": " + d);
        return live;
    }
};

// Reads a text value. The scenario expects every id in the answers to be JSON text, and as_string
// throws otherwise.
std::string str(const bj::value& v) { return std::string(v.as_string()); }

}  // namespace

// The steps run in order because each takes ids from the answers before it: the year, the pending
// request, the unread notification, the teacher, the classroom, the registration and the groups.
TEST(RecordedAnswers, HaveTheShapeOfTheServersAnswers) {
    Server own;  // the scenario accepts the demo's membership request and marks notifications read
    // The director's token serves every step, including the unrecorded setup requests that read it
    // back through rec.token.
    Recorder rec{own, login("directeur@lauriers.test", kPassword, own).token};

    // Workspace of the direction.
    auto dashboard = rec.answer("dashboard-director", "GET /api/dashboard/director", "GET", "/api/dashboard/director?schoolId=1");
    auto years = rec.answer("academic-years", "GET /api/academic-years", "GET", "/api/academic-years");
    // `year` ends up as the id of the last year in the list that is in progress. If no year is in
    // progress it stays empty, and the later requests send an empty yearId.
    std::string year;
    for (const auto& y : years.at("items").as_array())
        if (y.at("inProgress").as_bool()) year = str(y.at("id"));
    // ASSERT ends the test here if the demo data has no pending membership request, because the
    // accept step needs one.
    ASSERT_FALSE(dashboard.at("pendingRequests").as_array().empty());
    auto request = str(dashboard.at("pendingRequests").as_array().front().at("id"));
    rec.answer("membership-request-accept", "POST /api/membership-requests/{id}/accept", "POST",
               "/api/membership-requests/" + request + "/accept", "{}");

    // Notifications.
    auto notes = rec.answer("notifications", "GET /api/notifications", "GET", "/api/notifications?limit=20&offset=0");
    // This must run before the read-all step below, since after read-all no notification would be
    // unread. It keeps the last unread one in the list.
    std::string unread;
    for (const auto& n : notes.at("items").as_array())
        if (!n.at("read").as_bool()) unread = str(n.at("id"));
    ASSERT_FALSE(unread.empty());
    // The PATCH is sent without a body.
    rec.answer("notification-read", "PATCH /api/notifications/{id}", "PATCH", "/api/notifications/" + unread);
    rec.answer("notifications-read-all", "POST /api/notifications/read-all", "POST", "/api/notifications/read-all");

    // Teachers.
    auto teachers = rec.answer("teachers", "GET /api/schools/{s}/teachers", "GET", "/api/schools/1/teachers");
    // The update sends back the first teacher's own names, email and phone.
    const auto& teacher = teachers.at("items").as_array().front().as_object();
    rec.answer("teacher-update", "PUT /api/teachers/{id}", "PUT", "/api/teachers/" + str(teacher.at("id")),
               json(bj::object{{"firstname", teacher.at("firstname")},
                               {"lastname", teacher.at("lastname")},
                               {"email", teacher.at("email")},
                               {"phone", teacher.at("phone")}}));
    // A new teacher with a 10-digit NPI, shaped like the demo's identifiers.
    rec.answer("register-teacher", "POST /api/schools/{s}/register-teacher", "POST", "/api/schools/1/register-teacher",
               json(bj::object{{"firstname", "Koffi"},
                               {"lastname", "Agbo"},
                               {"email", "koffi.agbo@exemple.test"},
                               {"phone", "0166000000"},
                               {"npi", "1000000099"}}));

    // A class with its sub-groups, one student and his payments.
    auto c = send("POST", "/api/schools/1/classrooms", rec.token,
                  json(bj::object{{"level", "CM2"}, {"series", nullptr}, {"section", "R"}}), {}, own);
    // The classroom, fees and registration are setup only: they are sent without a recording, and
    // each is asserted so that a failure stops the scenario with the server's body.
    ASSERT_EQ(c.status, 201) << c.body;
    auto classroom = str(c.json().at("id"));
    // Sets fees for the new classroom in the year found above: 5000 registration plus 45000
    // tuition, 50000 in all.
    auto fees = send("POST", "/api/schools/1/classroom-fees", rec.token,
                     json(bj::object{{"yearId", year},
                                     {"fees", bj::array{bj::object{{"classroomId", classroom},
                                                                   {"registrationFee", 5000},
                                                                   {"tuitionFee", 45000},
                                                                   {"installments", nullptr}}}}}),
                     {}, own);
    ASSERT_EQ(fees.status, 200) << fees.body;
    // The registration id serves both the group assignment and the payments below.
    auto reg = send("POST", "/api/schools/1/registrations", rec.token,
                    json(bj::object{{"yearId", year},
                                    {"classroomId", classroom},
                                    {"lastname", "Dossou"},
                                    {"firstname", "Awa"},
                                    {"birthAt", "2012-05-04"},
                                    {"birthIn", "Porto-Novo"}}),
                    {}, own);
    ASSERT_EQ(reg.status, 201) << reg.body;
    auto registration = str(reg.json().at("id"));
    rec.answer("classroom-group-create", "POST /api/classrooms/{c}/groups", "POST",
                            "/api/classrooms/" + classroom + "/groups", json(bj::object{{"name", "Groupe Cuisine"}}));
    // A second group, not recorded, so the list holds two: the first is given the student and the
    // last is deleted.
    send("POST", "/api/classrooms/" + classroom + "/groups", rec.token, json(bj::object{{"name", "Groupe Service"}}), {}, own);
    auto groups = rec.answer("classroom-groups", "GET /api/classrooms/{c}/groups", "GET", "/api/classrooms/" + classroom + "/groups");
    // The first group in the list receives the student. The delete below takes the last one, which
    // differs because two groups exist.
    auto groupId = str(groups.at("items").as_array().front().at("id"));
    rec.answer("classroom-group-students-save", "PUT /api/classrooms/{c}/group-students", "PUT",
               "/api/classrooms/" + classroom + "/group-students",
               json(bj::object{{"assignments", bj::array{bj::object{{"registrationId", registration}, {"groupId", groupId}}}}}));
    rec.answer("classroom-group-students", "GET /api/classrooms/{c}/group-students", "GET",
               "/api/classrooms/" + classroom + "/group-students");
    rec.answer("classroom-group-delete", "DELETE /api/classroom-groups/{g}", "DELETE",
               "/api/classroom-groups/" + str(groups.at("items").as_array().back().at("id")));

    rec.answer("payment-methods", "GET /api/schools/{s}/payment-methods", "GET", "/api/schools/1/payment-methods?yearId=" + year);
    // Pays 20000 of the 50000 due, so the summary that follows has both a paid part and a
    // remaining part.
    rec.answer("payment-create", "POST /api/registrations/{r}/payments", "POST", "/api/registrations/" + registration + "/payments",
               json(bj::object{{"amount", 20000}, {"method", "cash"}, {"payer", "Parent Dossou"}, {"reference", ""}}));
    rec.answer("payment-summary", "GET /api/registrations/{r}/payment-summary", "GET",
               "/api/registrations/" + registration + "/payment-summary");

    // Payment settings of the school.
    auto providers = rec.answer("payment-providers", "GET /api/schools/{s}/payment-providers", "GET", "/api/schools/1/payment-providers");
    // The save sends back the first provider's config and sandbox values, with enabled set to
    // false.
    const auto& provider = providers.at("providers").as_array().front().as_object();
    rec.answer("payment-provider-save", "POST /api/schools/{s}/payment-providers", "POST", "/api/schools/1/payment-providers",
               json(bj::object{{"provider", provider.at("provider")},
                               {"enabled", false},
                               {"config", provider.at("config")},
                               {"sandbox", provider.at("sandbox")}}));
    rec.answer("bank-accounts", "GET /api/schools/{s}/bank-accounts", "GET", "/api/schools/1/bank-accounts");

    // Each problem becomes its own failure, reported only after the whole scenario has run.
    for (const auto& p : rec.problems) ADD_FAILURE() << p;
    // In recording mode every answer returns before any check, so no problem is gathered. The test
    // ends as skipped so that a recording run does not pass for a check.
    if (rec.record) GTEST_SKIP() << "answers recorded in " << NORBELA_ANSWERS_DIR;
}
