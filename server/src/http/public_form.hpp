#pragma once
// The frame and fields of the public French forms served without sign-in (recruitment, registration
// requests): one style, one page shape, fields that keep what was typed. Everything that comes from
// a user or a setting is escaped here.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http/context.hpp"
#include "http/message.hpp"
#include "http/uploads.hpp"

namespace norbela::html {

// What a visitor typed, by field name (re-shown after a refusal).
using FormFields = std::map<std::string, std::string>;

// A submitted form: its text fields (trimmed; longer than 4,000 bytes left out) and its non-empty
// `document_*` files, pointing into the parts they were read from.
struct SubmittedForm {
    FormFields fields;
    std::map<std::string, const uploads::Part*> files;
};
SubmittedForm splitSubmittedForm(const std::vector<uploads::Part>& parts);

// The school of a form's path: `{schoolId}` when it is a number, else none.
std::optional<std::int64_t> formSchoolId(const http::Context& ctx);

// A document a form asks for; its file input is `document_<id>`.
struct FormDocument {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    bool required = true;
};
// The "Documents à fournir" section of a form (nothing when it asks for none).
std::string documentsSection(const std::vector<FormDocument>& documents);
// Refuses (422) a required document not sent, a file above `limit` bytes, a file that is neither an
// image nor a PDF.
void checkDocuments(const SubmittedForm& form, const std::vector<FormDocument>& documents, std::size_t limit);
// Stores each document sent in the school's uploads, then hands it to `record` with the stored name and
// the file's own name (200 bytes at most).
void storeDocuments(http::Context& ctx, const SubmittedForm& form, const std::vector<FormDocument>& documents,
                    std::int64_t schoolId,
                    const std::function<void(const FormDocument&, const std::string& stored, const std::string& original)>& record);

// A whole page: the header with `heading` and `subtitle`, `inner` (already HTML), the footer line;
// `head`: more of the document's head (trusted HTML, e.g. a refresh while a payment is confirmed).
std::string formPage(const std::string& title, const std::string& heading, const std::string& subtitle,
                     const std::string& inner, const std::string& footer, const std::string& head = {});
// The answer of a form page: no script, the form may post only to this server.
http::Response formAnswer(int status, std::string body);
// A page holding one message box (`cls`: notice, error or success); `text` is HTML.
http::Response messagePage(int status, const std::string& heading, const std::string& subtitle, const std::string& title,
                           const std::string& text, const std::string& footer, const char* cls = "notice");

// A labelled input (`extra`: more attributes, trusted), with an optional help line.
std::string formInput(const FormFields& v, const char* name, const char* label, const char* type, bool required,
                      const char* extra = "", const char* help = nullptr);
// A labelled select over (value, text) options, with the placeholder "Sélectionner".
std::string formSelect(const FormFields& v, const char* name, const char* label, bool required,
                       const std::vector<std::pair<std::string, std::string>>& options);
// A file input for an uploaded document (images or PDF).
std::string formFile(const std::string& name, const std::string& label, bool required,
                     const std::optional<std::string>& description);

// "YYYY-MM-DDTHH:MM" -> "dd/mm/yyyy à HH:MM".
std::string frenchDateTime(const std::string& local);
// The local minute "YYYY-MM-DDTHH:MM" of an instant in a time zone.
std::string localMinute(const std::string& zone, std::int64_t unixSeconds);

}  // namespace norbela::html
