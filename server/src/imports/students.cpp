// The student import: each line a student, his class and optionally a parent, registered for the
// year in progress through the one enrolment path.
#include "auth/sessions.hpp"
#include "common/errors.hpp"
#include "enrolment/students.hpp"
#include "imports/engine.hpp"
#include "imports/reader.hpp"
#include "staff/teachers.hpp"

namespace norbela::imports {
namespace {

// Ordered by sort_key then id, which sets the order in which candidates are listed.
constexpr const char* kClassrooms = "SELECT id, full_name, name FROM classrooms WHERE school_id = $1 ORDER BY sort_key, id";
constexpr const char* kClassroomByName = "SELECT id FROM classrooms WHERE school_id = $1 AND full_name = $2";
// Parent columns of a line. any() leaves out smartphone, so a smartphone value alone does not make
// a parent.
struct ParentCells {
    std::string lastname, firstname, phone, email, npi, smartphone;
    bool any() const { return !lastname.empty() || !firstname.empty() || !phone.empty() || !email.empty() || !npi.empty(); }
};

// The e-mail goes through json::lower here, so check and write see the same value.
ParentCells parentOf(const LineView& l) {
    return {l.cell("parent_nom"), l.cell("parent_prenoms"), l.cell("parent_telephone"),
            json::lower(l.cell("parent_email")), l.cell("parent_npi"), l.cell("parent_smartphone")};
}

class StudentKind final : public Kind {
public:
    std::string path() const override { return "student-import"; }
    std::string templateName() const override { return "modele-import-eleves.csv"; }
    // One value per column, in the same order as columns(), eleven of each.
    std::vector<std::string> templateExample() const override {
        return {"AHOUNOU", "Koffi Jean", "14/03/2012", "6e A", "Cotonou", "AHOUNOU", "Pierre", "0197000000",
                "pierre.ahounou@example.bj", "", "oui"};
    }
    const std::vector<ColumnSpec>& columns() const override {
        // Each entry gives the column name, whether it is required and its aliases. The aliases
        // are written as fold() would produce them, such as "ne(e)_le" for "Né(e) le".
        static const std::vector<ColumnSpec> c{
            {"nom", true, {"nom_de_famille", "nom_eleve", "nom_de_l_eleve", "name", "lastname", "last_name"}},
            {"prenoms", true, {"prenom", "prenom(s)", "prenoms_eleve", "firstname", "first_name", "first_names"}},
            {"date_naissance", true,
             {"date_de_naissance", "ne_le", "nee_le", "ne(e)_le", "naissance", "birth_date", "birthdate", "date_naiss"}},
            {"classe", true, {"niveau", "class", "classroom", "classe_eleve"}},
            {"lieu_naissance", false, {"lieu_de_naissance", "ne_a", "nee_a", "ne(e)_a", "birth_place"}},
            {"parent_nom", false, {"nom_parent", "nom_du_parent"}},
            {"parent_prenoms", false, {"prenoms_parent", "prenom_parent", "prenoms_du_parent", "parent_prenom"}},
            {"parent_telephone", false, {"telephone_parent", "tel_parent", "parent_tel", "telephone", "contact_parent"}},
            {"parent_email", false, {"email_parent", "e_mail_parent", "mail_parent", "parent_mail"}},
            {"parent_npi", false, {"npi_parent"}},
            {"parent_smartphone", false, {"smartphone", "smartphone_parent"}},
        };
        return c;
    }
    const std::vector<DimensionSpec>& dimensions() const override {
        // The two columns that check and write read through l.one() rather than through the raw
        // l.cell().
        static const std::vector<DimensionSpec> d{
            {"classe", "Classes", "Choisissez la classe de l'école qui correspond à chaque valeur du fichier.", "choice",
             false},
            {"date_naissance", "Dates de naissance",
             "Ces dates n'ont pas pu être lues : saisissez-les au format JJ/MM/AAAA.", "date", false},
        };
        return d;
    }
    std::vector<std::string> summaryCounters() const override { return {"withParent"}; }
    std::vector<std::string> resultCounters() const override {
        return {"created", "enrolled", "alreadyEnrolled", "parentsCreated", "parentsLinked"};
    }

    std::vector<Candidate> candidates(const Scope& s, const std::string&) const override {
        // One candidate per classroom of the school, built from full_name, id and name, in that
        // order.
        std::vector<Candidate> out;
        for (const auto& r : s.db.query(kClassrooms, {s.schoolId}).rows)
            out.push_back(Candidate{r.text(1), r.integer(0), {r.text(2)}});
        return out;
    }

    // Validates one line without writing. Every problem becomes a message, while an unrecognised
    // smartphone value is only a warning. The fields and the duplicate key describe the line.
    LineCheck check(const Scope& s, const LineView& l) const override {
        LineCheck c;
        const auto &nom = l.cell("nom"), &prenoms = l.cell("prenoms");
        // Lengths are std::string sizes of the cleaned cell.
        if (nom.size() < 2) c.messages.push_back(nom.empty() ? "Nom manquant." : "Nom trop court.");
        if (prenoms.size() < 2) c.messages.push_back(prenoms.empty() ? "Prénoms manquants." : "Prénoms trop courts.");
        if (nom.size() > 80 || prenoms.size() > 80) c.messages.push_back("Nom ou prénoms trop longs (80 caractères au plus).");
        auto birth = l.one("date_naissance");
        if (l.cell("date_naissance").empty()) c.messages.push_back("Date de naissance manquante.");
        else if (!birth) c.messages.push_back("Date de naissance illisible : " + l.cell("date_naissance") + ".");
        else if (*birth < "1950-01-01" || *birth > s.today) c.messages.push_back("Date de naissance invalide : " + l.cell("date_naissance") + ".");
        if (l.cell("classe").empty()) c.messages.push_back("Classe manquante.");
        else if (!l.one("classe")) c.messages.push_back("Classe inconnue : " + l.cell("classe") + ".");

        auto p = parentOf(l);
        bool hasParent = p.any();
        if (hasParent) {
            // A parent needs at least one way to be reached or identified: a phone, an e-mail or
            // an NPI.
            if (p.npi.empty() && p.phone.empty() && p.email.empty())
                c.messages.push_back("Parent : indiquez son téléphone, son e-mail ou son NPI.");
            if (!p.npi.empty() && (p.npi.size() != 10 || p.npi.find_first_not_of("0123456789") != std::string::npos))
                c.messages.push_back("NPI du parent invalide : 10 chiffres attendus.");
            if (!p.email.empty() && !staff::emailShape(p.email)) c.messages.push_back("E-mail du parent invalide.");
            if (!p.phone.empty()) {
                auto phone = staff::normalisePhone(p.phone);
                if (!phone) c.messages.push_back("Téléphone du parent invalide : " + p.phone + ".");
                else if (*phone != p.phone) c.normalized["parent_telephone"] = json::object{{"from", p.phone}, {"to", *phone}};
            }
            if (!p.smartphone.empty() && !yesNo(p.smartphone))
                c.warnings.push_back("« parent_smartphone » non reconnu (oui/non) : compté comme non.");
            c.counters.push_back("withParent");
        }
        // Folded names let "KOFFI  Jean" and "Koffi jean" share a key. The ISO date is used when
        // it reads; otherwise the raw cell is used.
        c.duplicateKey = fold(nom) + "|" + fold(prenoms) + "|" + birth.value_or(l.cell("date_naissance"));
        c.fields = json::object{{"nom", nom},
                                {"prenoms", prenoms},
                                {"date_naissance", l.cell("date_naissance")},
                                {"classe", l.cell("classe")},
                                {"hasParent", hasParent},
                                {"parent_telephone", p.phone},
                                {"parent_email", p.email},
                                {"parent_npi", p.npi},
                                {"parent_smartphone", p.smartphone}};
        return c;
    }

    // startRun must come before any write and finishRun after the last one. write passes
    // s.matricules to enrol, and finishRun saves the numbers handed out during the run.
    void startRun(Scope& s) const override {
        s.matricules = std::make_shared<enrolment::MatriculeNumbers>(s.db, s.schoolId);
    }
    void finishRun(Scope& s) const override { s.matricules->save(); }

    void write(const Scope& s, const LineView& l, std::map<std::string, std::int64_t>& counts) const override {
        // write assumes check passed, since l.one("classe") and l.one("date_naissance") are
        // dereferenced without a test. The class is fetched again by full name, and a miss is an
        // unprocessable error.
        auto classroom = s.db.one(kClassroomByName, {s.schoolId, *l.one("classe")});
        if (!classroom) throw unprocessable("Classe introuvable : " + *l.one("classe") + ".");
        enrolment::NewStudent student;
        student.lastname = l.cell("nom");
        student.firstname = l.cell("prenoms");
        student.birthAt = *l.one("date_naissance");
        student.birthIn = l.cell("lieu_naissance");
        std::optional<enrolment::NewParent> parent;
        auto p = parentOf(l);
        if (p.any()) {
            enrolment::NewParent np;
            if (!p.npi.empty()) np.npi = p.npi;
            np.lastname = p.lastname;
            np.firstname = p.firstname;
            // The phone is normalised again, keeping the raw value if that fails, so the stored
            // number matches what check reported.
            np.phone = p.phone.empty() ? "" : staff::normalisePhone(p.phone).value_or(p.phone);
            if (!p.email.empty()) np.email = p.email;
            // An unrecognised smartphone value counts as no, as check warned.
            np.hasSmartphone = isYes(p.smartphone);
            parent = np;
        }
        // One enrolment call per line, with OnRegistered::Keep and the run's matricule numbers;
        // its flags feed the counters named in resultCounters.
        auto e = enrolment::enrol(s.db, s.schoolId, s.yearId, classroom->integer(0), student, parent, s.userId, s.now,
                                  enrolment::OnRegistered::Keep, s.matricules.get());
        counts["created"] += e.studentCreated;
        // Every line adds to exactly one of enrolled or alreadyEnrolled.
        counts[e.alreadyRegistered ? "alreadyEnrolled" : "enrolled"] += 1;
        counts["parentsCreated"] += e.parentCreated;
        counts["parentsLinked"] += e.parentFound;
        // Only a newly created parent gets the first-password mail, and only when a request
        // context is present.
        if (e.newParentId && s.ctx) sessions::mailFirstPasswordLink(*s.ctx, e.newParentId);
    }
};

}  // namespace

// Each call returns a new instance.
std::unique_ptr<Kind> studentKind() { return std::make_unique<StudentKind>(); }

}  // namespace norbela::imports
