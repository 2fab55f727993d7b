// The teacher import: each line a teacher attached to the school for the year in progress, with his
// IFU, his courses and optionally a draft contract, through the staff module's one registration path.
// No mail is sent: accounts created here have no usable password until their owner asks for one.
#include <cctype>

#include "common/errors.hpp"
#include "imports/engine.hpp"
#include "imports/reader.hpp"
#include "staff/teachers.hpp"

namespace norbela::imports {
namespace {

// Turns each checked line of a teacher file into an enrolment in the school for the current year.
// Column specs, contract types and the course list feed the engine's column and value mapping.
// check validates a mapped line without writing and fills counters, normalisations and a summary
// of fields. write repeats the lookups it needs and registers the teacher through
// staff::enrolTeacher. It then stores the IFU on the teacher's profile and, when a contract type
// is given, opens a draft contract.
constexpr const char* kCourses = "SELECT id, name FROM courses ORDER BY name";
// Matches an existing teacher of this school and year by NPI or by e-mail, so a person already
// present under either key is skipped, not enrolled twice.
constexpr const char* kAlreadyTeacher =
    "SELECT m.id FROM school_teachers st JOIN memberships m ON m.id = st.membership_id "
    "JOIN users u ON u.id = m.user_id WHERE m.school_id = $1 AND st.academic_year_id = $2 "
    "AND (u.npi = $3 OR u.email = $4)";
constexpr const char* kSetIfu = "UPDATE teacher_profiles SET ifu = $2, ifu_is_commercial = $3 WHERE user_id = $1";
constexpr const char* kUserOfMembership = "SELECT user_id FROM memberships WHERE id = $1";

// "150 000", "150000" -> 150000 (whole francs).
std::optional<std::int64_t> readSalary(const std::string& raw) {
    std::string digits;
    for (char c : raw) {
        if (c >= '0' && c <= '9') digits += c;
        else if (c != ' ' && c != '.' && static_cast<unsigned char>(c) < 0x80) return std::nullopt;
    }
    // Ten digits at most keeps std::stoll inside the int64 range. The result can never be
    // negative.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    auto v = std::stoll(digits);
    if (v > json::kMaxAmount) return std::nullopt;
    return v;
}

bool digitsOnly(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Accepts exactly 13 letters or digits. Length is checked first, so an empty cell fails without
// reading any character.
bool ifuShape(const std::string& s) {
    if (s.size() != 13) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

class TeacherKind final : public Kind {
public:
    std::string path() const override { return "teacher-import"; }
    std::string templateName() const override { return "modele-import-enseignants.csv"; }
    // One sample row for the downloadable template, in the same order as columns().
    std::vector<std::string> templateExample() const override {
        return {"HOUNKPE", "Afi Grâce", "afi.hounkpe@example.bj", "1234567890", "3201234567890", "non", "0197000000",
                "Mathématiques, Physique-Chimie", "permanent", "150000"};
    }
    // The columns marked true are the ones check rejects when empty. The aliases list other header
    // spellings accepted for each column.
    const std::vector<ColumnSpec>& columns() const override {
        static const std::vector<ColumnSpec> c{
            {"nom", true, {"nom_de_famille", "name", "lastname", "last_name"}},
            {"prenoms", true, {"prenom", "prenom(s)", "firstname", "first_name"}},
            {"email", true, {"e_mail", "mail", "adresse_email", "adresse_e_mail", "courriel"}},
            {"npi", true, {"numero_npi", "n_npi"}},
            {"ifu", true, {"numero_ifu", "n_ifu"}},
            {"ifu_commercial", true, {"ifu_commerce", "commercial"}},
            {"telephone", false, {"tel", "phone", "contact"}},
            {"matieres", false, {"matiere", "cours", "disciplines", "discipline", "subjects"}},
            {"type_contrat", false, {"contrat", "type_de_contrat", "contract"}},
            {"salaire", false, {"salaire_mensuel", "salary"}},
        };
        return c;
    }
    // matieres is read as a list (l.resolved) and type_contrat as a single value (l.one). This
    // matches the last flag of each entry.
    const std::vector<DimensionSpec>& dimensions() const override {
        static const std::vector<DimensionSpec> d{
            {"matieres", "Matières", "Choisissez le cours qui correspond à chaque matière du fichier.", "choice", true},
            {"type_contrat", "Types de contrat", "Choisissez le type de contrat qui correspond à chaque valeur du fichier.",
             "choice", false},
        };
        return d;
    }
    std::vector<std::string> summaryCounters() const override { return {"withCourses", "withContract"}; }
    std::vector<std::string> resultCounters() const override {
        return {"created", "attached", "alreadyMembers", "contractsCreated", "coursesLinked"};
    }

    // type_contrat gets three fixed codes with id 0, and their aliases help match the file's
    // values. Any other column gets the school's courses, named with their database id.
    std::vector<Candidate> candidates(const Scope& s, const std::string& column) const override {
        std::vector<Candidate> out;
        if (column == "type_contrat")
            return {Candidate{"permanent", 0, {"Permanent", "CDI", "titulaire"}},
                    Candidate{"vacataire", 0, {"Vacataire", "vacation"}},
                    Candidate{"ape", 0, {"APE", "agent permanent de l'état"}}};
        for (const auto& r : s.db.query(kCourses).rows) out.push_back(Candidate{r.text(1), r.integer(0), {}});
        return out;
    }

    // Every problem on the line is collected in one pass rather than stopping at the first.
    // Unknown subjects are only warnings, so such a line still imports without those courses.
    LineCheck check(const Scope&, const LineView& l) const override {
        LineCheck c;
        const auto &nom = l.cell("nom"), &prenoms = l.cell("prenoms");
        // The e-mail is lowercased before the shape check. write lowercases it the same way, so
        // both steps test and store the same text.
        auto email = json::lower(l.cell("email"));
        const auto &npi = l.cell("npi"), &ifu = l.cell("ifu");
        if (nom.size() < 2) c.messages.push_back(nom.empty() ? "Nom manquant." : "Nom trop court.");
        if (prenoms.size() < 2) c.messages.push_back(prenoms.empty() ? "Prénoms manquants." : "Prénoms trop courts.");
        if (!staff::emailShape(email)) c.messages.push_back(email.empty() ? "E-mail manquant." : "E-mail invalide.");
        if (npi.size() != 10 || !digitsOnly(npi)) c.messages.push_back("NPI invalide : 10 chiffres attendus.");
        if (!ifuShape(ifu)) c.messages.push_back("IFU invalide : 13 chiffres ou lettres attendus.");
        auto commercial = yesNo(l.cell("ifu_commercial"));
        if (!commercial) c.messages.push_back("« ifu_commercial » : oui ou non attendu.");
        // The phone is optional. A valid number written differently is reported as a from/to
        // normalisation rather than as an error.
        if (!l.cell("telephone").empty()) {
            auto phone = staff::normalisePhone(l.cell("telephone"));
            if (!phone) c.messages.push_back("Téléphone invalide : " + l.cell("telephone") + ".");
            else if (*phone != l.cell("telephone"))
                c.normalized["telephone"] = json::object{{"from", l.cell("telephone")}, {"to", *phone}};
        }
        if (auto it = l.unresolved.find("matieres"); it != l.unresolved.end())
            for (const auto& u : it->second) c.warnings.push_back("Matière inconnue, non reliée : " + u + ".");
        bool hasCourses = l.resolved.count("matieres") && !l.resolved.at("matieres").empty();
        auto type = l.one("type_contrat");
        // A contract counts as given when its cell is filled, even if the value matched no type.
        // That case is then an error below, not a line silently imported without a contract.
        bool hasContract = !l.cell("type_contrat").empty();
        if (hasContract && !type) c.messages.push_back("Type de contrat inconnu : " + l.cell("type_contrat") + ".");
        // Only permanent contracts need a salary. readSalary never returns a negative value, so
        // the <= 0 test rejects a salary of 0.
        if (type && *type == "permanent") {
            auto salary = readSalary(l.cell("salaire"));
            if (!salary || *salary <= 0) c.messages.push_back("Salaire mensuel requis pour un contrat permanent.");
        }
        if (hasCourses) c.counters.push_back("withCourses");
        if (hasContract) c.counters.push_back("withContract");
        // The NPI is the key by which lines of the same file are compared as duplicates.
        c.duplicateKey = npi;
        c.fields = json::object{{"nom", nom},
                                {"prenoms", prenoms},
                                {"email", email},
                                {"ifu", ifu},
                                {"ifu_commercial", l.cell("ifu_commercial")},
                                {"matieres", l.cell("matieres")},
                                {"type_contrat", l.cell("type_contrat")},
                                {"hasContract", hasContract}};
        return c;
    }

    // The existence test runs again at write time, so a teacher enrolled after the check, or
    // earlier in the same run, is counted under alreadyMembers.
    void write(const Scope& s, const LineView& l, std::map<std::string, std::int64_t>& counts) const override {
        auto email = json::lower(l.cell("email"));
        if (s.db.one(kAlreadyTeacher, {s.schoolId, s.yearId, l.cell("npi"), email})) {
            counts["alreadyMembers"] += 1;
            return;
        }
        staff::TeacherInput in;
        in.lastname = l.cell("nom");
        in.firstname = l.cell("prenoms");
        in.email = email;
        in.npi = l.cell("npi");
        // check has already rejected a phone that cannot be normalised. value_or("") stores no
        // number rather than raw text.
        in.phone = l.cell("telephone").empty() ? "" : staff::normalisePhone(l.cell("telephone")).value_or("");
        std::string subjects;
        if (auto it = l.resolved.find("matieres"); it != l.resolved.end())
            for (const auto& course : it->second) subjects += (subjects.empty() ? "" : ", ") + course;
        in.subjects = subjects;
        in.quiet = true;
        // The mail-free enrolment returns the membership, which is used to find the user and
        // attach the contract.
        auto e = staff::enrolTeacher(*s.ctx, s.schoolId, s.yearId, in);
        auto user = s.db.one(kUserOfMembership, {e.membershipId});
        // The IFU goes on the user's teacher profile, which is why the membership is first
        // resolved to its user. The commercial flag is stored as 0 or 1.
        s.db.exec(kSetIfu, {user->integer(0), l.cell("ifu"), std::int64_t{isYes(l.cell("ifu_commercial"))}});
        // created counts only users new to the platform, while attached counts every enrolment, so
        // attached minus created gives the people who already had an account.
        counts["created"] += e.isNewUser;
        counts["attached"] += 1;
        if (auto it = l.resolved.find("matieres"); it != l.resolved.end())
            counts["coursesLinked"] += static_cast<std::int64_t>(it->second.size());
        // An unresolved contract type yields no contract. check has already turned that case into
        // an error.
        if (auto type = l.one("type_contrat")) {
            staff::ContractRequest contract;
            contract.type = *type;
            // The draft starts on the scope's current day. The salary is set only for permanent
            // contracts and left empty for the other types.
            contract.startDate = s.today;
            if (*type == "permanent") contract.salary = readSalary(l.cell("salaire"));
            staff::createDraftContract(*s.ctx, s.schoolId, e.membershipId, s.yearId, contract);
            counts["contractsCreated"] += 1;
        }
    }
};

}  // namespace

std::unique_ptr<Kind> teacherKind() { return std::make_unique<TeacherKind>(); }

}  // namespace norbela::imports
