// The school's local time: "today", the desk's day and month takings and the reminder days follow
// the school's zone, around local midnight at a month's end. The server runs on a test clock, and the
// two schools sit in zones far from UTC on either side, so that a date taken in UTC, or in the
// default zone, lands on another day than the school's.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

std::string str(const bj::value& v) { return std::string(v.as_string()); }

// The UTC instant of a school-local "YYYY-MM-DDTHH:MM" in a zone `offsetHours` from UTC.
std::string utc(const std::string& local, int offsetHours) {
    std::tm tm{};
    tm.tm_year = std::stoi(local.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(local.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(local.substr(8, 2));
    tm.tm_hour = std::stoi(local.substr(11, 2));
    tm.tm_min = std::stoi(local.substr(14, 2));
    std::time_t t = timegm(&tm) - offsetHours * 3600;
    std::tm out{};
    gmtime_r(&t, &out);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &out);
    return buf;
}

struct SchoolZone {
    std::string school;  // id of the demo school placed in the zone
    std::string zone;
    int offsetHours;
    std::string parentNpi;  // a demo account, linked as the parent of the test's students there
    std::string parentEmail;
};

// Both schools of the demo data, moved to zones where local midnight is far from UTC midnight.
const SchoolZone kZones[] = {
    {"1", "Pacific/Kiritimati", 14, "1000000011", "enseignant@lauriers.test"},
    {"2", "Pacific/Pago_Pago", -11, "1000000009", "comptable@lauriers.test"},
};

class SchoolTime : public ::testing::Test {
protected:
    // The demo data is made before the test's days, so that those days hold only the test's payments.
    static void SetUpTestSuite() {
        clocked = new Server({{"NORBELA_ANSWER_CACHE_MB", "0"}}, {}, {}, "2026-12-01T12:00:00Z");
        for (const auto& z : kZones)
            clocked->sql("UPDATE schools SET timezone = $1 WHERE id = $2", {z.zone, std::int64_t{std::stoll(z.school)}});
    }
    static void TearDownTestSuite() {
        delete clocked;
        clocked = nullptr;
    }
    static Server* clocked;

    void at(const SchoolZone& z, const std::string& local) { clocked->setClock(utc(local, z.offsetHours)); }

    std::string director() { return login("directeur@lauriers.test", kPassword, *clocked).token; }

    // A class of the school with a tuition of 60 000 F and no registration fee, and a student of it
    // named `student` Fuseau whose parent is `z.parentNpi`, with a schedule of six instalments of
    // 10 000 F due on `dues`.
    std::string registration(const SchoolZone& z, const std::string& student, const std::vector<std::string>& dues) {
        auto token = director();
        std::string year;
        auto years = get("/api/academic-years", token, *clocked).json();
        for (const auto& y : years.at("items").as_array())
            if (y.at("startYear").as_int64() == 2026) year = str(y.at("id"));
        auto c = send("POST", "/api/schools/" + z.school + "/classrooms", token,
                      json(bj::object{{"level", "CM2"}, {"series", nullptr}, {"section", student}}), {}, *clocked);
        EXPECT_EQ(c.status, 201) << c.body;
        auto classroom = str(c.json().at("id"));
        auto fees = send("POST", "/api/schools/" + z.school + "/classroom-fees", token,
                         json(bj::object{{"yearId", year},
                                         {"fees", bj::array{bj::object{{"classroomId", classroom},
                                                                       {"registrationFee", 0},
                                                                       {"tuitionFee", 60000},
                                                                       {"installments", nullptr}}}}}),
                         {}, *clocked);
        EXPECT_EQ(fees.status, 200) << fees.body;
        auto r = send("POST", "/api/schools/" + z.school + "/registrations", token,
                      json(bj::object{{"yearId", year},
                                      {"classroomId", classroom},
                                      {"lastname", "Fuseau"},
                                      {"firstname", student},
                                      {"birthAt", "2015-03-01"},
                                      {"birthIn", "Porto-Novo"},
                                      {"npiNumber", z.parentNpi},
                                      {"parentLastname", "Parent"},
                                      {"parentFirstname", "Fuseau"},
                                      {"parentPhone", "0190000099"},
                                      {"parentHasSmartphone", true}}),
                      {}, *clocked);
        EXPECT_EQ(r.status, 201) << r.body;
        auto reg = str(r.json().at("id"));
        bj::array rows;
        for (const auto& due : dues) rows.push_back(bj::object{{"amount", 10000}, {"label", ""}, {"dueDate", due}});
        auto schedule = send("PUT", "/api/registrations/" + reg + "/schedule", token,
                             json(bj::object{{"installments", rows}, {"reason", "Échéancier du test"}}), {}, *clocked);
        EXPECT_EQ(schedule.status, 200) << schedule.body;
        return reg;
    }

    bj::object desk(const SchoolZone& z) {
        auto r = get("/api/cashier/payments?limit=5&schoolId=" + z.school, director(), *clocked);
        EXPECT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(str(r.json().at("school").at("id")), z.school);
        return r.json().at("stats").as_object();
    }

    // The parent's instalment reminders about `student`, as he reads them.
    std::set<std::string> reminders(const SchoolZone& z, const std::string& student) {
        auto token = login(z.parentEmail, kPassword, *clocked).token;
        std::set<std::string> out;
        auto notes = get("/api/notifications?limit=100", token, *clocked).json();
        for (const auto& n : notes.at("items").as_array()) {
            auto message = str(n.at("message"));
            if (n.at("type") == "payment_due_reminder" && message.find(student) != std::string::npos)
                out.insert(message);
        }
        return out;
    }
};

Server* SchoolTime::clocked = nullptr;

bj::value figures(std::int64_t amount, std::int64_t count) { return bj::object{{"amount", amount}, {"count", count}}; }

}  // namespace

TEST_F(SchoolTime, DeskTakingsOfTheDayAndMonthFollowTheSchoolsMidnight) {
    for (const auto& z : kZones) {
        SCOPED_TRACE(z.zone);
        auto reg = registration(z, "Caisse" + z.school, {"2027-06-01", "2027-06-02", "2027-06-03", "2027-06-04", "2027-06-05", "2027-06-06"});
        auto pay = [&](std::int64_t amount) {
            auto r = send("POST", "/api/registrations/" + reg + "/payments", director(),
                          json(bj::object{{"amount", amount}, {"method", "cash"}}), {}, *clocked);
            EXPECT_EQ(r.status, 201) << r.body;
            return str(r.json().at("payment").at("paidAt"));
        };
        auto sign = z.offsetHours < 0 ? std::string("-") : std::string("+");
        auto offset = sign + (std::abs(z.offsetHours) < 10 ? "0" : "") + std::to_string(std::abs(z.offsetHours)) + ":00";

        // The last evening of January, school time.
        at(z, "2027-01-31T23:50");
        auto yearBefore = desk(z).at("year").as_object();
        EXPECT_EQ(pay(1000), "2027-01-31T23:50:00" + offset);
        auto evening = desk(z);
        EXPECT_EQ(evening.at("today"), figures(1000, 1));
        EXPECT_EQ(evening.at("month"), figures(1000, 1));

        // Ten minutes later it is February at the school: a new day and a new month.
        at(z, "2027-02-01T00:10");
        auto night = desk(z);
        EXPECT_EQ(night.at("today"), figures(0, 0));
        EXPECT_EQ(night.at("month"), figures(0, 0));
        EXPECT_EQ(pay(2000), "2027-02-01T00:10:00" + offset);
        night = desk(z);
        EXPECT_EQ(night.at("today"), figures(2000, 1));
        EXPECT_EQ(night.at("month"), figures(2000, 1));

        // The next day: the month keeps what the day lost; the year has both payments.
        at(z, "2027-02-02T00:10");
        auto next = desk(z);
        EXPECT_EQ(next.at("today"), figures(0, 0));
        EXPECT_EQ(next.at("month"), figures(2000, 1));
        EXPECT_EQ(next.at("year"), figures(yearBefore.at("amount").as_int64() + 3000,
                                           yearBefore.at("count").as_int64() + 2));
    }
}

TEST_F(SchoolTime, RemindersCountTheDaysOnTheSchoolsCalendar) {
    for (const auto& z : kZones) {
        SCOPED_TRACE(z.zone);
        at(z, "2027-01-20T12:00");
        const auto student = "Rappel" + z.school;
        auto reg = registration(z, student, {"2027-01-30", "2027-01-31", "2027-02-01", "2027-02-02", "2027-02-04", "2027-02-05"});
        auto send = [&] {
            auto r = test::send("POST", "/api/schools/" + z.school + "/payment-reminders/send", director(), "{}", {}, *clocked);
            EXPECT_EQ(r.status, 200) << r.body;
        };
        auto line = [&](int number, const std::string& when) {
            return "Tranche " + std::to_string(number) + " de " + student + " Fuseau (10\u202F000 FCFA) " + when + ".";
        };

        // Late on 31 January, school time: overdue, today, tomorrow and in two days; the 4th is still
        // four days away.
        at(z, "2027-01-31T23:50");
        send();
        EXPECT_EQ(reminders(z, student), (std::set<std::string>{line(1, "est en retard depuis le 30/01/2027"),
                                                       line(2, "arrive à échéance aujourd'hui"),
                                                       line(3, "arrive à échéance demain"),
                                                       line(4, "arrive à échéance le 02/02/2027")}));

        // Just after midnight the 4th is three days away; each due date is reminded once.
        at(z, "2027-02-01T00:10");
        send();
        EXPECT_EQ(reminders(z, student), (std::set<std::string>{line(1, "est en retard depuis le 30/01/2027"),
                                                       line(2, "arrive à échéance aujourd'hui"),
                                                       line(3, "arrive à échéance demain"),
                                                       line(4, "arrive à échéance le 02/02/2027"),
                                                       line(5, "arrive à échéance le 04/02/2027")}));
    }
}

TEST(TestClock, IsRefusedOutsideTestMode) {
    // A clock file left in a production environment must not move the server's dates.
    auto dir = std::filesystem::temp_directory_path() / ("norbela-clock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = (dir / "clock").string();
    std::ofstream(file) << "2027-01-31T10:00:00Z\n";
    auto command = "env -u NORBELA_TEST_MODE NORBELA_TEST_CLOCK=" + file + " NORBELA_DATABASE=sqlite:" +
                   (dir / "norbela.db").string() + " NORBELA_DATA_DIR=" + dir.string() + " " + NORBELA_SERVER_BINARY +
                   " migrate 2>&1";
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = ::pclose(p);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("NORBELA_TEST_CLOCK est réservé aux tests automatisés"), std::string::npos) << out;
}
