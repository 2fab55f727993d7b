// The public recruitment page of a school (/recrutement/{schoolId}): a plain French form, served
// without sign-in, through which candidates file their application and its documents. Every text
// that comes from a user or a setting is escaped; the whole form is bounded in size.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "common/errors.hpp"
#include "http/html.hpp"
#include "http/public_form.hpp"
#include "common/time.hpp"
#include "http/uploads.hpp"
#include "core/notifications.hpp"
#include "core/schools.hpp"
#include "settings/recruitment.hpp"
#include "public/routes.hpp"
#include "staff/teachers.hpp"

namespace norbela::publicpages {
namespace {

// 26 << 20 is 27,262,976 bytes, the request body limit for the POST route.
constexpr std::size_t kFormLimit = 26u << 20;  // every document of 5 MiB at most, and the fields

constexpr const char* kSchool = "SELECT id, name, city, timezone FROM schools WHERE id = $1";
// Counts every application of the year whatever its status. This is compared with maxApplications
// in opening().
constexpr const char* kCountApplications =
    "SELECT COUNT(*) FROM teacher_applications WHERE school_id = $1 AND academic_year_id = $2";
// Only a pending application blocks a new one with the same NPI or e-mail. A candidate whose
// earlier application was decided may apply again.
constexpr const char* kPendingTwin =
    "SELECT 1 FROM teacher_applications WHERE school_id = $1 AND academic_year_id = $2 AND status = 'pending' "
    "AND (npi = $3 OR email = $4)";
// Longest reference first, then descending text. This makes CAND-2025-10000 come before
// CAND-2025-9999, which plain text order would rank higher.
constexpr const char* kLastReference =
    "SELECT reference FROM teacher_applications WHERE school_id = $1 AND reference LIKE $2 "
    "ORDER BY LENGTH(reference) DESC, reference DESC LIMIT 1";
constexpr const char* kInsertApplication =
    "INSERT INTO teacher_applications (school_id, academic_year_id, reference, firstname, lastname, email, phone, npi, "
    "birth_date, gender, address, education_level, years_of_experience, diploma, subjects, status, created_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, 'pending', $16) RETURNING id";
constexpr const char* kInsertDocument =
    "INSERT INTO teacher_application_documents (application_id, required_document_id, document_name, upload_name, "
    "original_name, created_at) VALUES ($1, $2, $3, $4, $5, $6)";
// DISTINCT gives one row per user, so someone holding several of these roles is notified once.
constexpr const char* kReviewers =
    "SELECT DISTINCT m.user_id FROM memberships m JOIN membership_roles r ON r.membership_id = m.id "
    "WHERE m.school_id = $1 AND m.status = 'active' AND r.role IN ('ROLE_FOUNDER', 'ROLE_DIRECTOR', 'ROLE_PRINCIPAL', 'ROLE_DEAN')";

const char* kFooter = "Recrutement en ligne propulsé par Norbela";

// The text is placed in the page as HTML. Callers pass either escaped text or markup they built
// themselves.
http::Response simplePage(int status, const std::string& school, const std::string& title, const std::string& text,
                          const char* cls = "notice") {
    return html::messagePage(status, school, "Recrutement d'enseignants", title, text, kFooter, cls);
}

using html::frenchDateTime;

// Everything submit and showForm need about a school's current recruitment, loaded once per
// request by opening().
struct Opening {
    std::string schoolName, timezone;
    std::int64_t schoolId = 0;
    staff::Year year;
    std::optional<schoolsettings::RecruitmentSettings> settings;
    std::vector<html::FormDocument> documents;
    std::optional<std::string> closedReason;  // set when applications are not accepted now
};

// Throws notFound for an unknown school. The closing checks run in order and the first match wins:
// disabled or no settings, before startAt, after endAt, then the cap. Times are compared as local
// minutes in the school's timezone.
Opening opening(http::Context& ctx, std::int64_t schoolId) {
    Opening o;
    auto s = ctx.db.one(kSchool, {schoolId});
    if (!s) throw notFound("Établissement introuvable.");
    o.schoolId = schoolId;
    o.schoolName = s->text(1);
    o.timezone = s->text(3);
    o.year = staff::currentYear(ctx.db);
    o.settings = schoolsettings::recruitmentSettings(ctx.db, schoolId, o.year.id);
    for (auto& d : schoolsettings::requiredDocuments(ctx.db, schoolId, o.year.id))
        o.documents.push_back({d.id, std::move(d.name), std::move(d.description), d.isRequired});
    auto now = html::localMinute(o.timezone, ctx.now);
    if (!o.settings || !o.settings->enabled)
        o.closedReason = "Le recrutement en ligne n'est pas ouvert pour le moment dans cet établissement.";
    else if (o.settings->startAt && now < *o.settings->startAt)
        o.closedReason = "Le dépôt des candidatures ouvrira le " + frenchDateTime(*o.settings->startAt) + ".";
    else if (o.settings->endAt && now > *o.settings->endAt)
        o.closedReason = "La période de recrutement est terminée depuis le " + frenchDateTime(*o.settings->endAt) + ".";
    else if (o.settings->maxApplications &&
             ctx.db.one(kCountApplications, {schoolId, o.year.id})->integer(0) >= *o.settings->maxApplications)
        o.closedReason = "Le nombre maximum de candidatures a été atteint. Merci de votre intérêt.";
    return o;
}

using Fields = html::FormFields;



// `v` refills the inputs after a rejected submission. An empty `error` shows no alert.
std::string formPage(const Opening& o, const Fields& v, const std::string& error) {
    std::string inner;
    if (o.settings && o.settings->welcomeMessage)
        inner += "<div class=\"welcome\">" + html::escapeLines(*o.settings->welcomeMessage) + "</div>";
    if (!error.empty()) inner += "<div class=\"error\" role=\"alert\">" + html::escape(error) + "</div>";
    if (o.settings && o.settings->endAt)
        inner += "<p class=\"help\">Candidatures reçues jusqu'au " + html::escape(frenchDateTime(*o.settings->endAt)) + ".</p>";
    // The school id in the action is numeric, so it needs no escaping.
    inner += "<form method=\"post\" enctype=\"multipart/form-data\" action=\"/recrutement/" + std::to_string(o.schoolId) + "\">";
    inner += "<h2>Informations personnelles</h2><div class=\"grid\">";
    inner += html::formInput(v, "firstname", "Prénom", "text", true, "maxlength=\"100\" autocomplete=\"given-name\"");
    inner += html::formInput(v, "lastname", "Nom", "text", true, "maxlength=\"100\" autocomplete=\"family-name\"");
    inner += html::formInput(v, "email", "Email", "email", true, "maxlength=\"254\" autocomplete=\"email\"");
    inner += html::formInput(v, "phone", "Téléphone", "tel", true, "pattern=\"01[0-9]{8}\" placeholder=\"01XXXXXXXX\" maxlength=\"10\"",
                   "Format : 01 suivi de 8 chiffres");
    inner += html::formInput(v, "npi", "NPI", "text", true, "pattern=\"[0-9]{10}\" placeholder=\"10 chiffres\" maxlength=\"10\"",
                   "Numéro personnel d'identification (10 chiffres)");
    inner += html::formInput(v, "birthDate", "Date de naissance", "date", false);
    inner += html::formSelect(v, "gender", "Genre", false, {{"male", "Masculin"}, {"female", "Féminin"}});
    inner += html::formInput(v, "address", "Adresse", "text", false, "maxlength=\"300\" placeholder=\"Adresse de résidence\"");
    inner += "</div><h2>Qualifications</h2><div class=\"grid\">";
    inner += html::formSelect(v, "educationLevel", "Niveau d'études", true,
                    {{"bac", "BAC"}, {"bac+2", "BAC+2"}, {"licence", "Licence (BAC+3)"}, {"master", "Master (BAC+5)"},
                     {"doctorat", "Doctorat"}});
    inner += html::formInput(v, "yearsOfExperience", "Années d'expérience", "number", true, "min=\"0\" max=\"50\" placeholder=\"0\"");
    inner += "</div>";
    inner += html::formInput(v, "diploma", "Diplôme", "text", true, "maxlength=\"300\" placeholder=\"Ex: Licence en Mathématiques\"");
    inner += html::formInput(v, "subjects", "Matières enseignées", "text", true,
                   "maxlength=\"500\" placeholder=\"Ex: Mathématiques, Physique-Chimie\"");
    inner += html::documentsSection(o.documents);
    inner += "<button type=\"submit\">Envoyer ma candidature</button></form>";
    return html::formPage("Recrutement - " + o.schoolName, o.schoolName, "Candidature au poste d'enseignant", inner, kFooter);
}

// The SPA keeps its own routes under /recrutement/ (the applications screen): serve the interface.
http::Response notASchool(http::Context& ctx) {
    const auto& ui = ctx.services.settings.uiDir;
    if (!ui.empty()) {
        std::ifstream in(std::filesystem::path(ui) / "index.html", std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            http::Response r;
            r.contentType = "text/html; charset=utf-8";
            r.body = s.str();
            r.set("Cache-Control", "no-cache");
            return r;
        }
    }
    throw notFound("Adresse inconnue.");
}

// A closed recruitment is still answered with 200 and the reason. Errors from opening() become an
// error page with their own status.
http::Response showForm(http::Context& ctx) {
    auto id = html::formSchoolId(ctx);
    if (!id) return notASchool(ctx);
    try {
        auto o = opening(ctx, *id);
        if (o.closedReason) return simplePage(200, o.schoolName, "Recrutement", html::escape(*o.closedReason));
        return html::formAnswer(200, formPage(o, {}, ""));
    } catch (const ApiError& e) {
        return simplePage(e.status(), "Norbela", "Recrutement", html::escape(e.what()), "error");
    }
}

// The prefix takes the first four characters of the year label: "2025-2026" gives "CAND-2025-". A
// last reference of CAND-2025-0041 yields CAND-2025-0042. A tail with a non-digit restarts at
// 0001.
std::string nextReference(store::Connection& db, std::int64_t schoolId, const std::string& yearLabel) {
    std::string prefix = "CAND-" + yearLabel.substr(0, 4) + "-";
    std::int64_t next = 1;
    if (auto last = db.one(kLastReference, {schoolId, prefix + "%"})) {
        auto tail = last->text(0).substr(prefix.size());
        if (!tail.empty() && tail.find_first_not_of("0123456789") == std::string::npos) next = std::stoll(tail) + 1;
    }
    char num[16];
    // %04lld pads to at least four digits; 10000 is written in full as five.
    std::snprintf(num, sizeof num, "%04lld", static_cast<long long>(next));
    return prefix + num;
}

// Steps run in order: load the opening, refuse when closed, parse the multipart body, validate,
// and only then insert, store documents, notify and mail.
http::Response submit(http::Context& ctx) {
    auto id = html::formSchoolId(ctx);
    // Unlike the GET route, a POST to a non-school path is a plain 404.
    if (!id) throw notFound("Adresse inconnue.");
    Opening o;
    try {
        o = opening(ctx, *id);
    } catch (const ApiError& e) {
        return simplePage(e.status(), "Norbela", "Recrutement", html::escape(e.what()), "error");
    }
    if (o.closedReason) return simplePage(403, o.schoolName, "Recrutement", html::escape(*o.closedReason));
    std::vector<uploads::Part> parts;
    try {
        parts = uploads::parseMultipart(ctx.req);
    } catch (const ApiError& e) {
        // The submitted values are lost when parsing fails, so the form is shown empty with the
        // parser's message.
        return html::formAnswer(400, formPage(o, {}, std::string(e.what()) + " Veuillez le remplir à nouveau."));
    }
    auto form = html::splitSubmittedForm(parts);
    auto& fields = form.fields;
    // The same checks as the direction's wizard, through the same reader.
    json::object body;
    // Only non-empty fields are copied, so a blank input counts as missing in the required check
    // below and in readTeacherInput.
    for (const char* f : {"firstname", "lastname", "email", "phone", "npi", "birthDate", "gender", "address",
                          "educationLevel", "diploma", "subjects"})
        if (auto it = fields.find(f); it != fields.end() && !it->second.empty()) body[f] = it->second;
    staff::TeacherInput in;
    try {
        static const std::pair<const char*, const char*> required[] = {
            {"firstname", "Prénom"}, {"lastname", "Nom"}, {"email", "Email"}, {"phone", "Téléphone"}, {"npi", "NPI"},
            {"educationLevel", "Niveau d'études"}, {"diploma", "Diplôme"}, {"subjects", "Matières enseignées"}};
        for (const auto& [f, label] : required)
            if (!body.contains(f)) throw unprocessable(std::string("Le champ « ") + label + " » est obligatoire.");
        // Only one or two digits pass, which keeps stoll from throwing or overflowing. Values from
        // 51 to 99, such as "75", pass here and are rejected after readTeacherInput.
        auto years = fields["yearsOfExperience"];
        if (years.empty() || years.size() > 2 || years.find_first_not_of("0123456789") != std::string::npos)
            throw unprocessable("Les années d'expérience sont un nombre entier de 0 à 50.");
        body["yearsOfExperience"] = std::stoll(years);
        in = staff::readTeacherInput(body);
        if (in.yearsOfExperience > 50) throw unprocessable("Les années d'expérience sont un nombre entier de 0 à 50.");
        // Documents are checked against the school's list and the upload limit before the
        // duplicate lookup. Any failure here re-renders the form with the submitted values.
        html::checkDocuments(form, o.documents, ctx.services.settings.uploadLimit);
        if (ctx.db.one(kPendingTwin, {o.schoolId, o.year.id, in.npi, in.email}))
            throw conflict("Une candidature avec ce NPI ou cette adresse e-mail est déjà en cours d'examen.");
    } catch (const ApiError& e) {
        // Every validation failure, the duplicate conflict included, answers 422 with the filled
        // form.
        return html::formAnswer(422, formPage(o, fields, e.what()));
    }
    // The reference is computed only after validation, so rejected submissions consume no number.
    auto reference = nextReference(ctx.db, o.schoolId, o.year.label);
    auto appId = ctx.db.query(kInsertApplication, {o.schoolId, o.year.id, reference, in.firstname, in.lastname, in.email,
                                                   in.phone, in.npi, store::optText(in.birthDate), store::optText(in.gender),
                                                   store::optText(in.address), in.educationLevel, in.yearsOfExperience,
                                                   in.diploma, in.subjects, ctx.now})
                     .first()
                     .integer(0);
    // Each stored file is recorded against the new application id, keeping both the stored upload
    // name and the candidate's original file name.
    html::storeDocuments(ctx, form, o.documents, o.schoolId,
                         [&](const html::FormDocument& d, const std::string& stored, const std::string& original) {
                             ctx.db.exec(kInsertDocument, {appId, d.id, d.name, stored, original, ctx.now});
                         });
    // Every active founder, director, principal or dean of the school gets an in-app notification
    // linking to the applications screen.
    for (const auto& r : ctx.db.query(kReviewers, {o.schoolId}).rows)
        core::notifyUser(ctx.db, r.integer(0), "teacher_application", "Nouvelle candidature",
                         in.firstname + " " + in.lastname + " a déposé une candidature d'enseignant (" + reference + ").",
                         "/recrutement/candidatures", ctx.now);
    staff::mailAfterCommit(ctx, in.email, "Candidature reçue - " + o.schoolName,
                           "Bonjour " + in.firstname + ",\n\nVotre candidature au poste d'enseignant à " + o.schoolName +
                               " a bien été reçue sous la référence " + reference +
                               ".\nVous serez informé par e-mail de la suite qui lui sera donnée.\n\nCordialement,\n"
                               "La direction de " + o.schoolName + "\n");
    // 201 with markup built here; the reference is the only variable part and it is escaped.
    return simplePage(201, o.schoolName, "Candidature envoyée",
                      "<p><strong>Votre candidature a bien été envoyée.</strong></p><p>Référence :</p><p class=\"ref\">" +
                          html::escape(reference) + "</p><p>Un e-mail de confirmation vous a été adressé. Vous serez informé de la "
                          "décision de l'établissement par e-mail.</p>",
                      "success");
}

}  // namespace

void registerRecruitmentPageRoutes(http::Router& r) {
    const auto anyone = http::publicAccess();
    // The GET form takes a small 64 KiB body limit. Only the POST route accepts the full form
    // size.
    r.get("/recrutement/{schoolId}", anyone, showForm, {.idempotent = false, .bodyLimit = 64 * 1024});
    r.post("/recrutement/{schoolId}", anyone, submit, {.idempotent = false, .bodyLimit = kFormLimit});
}

}  // namespace norbela::publicpages
