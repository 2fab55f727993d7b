#pragma once
// The one way a student, his parent and his registration are written (direct registration, and
// later pre-registrations and imports): one duplicate guard, one matriculation sequence.
#include <cstdint>
#include <optional>
#include <string>

#include "common/json.hpp"
#include "store/store.hpp"

namespace norbela::enrolment {

struct NewStudent {
    std::string firstname, lastname, birthAt, birthIn;
    std::optional<std::string> phone, educmasterNumber;
};
struct NewParent {
    // Found by NPI, else by e-mail, else by phone among the school's parents: `npi` is absent when the
    // e-mail or the phone names him (registration requests, imports).
    std::optional<std::string> npi;
    std::string firstname, lastname, phone;
    std::optional<std::string> email;
    bool hasSmartphone = false;
};
struct Enrolled {
    std::int64_t registrationId = 0, studentId = 0;
    std::string idNumber;
    std::int64_t newParentId = 0;  // an account made for the parent: the caller mails him a set-password link
    bool studentCreated = false;
    bool alreadyRegistered = false;  // only with OnRegistered::Keep
    bool parentCreated = false, parentFound = false;
};
struct LinkedParent {
    std::int64_t userId = 0;
    bool created = false;  // a new account, without a usable password
};
// What to do with a student already registered for the year: refuse (409), or keep his registration.
enum class OnRegistered { Refuse, Keep };

// Read and check the body fields (422 with the field's French message).
NewStudent readNewStudent(const json::object& b);
std::optional<NewParent> readParent(const json::object& b);  // none when the body has no `npiNumber`

// The school's student with the same identity (folded names and birth date), else a new one with the
// next matriculation number and no registration (a summer-course child); `created` says which.
struct StudentLink {
    std::int64_t studentId = 0;
    bool created = false;
};
StudentLink findOrCreateStudent(store::Connection& db, std::int64_t schoolId, const NewStudent& s, std::int64_t now);

// Finds the school's student with the same identity or creates him (with a matriculation number),
// links the parent (see linkParent) and registers the student in the class for the year. 409 when he is
// already registered that year, unless `onRegistered` keeps that registration (the parent is still linked).
// Matriculation numbers for many students written in one transaction (an import): the school's
// counter row is locked and read once, numbers are handed out in memory, and `save` writes back the
// last one given. Updating the row for each student would leave one version of it per student in
// the transaction, which every later update walks (on PostgreSQL the run grew with the square of its
// lines). The row stays locked until the transaction ends, as with `nextCounter`.
class MatriculeNumbers {
public:
    MatriculeNumbers(store::Connection& db, std::int64_t schoolId);
    std::int64_t take() { return ++last_; }
    std::int64_t last() const { return last_; }
    // Forgets the numbers taken after `last` (their writes were rolled back).
    void rewind(std::int64_t last) { last_ = last; }
    void save();

private:
    store::Connection& db_;
    std::int64_t schoolId_, last_;
};

Enrolled enrol(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, std::int64_t classroomId,
               const NewStudent& s, const std::optional<NewParent>& parent, std::int64_t byUser, std::int64_t now,
               OnRegistered onRegistered = OnRegistered::Refuse, MatriculeNumbers* numbers = nullptr);

// Links the parent to the student: the account with this NPI, else (without NPI) with this e-mail, else
// one of the school's parents with this phone; otherwise a new account without a usable password (its
// e-mail dropped when another account has it). The caller mails a new account its set-password link
// (`sessions::mailPasswordLink`).
LinkedParent linkParent(store::Connection& db, std::int64_t schoolId, std::int64_t studentId, const NewParent& parent,
                        std::int64_t now);

// An Educmaster number names one student of a school: 409 "Ce numéro Educmaster est déjà attribué à un
// autre élève de l'école." when another student of the school (not `studentId`) has it.
void requireFreeNumber(store::Connection& db, std::int64_t schoolId, const std::string& number, std::int64_t studentId);
// Sets (or clears) a student's number, refused as above when taken.
void setEducmasterNumber(store::Connection& db, std::int64_t schoolId, std::int64_t studentId,
                         const std::optional<std::string>& number);
// Next value of a per-school counter (locked by its UPDATE until the transaction ends).
std::int64_t nextCounter(store::Connection& db, std::int64_t schoolId, const std::string& name);

}  // namespace norbela::enrolment
