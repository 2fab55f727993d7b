// The public registration page of a school (/inscription/{schoolId}): a plain French form, served
// without sign-in, through which parents file a registration request with the documents the
// school asks for. It takes requests for the newest year whose online registration is on, inside
// that year's window (school-local time). Everything that comes from a user or a setting is
// escaped; the whole form is bounded in size.
#include <map>

#include "common/errors.hpp"
#include "core/notifications.hpp"
#include "core/schools.hpp"
#include "enrolment/preregistrations/internal.hpp"
#include "enrolment/students.hpp"
#include "http/html.hpp"
#include "http/public_form.hpp"
#include "http/uploads.hpp"

namespace norbela::enrolment::prereg {
namespace {

// 26u << 20 is 27,262,976 bytes (26 MiB). It caps the whole multipart body of the submit route.
// Each document's own size is checked separately against the uploads setting in
// html::checkDocuments.
constexpr std::size_t kFormLimit = 26u << 20;  // every document of 5 MiB at most, and the fields
constexpr const char* kFooter = "Inscription en ligne propulsée par Norbela";
constexpr const char* kSubtitle = "Demande d'inscription";

// The timezone column may be empty. opening() then falls back to a fixed zone, so the window check
// always has a zone to work in.
constexpr const char* kSchool = "SELECT id, name, timezone FROM schools WHERE id = $1";
// Disabled years are filtered out before ordering. The result is the enabled year with the highest
// start_year, so an older enabled year is still chosen when a newer one is switched off.
constexpr const char* kOpenYear =
    "SELECT rs.year_id, y.label, rs.registration_start_at, rs.registration_end_at FROM registration_settings rs "
    "JOIN academic_years y ON y.id = rs.year_id WHERE rs.school_id = $1 AND rs.online_registration_enabled = 1 "
    "ORDER BY y.start_year DESC LIMIT 1";
// Soft-deleted documents are left out. Ordering by id fixes the order of the form's document
// section, which is the same list that checkDocuments and storeDocuments receive at submit.
constexpr const char* kDocuments =
    "SELECT id, name, description, is_required FROM required_documents WHERE school_id = $1 AND year_id = $2 "
    "AND deleted_at IS NULL ORDER BY id";
// DISTINCT over level and COALESCE(series, '') merges several sections of one level and series
// into a single choice. A missing series becomes '' so it can be ordered and compared. Choices
// follow the level's position, then the series.
constexpr const char* kClasses =
    "SELECT DISTINCT c.level, COALESCE(c.series, ''), l.label, l.position FROM classrooms c "
    "JOIN class_levels l ON l.code = c.level WHERE c.school_id = $1 ORDER BY l.position, COALESCE(c.series, '')";
// Only pending requests count as duplicates, so an earlier approved or rejected request does not
// block a new one. Names are compared case-insensitively and the birth date exactly.
constexpr const char* kPendingTwin =
    "SELECT reference FROM pre_registrations WHERE school_id = $1 AND year_id = $2 AND status = 'pending' "
    "AND birth_at = $3 AND LOWER(lastname) = LOWER($4) AND LOWER(firstname) = LOWER($5)";
// Every new request starts as 'pending', which is the only state approve and reject accept.
// RETURNING id gives the key that the document rows are tied to.
constexpr const char* kInsertRequest =
    "INSERT INTO pre_registrations (school_id, year_id, reference, lastname, firstname, birth_at, birth_in, gender, phone, "
    "parent_lastname, parent_firstname, parent_phone, parent_email, requested_level, requested_series, status, "
    "search_key, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, 'pending', $16, "
    "$17) RETURNING id";
constexpr const char* kInsertDocument =
    "INSERT INTO pre_registration_documents (pre_registration_id, required_document_id, upload_name, original_name, "
    "created_at) VALUES ($1, $2, $3, $4, $5)";
// The query ends with "IN ", and the caller appends kReviewRoleCodes. DISTINCT makes a user who
// holds several review roles get a single notification.
constexpr const char* kReviewers =
    "SELECT DISTINCT m.user_id FROM memberships m JOIN membership_roles r ON r.membership_id = m.id "
    "WHERE m.school_id = $1 AND m.status = 'active' AND r.role IN ";

// value is the option key posted back by the form: the level code alone, or "level|series". level
// and series are what the request stores. label is shown in the notification and the parent's
// mail.
struct ClassChoice {
    std::string value, level, label;
    std::optional<std::string> series;
};

// Built by opening() for both the GET and the POST. A set closedReason is the only signal that
// requests are refused. When no year is open, yearId stays 0 and documents and classes stay empty.
struct Opening {
    std::int64_t schoolId = 0, yearId = 0;
    std::string schoolName, timezone, yearLabel;
    std::optional<std::string> startAt, endAt;
    std::vector<html::FormDocument> documents;
    std::vector<ClassChoice> classes;
    std::optional<std::string> closedReason;  // set when requests are not accepted now
};

// Only a missing school throws (404). Every other refusal comes back as a closedReason. These are:
// no enabled year (returned before documents and classes are read), now before the start, now
// after the end, or no classroom at all.
Opening opening(http::Context& ctx, std::int64_t schoolId) {
    Opening o;
    auto s = ctx.db.one(kSchool, {schoolId});
    if (!s) throw notFound("Établissement introuvable.");
    o.schoolId = schoolId;
    o.schoolName = s->text(1);
    o.timezone = s->text(2).empty() ? "Africa/Porto-Novo" : s->text(2);
    auto y = ctx.db.one(kOpenYear, {schoolId});
    if (!y) {
        o.closedReason = "Les inscriptions en ligne ne sont pas ouvertes pour le moment dans cet établissement.";
        return o;
    }
    o.yearId = y->integer(0);
    o.yearLabel = y->text(1);
    o.startAt = y->optText(2);
    o.endAt = y->optText(3);
    // The current time is turned into the school's local time and compared directly with the
    // stored bounds. The start is inclusive: at exactly startAt the form is open. The end is
    // inclusive too, since only now > endAt closes it.
    auto now = html::localMinute(o.timezone, ctx.now);
    if (o.startAt && now < *o.startAt)
        o.closedReason = "Les inscriptions en ligne ouvriront le " + html::frenchDateTime(*o.startAt) + ".";
    else if (o.endAt && now > *o.endAt)
        o.closedReason = "La période d'inscription en ligne est terminée depuis le " + html::frenchDateTime(*o.endAt) + ".";
    // Documents and classes are still loaded when the window has closed. The window reason is
    // kept, and the empty-class check below only fires when nothing has closed the form yet.
    for (const auto& d : ctx.db.query(kDocuments, {schoolId, o.yearId}).rows)
        o.documents.push_back({d.integer(0), d.text(1), d.optText(2), d.boolean(3)});
    for (const auto& c : ctx.db.query(kClasses, {schoolId}).rows) {
        // Turns the '' produced by COALESCE back into "no series".
        auto series = c.text(1).empty() ? std::nullopt : std::optional<std::string>(c.text(1));
        // A level code L labelled "Terminale" with series "D" gives value "L|D" and label
        // "Terminale D". A level with no series gives value "L" and the bare label.
        o.classes.push_back({c.text(0) + (series ? "|" + *series : ""), c.text(0), c.text(2) + (series ? " " + *series : ""),
                             series});
    }
    if (!o.closedReason && o.classes.empty())
        o.closedReason = "Aucune classe n'est encore proposée par cet établissement.";
    return o;
}

// text is placed into the page as HTML. Every caller escapes user or setting text before passing
// it, while its own markup (the success page) stays as written.
http::Response message(int status, const std::string& heading, const std::string& title, const std::string& text,
                       const char* cls = "notice") {
    return html::messagePage(status, heading, kSubtitle, title, text, kFooter, cls);
}

// v holds the submitted fields, so after a 422 the form is shown again with what the parent typed.
// On first display v is empty. The error text is escaped before it is inserted.
std::string formPage(const Opening& o, const html::FormFields& v, const std::string& error) {
    std::string inner;
    if (!error.empty()) inner += "<div class=\"error\" role=\"alert\">" + html::escape(error) + "</div>";
    inner += "<p class=\"help\">Année scolaire " + html::escape(o.yearLabel) + ".";
    if (o.endAt) inner += " Demandes reçues jusqu'au " + html::escape(html::frenchDateTime(*o.endAt)) + ".";
    inner += "</p>";
    // The form posts back to the same path, so submit re-reads the school and window from the URL
    // rather than from the body.
    inner += "<form method=\"post\" enctype=\"multipart/form-data\" action=\"/inscription/" + std::to_string(o.schoolId) + "\">";
    inner += "<h2>Informations de l'élève</h2><div class=\"grid\">";
    inner += html::formInput(v, "lastname", "Nom", "text", true, "maxlength=\"80\" autocomplete=\"off\"");
    inner += html::formInput(v, "firstname", "Prénom", "text", true, "maxlength=\"80\" autocomplete=\"off\"");
    inner += html::formInput(v, "birthAt", "Date de naissance", "date", true);
    inner += html::formInput(v, "birthIn", "Lieu de naissance", "text", true, "maxlength=\"80\"");
    // Gender is optional here. submit still rejects any value other than "male" or "female".
    inner += html::formSelect(v, "gender", "Genre", false, {{"male", "Masculin"}, {"female", "Féminin"}});
    inner += html::formInput(v, "phone", "Téléphone de l'élève", "tel", false, "maxlength=\"30\"");
    inner += "</div>";
    // The option values are the ClassChoice values. submit accepts only one of these exact
    // strings.
    std::vector<std::pair<std::string, std::string>> classes;
    for (const auto& c : o.classes) classes.emplace_back(c.value, c.label);
    inner += html::formSelect(v, "requestedClass", "Classe demandée", true, classes);
    inner += "<h2>Informations du parent</h2><div class=\"grid\">";
    inner += html::formInput(v, "parentLastname", "Nom", "text", true, "maxlength=\"80\" autocomplete=\"family-name\"");
    inner += html::formInput(v, "parentFirstname", "Prénom", "text", true, "maxlength=\"80\" autocomplete=\"given-name\"");
    inner += html::formInput(v, "parentPhone", "Téléphone", "tel", true, "maxlength=\"30\" autocomplete=\"tel\"",
                             "Au moins 8 chiffres");
    inner += html::formInput(v, "parentEmail", "Email", "email", false, "maxlength=\"200\" autocomplete=\"email\"",
                             "Pour recevoir la confirmation de votre demande");
    inner += "</div>";
    // Built from o.documents, the same list that submit checks and stores. The fields and the
    // required documents therefore cannot drift apart between display and submission.
    inner += html::documentsSection(o.documents);
    inner += "<button type=\"submit\">Envoyer la demande</button></form>";
    return html::formPage("Inscription - " + o.schoolName, o.schoolName, kSubtitle, inner, kFooter);
}

// An unknown school id is thrown before the try and goes through the normal error path. Errors
// from opening() are instead turned into a French HTML error page with their own status. A closed
// form still answers 200, with the reason as the page.
http::Response showForm(http::Context& ctx) {
    auto id = html::formSchoolId(ctx);
    if (!id) throw notFound("Adresse inconnue.");
    try {
        auto o = opening(ctx, *id);
        if (o.closedReason) return message(200, o.schoolName, "Inscription", html::escape(*o.closedReason));
        return html::formAnswer(200, formPage(o, {}, ""));
    } catch (const ApiError& e) {
        return message(e.status(), "Norbela", "Inscription", html::escape(e.what()), "error");
    }
}

}  // namespace

// A missing field and an empty field both give 422 with the field's label. The value is returned
// exactly as submitted, without trimming.
std::string requiredText(const html::FormFields& f, const char* name, const char* label) {
    auto it = f.find(name);
    if (it == f.end() || it->second.empty()) throw unprocessable(std::string("Le champ « ") + label + " » est obligatoire.");
    return it->second;
}

// An empty value is treated the same as an absent one, so optional fields are stored as NULL
// rather than as ''.
std::optional<std::string> optionalText(const html::FormFields& f, const char* name) {
    auto it = f.find(name);
    if (it == f.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

// The 2-80 bound is on std::string::size, which counts bytes of the submitted text.
std::string parentName(const html::FormFields& f, const char* name, const char* label) {
    auto v = requiredText(f, name, label);
    if (v.size() < 2 || v.size() > 80) throw unprocessable(std::string("Le champ « ") + label + " » compte de 2 à 80 caractères.");
    return v;
}

// Only digits and the separators space + - . ( ) are allowed, and any other character fails at
// once. Digits are then counted. For example, "+229 01 23 45 67" has 11 digits and passes, while
// "12-34-56" has 6 and fails. The 30 limit counts separators as well.
std::string parentPhone(const html::FormFields& f) {
    auto v = requiredText(f, "parentPhone", "Téléphone du parent");
    int digits = 0;
    for (char c : v) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c != ' ' && c != '+' && c != '-' && c != '.' && c != '(' && c != ')')
            throw unprocessable("Le téléphone du parent ne peut contenir que des chiffres.");
    }
    if (digits < 8 || v.size() > 30) throw unprocessable("Le téléphone du parent doit compter au moins 8 chiffres.");
    return v;
}

// The address is rejected when it is longer than 200, has no '@' or starts with one, has no '.'
// after the '@', or contains a space. For example, "a@b" fails (no dot after the '@'). A valid
// address is returned lower-cased.
std::optional<std::string> parentEmail(const html::FormFields& f) {
    auto email = optionalText(f, "parentEmail");
    if (!email) return email;
    auto at = email->find('@');
    if (email->size() > 200 || at == std::string::npos || at == 0 || email->find('.', at) == std::string::npos ||
        email->find(' ') != std::string::npos)
        throw unprocessable("L'adresse e-mail du parent est invalide.");
    return json::lower(*email);
}

namespace {

// The counter key includes the year id, so numbering restarts for each year of each school. For
// example, counter 42 with label "2026-2027" gives "PRE-2627-000042". A label shorter than 9
// characters uses the year id instead. Numbers beyond six digits simply grow longer.
std::string nextReference(store::Connection& db, std::int64_t schoolId, std::int64_t yearId, const std::string& yearLabel) {
    auto n = nextCounter(db, schoolId, "preinscription-" + std::to_string(yearId));
    // "2026-2027" -> "2627"
    std::string years = yearLabel.size() >= 9 ? yearLabel.substr(2, 2) + yearLabel.substr(7, 2) : std::to_string(yearId);
    char num[16];
    std::snprintf(num, sizeof num, "%06lld", static_cast<long long>(n));
    return "PRE-" + years + "-" + num;
}

// Order of work: re-read the opening (403 if closed), parse the multipart body, then validate
// everything in one try. The first failure re-renders the filled form with 422. Only after that
// are the request and its documents inserted, the reviewers notified and the parent mailed.
http::Response submit(http::Context& ctx) {
    auto id = html::formSchoolId(ctx);
    if (!id) throw notFound("Adresse inconnue.");
    Opening o;
    try {
        o = opening(ctx, *id);
    } catch (const ApiError& e) {
        return message(e.status(), "Norbela", "Inscription", html::escape(e.what()), "error");
    }
    // The closed check comes before the body is parsed, so a closed form never reads the uploads.
    if (o.closedReason) return message(403, o.schoolName, "Inscription", html::escape(*o.closedReason));
    std::vector<uploads::Part> parts;
    try {
        parts = uploads::parseMultipart(ctx.req);
    } catch (const ApiError& e) {
        // When the body cannot be parsed, no fields are available, so the form comes back empty
        // with the parser's message.
        return html::formAnswer(400, formPage(o, {}, std::string(e.what()) + " Veuillez le remplir à nouveau."));
    }
    auto form = html::splitSubmittedForm(parts);
    auto& fields = form.fields;
    NewStudent student;
    std::string parentLast, parentFirst, phone;
    std::optional<std::string> email, gender;
    const ClassChoice* chosen = nullptr;
    try {
        // The student's identity follows the direct registration's rules, through the same reader.
        json::object body;
        // Only non-empty values of these five fields are copied. readNewStudent therefore sees an
        // absent field rather than an empty one and applies the direct registration's own rules.
        for (const char* f : {"lastname", "firstname", "birthAt", "birthIn", "phone"})
            if (auto it = fields.find(f); it != fields.end() && !it->second.empty()) body[f] = it->second;
        student = readNewStudent(body);
        // A birth date equal to or after the school's local today is refused.
        if (student.birthAt >= core::schoolToday(ctx.db, o.schoolId, ctx.now))
            throw unprocessable("La date de naissance doit être passée.");
        gender = optionalText(fields, "gender");
        if (gender && *gender != "male" && *gender != "female") throw unprocessable("Genre inconnu.");
        auto requested = requiredText(fields, "requestedClass", "Classe demandée");
        // chosen points into o.classes. It stays valid because o is not changed again before the
        // function returns.
        for (const auto& c : o.classes)
            if (c.value == requested) chosen = &c;
        if (!chosen) throw unprocessable("Veuillez choisir une classe proposée par l'établissement.");
        parentLast = parentName(fields, "parentLastname", "Nom du parent");
        parentFirst = parentName(fields, "parentFirstname", "Prénom du parent");
        phone = parentPhone(fields);
        email = parentEmail(fields);
        // Checks the uploaded files against the required documents and the per-file size limit.
        // Any failure re-renders the form with 422.
        html::checkDocuments(form, o.documents, ctx.services.settings.uploadLimit);
        // The duplicate check runs last, so a parent first sees field errors. It uses the names as
        // readNewStudent returned them, and the answer includes the existing reference.
        if (auto twin = ctx.db.one(kPendingTwin, {o.schoolId, o.yearId, student.birthAt,
                                                 student.lastname, student.firstname}))
            throw unprocessable("Une demande pour cet élève est déjà en cours d'examen (référence " + twin->text(0) + ").");
    } catch (const ApiError& e) {
        return html::formAnswer(422, formPage(o, fields, e.what()));
    }
    // The reference counter is drawn only after every check has passed.
    auto reference = nextReference(ctx.db, o.schoolId, o.yearId, o.yearLabel);
    // The search key includes the reference, so the direction's list search also finds a request
    // by its reference.
    auto requestId =
        ctx.db.query(kInsertRequest,
                     {o.schoolId, o.yearId, reference, student.lastname, student.firstname, student.birthAt, student.birthIn,
                      store::optText(gender), store::optText(student.phone), parentLast, parentFirst, phone,
                      store::optText(email), chosen->level, store::optText(chosen->series),
                      searchKey(reference, student.lastname, student.firstname, parentLast, parentFirst, phone), ctx.now})
            .first()
            .integer(0);
    // For each stored file, the callback writes one document row linking the stored name and the
    // original name to the new request and its required document.
    html::storeDocuments(ctx, form, o.documents, o.schoolId,
                         [&](const html::FormDocument& d, const std::string& stored, const std::string& original) {
                             ctx.db.exec(kInsertDocument, {requestId, d.id, stored, original, ctx.now});
                         });
    auto full = student.lastname + " " + student.firstname;
    // Notifies every active member of the school holding a review role.
    for (const auto& r : ctx.db.query(std::string(kReviewers) + kReviewRoleCodes, {o.schoolId}).rows)
        core::notifyUser(ctx.db, r.integer(0), "student_registered", "Nouvelle préinscription",
                         "Préinscription de " + full + " en " + chosen->label + " (" + reference + ").", "/preinscriptions",
                         ctx.now);
    // The mail is only queued. It goes out through the outbox once the transaction commits, and
    // only when the parent gave an address.
    if (email)
        mailAfterCommit(ctx, *email, "Demande d'inscription reçue - " + o.schoolName,
                        "Bonjour " + parentFirst + " " + parentLast + ",\n\nVotre demande d'inscription de " + full +
                            " en " + chosen->label + " à " + o.schoolName + " a bien été reçue sous la référence " +
                            reference + ".\nL'établissement l'examinera et vous informera de sa décision.\n\n"
                            "Cordialement,\nLa direction de " + o.schoolName + "\n");
    // The reference is escaped inside markup written here, and the confirmation sentence appears
    // only when a mail was queued.
    return message(201, o.schoolName, "Demande envoyée",
                   "<p><strong>Votre demande d'inscription a bien été envoyée.</strong></p><p>Référence :</p><p class=\"ref\">" +
                       html::escape(reference) + "</p><p>Conservez cette référence. " +
                       (email ? "Un e-mail de confirmation vous a été adressé. " : "") +
                       "L'établissement examinera votre demande et vous informera de sa décision.</p>",
                   "success");
}

}  // namespace

void registerPublicPageRoutes(http::Router& r) {
    const auto anyone = http::publicAccess();
    // The GET takes no real body, so it has a small limit. The POST carries the documents and gets
    // kFormLimit. Both routes are open without sign-in.
    r.get("/inscription/{schoolId}", anyone, showForm, {.idempotent = false, .bodyLimit = 64 * 1024});
    r.post("/inscription/{schoolId}", anyone, submit, {.idempotent = false, .bodyLimit = kFormLimit});
}

}  // namespace norbela::enrolment::prereg
