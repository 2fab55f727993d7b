/*
 * Validates incoming student and parent data, then registers students for a school year. A student
 * is looked up by a folded identity made of last name, first name and birth date, and is created
 * when there is no match. `enrol` ties the steps together: it finds or inserts the student,
 * inserts the registration unless one exists, and links the parent through `linkParent`.
 * Matriculation numbers come from the school's "matricule" row in `school_counters`, taken one at
 * a time by `nextCounter` or in batches through `MatriculeNumbers`, whose `save` writes the
 * counter back. Each student's search key is copied into `sort_key` on their registrations, and
 * `setEducmasterNumber` keeps the two in step. An Educmaster number is checked as free before
 * writing, and a unique-index clash during the write is mapped to the same refusal.
 */
#include "enrolment/students.hpp"

#include <cstdio>

#include "common/errors.hpp"
#include "enrolment/ledger.hpp"
#include "pedagogy/classrooms.hpp"

namespace norbela::enrolment {
namespace {

// Takes the next number of a counter, the row staying locked until the transaction ends.
constexpr const char* kNextCounter =
    "INSERT INTO school_counters (school_id, name, value) VALUES ($1, $2, 1) ON CONFLICT (school_id, name) "
    "DO UPDATE SET value = school_counters.value + 1 RETURNING value";
// Locks the counter's row and reads it, without moving it.
constexpr const char* kLockCounter =
    "INSERT INTO school_counters (school_id, name, value) VALUES ($1, $2, 0) ON CONFLICT (school_id, name) "
    "DO UPDATE SET value = school_counters.value RETURNING value";
// Writes back the value `MatriculeNumbers` holds, on the row its constructor locked.
constexpr const char* kSetCounter = "UPDATE school_counters SET value = $3 WHERE school_id = $1 AND name = $2";
constexpr const char* kMatricule = "matricule";
// `identity_key` is `searchFold` of "last|first|birth date", built the same way in
// `findOrCreateStudent` and `enrol`.
constexpr const char* kStudentByIdentity =
    "SELECT id, id_number FROM students WHERE school_id = $1 AND identity_key = $2";
constexpr const char* kInsertStudent =
    "INSERT INTO students (school_id, id_number, educmaster_number, firstname, lastname, birth_at, birth_in, phone, "
    "identity_key, search_key, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) RETURNING id";
// Column order is firstname, lastname, id_number, educmaster_number. `setEducmasterNumber` reads
// them by index.
constexpr const char* kStudent = "SELECT firstname, lastname, id_number, educmaster_number FROM students WHERE id = $1";
constexpr const char* kSetNumber = "UPDATE students SET educmaster_number = $2, search_key = $3 WHERE id = $1";
// Registrations keep a copy of their student's search key: the order of the registration list.
constexpr const char* kCopySortKey = "UPDATE registrations SET sort_key = $2 WHERE student_id = $1";
// `$3` excludes the student being changed. A new student passes 0.
constexpr const char* kNumberTaken =
    "SELECT 1 FROM students WHERE school_id = $1 AND educmaster_number = $2 AND id <> $3";
constexpr const char* kNumberTakenText = "Ce numéro Educmaster est déjà attribué à un autre élève de l'école.";

// Runs a write that may give a student an Educmaster number: a number taken meanwhile by a concurrent
// write (the unique index) is the same refusal as one found taken before.
template <class Write>
auto numberWrite(Write write) {
    try {
        return write();
    } catch (const store::UniqueViolation& e) {
        // Only a violation on a constraint whose name contains "educmaster" becomes the 409. Any
        // other unique violation is rethrown unchanged.
        if (e.constraint.find("educmaster") != std::string::npos) throw conflict(kNumberTakenText);
        throw;
    }
}
constexpr const char* kRegistered = "SELECT id FROM registrations WHERE student_id = $1 AND year_id = $2";
// Matches a registration in any other year, earlier or later. `enrol` uses this to decide
// `is_new`.
constexpr const char* kEarlierRegistration = "SELECT id FROM registrations WHERE student_id = $1 AND year_id <> $2";
// `sort_key` is copied from the student's `search_key` within the same statement.
constexpr const char* kInsertRegistration =
    "INSERT INTO registrations (school_id, year_id, classroom_id, student_id, status, is_new, created_by, created_at, "
    "sort_key) VALUES ($1, $2, $3, $4, 'active', $5, $6, $7, (SELECT search_key FROM students WHERE id = $4)) RETURNING id";
constexpr const char* kUserByNpi = "SELECT id FROM users WHERE npi = $1";
constexpr const char* kUserByEmail = "SELECT id FROM users WHERE email = $1";
// Only users already linked as parents to a student of this school match by phone. When several
// match, they come ordered by user id.
constexpr const char* kSchoolParentByPhone =
    "SELECT u.id FROM users u JOIN student_parents sp ON sp.user_id = u.id JOIN students s ON s.id = sp.student_id "
    "WHERE s.school_id = $1 AND u.phone = $2 ORDER BY u.id";
// Created with no password hash and not as an admin.
constexpr const char* kInsertParent =
    "INSERT INTO users (email, npi, firstname, lastname, phone, password_hash, is_admin, created_at) "
    "VALUES ($1, $2, $3, $4, $5, NULL, 0, $6) RETURNING id";
constexpr const char* kLinkParent =
    "INSERT INTO student_parents (student_id, user_id, type, has_smartphone, created_at) VALUES ($1, $2, 'parent', $3, $4) "
    "ON CONFLICT (student_id, user_id) DO UPDATE SET has_smartphone = excluded.has_smartphone";

// Example: last name, first name, "MAT-000007" and no number are joined as "last first MAT-000007
// " and then folded.
std::string searchKey(const std::string& lastname, const std::string& firstname, const std::string& idNumber,
                      const std::optional<std::string>& educmaster) {
    return pedagogy::searchFold(lastname + " " + firstname + " " + idNumber + " " + educmaster.value_or(""));
}

// Keeps single spaces between words and drops leading and trailing ones. For example, "  A   B "
// becomes "A B". Only the space character is handled, not tabs.
std::string collapse(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The 2 to 80 length limits apply to the text as sent, before spaces are collapsed.
std::string name(const json::object& b, const char* field, const char* message) {
    auto v = json::optString(b, field);
    if (!v || v->size() < 2) throw unprocessable(message, field);
    if (v->size() > 80) throw unprocessable("Ce nom est trop long (80 caractères au plus).", field);
    return collapse(*v);
}

// Missing or empty gives `nullopt`. Text longer than `max` bytes is refused, and accepted text is
// returned as sent.
std::optional<std::string> optional(const json::object& b, const char* field, std::size_t max) {
    auto v = json::optString(b, field);
    if (!v || v->empty()) return std::nullopt;
    if (v->size() > max) throw unprocessable("Valeur trop longue.", field);
    return v;
}

}  // namespace

// The first call for a name inserts 1. Each later call adds 1. The row stays locked until the
// transaction ends, so concurrent callers take numbers one after another.
std::int64_t nextCounter(store::Connection& db, std::int64_t schoolId, const std::string& name) {
    return db.query(kNextCounter, {schoolId, name}).first().integer(0);
}

// Reads the counter's current value and locks its row, without moving it. A new counter row starts
// at 0.
MatriculeNumbers::MatriculeNumbers(store::Connection& db, std::int64_t schoolId)
    : db_(db), schoolId_(schoolId),
      last_(db.query(kLockCounter, {schoolId, std::string(kMatricule)}).first().integer(0)) {}

// Only stores `last_`. It must run in the same transaction as the constructor, or the numbers
// handed out are not recorded.
void MatriculeNumbers::save() { db_.exec(kSetCounter, {schoolId_, std::string(kMatricule), last_}); }

NewStudent readNewStudent(const json::object& b) {
    NewStudent s;
    s.lastname = name(b, "lastname", "Le nom doit contenir au moins 2 caractères");
    s.firstname = name(b, "firstname", "Le prénom doit contenir au moins 2 caractères");
    auto birthAt = json::optString(b, "birthAt");
    if (!birthAt || birthAt->empty()) throw unprocessable("La date de naissance est requise", "birthAt");
    // The year is compared as text, so "1949-…" is refused and "1950-…" is accepted. Any time part
    // sent after the date is dropped.
    if (!validDate(birthAt->substr(0, 10)) || birthAt->substr(0, 4) < "1950")
        throw unprocessable("La date de naissance est invalide.", "birthAt");
    s.birthAt = birthAt->substr(0, 10);
    s.birthIn = name(b, "birthIn", "Le lieu de naissance est requis");
    s.phone = optional(b, "phone", 30);
    s.educmasterNumber = optional(b, "educmasterNumber", 40);
    return s;
}

// Without `npiNumber`, no parent is read at all, even if other parent fields are sent.
std::optional<NewParent> readParent(const json::object& b) {
    auto npi = json::optString(b, "npiNumber");
    if (!npi) return std::nullopt;
    NewParent p;
    // Exactly 10 ASCII digits, with no spaces or signs.
    if (npi->size() != 10 || npi->find_first_not_of("0123456789") != std::string::npos)
        throw unprocessable("Le NPI doit contenir exactement 10 chiffres", "npiNumber");
    p.npi = *npi;
    p.lastname = name(b, "parentLastname", "Le nom du parent est requis");
    p.firstname = name(b, "parentFirstname", "Le prénom du parent est requis");
    auto phone = json::optString(b, "parentPhone");
    if (!phone || phone->size() < 6) throw unprocessable("Le téléphone du parent est requis", "parentPhone");
    p.phone = *phone;
    auto email = optional(b, "parentEmail", 200);
    if (email) {
        auto at = email->find('@');
        // Minimal shape check: an '@' that is not first, a '.' after it, and no space.
        if (at == std::string::npos || at == 0 || email->find('.', at) == std::string::npos ||
            email->find(' ') != std::string::npos)
            throw unprocessable("Email invalide", "parentEmail");
        p.email = json::lower(*email);
    }
    auto smart = json::optBool(b, "parentHasSmartphone");
    // Must be sent explicitly as a boolean. A missing value is refused rather than defaulted.
    if (!smart) throw unprocessable("Veuillez indiquer si le parent possède un smartphone", "parentHasSmartphone");
    p.hasSmartphone = *smart;
    return p;
}

namespace {
// A new student of the school with the next matriculation number; answers his id and number. With
// `emptyIsNone`, an empty birth date or place is stored as none (a summer child may come without them).
std::pair<std::int64_t, std::string> insertStudent(store::Connection& db, std::int64_t schoolId, const std::string& identity,
                                                   const NewStudent& s, std::int64_t now, MatriculeNumbers* numbers,
                                                   bool emptyIsNone = false) {
    // The Educmaster number is checked before a matriculation number is taken.
    if (s.educmasterNumber) requireFreeNumber(db, schoolId, *s.educmasterNumber, 0);
    char buf[32];
    // With `numbers`, the number comes from the batch. Without it, each insert moves the counter
    // itself.
    auto number = numbers ? numbers->take() : nextCounter(db, schoolId, kMatricule);
    // Zero-padded to at least six digits: 7 gives "MAT-000007", and 1234567 gives "MAT-1234567".
    std::snprintf(buf, sizeof buf, "MAT-%06lld", static_cast<long long>(number));
    std::string idNumber = buf;
    // Only birth date and place go through this. They become NULL only when empty and when
    // `emptyIsNone` is set.
    auto orNull = [&](const std::string& v) { return v.empty() && emptyIsNone ? store::Param{nullptr} : store::Param{v}; };
    auto id = numberWrite([&] {
        return db.query(kInsertStudent, {schoolId, idNumber, store::optText(s.educmasterNumber), s.firstname, s.lastname,
                                         orNull(s.birthAt), orNull(s.birthIn), store::optText(s.phone), identity,
                                         searchKey(s.lastname, s.firstname, idNumber, s.educmasterNumber), now})
            .first()
            .integer(0);
    });
    return {id, idNumber};
}
}  // namespace

// An existing student is returned unchanged, with created false. A new one is stored with
// `emptyIsNone`, so an empty birth date or place becomes NULL.
StudentLink findOrCreateStudent(store::Connection& db, std::int64_t schoolId, const NewStudent& s, std::int64_t now) {
    auto identity = pedagogy::searchFold(s.lastname + "|" + s.firstname + "|" + s.birthAt);
    if (auto found = db.one(kStudentByIdentity, {schoolId, identity})) return {found->integer(0), false};
    return {insertStudent(db, schoolId, identity, s, now, nullptr, true).first, true};
}

Enrolled enrol(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, std::int64_t classroomId,
               const NewStudent& s, const std::optional<NewParent>& parent, std::int64_t byUser, std::int64_t now,
               OnRegistered onRegistered, MatriculeNumbers* numbers) {
    Enrolled out;
    // Must be built exactly as in `findOrCreateStudent`, or the same child would not match and
    // would get a second record.
    auto identity = pedagogy::searchFold(s.lastname + "|" + s.firstname + "|" + s.birthAt);
    bool returning = false;
    if (auto found = db.one(kStudentByIdentity, {schoolId, identity})) {
        out.studentId = found->integer(0);
        out.idNumber = found->text(1);
        // With `Refuse`, a second registration for the same year gives 409. Otherwise the existing
        // registration id is answered and no new one is inserted.
        if (auto reg = db.one(kRegistered, {out.studentId, yearId})) {
            if (onRegistered == OnRegistered::Refuse) throw conflict("Cet élève est déjà inscrit pour cette année.");
            out.registrationId = reg->integer(0);
            out.alreadyRegistered = true;
        }
        returning = db.one(kEarlierRegistration, {out.studentId, yearId}).has_value();
        // Only the Educmaster number of an existing student is updated. Name, birth data and phone
        // are kept as stored.
        if (s.educmasterNumber) setEducmasterNumber(db, schoolId, out.studentId, s.educmasterNumber);
    } else {
        auto made = insertStudent(db, schoolId, identity, s, now, numbers);
        out.studentCreated = true;
        out.studentId = made.first;
        out.idNumber = made.second;
    }
    // `is_new` is 1 unless the student has a registration in another year. A `byUser` of 0 is
    // stored as a NULL `created_by`.
    if (!out.alreadyRegistered)
        out.registrationId = db.query(kInsertRegistration, {schoolId, yearId, classroomId, out.studentId,
                                                        std::int64_t{returning ? 0 : 1}, byUser ? store::Param{byUser} : store::Param{nullptr}, now})
                             .first()
                             .integer(0);
    // The parent is linked even when the registration already existed.
    if (parent) {
        auto linked = linkParent(db, schoolId, out.studentId, *parent, now);
        out.parentCreated = linked.created;
        out.parentFound = !linked.created;
        if (linked.created) out.newParentId = linked.userId;
    }
    return out;
}

// Looks up an existing account by NPI first. Without an NPI it uses email, and failing that the
// phone among this school's parents. An account is created only when the chosen lookup finds
// nothing.
LinkedParent linkParent(store::Connection& db, std::int64_t schoolId, std::int64_t studentId, const NewParent& parent,
                        std::int64_t now) {
    LinkedParent out;
    std::optional<store::Row> found;
    if (parent.npi) found = db.one(kUserByNpi, {*parent.npi});
    else if (parent.email) found = db.one(kUserByEmail, {*parent.email});
    else if (!parent.phone.empty()) found = db.one(kSchoolParentByPhone, {schoolId, parent.phone});
    if (found) {
        out.userId = found->integer(0);
    } else {
        // The parent's account has no usable password: the caller mails him a link to choose one.
        std::optional<std::string> email = parent.email;
        // When the NPI lookup misses but the email already belongs to another user, the new
        // account is created without an email.
        if (email && db.one(kUserByEmail, {*email})) email.reset();
        out.userId = db.query(kInsertParent, {store::optText(email), store::optText(parent.npi), parent.firstname,
                                              parent.lastname, parent.phone, now})
                         .first()
                         .integer(0);
        out.created = true;
    }
    // Runs on every call. An existing link only has its `has_smartphone` value updated.
    db.exec(kLinkParent, {studentId, out.userId, std::int64_t{parent.hasSmartphone}, now});
    return out;
}

// Pass the student's own id so that their current number does not count as taken. Pass 0 for a
// student not yet stored.
void requireFreeNumber(store::Connection& db, std::int64_t schoolId, const std::string& number, std::int64_t studentId) {
    if (db.one(kNumberTaken, {schoolId, number, studentId})) throw conflict(kNumberTakenText);
}

// A `nullopt` number clears it. The search key is rebuilt without a number part.
void setEducmasterNumber(store::Connection& db, std::int64_t schoolId, std::int64_t studentId,
                         const std::optional<std::string>& number) {
    auto s = db.one(kStudent, {studentId});
    // An unknown student id is ignored silently.
    if (!s) return;
    if (number) requireFreeNumber(db, schoolId, *number, studentId);
    // Row columns are firstname (0), lastname (1) and id_number (2), rearranged here into the
    // argument order `searchKey` expects.
    auto key = searchKey(s->text(1), s->text(0), s->text(2), number);
    numberWrite([&] { return db.exec(kSetNumber, {studentId, store::optText(number), key}); });
    // Copies the new key to every registration of the student, in all years, so the registration
    // lists sort by it.
    db.exec(kCopySortKey, {studentId, key});
}

}  // namespace norbela::enrolment
