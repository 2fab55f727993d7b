// Registrations: the list with balances, direct registration (student and parent), the payment
// summary, the Educmaster number, the custom schedule and the class payment report.
#include <map>

#include "auth/sessions.hpp"
#include "common/errors.hpp"
#include "common/money.hpp"
#include "http/paging.hpp"
#include "core/schools.hpp"
#include "docs/csv.hpp"
#include "docs/pdf.hpp"
#include "enrolment/internal.hpp"
#include "enrolment/ledger.hpp"
#include "enrolment/students.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
namespace {

// Sum of the completed payments of the registration aliased `r`, or 0 when it has none; the
// payment report splices it into a query that must therefore name its registrations `r`.
constexpr const char* kPaidSub =
    "COALESCE((SELECT SUM(p.amount) FROM fee_payments p WHERE p.registration_id = r.id AND p.status = 'completed'), 0)";

// The registration list: counts by status and one page. Each request's statements are one of a few
// fixed texts, put together from the filters it carries (no `$n IS NULL OR …` clauses), each prepared
// once per connection. A page's ids come from `registrations_list_idx` (a class's from
// `registrations_class_list_idx`, one status's from `registrations_status_list_idx`), the
// registration's copy of its student's search key then id, without visiting the students; its rows
// are then read by those ids.
constexpr const char* kListSchool = "r0.school_id = $? AND r0.year_id = $?";
// Like every `$?` clause here, it gets its parameter number only when Statement::add appends it,
// so clauses can be combined in any order.
constexpr const char* kListClassroom = " AND r0.classroom_id = $?";
// The level is matched through the classrooms of the registration's own school, so a class of
// another school with the same level name never widens the list.
constexpr const char* kListLevel =
    " AND r0.classroom_id IN (SELECT lc.id FROM classrooms lc WHERE lc.school_id = r0.school_id AND lc.level = $?)";
// A search of three characters or more (without LIKE's own signs) reads the trigram index
// (`registration_search`); a shorter one scans the search keys of the year.
constexpr const char* kListIndexedSearch =
    " AND r0.id IN (SELECT rs.rowid FROM registration_search rs WHERE rs.sort_key LIKE $?)";
// The C++ literal gives `ESCAPE '\'` in SQL, so a backslash in the bound pattern makes the next
// sign literal; this path takes the terms indexedSearch refuses, which may hold %, _ or backslash.
constexpr const char* kListScannedSearch = " AND r0.sort_key LIKE $? ESCAPE '\\'";
// Only the page's ids are filtered by status: the counts are grouped by status instead, so every
// status keeps its number whatever status is chosen.
constexpr const char* kListStatus = " AND r0.status = $?";
// Without a search, the counts come from `registration_counts`, which triggers keep per class and status.
constexpr const char* kKeptCountsSchool = "k.school_id = $? AND k.year_id = $?";
// Same filter as kListClassroom, but on the kept counts table aliased `k`.
constexpr const char* kKeptCountsClassroom = " AND k.classroom_id = $?";
constexpr const char* kKeptCountsLevel =
    " AND k.classroom_id IN (SELECT lc.id FROM classrooms lc WHERE lc.school_id = k.school_id AND lc.level = $?)";
// A page's ids are read from the nearer end of the list: a deep page walks the index backwards from
// the last row instead of skipping every row before it. Its rows are then read by id, in one
// statement per number of ids: a plan without LIMIT or OFFSET, which PostgreSQL keeps (a statement
// joining the page to its rows was planned again at every request, which cost more than running it).
constexpr const char* kPageIds = "SELECT r0.id FROM registrations r0 WHERE ";
// The text ends inside `IN (`: listRegistrations appends one `$n` per page id, then closes it.
// registrationListItem reads the columns by position, with 11 to 13 being the registration fee,
// the tuition fee and the completed payments.
constexpr const char* kRowsById =
    "SELECT r.id, s.id, s.lastname, s.firstname, s.id_number, s.educmaster_number, c.id, c.full_name, c.level, "
    "r.status, r.has_custom_schedule, COALESCE(f.registration_fee, 0), COALESCE(f.tuition_fee, 0), "
    "COALESCE((SELECT SUM(p.amount) FROM fee_payments p WHERE p.registration_id = r.id AND p.status = 'completed'), 0) "
    "FROM registrations r JOIN students s ON s.id = r.student_id JOIN classrooms c ON c.id = r.classroom_id "
    "LEFT JOIN classroom_fees f ON f.classroom_id = r.classroom_id AND f.year_id = r.year_id WHERE r.id IN (";

// A statement's text and parameters, put together clause by clause: each `$?` of a clause becomes the
// number of the next of its values.
struct Statement {
    // The text so far; Statement::add only appends to it, so a fixed prefix may be assigned first.
    std::string sql;
    // Values in order; the value at position k (from 1) is bound to `$k`.
    store::Params params;
    // Each value replaces the first `$?` still in the clause. With two params already held, add("
    // AND r0.classroom_id = $?", {7}) pushes 7 and appends " AND r0.classroom_id = $3".
    void add(std::string_view clause, std::initializer_list<store::Param> values = {}) {
        std::string c(clause);
        for (const auto& v : values) {
            params.push_back(v);
            c.replace(c.find("$?"), 2, "$" + std::to_string(params.size()));
        }
        sql += c;
    }
};

// Whether a search term can be looked up in the trigram index: three characters at least, none of
// LIKE's signs (the index serves LIKE patterns without an ESCAPE clause).
bool indexedSearch(const std::string& term) {
    // "ab" is refused (too short), "abc" is accepted, "a_bc" is refused because `_` is a LIKE
    // sign.
    return term.size() >= 3 && term.find_first_of("%_\\") == std::string::npos;
}

// Builds one list entry from a kRowsById row; the balance is derived from the class's two fees and
// the paid sum, and progress becomes JSON null when balanceFrom leaves it empty.
json::object registrationListItem(const store::Row& r, std::int64_t yearId) {
    auto b = balanceFrom(r.integer(11), r.integer(12), r.integer(13));
    return json::object{
        {"id", json::id(r.integer(0))},
        {"yearId", json::id(yearId)},
        {"student", json::object{{"id", json::id(r.integer(1))},
                                 {"fullname", r.text(2) + " " + r.text(3)},
                                 {"lastname", r.text(2)},
                                 {"firstname", r.text(3)},
                                 {"idNumber", r.text(4)},
                                 {"educmasterNumber", json::textOrNull(r.optText(5))}}},
        {"classroom", json::object{{"id", json::id(r.integer(6))}, {"fullName", r.text(7)}, {"level", r.text(8)}}},
        {"fees", b.fees},
        {"totalPaid", b.totalPaid},
        {"remaining", b.remaining},
        {"progress", b.progress ? json::value(*b.progress) : json::value(nullptr)},
        {"isFullyPaid", b.isFullyPaid},
        {"status", r.text(9)},
        {"hasCustomSchedule", r.boolean(10)}};
}

// Counts by status and one page of the school's registrations for a year. Without a search the
// counts come from the kept table and the page's ids from a second statement; with one, a single
// statement yields both. The ids then drive a last statement that reads the rows.
http::Response listRegistrations(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    auto page = paging::read(ctx, 20, 100);
    auto classroom = ctx.queryId("classroomId");
    auto level = ctx.query("level");
    // An empty `level=` parameter is treated as absent rather than as a filter on an empty level.
    if (level && level->empty()) level.reset();
    // The term is trimmed and folded before use, so a term of only spaces means no search.
    auto search = pedagogy::searchFold(json::trim(ctx.query("search").value_or("")));
    // Only one of the three statuses can be chosen; any other value leaves `chosen` empty and the
    // page covers every status.
    auto chosen = paging::choice(ctx, "status", {"active", "cancelled", "transferred"});

    // The filters of both statements, but the status (the counts are by status).
    auto filter = [&](Statement& st) {
        st.add(kListSchool, {schoolId, yearId});
        if (classroom) st.add(kListClassroom, {*classroom});
        if (level) st.add(kListLevel, {*level});
        // No search clause at all when the term is empty.
        if (search.empty()) return;
        // The indexed pattern is bound without escaping, which indexedSearch allows because the
        // term has no LIKE signs.
        if (indexedSearch(search)) st.add(kListIndexedSearch, {"%" + search + "%"});
        else st.add(kListScannedSearch, {store::likeContains(search)});
    };

    // Every status starts at 0, so a status with no rows still appears in the answer.
    json::object statusCounts{{"total", 0}, {"active", 0}, {"cancelled", 0}, {"transferred", 0}};
    std::int64_t all = 0, total = 0;
    // Records one status's count and adds it to the grand total.
    auto count = [&](const std::string& status, std::int64_t n) {
        statusCounts[status] = n;
        all += n;
    };
    // Stores the grand total, then returns the row count of the list being paged: with active 30
    // and cancelled 2, it stores 32 and returns 2 when `cancelled` is chosen, 32 when no status
    // is.
    auto totalOf = [&] {
        statusCounts["total"] = all;
        auto n = chosen ? statusCounts.if_contains(*chosen) : nullptr;
        return !chosen ? all : n && n->is_int64() ? n->as_int64() : 0;
    };
    Statement rows;
    rows.sql = kRowsById;
    // Appends one id placeholder to the rows statement, without a comma for the first: ids 5 then
    // 9 give `IN ($1, $2`.
    auto pageRow = [&](std::int64_t id) { rows.add(rows.params.empty() ? "$?" : ", $?", {id}); };
    // Without a search the counts need no registration rows, so they can come before the page and
    // decide how it is read.
    if (search.empty()) {
        Statement counts;
        counts.sql = "SELECT k.status, SUM(k.n) FROM registration_counts k WHERE ";
        counts.add(kKeptCountsSchool, {schoolId, yearId});
        if (classroom) counts.add(kKeptCountsClassroom, {*classroom});
        if (level) counts.add(kKeptCountsLevel, {*level});
        counts.sql += " GROUP BY k.status";
        for (const auto& r : ctx.db.query(counts.sql, counts.params).rows) count(r.text(0), r.integer(1));
        total = totalOf();
        // A page in the second half is counted from the end: the rows after it are skipped instead.
        std::int64_t limit = page.limit, offset = page.offset();
        // Example: total 100, limit 20, offset 60 gives after = 20, so the descending walk skips
        // 20 rows and reads rows 79 down to 60. With total 95 and offset 80, after = -5, so it
        // reads limit 15 from offset 0, which are rows 94 down to 80.
        bool fromEnd = offset < total && offset > total / 2;
        if (fromEnd) {
            auto after = total - offset - limit;
            limit = after < 0 ? total - offset : limit;
            offset = after < 0 ? 0 : after;
        }
        // A page at or past the end reads no ids, and the rows statement is then skipped.
        if (offset < total) {
            Statement ids;
            ids.sql = kPageIds;
            filter(ids);
            if (chosen) ids.add(kListStatus, {*chosen});
            // The descending walk returns the page reversed; the rows statement sorts it again, so
            // the answer keeps ascending order.
            ids.sql += fromEnd ? " ORDER BY r0.sort_key DESC, r0.id DESC" : " ORDER BY r0.sort_key, r0.id";
            // Limit and offset are parameters, so the text stays one of the few fixed ones.
            ids.add(" LIMIT $? OFFSET $?", {limit, offset});
            for (const auto& r : ctx.db.query(ids.sql, ids.params).rows) pageRow(r.integer(0));
        }
    } else {
        // A search finds its registrations once, for both the counts (part 0) and the page's ids (part 1).
        Statement found;
        // MATERIALIZED makes PostgreSQL compute the matches once and share them between the counts
        // part and the page part.
        found.sql = "WITH m AS MATERIALIZED (SELECT r0.id, r0.status, r0.sort_key FROM registrations r0 WHERE ";
        filter(found);
        // The first column tags the part; the page part puts its id in the third column with a
        // NULL status, so both parts share one column layout.
        found.sql += ") SELECT 0, m.status, COUNT(*) FROM m GROUP BY m.status "
                     "UNION ALL SELECT 1, NULL, p.id FROM (SELECT m.id FROM m";
        // The chosen status filters the page part only; the counts still cover all statuses.
        if (chosen) found.add(" WHERE m.status = $?", {*chosen});
        // A search pages from the start with a plain offset; the reading from the end is used only
        // without a search.
        found.add(" ORDER BY m.sort_key, m.id LIMIT $? OFFSET $?) p", {page.limit, page.offset()});
        // Rows of both parts may come in any order, so the total is derived only once all of them
        // are read.
        for (const auto& r : ctx.db.query(found.sql, found.params).rows) {
            if (r.integer(0) == 0) count(r.text(1), r.integer(2));
            else pageRow(r.integer(2));
        }
        total = totalOf();
    }
    json::array items;
    // The final order matches the index order of the ids, whichever direction they were read in.
    rows.sql += ") ORDER BY r.sort_key, r.id";
    // Without ids the statement is not run, since `IN ()` is not valid SQL.
    if (!rows.params.empty())
        for (const auto& r : ctx.db.query(rows.sql, rows.params).rows) items.push_back(registrationListItem(r, yearId));
    auto answer = paging::answer(std::move(items), total, page);
    // The counts are added next to the paging fields.
    answer["statusCounts"] = statusCounts;
    return http::ok(answer);
}

// Enrols a new student, and possibly a new parent, in a class of the path's school.
http::Response createRegistration(http::Context& ctx) {
    auto schoolId = ctx.schoolId();
    const auto& b = ctx.body();
    auto yearId = yearOf(ctx, json::optInteger(b, "yearId"));
    auto classroomId = json::optInteger(b, "classroomId");
    auto c = classroomId ? pedagogy::findClassroom(ctx.db, *classroomId) : std::nullopt;
    // A missing classroomId, an unknown class, and a class of another school all get the same 422
    // on classroomId.
    if (!c || c->schoolId != schoolId) throw unprocessable("Veuillez sélectionner une classe de l'école.", "classroomId");
    auto in = readNewStudent(b);
    auto parent = readParent(b);
    // enrol does the student, parent and registration writes and reports what it created.
    auto reg = enrol(ctx.db, schoolId, yearId, c->id, in, parent, ctx.userId(), ctx.now);
    // A parent account made here has no password: its owner chooses one through the mailed link.
    if (reg.newParentId)
        sessions::mailFirstPasswordLink(ctx, reg.newParentId);
    // The answer carries the new ids and the student's id number returned by enrol.
    return http::created(json::object{{"id", json::id(reg.registrationId)},
                                      {"studentId", json::id(reg.studentId)},
                                      {"idNumber", reg.idNumber},
                                      {"message", "L'élève a été inscrit avec succès."}});
}

// Builds the header of a registration: its student, read by id, and its class's id and full name
// from pedagogy::classroomJson. The full name puts the last name first.
json::object registrationHead(store::Connection& db, const RegistrationRef& r) {
    auto s = db.one("SELECT id, lastname, firstname, id_number, educmaster_number FROM students WHERE id = $1",
                    {r.studentId});
    auto c = pedagogy::classroomJson(db, r.classroomId);
    return json::object{{"id", json::id(r.id)},
                        {"yearId", json::id(r.yearId)},
                        {"status", r.status},
                        {"student", json::object{{"id", json::id(s->integer(0))},
                                                 {"fullname", s->text(1) + " " + s->text(2)},
                                                 {"lastname", s->text(1)},
                                                 {"firstname", s->text(2)},
                                                 {"idNumber", s->text(3)},
                                                 {"educmasterNumber", json::textOrNull(s->optText(4))}}},
                        {"classroom", json::object{{"id", c.at("id")}, {"fullName", c.at("fullName")}}}};
}

http::Response paymentSummary(http::Context& ctx) {
    auto r = registrationOfPath(ctx, "id");
    // The school's time zone is handed to summaryJson for the dates it shows.
    auto tz = core::schoolTimezone(ctx.db, r.schoolId);
    return http::ok(json::object{{"registration", registrationHead(ctx.db, r)}, {"summary", summaryJson(ctx.db, r, tz)}});
}

// Sets or clears the Educmaster number of a student; the route has already checked the caller's
// roles on the student's school.
http::Response updateStudentNumber(http::Context& ctx) {
    auto studentId = ctx.idParam("id");
    // The student's school is read again to pass it to setEducmasterNumber.
    auto s = ctx.db.one("SELECT school_id FROM students WHERE id = $1", {studentId});
    if (!s) throw notFound("Élève introuvable.");
    auto number = json::optString(ctx.body(), "educmasterNumber");
    // An empty string clears the number, stored as null.
    if (number && number->empty()) number.reset();
    // size() counts bytes, so 40 accented letters can exceed the limit.
    if (number && number->size() > 40) throw unprocessable("Le numéro Educmaster est trop long.", "educmasterNumber");
    setEducmasterNumber(ctx.db, s->integer(0), studentId, number);
    return http::ok(json::object{{"message", "Numéro Educmaster mis à jour."}, {"educmasterNumber", json::textOrNull(number)}});
}

// One JSON entry per instalment, with a null dueDate when it has none.
json::array installmentsJson(const std::vector<Installment>& list) {
    json::array out;
    for (const auto& i : list)
        out.push_back(json::object{{"number", i.number}, {"amount", i.amount}, {"label", i.label},
                                   {"dueDate", json::textOrNull(i.dueDate)}});
    return out;
}

// A custom schedule covers the tuition: what was paid beyond the registration fee counts.
http::Response getSchedule(http::Context& ctx) {
    auto r = registrationOfPath(ctx, "id");
    auto b = balanceOf(ctx.db, r);
    // The reason, setter and time of a custom schedule are read from the registration row itself.
    auto row = ctx.db.one("SELECT custom_reason, custom_set_by, custom_set_at FROM registrations WHERE id = $1", {r.id});
    auto tz = core::schoolTimezone(ctx.db, r.schoolId);
    // Example: registration fee 10000 and 25000 paid give a totalPaid of 15000; 8000 paid gives 0,
    // not a negative amount.
    return http::ok(json::object{
        {"totalFee", b.tuitionFee},
        {"totalPaid", std::max<std::int64_t>(0, b.totalPaid - b.registrationFee)},
        {"registrationFee", b.registrationFee},
        {"classInstallments", installmentsJson(classInstallments(ctx.db, r.classroomId, r.yearId))},
        {"customInstallments", installmentsJson(customInstallments(ctx.db, r.id))},
        {"reason", json::textOrNull(row->optText(0))},
        {"hasCustomSchedule", r.hasCustomSchedule},
        {"setBy", r.hasCustomSchedule ? json::textOrNull(row->optText(1)) : json::value(nullptr)},
        {"setAt", r.hasCustomSchedule && !row->isNull(2) ? json::value(localDateTime(tz, row->integer(2)))
                                                          : json::value(nullptr)}});
}

// Replaces a registration's custom schedule, or removes it when `installments` is missing or null;
// only active registrations can be changed.
http::Response saveSchedule(http::Context& ctx) {
    auto r = registrationOfPath(ctx, "id");
    if (r.status != "active") throw conflict("Cette inscription n'est plus active.");
    const auto& b = ctx.body();
    auto list = b.if_contains("installments");
    // The old instalments are deleted before the new list is read, so both the removal and the
    // replacement start from none.
    ctx.db.exec("DELETE FROM registration_installments WHERE registration_id = $1", {r.id});
    if (!list || list->is_null()) {
        ctx.db.exec("UPDATE registrations SET has_custom_schedule = 0, custom_reason = NULL, custom_set_by = NULL, "
                    "custom_set_at = NULL WHERE id = $1",
                    {r.id});
        return http::ok(json::object{{"message", "Échéancier personnalisé supprimé."}});
    }
    if (!list->is_array()) throw unprocessable("Les échéances doivent être une liste.", "installments");
    const auto& rows = list->as_array();
    // A schedule holds 1 to 6 instalments.
    if (rows.empty() || rows.size() > 6) throw unprocessable("Un échéancier compte de 1 à 6 tranches.", "installments");
    std::vector<Installment> out;
    std::int64_t sum = 0;
    for (const auto& v : rows) {
        if (!v.is_object()) throw unprocessable("Tranche invalide.", "installments");
        const auto& o = v.as_object();
        Installment i;
        // Instalments are numbered from 1 by their position in the list, whatever the body says.
        i.number = static_cast<int>(out.size()) + 1;
        // A missing amount counts as 0.
        i.amount = json::optAmount(o, "amount", "Montant d'une tranche").value_or(0);
        auto label = json::optString(o, "label");
        // A label is cut to 80 bytes; an empty or missing one becomes "Tranche n".
        i.label = label && !label->empty() ? label->substr(0, 80) : "Tranche " + std::to_string(i.number);
        auto due = json::optString(o, "dueDate");
        // An empty dueDate means no due date rather than an invalid one.
        if (due && !due->empty()) {
            if (!validDate(*due))
                throw unprocessable("Échéance invalide pour la tranche " + std::to_string(i.number) + ".", "installments");
            i.dueDate = *due;
        }
        sum += i.amount;
        out.push_back(i);
    }
    auto bal = balanceOf(ctx.db, r);
    // With a tuition fee of 90000, three instalments of 30000 pass and 30000 + 30000 + 20000
    // fails; a tuition fee of 0 accepts any sum.
    if (bal.tuitionFee > 0 && sum != bal.tuitionFee)
        throw unprocessable("La somme des tranches (" + money::fcfa(sum) + ") doit être égale aux frais de l'élève (" +
                                money::fcfa(bal.tuitionFee) + ").",
                            "installments");
    auto reason = json::optString(b, "reason");
    // An empty reason is stored as NULL.
    if (reason && reason->empty()) reason.reset();
    for (const auto& i : out)
        ctx.db.exec("INSERT INTO registration_installments (registration_id, number, amount, label, due_date) "
                    "VALUES ($1, $2, $3, $4, $5)",
                    {r.id, std::int64_t{i.number}, i.amount, i.label, store::optText(i.dueDate)});
    // The setter is kept as a name, not a user id; it is an empty string when the user row is
    // missing.
    auto who = ctx.db.one("SELECT firstname, lastname FROM users WHERE id = $1", {ctx.userId()});
    auto name = who ? json::trim(who->text(0) + " " + who->text(1)) : std::string();
    // has_custom_schedule = 1 is what makes getSchedule and paymentReport use these rows instead
    // of the class's.
    ctx.db.exec("UPDATE registrations SET has_custom_schedule = 1, custom_reason = $2, custom_set_by = $3, "
                "custom_set_at = $4 WHERE id = $1",
                {r.id, store::optText(reason), name, ctx.now});
    return http::ok(json::object{{"message", "Échéancier enregistré."}});
}

// ---------------------------------------------------------------------------------------------
// Class payment report (PDF).

http::Response paymentReport(http::Context& ctx) {
    // Builds a PDF of the active registrations of one class for a year: each student's fees,
    // payments, instalment states and parent contacts, followed by a total row.
    auto schoolId = ctx.schoolId();
    auto classroomId = ctx.queryId("classroomId");
    if (!classroomId) throw unprocessable("Choisissez une classe.", "classroomId");
    auto c = pedagogy::findClassroom(ctx.db, *classroomId);
    // A class of another school is answered as not found, like a missing one.
    if (!c || c->schoolId != schoolId) throw notFound("Classe introuvable.");
    auto yearId = yearOf(ctx, ctx.queryId("yearId"));
    auto school = ctx.db.one("SELECT name, phone1, address, city, timezone FROM schools WHERE id = $1", {schoolId});
    auto year = ctx.db.one("SELECT label FROM academic_years WHERE id = $1", {yearId});
    auto tz = school->text(4);
    // Today in the school's time zone decides which unpaid instalments are late.
    auto today = core::schoolToday(ctx.db, schoolId, ctx.now);

    // Only active registrations are listed, in the order of the students' search keys.
    auto rows = ctx.db.query(
        "SELECT r.id, s.lastname, s.firstname, s.id_number, r.has_custom_schedule, " + std::string(kPaidSub) +
            " FROM registrations r JOIN students s ON s.id = r.student_id "
            "WHERE r.classroom_id = $1 AND r.year_id = $2 AND r.status = 'active' ORDER BY s.search_key, r.id",
        {c->id, yearId});
    // Without a fee row for the class and year, both fees count as 0.
    std::int64_t regFee = 0, tuition = 0;
    if (auto f = ctx.db.one("SELECT registration_fee, tuition_fee FROM classroom_fees WHERE classroom_id = $1 AND year_id = $2",
                            {c->id, yearId})) {
        regFee = f->integer(0);
        tuition = f->integer(1);
    }
    // The class's instalments are read once and shared by every student without a custom schedule.
    auto classInst = classInstallments(ctx.db, c->id, yearId);

    pdf::Document doc(true);
    doc.title("État de paiement — " + c->fullName);
    doc.paragraph(school->text(0) + " · " + school->text(2) + (school->text(3).empty() ? "" : ", " + school->text(3)) +
                  (school->text(1).empty() ? "" : " · " + school->text(1)));
    doc.paragraph("Année scolaire " + (year ? year->text(0) : std::string()) + " · édité le " + displayDate(today) +
                  " · frais : " + money::fcfa(regFee + tuition) + " (inscription " + money::fcfa(regFee) +
                  ", scolarité " + money::fcfa(tuition) + ")");
    doc.space(6);
    std::vector<std::vector<std::string>> table;
    std::int64_t sumTotal = 0, sumPaid = 0, sumRemaining = 0;
    for (const auto& r : rows.rows) {
        auto b = balanceFrom(regFee, tuition, r.integer(5));
        auto inst = r.boolean(4) ? customInstallments(ctx.db, r.integer(0)) : classInst;
        // Payments go to the registration fee first, then to the instalments in order.
        std::int64_t left = std::max<std::int64_t>(0, b.totalPaid - regFee);
        std::string schedule;
        for (const auto& i : inst) {
            std::string state;
            // Example: registration fee 10000, 45000 paid, three instalments of 20000 give left =
            // 35000; the first is paid, leaving 15000, and the second is partial unless its due
            // date has passed, which makes it late. Then left is 0, so the third is upcoming or
            // late.
            if (left >= i.amount) state = "payée";
            else if (i.dueDate && *i.dueDate < today) state = "en retard";
            else state = left > 0 ? "partielle" : "à venir";
            left = std::max<std::int64_t>(0, left - i.amount);
            if (!schedule.empty()) schedule += "\n";
            schedule += i.label + " : " + money::group(i.amount) + (i.dueDate ? " au " + displayDate(*i.dueDate) : "") +
                        " (" + state + ")";
        }
        // A student without instalments shows a dash.
        if (schedule.empty()) schedule = "—";
        std::string contact;
        // One query per student lists the parents, in the order they were linked.
        for (const auto& p : ctx.db.query("SELECT u.firstname, u.lastname, u.phone FROM student_parents sp "
                                          "JOIN users u ON u.id = sp.user_id WHERE sp.student_id = "
                                          "(SELECT student_id FROM registrations WHERE id = $1) ORDER BY sp.id",
                                          {r.integer(0)})
                                 .rows) {
            if (!contact.empty()) contact += "\n";
            // Each contact reads "lastname firstname", followed by " · phone" when the phone is
            // set.
            contact += json::trim(p.text(1) + " " + p.text(0)) + (p.text(2).empty() ? "" : " · " + p.text(2));
        }
        if (contact.empty()) contact = "—";
        sumTotal += b.fees;
        sumPaid += b.totalPaid;
        // Remaining is clamped at 0 so an overpayment does not lower the class total; the paid
        // total is not clamped.
        sumRemaining += std::max<std::int64_t>(0, b.remaining);
        table.push_back({r.text(1) + " " + r.text(2) + "\n" + r.text(3), money::group(b.fees),
                         money::group(b.totalPaid), money::group(std::max<std::int64_t>(0, b.remaining)), schedule,
                         contact});
    }
    // The total row counts the students, with "élève" made plural above one.
    table.push_back({"Total (" + std::to_string(rows.rows.size()) + " élève" + (rows.rows.size() > 1 ? "s" : "") + ")",
                     money::group(sumTotal), money::group(sumPaid), money::group(sumRemaining), "", ""});
    // The six widths sum to 1.0; the second list flags the three amount columns.
    doc.table({"Élève / matricule", "Total (FCFA)", "Payé (FCFA)", "Reste (FCFA)", "Échéances", "Contact parent"}, table,
              {0.2, 0.1, 0.1, 0.1, 0.28, 0.22}, {false, true, true, true, false, false});
    // The file name is built from the class's full name through csv::fileSlug.
    return http::document(doc.finish(), "application/pdf", "etat-paiement-" + csv::fileSlug(c->fullName) + ".pdf");
}

}  // namespace

// School routes check roles on the path's school, registration routes on the registration's
// school, and the number route on the school read from the student's row.
void registerRegistrationRoutes(http::Router& r) {
    const auto read = http::schoolRoles("schoolId", kRegistrationReadRoles);
    r.get("/api/schools/{schoolId}/registrations", read, listRegistrations);
    r.post("/api/schools/{schoolId}/registrations", http::schoolRoles("schoolId", kRegistrationWriteRoles), createRegistration);
    r.get("/api/schools/{schoolId}/registrations/payment-report", read, paymentReport);
    r.get("/api/registrations/{id}/payment-summary", registrationRoles("id", kRegistrationReadRoles), paymentSummary);
    const auto student = http::recordRoles(
        "id",
        [](store::Connection& db, std::int64_t id) {
            // The student's school is found with this query; a missing student gets "Élève
            // introuvable.".
            return access::schoolOfRecord(db, "SELECT school_id FROM students WHERE id = $1", id);
        },
        "Élève introuvable.", kRegistrationWriteRoles);
    r.put("/api/students/{id}/update-number", student, updateStudentNumber);
    r.get("/api/registrations/{id}/schedule", registrationRoles("id", kRegistrationReadRoles), getSchedule);
    // Saving a schedule needs kScheduleWriteRoles, a different role set from reading it.
    r.put("/api/registrations/{id}/schedule", registrationRoles("id", kScheduleWriteRoles), saveSchedule);
}

}  // namespace norbela::enrolment
