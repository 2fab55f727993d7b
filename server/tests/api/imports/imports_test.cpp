// Spreadsheet imports against the real server: files as spreadsheet programs save them, the plan and
// its corrections, a run that writes once, the line-by-line report, the wall between schools and
// callers, and the bulk creation of classes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "harness.hpp"

using namespace test;
namespace bj = boost::json;

namespace {

std::string str(const bj::value& v) { return std::string(v.as_string()); }
const bj::array& arr(const bj::value& v) { return v.as_array(); }

std::string fixture(const std::string& name) {
    std::ifstream f(std::string(NORBELA_IMPORT_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

std::string schoolId(const std::string& name) {
    return sql("SELECT id FROM schools WHERE name = $1", {name}).first().text(0);
}
std::string lauriers() { return schoolId("Complexe Scolaire Les Lauriers"); }
std::string horizon() { return schoolId("Collège Horizon"); }

// Sends a file as the interface's file picker does.
Reply upload(const std::string& school, const std::string& kind, const std::string& token, const std::string& filename,
             const std::string& data) {
    const std::string boundary = "----norbelaImportBoundary";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + filename +
                       "\"\r\nContent-Type: text/csv\r\n\r\n" + data + "\r\n--" + boundary + "--\r\n";
    return server().call("POST", "/api/schools/" + school + "/" + kind + "/validate", body,
                         {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                          {"Authorization", "Bearer " + token}});
}

const bj::object& rowOf(const bj::value& plan, int line) {
    for (const auto& r : arr(plan.at("rows")))
        if (r.at("line").as_int64() == line) return r.as_object();
    throw std::runtime_error("no preview row for line " + std::to_string(line));
}

std::string messagesOf(const bj::object& row) {
    std::string out;
    for (const auto& m : arr(row.at("messages"))) out += str(m) + " ";
    return out;
}

std::int64_t registrationsNamed(const std::string& token, const std::string& school, const std::string& search) {
    auto r = get("/api/schools/" + school + "/registrations?search=" + search, token);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json().at("view").at("totalItems").as_int64();
}

const bj::object* headerOf(const bj::value& plan, const std::string& raw) {
    for (const auto& h : arr(plan.at("columns").at("headers")))
        if (str(h.at("raw")) == raw) return &h.as_object();
    return nullptr;
}

}  // namespace

// A French spreadsheet's CSV (Windows-1252, semicolons): columns recognised, a class written another
// way matched, an unreadable date and an unknown class reported on their lines, the date corrected,
// then one run whose replay writes nothing more.
TEST(Imports, StudentFileFromAFrenchSpreadsheetImportsOnceWithLineByLineReport) {
    auto director = login("directeur@lauriers.test").token;
    auto school = lauriers();
    auto v = upload(school, "student-import", director, "eleves.csv", fixture("eleves-tableur-fr.csv"));
    ASSERT_EQ(v.status, 200) << v.body;
    auto plan = v.json();
    EXPECT_EQ(str(headerOf(plan, "Prénoms")->at("column")), "prenoms");
    EXPECT_EQ(str(headerOf(plan, "Prénoms")->at("origin")), "exact");
    EXPECT_EQ(str(headerOf(plan, "Né(e) le")->at("column")), "date_naissance");
    EXPECT_EQ(str(headerOf(plan, "Téléphone parent")->at("column")), "parent_telephone");
    EXPECT_TRUE(arr(plan.at("columns").at("missing")).empty());
    EXPECT_EQ(plan.at("summary").at("total").as_int64(), 3);
    EXPECT_EQ(plan.at("summary").at("valid").as_int64(), 1);
    EXPECT_EQ(plan.at("summary").at("withParent").as_int64(), 1);

    // "6ème A" is the school's "6e A": matched surely, shown as a normalisation.
    auto first = rowOf(plan, 2);
    EXPECT_EQ(str(first.at("status")), "valid") << messagesOf(first);
    EXPECT_EQ(str(first.at("prenoms")), "Amélie Françoise");
    EXPECT_EQ(str(first.at("normalized").at("date_naissance").at("to")), "2013-09-05");
    EXPECT_FALSE(first.at("normalized").as_object().contains("classe") &&
                 str(first.at("normalized").at("classe").at("to")).empty());
    // The impossible date and the unknown class: refused with their line and reason.
    EXPECT_NE(messagesOf(rowOf(plan, 3)).find("Date de naissance illisible : 31/02/2013."), std::string::npos);
    EXPECT_NE(messagesOf(rowOf(plan, 4)).find("Classe inconnue : Classe passerelle."), std::string::npos);
    bj::object dates;
    for (const auto& d : arr(plan.at("dimensions")))
        if (str(d.at("column")) == "date_naissance") dates = d.as_object();
    ASSERT_EQ(arr(dates.at("pending")).size(), 1u);
    EXPECT_EQ(str(dates.at("pending").at(0)), "31/02/2013");

    // The user types the right date for the unreadable one.
    auto planId = str(plan.at("planId"));
    auto base = "/api/schools/" + school + "/student-import";
    auto fixed = send("PATCH", base + "/plan/" + planId, director,
                      json(bj::object{{"valueOverrides", {{"date_naissance", {{"31/02/2013", "28/02/2013"}}}}}}));
    ASSERT_EQ(fixed.status, 200) << fixed.body;
    plan = fixed.json();
    EXPECT_EQ(plan.at("summary").at("valid").as_int64(), 2);
    EXPECT_EQ(str(rowOf(plan, 3).at("status")), "valid");

    auto run = send("POST", base + "/run", director, json(bj::object{{"planId", planId}}));
    ASSERT_EQ(run.status, 200) << run.body;
    auto report = run.json();
    EXPECT_EQ(report.at("created").as_int64(), 2);
    EXPECT_EQ(report.at("enrolled").as_int64(), 2);
    EXPECT_EQ(report.at("parentsCreated").as_int64(), 1);
    EXPECT_EQ(report.at("skippedErrors").as_int64(), 1);
    EXPECT_TRUE(arr(report.at("errors")).empty());
    EXPECT_EQ(registrationsNamed(director, school, "DOSSOU%20Am%C3%A9lie"), 1);

    // The same run again (a lost answer, a second click): the same report, nothing written twice.
    auto again = send("POST", base + "/run", director, json(bj::object{{"planId", planId}}));
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json(), report);
    EXPECT_EQ(registrationsNamed(director, school, "DOSSOU%20Am%C3%A9lie"), 1);
    EXPECT_EQ(registrationsNamed(director, school, "AGBODJAN"), 1);
    // A plan that ran takes no more corrections.
    auto late = send("PATCH", base + "/plan/" + planId, director,
                     json(bj::object{{"valueOverrides", {{"date_naissance", bj::object{}}}}}));
    EXPECT_EQ(late.status, 409) << late.body;

    // The same file again in a new plan: the students are found, already registered for the year.
    auto second = upload(school, "student-import", director, "eleves.csv", fixture("eleves-tableur-fr.csv")).json();
    auto rerun = send("POST", base + "/run", director, json(bj::object{{"planId", second.at("planId")}})).json();
    EXPECT_EQ(rerun.at("created").as_int64(), 0);
    EXPECT_EQ(rerun.at("alreadyEnrolled").as_int64(), 1);
    EXPECT_EQ(rerun.at("parentsLinked").as_int64(), 1);
    EXPECT_EQ(registrationsNamed(director, school, "DOSSOU%20Am%C3%A9lie"), 1);
}

// A header the server could only guess is marked so; the user's correction maps it for this plan.
TEST(Imports, GuessedColumnIsMarkedAndCorrected) {
    auto director = login("directeur@lauriers.test").token;
    auto school = lauriers();
    std::string csv = "nom;Prenmos;date_naissance;Groupe;Remarque\nVIGNON;Odile;02/02/2014;6e B;calme\n";
    auto plan = upload(school, "student-import", director, "eleves.txt", csv).json();
    EXPECT_EQ(str(headerOf(plan, "Prenmos")->at("origin")), "ai");
    EXPECT_EQ(str(headerOf(plan, "Prenmos")->at("column")), "prenoms");
    EXPECT_EQ(str(headerOf(plan, "Groupe")->at("origin")), "unmapped");
    ASSERT_EQ(arr(plan.at("columns").at("missing")).size(), 1u);
    EXPECT_EQ(str(plan.at("columns").at("missing").at(0)), "classe");
    EXPECT_NE(messagesOf(rowOf(plan, 2)).find("Colonne obligatoire absente : classe."), std::string::npos);
    EXPECT_EQ(plan.at("summary").at("valid").as_int64(), 0);

    auto base = "/api/schools/" + school + "/student-import/plan/" + str(plan.at("planId"));
    auto fixed = send("PATCH", base, director,
                      json(bj::object{{"columnMapping", {{"nom", "nom"},
                                                         {"Prenmos", "prenoms"},
                                                         {"date_naissance", "date_naissance"},
                                                         {"Groupe", "classe"}}}}));
    ASSERT_EQ(fixed.status, 200) << fixed.body;
    plan = fixed.json();
    EXPECT_TRUE(arr(plan.at("columns").at("missing")).empty());
    EXPECT_EQ(str(headerOf(plan, "Groupe")->at("origin")), "user");
    EXPECT_EQ(str(headerOf(plan, "Prenmos")->at("origin")), "ai");  // still the guess, still shown
    EXPECT_EQ(plan.at("summary").at("valid").as_int64(), 1);
    // One column for two headers, or a column the import does not know: refused.
    EXPECT_EQ(send("PATCH", base, director,
                   json(bj::object{{"columnMapping", {{"nom", "nom"}, {"Prenmos", "nom"}}}}))
                  .status,
              422);
    EXPECT_EQ(send("PATCH", base, director, json(bj::object{{"columnMapping", {{"nom", "salaire"}}}})).status, 422);
}

// A class name that is close to one of the school's is proposed, marked as suggested, and used.
TEST(Imports, CloseClassNameIsSuggested) {
    auto director = login("directeur@lauriers.test").token;
    std::string csv = "nom;prenoms;date_naissance;classe\nTOSSA;Yves;03/03/2014;CE11\nTOSSA;Eve;03/03/2014;Atelier couture\n";
    auto plan = upload(lauriers(), "student-import", director, "e.csv", csv).json();
    bj::object classes;
    for (const auto& d : arr(plan.at("dimensions")))
        if (str(d.at("column")) == "classe") classes = d.as_object();
    EXPECT_EQ(classes.at("suggested").at("CE11"), classes.at("overrides").at("CE11"));
    EXPECT_EQ(str(rowOf(plan, 2).at("status")), "valid");
    EXPECT_EQ(str(rowOf(plan, 3).at("status")), "error");
    bool named = false;
    for (const auto& c : arr(classes.at("candidates"))) named |= str(c) == str(classes.at("suggested").at("CE11"));
    EXPECT_TRUE(named);
}

// Names that look like formulas are texts: stored and answered as typed, and a template (the
// server's CSV) never starts a cell with a formula sign.
TEST(Imports, FormulaLookingNamesStayTexts) {
    auto director = login("directeur@lauriers.test").token;
    auto school = lauriers();
    auto plan = upload(school, "student-import", director, "f.csv", fixture("eleves-formules.csv")).json();
    ASSERT_EQ(plan.at("summary").at("valid").as_int64(), 2) << json(plan.at("rows"));
    EXPECT_EQ(str(rowOf(plan, 2).at("nom")), "=CMD()");
    auto report = send("POST", "/api/schools/" + school + "/student-import/run", director,
                       json(bj::object{{"planId", plan.at("planId")}}))
                      .json();
    EXPECT_EQ(report.at("enrolled").as_int64(), 2);
    auto list = get("/api/schools/" + school + "/registrations?search=cmd", director).json();
    ASSERT_EQ(arr(list.at("items")).size(), 1u);
    EXPECT_EQ(str(list.at("items").at(0).at("student").at("lastname")), "=CMD()");

    for (const char* kind : {"student-import", "teacher-import", "fee-import"}) {
        auto t = get("/api/schools/" + school + "/" + kind + "/template", director);
        ASSERT_EQ(t.status, 200) << kind;
        EXPECT_EQ(t.body.rfind("\xEF\xBB\xBF", 0), 0u) << kind;
        EXPECT_NE(t.body.find("\r\n"), std::string::npos) << kind;
        EXPECT_NE(t.headers["content-disposition"].find("modele-import-"), std::string::npos) << kind;
    }
}

// A workbook saved as .xlsx reads like its CSV; a serial-number date is a date.
TEST(Imports, XlsxWorkbook) {
    auto director = login("directeur@lauriers.test").token;
    auto r = upload(lauriers(), "student-import", director, "eleves.xlsx", fixture("eleves.xlsx"));
    ASSERT_EQ(r.status, 200) << r.body;
    auto plan = r.json();
    EXPECT_EQ(str(rowOf(plan, 3).at("nom")), "GBÈTO");
    EXPECT_EQ(str(rowOf(plan, 3).at("status")), "valid") << messagesOf(rowOf(plan, 3));
    EXPECT_EQ(str(rowOf(plan, 3).at("normalized").at("date_naissance").at("to")), "2014-01-01");
    EXPECT_NE(messagesOf(rowOf(plan, 4)).find("Date de naissance manquante."), std::string::npos);
    // Not a spreadsheet at all.
    auto bad = upload(lauriers(), "student-import", director, "eleves.pdf", "%PDF-1.4");
    EXPECT_EQ(bad.status, 422);
    EXPECT_EQ(bad.message(), "Fournissez un fichier CSV.");
    auto broken = upload(lauriers(), "student-import", director, "eleves.xlsx", std::string("PK\x03\x04", 4) + "zz");
    EXPECT_EQ(broken.status, 422);
    EXPECT_NE(broken.message().find("Classeur illisible"), std::string::npos);
}

// A plan belongs to its school, its kind and its caller; each import to the roles that manage it.
TEST(Imports, SchoolsAndCallersAreWalledOff) {
    auto director = login("directeur@lauriers.test").token;  // director of both demo schools
    auto principal = login("principal@lauriers.test").token;
    auto horizonDirector = login("enseignant.directeur@horizon.test").token;
    auto accountant = login("comptable@lauriers.test").token;
    auto school = lauriers(), other = horizon();
    // The line also lacks its birth date: whatever the class, it is never written.
    std::string csv = "nom;prenoms;date_naissance;classe\nSAGBO;Luc;;Seconde A2\n";

    EXPECT_EQ(upload(school, "student-import", horizonDirector, "e.csv", csv).status, 403);
    EXPECT_EQ(upload(school, "student-import", accountant, "e.csv", csv).status, 403);
    EXPECT_EQ(upload(school, "teacher-import", principal + "x", "e.csv", csv).status, 401);

    // Horizon's "2nde A2" is no class of Lauriers: never offered.
    auto plan = upload(school, "student-import", director, "e.csv", csv).json();
    for (const auto& d : arr(plan.at("dimensions")))
        for (const auto& c : arr(d.at("candidates"))) EXPECT_EQ(str(c).find("A2"), std::string::npos) << str(c);
    auto planId = str(plan.at("planId"));
    auto body = json(bj::object{{"planId", planId}});
    // The same plan through another school, another kind, or by another member of the school.
    EXPECT_EQ(send("POST", "/api/schools/" + other + "/student-import/run", director, body).status, 404);
    EXPECT_EQ(send("POST", "/api/schools/" + school + "/fee-import/run", director, body).status, 404);
    EXPECT_EQ(send("POST", "/api/schools/" + school + "/student-import/run", principal, body).status, 404);
    EXPECT_EQ(send("PATCH", "/api/schools/" + school + "/student-import/plan/" + planId, principal,
                   json(bj::object{{"columnMapping", bj::object{}}}))
                  .status,
              404);
    // Where it belongs it runs (its one line is in error: nothing written).
    auto run = send("POST", "/api/schools/" + school + "/student-import/run", director, body);
    ASSERT_EQ(run.status, 200) << run.body;
    EXPECT_EQ(run.json().at("skippedErrors").as_int64(), 1);
}

TEST(Imports, FeeGridWithInstalments) {
    auto accountant = login("comptable@lauriers.test").token;
    auto school = lauriers();
    std::string csv =
        "Classe;Frais de scolarité;Frais d'inscription;tranches\n"
        "CM1;100 000;15000;50000:2026-10-05|40000:2027-01-10\n"
        "CM1;90000;10000;\n"
        "CE1;120000;15 000 F;60000:2026-10-05|60000:05/01/2027\n"
        "CE2;abc;0;\n";
    auto plan = upload(school, "fee-import", accountant, "frais.csv", csv).json();
    EXPECT_NE(messagesOf(rowOf(plan, 2)).find("La somme des tranches"), std::string::npos);
    EXPECT_EQ(str(rowOf(plan, 3).at("status")), "valid") << messagesOf(rowOf(plan, 3));
    EXPECT_EQ(str(rowOf(plan, 4).at("status")), "valid") << messagesOf(rowOf(plan, 4));
    EXPECT_EQ(rowOf(plan, 4).at("registrationFee").as_int64(), 15000);
    EXPECT_EQ(rowOf(plan, 4).at("installmentsCount").as_int64(), 2);
    EXPECT_NE(messagesOf(rowOf(plan, 5)).find("Frais de scolarité invalides"), std::string::npos);
    EXPECT_EQ(plan.at("summary").at("withInstallments").as_int64(), 1);
    auto report = send("POST", "/api/schools/" + school + "/fee-import/run", accountant,
                       json(bj::object{{"planId", plan.at("planId")}}))
                      .json();
    EXPECT_EQ(report.at("created").as_int64() + report.at("updated").as_int64(), 2);
    EXPECT_EQ(report.at("skippedErrors").as_int64(), 2);
    std::string ce1;
    auto classrooms = get("/api/schools/" + school + "/classrooms", accountant).json();
    for (const auto& c : arr(classrooms.at("items")))
        if (str(c.at("name")) == "CE1") ce1 = str(c.at("id"));
    auto fees = get("/api/schools/" + school + "/classroom-fees", accountant).json();
    bool seen = false;
    for (const auto& f : arr(fees.at("items"))) {
        if (str(f.at("classroomId")) != ce1) continue;
        seen = true;
        EXPECT_EQ(f.at("tuitionFee").as_int64(), 120000);
        ASSERT_EQ(arr(f.at("installments")).size(), 2u);
        EXPECT_EQ(str(f.at("installments").at(1).at("dueDate")), "2027-01-05");
    }
    EXPECT_TRUE(seen);
    // The same grid again: the classes are now updated.
    auto again = upload(school, "fee-import", accountant, "frais.csv", csv).json();
    EXPECT_EQ(again.at("summary").at("willUpdate").as_int64(), 2);
    EXPECT_TRUE(rowOf(again, 3).at("isExisting").as_bool());
}

// Teachers: attached for the year, courses linked, a draft contract; a new account has no password
// (its owner is mailed a link to choose one).
TEST(Imports, TeachersAttachedWithCoursesAndContract) {
    auto director = login("directeur@lauriers.test").token;
    auto school = lauriers();
    std::string csv =
        "nom;prenoms;email;npi;ifu;ifu_commercial;matieres;type_contrat;salaire\n"
        "HOUNKPE;Afi;afi.import@ecole.test;4100000101;3201234567890;non;Mathematiques, Physique chimie, Poterie;"
        "permanent;150000\n"
        "AKAKPO;Bio;bio.import@ecole.test;4100000102;3201234567891;peut-être;;;\n"
        "HOUNKPATIN;Serge;enseignant@lauriers.test;1000000011;3201234567892;oui;;vacataire;\n";
    auto plan = upload(school, "teacher-import", director, "profs.csv", csv).json();
    auto first = rowOf(plan, 2);
    EXPECT_EQ(str(first.at("status")), "valid") << messagesOf(first);
    ASSERT_EQ(arr(first.at("warnings")).size(), 1u);
    EXPECT_NE(str(first.at("warnings").at(0)).find("Poterie"), std::string::npos);
    EXPECT_NE(messagesOf(rowOf(plan, 3)).find("ifu_commercial"), std::string::npos);
    auto report = send("POST", "/api/schools/" + school + "/teacher-import/run", director,
                       json(bj::object{{"planId", plan.at("planId")}}));
    ASSERT_EQ(report.status, 200) << report.body;
    auto r = report.json();
    EXPECT_EQ(r.at("created").as_int64(), 1);
    EXPECT_EQ(r.at("attached").as_int64(), 1);
    EXPECT_EQ(r.at("alreadyMembers").as_int64(), 1);
    EXPECT_EQ(r.at("coursesLinked").as_int64(), 2);
    EXPECT_EQ(r.at("contractsCreated").as_int64(), 1);
    EXPECT_EQ(r.at("skippedErrors").as_int64(), 1);
    // No password was made up for the new account.
    auto signIn = server().call("POST", "/api/login", json(bj::object{{"username", "afi.import@ecole.test"},
                                                                      {"password", "4100000101"}}));
    EXPECT_EQ(signIn.status, 401);
}

TEST(Imports, ClassroomsInBulk) {
    auto director = login("directeur@lauriers.test").token;
    auto school = horizon();
    auto r = send("POST", "/api/schools/" + school + "/classrooms/bulk", director,
                  json(bj::object{{"classrooms", bj::array{
                                                     bj::object{{"level", "CM1"}, {"series", nullptr}, {"section", "Z"}},
                                                     bj::object{{"level", "CM1"}, {"series", nullptr}, {"section", "Z"}},
                                                     bj::object{{"level", "2nde"}, {"series", nullptr}, {"section", nullptr}},
                                                     bj::object{{"level", "6e"}, {"series", nullptr}, {"section", nullptr}},
                                                 }}}));
    ASSERT_EQ(r.status, 200) << r.body;
    auto a = r.json();
    EXPECT_EQ(a.at("createdCount").as_int64(), 1);
    EXPECT_EQ(arr(a.at("skipped")).size(), 2u);  // the second CM1 Z, and Horizon's existing 6e
    ASSERT_EQ(arr(a.at("errors")).size(), 1u);
    EXPECT_NE(str(a.at("errors").at(0).at("message")).find("série / filière est requise"), std::string::npos);
    // Only the direction creates classes in bulk.
    auto dean = login("etudes@lauriers.test").token;
    EXPECT_EQ(send("POST", "/api/schools/" + lauriers() + "/classrooms/bulk", dean,
                   json(bj::object{{"classrooms", bj::array{}}}))
                  .status,
              403);
}

// A run hands out the matriculation numbers of its students in memory: the created students'
// numbers follow each other without a gap, and the school's counter goes on from
// the last one (the next registration gets the next number).
TEST(Imports, ARunNumbersItsStudentsInOrderAndTheCounterFollowsOn) {
    auto director = login("directeur@lauriers.test").token;
    auto school = lauriers();
    auto tag = std::to_string(::getpid() % 1000) +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000);
    auto c = send("POST", "/api/schools/" + school + "/classrooms", director,
                  json(bj::object{{"level", "CM2"}, {"series", nullptr}, {"section", "K" + tag}}));
    ASSERT_EQ(c.status, 201) << c.body;
    auto classId = str(c.json().at("id")), className = str(c.json().at("fullName"));
    // 250 lines; line 5 repeats line 2 (a duplicate left out by the check).
    std::string csv = "nom;prenoms;date_naissance;classe;lieu_naissance\n";
    for (int i = 1; i <= 250; ++i)
        csv += "Lot" + tag + ";Eleve " + std::to_string(i == 4 ? 1 : i) + ";05/05/2015;" + className + ";Parakou\n";
    auto plan = upload(school, "student-import", director, "lot.csv", csv).json();
    ASSERT_EQ(plan.at("summary").at("valid").as_int64(), 249) << json(plan.at("summary"));

    auto run = send("POST", "/api/schools/" + school + "/student-import/run", director,
                    json(bj::object{{"planId", plan.at("planId")}}));
    ASSERT_EQ(run.status, 200) << run.body;
    auto report = run.json();
    EXPECT_EQ(report.at("enrolled").as_int64(), 249) << json(report);
    EXPECT_EQ(report.at("created").as_int64(), 249);
    EXPECT_TRUE(arr(report.at("errors")).empty()) << json(report);

    auto numbers = sql("SELECT CAST(SUBSTR(id_number, 5) AS INTEGER) FROM students WHERE lastname = $1 "
                       "ORDER BY id_number",
                       {"Lot" + tag});
    ASSERT_EQ(numbers.rows.size(), 249u);
    auto first = numbers.rows.front().integer(0), last = numbers.rows.back().integer(0);
    EXPECT_EQ(last - first, 248) << "numbers with gaps";
    auto next = send("POST", "/api/schools/" + school + "/registrations", director,
                     json(bj::object{{"classroomId", classId}, {"lastname", "Apres" + tag}, {"firstname", "Suivant"},
                                     {"birthAt", "2015-05-05"}, {"birthIn", "Parakou"}}));
    ASSERT_EQ(next.status, 201) << next.body;
    auto nextNumber = sql("SELECT id_number FROM students WHERE lastname = $1", {"Apres" + tag}).first().text(0);
    char expected[32];
    std::snprintf(expected, sizeof expected, "MAT-%06lld", static_cast<long long>(last + 1));
    EXPECT_EQ(nextNumber, expected);
}
