// The identity of a summer-course registration, checked alike at the desk and on the public page.
#include "common/errors.hpp"
#include "enrolment/ledger.hpp"
#include "enrolment/preregistrations/internal.hpp"
#include "pedagogy/classrooms.hpp"
#include "summer/registrations.hpp"

namespace norbela::summer {
namespace {

// Two active registrations of one period clash when their folded "lastname firstname" keys are
// equal; birth dates are compared by the caller.
constexpr const char* kTwins =
    "SELECT reference, lastname, firstname, birth_date FROM summer_course_registrations "
    "WHERE period_id = $1 AND status = 'active' AND sort_key = $2";

std::string childName(const IdentityFields& f, const char* name, const char* label) {
    auto v = enrolment::prereg::requiredText(f, name, label);
    // size() counts bytes, so accented names reach the 80 limit with fewer visible characters.
    if (v.size() > 80) throw unprocessable(std::string("Le champ « ") + label + " » compte 80 caractères au plus.", name);
    return v;
}

}  // namespace

NewRegistration readIdentity(store::Connection& db, const IdentityFields& f, const Period& p, const std::string& source) {
    namespace prereg = enrolment::prereg;
    NewRegistration n;
    n.schoolId = p.schoolId;
    n.periodId = p.id;
    n.source = source;
    n.lastname = childName(f, "lastname", "Nom de l'élève");
    n.firstname = childName(f, "firstname", "Prénom de l'élève");
    if (auto birth = prereg::optionalText(f, "birthDate")) {
        // The birth date must be strictly before the period's start date, not merely valid.
        if (!enrolment::validDate(*birth) || *birth >= p.startDate)
            throw unprocessable("Date de naissance invalide.", "birthDate");
        n.birthDate = *birth;
    }
    // Online registrations must give every parent name and phone; at the desk each is checked only
    // when supplied.
    bool online = source == kOnlineSource;
    if (online || prereg::optionalText(f, "parentLastname"))
        n.parentLastname = prereg::parentName(f, "parentLastname", "Nom du parent");
    if (online || prereg::optionalText(f, "parentFirstname"))
        n.parentFirstname = prereg::parentName(f, "parentFirstname", "Prénom du parent");
    if (online || prereg::optionalText(f, "parentPhone")) n.parentPhone = prereg::parentPhone(f);
    n.parentEmail = prereg::parentEmail(f);
    // The key is folded the same way as sort_key, so case and accents do not hide a duplicate.
    auto key = pedagogy::searchFold(n.lastname + " " + n.firstname);
    for (const auto& t : db.query(kTwins, {p.id, key}).rows)
        if (!n.birthDate || t.isNull(3) || t.text(3) == *n.birthDate)
            throw conflict("Cet élève est déjà inscrit aux cours de vacances (référence " + t.text(0) + ").");
    return n;
}

}  // namespace norbela::summer
