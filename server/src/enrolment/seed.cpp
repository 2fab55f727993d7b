// Demo data of the enrolment subsystem: classes, settings, fees, a few hundred registrations with
// their students and parents, and payments in every status, for both demo schools and both years.
#include <iostream>

#include "enrolment/payments.hpp"
#include "enrolment/preregistrations/internal.hpp"
#include "enrolment/routes.hpp"
#include "enrolment/students.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
namespace {

// Fixed-seed linear congruential generator: the same seed and the same sequence of calls give the
// same demo data. next returns the top 31 bits of the state.
struct Rng {
    std::uint64_t s;
    std::uint64_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return s >> 33;
    }
    // n must be positive; the result lies in 0..n−1.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

// The draws below use these table sizes: 30 last names, 36 first names and 7 towns.
const char* const kLastnames[] = {"Adjovi", "Agbo", "Ahouansou", "Akpovi", "Amoussou", "Assogba", "Avocè", "Azonhiho",
                                  "Bio", "Chabi", "Dossou", "Gbaguidi", "Glèlè", "Hounkpatin", "Houngbédji", "Kakpo",
                                  "Kiki", "Kpadonou", "Lokossou", "Mensah", "Noudéhou", "Sossou", "Tchibozo", "Tossou",
                                  "Yèhouénou", "Zinsou", "Zossou", "Dègbé", "Sènou", "Quenum"};
const char* const kFirstnames[] = {"Aïcha", "Armel", "Bénédicte", "Blaise", "Carine", "Christelle", "Délphine", "Didier",
                                   "Élodie", "Émile", "Fabrice", "Fifamè", "Gildas", "Grâce", "Hermione", "Ibrahim",
                                   "Jacob", "Joël", "Josiane", "Kévin", "Landry", "Léa", "Mariam", "Maurice", "Nadège",
                                   "Orphée", "Pascaline", "Prince", "Rachida", "Roméo", "Sèna", "Sylvain", "Ulrich",
                                   "Vanessa", "Wilfried", "Yasmine"};
const char* const kTowns[] = {"Porto-Novo", "Cotonou", "Abomey-Calavi", "Ouidah", "Parakou", "Bohicon", "Lokossa"};

struct Fee {
    std::int64_t registration, tuition;
    std::vector<std::int64_t> parts;
};
// Each cycle's parts add up to its tuition (for example 30000 + 30000 + 30000 = 90000), as the sum
// rule in saveFees requires. Any cycle not listed gets the four-part schedule.
Fee feeOf(const std::string& cycle) {
    if (cycle == "MATERNELLE") return {10000, 60000, {30000, 30000}};
    if (cycle == "PRIMAIRE") return {15000, 90000, {30000, 30000, 30000}};
    if (cycle == "COLLEGE") return {20000, 150000, {60000, 50000, 40000}};
    return {25000, 180000, {60000, 40000, 40000, 40000}};
}

// Unix time of a UTC date at a given hour.
std::int64_t at(int y, int m, int d, int hour) {
    // Uses the same day count as dayNumber in the reminders, with era = y / 400, which suits the
    // positive years used here. The hour then adds hour × 3600 seconds.
    y -= m <= 2;
    const int era = y / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return (static_cast<std::int64_t>(era) * 146097 + doe - 719468) * 86400 + hour * 3600;
}

// Seeds one school and year: settings, documents, class fees and instalments, then `count`
// enrolments with their payments. The school needs at least one classroom, because classes are
// taken in turn by n modulo their number. parentSeq carries on across calls, which keeps parent
// numbers distinct between plans.
void seedSchoolYear(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, int startYear, int count,
                    Rng& rng, std::int64_t now, std::int64_t cashierId, int& parentSeq) {
    db.exec("INSERT INTO registration_settings (school_id, year_id, online_registration_enabled, pre_registration_required, "
            "accounting_enabled, registration_start_at, registration_end_at, created_at, updated_at) "
            "VALUES ($1, $2, 1, 1, 1, $3, $4, $5, $5)",
            {schoolId, yearId, std::to_string(startYear) + "-07-01T08:00", std::to_string(startYear) + "-10-31T18:00", now});
    // The third column is the required flag, read from its first character.
    const char* docs[][3] = {{"Acte de naissance", "Copie certifiée conforme", "1"},
                             {"Bulletins de l'année précédente", "Les trois trimestres", "1"},
                             {"Photo d'identité", nullptr, "0"},
                             {"Carnet de vaccination", "Pour les élèves de maternelle et de primaire", "0"}};
    for (auto& d : docs)
        db.exec("INSERT INTO required_documents (school_id, year_id, name, name_key, description, is_required, created_at) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                {schoolId, yearId, std::string(d[0]), pedagogy::searchFold(d[0]),
                 d[1] ? store::Param{std::string(d[1])} : store::Param{nullptr}, std::int64_t{d[2][0] == '1'}, now});
    // There is one due date per possible part; feeOf never gives more than four parts.
    const std::string dues[] = {std::to_string(startYear) + "-10-15", std::to_string(startYear + 1) + "-01-15",
                                std::to_string(startYear + 1) + "-03-15", std::to_string(startYear + 1) + "-05-15"};
    struct Cls { std::int64_t id; Fee fee; };
    std::vector<Cls> classes;
    for (const auto& c : db.query("SELECT c.id, l.cycle FROM classrooms c JOIN class_levels l ON l.code = c.level "
                                  "WHERE c.school_id = $1 ORDER BY c.sort_key", {schoolId}).rows) {
        auto fee = feeOf(c.text(1));
        // Fees of every school other than id 1 are 30000 higher. The amount is added to both the
        // tuition and the last part, so the parts still sum to the tuition.
        if (schoolId != 1) fee.tuition += 30000, fee.parts.back() += 30000;
        db.exec("INSERT INTO classroom_fees (classroom_id, year_id, registration_fee, tuition_fee, "
                "first_installment_mandatory, first_installment_for, updated_at) VALUES ($1, $2, $3, $4, 1, 'new_only', $5)",
                {c.integer(0), yearId, fee.registration, fee.tuition, now});
        for (std::size_t i = 0; i < fee.parts.size(); ++i)
            db.exec("INSERT INTO classroom_installments (classroom_id, year_id, number, amount, label, due_date) "
                    "VALUES ($1, $2, $3, $4, $5, $6)",
                    {c.integer(0), yearId, static_cast<std::int64_t>(i + 1), fee.parts[i],
                     "Tranche " + std::to_string(i + 1), dues[i]});
        // Each class's fee is kept so that payments follow its amounts.
        classes.push_back({c.integer(0), fee});
    }
    // Payments are dated between the start of the year and today (or the end of a past year).
    const std::int64_t from = at(startYear, 8, 25, 7);
    // While the year is still running this is ten minutes before now, otherwise the year's end.
    // The desk-takings check further down depends on this.
    const std::int64_t until = std::min(now - 600, at(startYear + 1, 6, 30, 16));
    const char* methods[] = {"cash", "cash", "cash", "momo", "momo", "bank_transfer", "check"};
    for (int n = 0; n < count; ++n) {
        // Classes are filled in turn, in sort_key order.
        const auto& cls = classes[static_cast<std::size_t>(n) % classes.size()];
        NewStudent s;
        s.lastname = kLastnames[rng.below(30)];
        s.firstname = std::string(kFirstnames[rng.below(36)]) + (rng.below(4) == 0 ? std::string(" ") + kFirstnames[rng.below(36)] : "");
        // The birth year is 5 to 17 years before the start, the month is 01 to 09 and the day is
        // 10 to 18, so every date is valid.
        s.birthAt = std::to_string(startYear - 5 - rng.below(13)) + "-0" + std::to_string(1 + rng.below(9)) + "-1" +
                    std::to_string(rng.below(9));
        s.birthIn = kTowns[rng.below(7)];
        if (rng.below(3) == 0) s.educmasterNumber = "EM" + std::to_string(startYear) + std::to_string(100000 + parentSeq * 7 + n);
        std::optional<NewParent> parent;
        // About eight students in ten get a new parent.
        if (rng.below(10) < 8) {
            NewParent p;
            ++parentSeq;
            char npi[16];
            // Writes "31" followed by the sequence padded to eight digits: parentSeq 1 gives
            // 3100000001.
            std::snprintf(npi, sizeof npi, "31%08d", parentSeq);
            p.npi = npi;
            p.lastname = s.lastname;
            p.firstname = kFirstnames[rng.below(36)];
            // % binds before +, so the number lies between 1000000 and 9999999. parentSeq 1 gives
            // "+229 01 91000037".
            p.phone = "+229 01 9" + std::to_string(1000000 + parentSeq * 37 % 9000000);
            p.hasSmartphone = rng.below(3) != 0;
            parent = p;
        }
        Enrolled e;
        try {
            // The savepoint lets a failed enrolment be undone on its own while the surrounding
            // demo transaction carries on.
            db.savepoint("demo_registration");
            e = enrol(db, schoolId, yearId, cls.id, s, parent, 0, from);
            db.release("demo_registration");
        } catch (const std::exception&) {
            db.rollbackTo("demo_registration");  // same identity drawn twice: skip
            continue;
        }
        auto reg = *findRegistration(db, e.registrationId);
        // How far the family got: settled, first instalment, registration fee only, nothing.
        std::int64_t owed = cls.fee.registration + cls.fee.tuition;
        // Out of 20 draws: 0–2 pay everything, 3–11 pay the registration fee and the first part,
        // 12–16 pay the registration fee only, and 17–19 pay nothing.
        int draw = rng.below(20);
        std::int64_t target = draw < 3 ? owed : draw < 12 ? cls.fee.registration + cls.fee.parts[0]
                              : draw < 17 ? cls.fee.registration : 0;
        std::int64_t paid = 0;
        while (paid < target) {
            // The first payment is the registration fee, and later payments are 20000 to 70000;
            // each is capped by what remains. Example, with a target of 45000 and a fee of 15000:
            // 15000, then at most 30000.
            std::int64_t amount = std::min(target - paid, paid == 0 ? cls.fee.registration : 10000 * (2 + rng.below(6)));
            // Each date is drawn anew within [from, until), so dates need not follow the order of
            // the payments.
            auto when = from + static_cast<std::int64_t>(rng.next() % static_cast<std::uint64_t>(until - from));
            recordPayment(db, reg, amount, methods[rng.below(7)], "completed", std::nullopt, std::nullopt, cashierId, when);
            paid += amount;
        }
        // A few online payments still waiting, failed or paid back (they do not count).
        int other = rng.below(25);
        // Three draws in 25 add one extra 25000 payment within the last 20 days: 0 is pending, 1
        // failed and 2 refunded in cash.
        if (other < 3) {
            auto when = until - static_cast<std::int64_t>(rng.below(20)) * 86400 - rng.below(3600);
            const char* status = other == 0 ? "pending" : other == 1 ? "failed" : "refunded";
            const char* method = other == 2 ? "cash" : (rng.below(2) ? "fedapay" : "kkiapay");
            recordPayment(db, reg, 25000, method, status, std::string("Parent d'élève"), std::nullopt,
                          other == 2 ? cashierId : 0, when);
        }
        // Every 37th student, starting with the sixth, gets a custom schedule.
        if (n % 37 == 5) {
            // A moratorium: the tuition in three parts, later.
            auto third = cls.fee.tuition / 3;
            // The last part takes the remainder, so the parts sum to the tuition: 100000 gives
            // 33333, 33333 and 33334.
            std::int64_t parts[] = {third, third, cls.fee.tuition - 2 * third};
            for (int i = 0; i < 3; ++i)
                db.exec("INSERT INTO registration_installments (registration_id, number, amount, label, due_date) "
                        "VALUES ($1, $2, $3, $4, $5)",
                        {reg.id, std::int64_t{i + 1}, parts[i], "Tranche " + std::to_string(i + 1), dues[i + 1]});
            // The flag makes the reminders read this registration's own instalments.
            db.exec("UPDATE registrations SET has_custom_schedule = 1, custom_reason = $2, custom_set_by = $3, "
                    "custom_set_at = $4 WHERE id = $1",
                    {reg.id, std::string("Demande du parent pour un étalement des paiements"),
                     std::string("Mathieu Adjovi"), from + 40 * 86400});
        }
    }
    // Today's takings at the desk.
    if (until == now - 600) {
        // Runs only while the year is still running. Up to four registrations, by id, each pay
        // min(remaining, 15000) in cash when at least 5000 is still owed. These payments are dated
        // 15 to 25 minutes before now.
        auto regs = db.query("SELECT id FROM registrations WHERE school_id = $1 AND year_id = $2 ORDER BY id LIMIT 4",
                             {schoolId, yearId});
        for (const auto& r : regs.rows) {
            auto reg = *findRegistration(db, r.integer(0));
            auto b = balanceOf(db, reg);
            if (b.remaining >= 5000)
                recordPayment(db, reg, std::min<std::int64_t>(b.remaining, 15000), "cash", "completed",
                              std::string("Parent d'élève"), std::nullopt, cashierId, now - 900 - r.integer(0) % 600);
        }
    }
}

// A few registration requests of Lauriers for the year in progress, in every review state.
void seedPreRegistrations(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, std::int64_t now) {
    struct Demo {
        const char *lastname, *firstname, *birthAt, *level, *series, *status, *reason;
        int daysAgo;
    };
    // Three pending requests and one rejected request, created 1 to 6 days ago.
    const Demo demos[] = {{"Akplogan", "Ruth", "2016-02-11", "CM1", nullptr, "pending", nullptr, 1},
                          {"Dansou", "Élie", "2013-08-30", "6e", nullptr, "pending", nullptr, 2},
                          {"Fagla", "Inès", "2009-05-04", "Tle", "D", "pending", nullptr, 3},
                          {"Gnonlonfoun", "Marc", "2014-10-19", "CM2", nullptr, "rejected",
                           "Dossier incomplet : acte de naissance illisible.", 6}};
    // When the director is missing, the rejected request keeps a NULL reviewer.
    auto director = db.one("SELECT id FROM users WHERE email = 'directeur@lauriers.test'");
    for (const auto& d : demos) {
        char ref[32];
        // Each reference takes the next value of the school's counter for this year.
        std::snprintf(ref, sizeof ref, "PRE-2627-%06lld",
                      static_cast<long long>(nextCounter(db, schoolId, "preinscription-" + std::to_string(yearId))));
        auto created = now - d.daysAgo * 86400;
        bool rejected = std::string(d.status) == "rejected";
        // The parent's last name reuses the student's ($4). The same fixed parent details also
        // feed the search key.
        db.exec("INSERT INTO pre_registrations (school_id, year_id, reference, lastname, firstname, birth_at, birth_in, gender, "
                "phone, parent_lastname, parent_firstname, parent_phone, parent_email, requested_level, requested_series, "
                "status, rejection_reason, reviewed_at, reviewed_by, search_key, created_at) VALUES ($1, $2, $3, $4, $5, $6, "
                "'Porto-Novo', NULL, NULL, $4, 'Jean', '0197000000', NULL, $7, $8, $9, $10, $11, $12, $13, $14)",
                {schoolId, yearId, std::string(ref), std::string(d.lastname), std::string(d.firstname), std::string(d.birthAt),
                 std::string(d.level), d.series ? store::Param{std::string(d.series)} : store::Param{nullptr},
                 std::string(d.status), d.reason ? store::Param{std::string(d.reason)} : store::Param{nullptr},
                 rejected ? store::Param{created + 3600} : store::Param{nullptr},
                 rejected && director ? store::Param{director->integer(0)} : store::Param{nullptr},
                 prereg::searchKey(ref, d.lastname, d.firstname, d.lastname, "Jean", "0197000000"), created});
    }
}

}  // namespace

// Runs only once: if any registration exists, the transaction body ends without writing anything.
// Everything else shares a single transaction.
void seedDemo(Services& services) {
    auto lease = services.db->acquire();
    auto& db = *lease;
    const auto now = nowSeconds();
    int registrations = 0;
    store::inTransaction(db, [&] {
        if (db.one("SELECT id FROM registrations LIMIT 1")) return;
        auto cashier = db.one("SELECT id FROM users WHERE email = 'caissier@lauriers.test'");
        // Without the cashier user, payments are recorded with cashier 0.
        auto cashierId = cashier ? cashier->integer(0) : 0;
        Rng rng{20262027};
        int parentSeq = 0;
        struct Plan { const char* school; int start; int count; };
        // A plan whose school or academic year is missing is skipped. Pre-registrations go only to
        // the first school's later year.
        for (const auto& p : {Plan{"Complexe Scolaire Les Lauriers", 2025, 80}, Plan{"Complexe Scolaire Les Lauriers", 2026, 320},
                              Plan{"Collège Horizon", 2026, 70}}) {
            auto school = db.one("SELECT id FROM schools WHERE name = $1", {std::string(p.school)});
            auto year = db.one("SELECT id FROM academic_years WHERE start_year = $1", {std::int64_t{p.start}});
            if (!school || !year) continue;
            seedSchoolYear(db, school->integer(0), year->integer(0), p.start, p.count, rng, now, cashierId, parentSeq);
            // Adds the planned count, so students skipped after a failed enrolment are still
            // counted.
            registrations += p.count;
            if (p.start == 2026 && std::string(p.school) == "Complexe Scolaire Les Lauriers")
                seedPreRegistrations(db, school->integer(0), year->integer(0), now);
        }
        for (auto [school, bank, holder, number] :
             {std::tuple{"Complexe Scolaire Les Lauriers", "Ecobank Bénin", "Complexe Scolaire Les Lauriers",
                         "BJ0610100100000012345678"},
              std::tuple{"Collège Horizon", "BOA Bénin", "Collège Horizon SARL", "BJ0580100200000098765432"}}) {
            // One bank account per demo school, skipped when the school is absent.
            auto s = db.one("SELECT id FROM schools WHERE name = $1", {std::string(school)});
            if (s)
                db.exec("INSERT INTO bank_accounts (school_id, bank_name, account_name, account_number, iban, bic, created_at) "
                        "VALUES ($1, $2, $3, $4, NULL, $5, $6)",
                        {s->integer(0), std::string(bank), std::string(holder), std::string(number),
                         std::string("ECOCBJBJ"), now});
        }
    });
    // Nothing is printed when seeding was skipped or when no plan matched.
    if (registrations > 0) std::cout << "Inscriptions de démonstration prêtes : " << registrations << " élèves.\n";
}

}  // namespace norbela::enrolment
