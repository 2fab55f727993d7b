/*
 * Builds the public forms served without sign-in and handles what they submit. A handler splits
 * the parsed multipart parts with splitSubmittedForm, refuses bad files with checkDocuments, then
 * saves them with storeDocuments; after a refusal the same FormFields re-render the inputs so
 * typed values come back. Pages are assembled by formPage around one fixed stylesheet and served
 * by formAnswer, whose policy allows inline styles and posting only to this server.
 */
#include "http/public_form.hpp"

#include <ctime>

#include "common/errors.hpp"
#include "common/json.hpp"
#include "common/time.hpp"
#include "http/context.hpp"
#include "http/html.hpp"

namespace norbela::html {

SubmittedForm splitSubmittedForm(const std::vector<uploads::Part>& parts) {
    SubmittedForm out;
    for (const auto& p : parts) {
        // Parts named document_* are files, and an empty one, a file input left blank, is dropped
        // so it counts as not sent; other parts above 4,000 bytes are left out whole, not cut, and
        // a repeated name keeps its last value.
        if (p.name.rfind("document_", 0) == 0) {
            // The map holds pointers into `parts`, so the SubmittedForm must not outlive that
            // vector.
            if (!p.data.empty()) out.files[p.name] = &p;
        } else if (p.data.size() <= 4000) {
            out.fields[p.name] = json::trim(p.data);
        }
    }
    return out;
}

std::optional<std::int64_t> formSchoolId(const http::Context& ctx) {
    const auto& p = ctx.param("schoolId");
    // The 18-digit cap keeps stoll within 64-bit range; an empty, signed or non-numeric segment
    // gives no school.
    if (p.empty() || p.size() > 18 || p.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(p);
}

std::string documentsSection(const std::vector<FormDocument>& documents) {
    if (documents.empty()) return "";
    std::string s = "<h2>Documents à fournir</h2><p class=\"help\">Images ou PDF, 5 Mo maximum par fichier.</p>";
    for (const auto& d : documents) s += formFile("document_" + std::to_string(d.id), d.name, d.required, d.description);
    return s;
}

namespace {
const uploads::Part* documentFile(const SubmittedForm& form, const FormDocument& d) {
    // The key must match the input name documentsSection gave formFile for the same document id.
    auto it = form.files.find("document_" + std::to_string(d.id));
    return it == form.files.end() ? nullptr : it->second;
}
}  // namespace

void checkDocuments(const SubmittedForm& form, const std::vector<FormDocument>& documents, std::size_t limit) {
    // Documents are checked in list order, so the first failing one names the refusal, and a file
    // too large is refused before its type is sniffed.
    for (const auto& d : documents) {
        const auto* file = documentFile(form, d);
        if (!file) {
            if (d.required) throw unprocessable("Le document « " + d.name + " » est obligatoire.");
            continue;
        }
        if (file->data.size() > limit) throw unprocessable("Le document « " + d.name + " » dépasse 5 Mo.");
        if (uploads::sniff(file->data).empty())
            throw unprocessable("Le document « " + d.name + " » doit être une image (JPEG, PNG, GIF, WebP) ou un PDF.");
    }
}

void storeDocuments(http::Context& ctx, const SubmittedForm& form, const std::vector<FormDocument>& documents,
                    std::int64_t schoolId,
                    const std::function<void(const FormDocument&, const std::string& stored, const std::string& original)>& record) {
    // Nothing here checks size or type, so checkDocuments must run before this; record is called
    // once per stored file, in document order.
    for (const auto& d : documents)
        if (const auto* file = documentFile(form, d))
            record(d, uploads::store(ctx, *file, schoolId).name, file->filename.substr(0, 200));
}

namespace {

const char* kStyle =
    "*{box-sizing:border-box}body{font-family:system-ui,-apple-system,'Segoe UI',sans-serif;background:#f3f5f9;"
    "color:#1e293b;margin:0;padding:40px 16px}main{background:#fff;max-width:760px;margin:0 auto;border-radius:14px;"
    "box-shadow:0 2px 16px rgba(0,0,0,.08);overflow:hidden}header{background:#003466;color:#fff;padding:28px 32px}"
    "header p{margin:6px 0 0;opacity:.85}h1{font-size:24px;margin:0}h2{font-size:17px;color:#003466;margin:28px 0 4px;"
    "padding-bottom:6px;border-bottom:2px solid #f59e0b}.body{padding:8px 32px 32px}.welcome{background:#eff6ff;"
    "border-left:4px solid #003466;padding:12px 16px;border-radius:6px;margin-top:20px}.grid{display:grid;"
    "grid-template-columns:1fr 1fr;gap:0 20px}@media(max-width:600px){.grid{grid-template-columns:1fr}}"
    "label{display:block;margin:14px 0 6px;font-weight:600;font-size:14px}input,select,textarea{width:100%;padding:10px;"
    "border:1px solid #cbd5e1;border-radius:8px;font-size:15px;font-family:inherit;background:#fff}"
    "input[type=file]{padding:8px;background:#f8fafc}.help{font-size:12.5px;color:#64748b;margin-top:4px}"
    ".req{color:#b91c1c}button{margin-top:28px;width:100%;padding:14px;background:#003466;color:#fff;border:0;"
    "border-radius:8px;font-size:16px;font-weight:600;cursor:pointer}button:hover{background:#00264d}"
    ".error{background:#FEE2E2;color:#991B1B;border:1px solid #F87171;padding:12px 14px;border-radius:8px;margin-top:20px}"
    ".notice{background:#fef3c7;color:#92400e;border:1px solid #fcd34d;padding:14px;border-radius:8px;margin-top:24px}"
    ".success{background:#dcfce7;color:#166534;border:1px solid #86efac;padding:14px;border-radius:8px;margin-top:24px}"
    ".ref{font-size:20px;font-weight:700;letter-spacing:.5px}footer{text-align:center;color:#94a3b8;font-size:12px;"
    "margin-top:18px}";

}  // namespace

std::string formPage(const std::string& title, const std::string& heading, const std::string& subtitle,
                     const std::string& inner, const std::string& footer, const std::string& head) {
    // Title, heading, subtitle and footer are escaped here, while inner and head go in as given,
    // so callers build those from already escaped pieces.
    return "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\"><title>" + escape(title) + "</title>" + head + "<style>" + kStyle +
           "</style></head><body><main><header><h1>" + escape(heading) + "</h1><p>" + escape(subtitle) +
           "</p></header><div class=\"body\">" + inner + "</div></main><footer>" + escape(footer) +
           "</footer></body></html>";
}

http::Response formAnswer(int status, std::string body) {
    http::Response r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = std::move(body);
    // Unlike html::answer, this policy lets forms post to their own origin and sets no img-src, so
    // images fall back to 'none'.
    r.set("Content-Security-Policy",
          "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    r.set("X-Content-Type-Options", "nosniff");
    r.set("Cache-Control", "no-store");
    r.set("Referrer-Policy", "no-referrer");
    return r;
}

http::Response messagePage(int status, const std::string& heading, const std::string& subtitle, const std::string& title,
                           const std::string& text, const std::string& footer, const char* cls) {
    // Both cls and text are inserted unescaped; the page title joins title and heading with " - ".
    return formAnswer(status, formPage(title + " - " + heading, heading, subtitle,
                                       "<div class=\"" + std::string(cls) + "\">" + text + "</div>", footer));
}

std::string formInput(const FormFields& v, const char* name, const char* label, const char* type, bool required,
                      const char* extra, const char* help) {
    auto it = v.find(name);
    std::string value = it == v.end() ? "" : it->second;
    // name, label, type, extra and help are inserted unescaped and must be fixed strings; only the
    // re-shown value is escaped, so a typed quote cannot close the value attribute.
    std::string s = "<div><label for=\"" + std::string(name) + "\">" + label + (required ? " <span class=\"req\">*</span>" : "") +
                    "</label><input id=\"" + name + "\" name=\"" + name + "\" type=\"" + type + "\" value=\"" + escape(value) +
                    "\"" + (required ? " required" : "") + " " + extra + ">";
    if (help) s += "<div class=\"help\">" + std::string(help) + "</div>";
    return s + "</div>";
}

std::string formSelect(const FormFields& v, const char* name, const char* label, bool required,
                       const std::vector<std::pair<std::string, std::string>>& options) {
    auto it = v.find(name);
    std::string chosen = it == v.end() ? "" : it->second;
    std::string s = "<div><label for=\"" + std::string(name) + "\">" + label + (required ? " <span class=\"req\">*</span>" : "") +
                    "</label><select id=\"" + name + "\" name=\"" + name + "\"" + (required ? " required" : "") +
                    "><option value=\"\">Sélectionner</option>";
    for (const auto& [value, text] : options)
        s += "<option value=\"" + escape(value) + "\"" + (value == chosen ? " selected" : "") + ">" + escape(text) + "</option>";
    return s + "</select></div>";
}

std::string formFile(const std::string& name, const std::string& label, bool required,
                     const std::optional<std::string>& description) {
    // The input name is used unescaped; label and description are escaped.
    std::string s = "<div><label for=\"" + name + "\">" + escape(label) +
                    (required ? " <span class=\"req\">*</span>" : " <span class=\"help\">(facultatif)</span>") +
                    "</label><input id=\"" + name + "\" name=\"" + name + "\" type=\"file\" "
                    "accept=\".pdf,.jpg,.jpeg,.png,.gif,.webp,application/pdf,image/*\"" + (required ? " required" : "") + ">";
    if (description) s += "<div class=\"help\">" + escape(*description) + "</div>";
    return s + "</div>";
}

std::string frenchDateTime(const std::string& local) {
    if (local.size() < 16) return local;
    // Fields are cut by position, the day at 8, month at 5, year at 0 and HH:MM at 11; anything
    // past the minute is dropped and a shorter text is returned as is.
    return local.substr(8, 2) + "/" + local.substr(5, 2) + "/" + local.substr(0, 4) + " à " + local.substr(11, 5);
}

std::string localMinute(const std::string& zone, std::int64_t unixSeconds) {
    // Adding the zone's offset and then reading the result as UTC gives the local wall-clock time
    // without touching the process time zone.
    std::time_t t = static_cast<std::time_t>(unixSeconds + timeutil::utcOffset(zone, unixSeconds));
    std::tm tm{};
    gmtime_r(&t, &tm);
    // 20 bytes hold the 16 characters of YYYY-MM-DDTHH:MM plus the terminator while years have
    // four digits.
    char buf[20];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M", &tm);
    return buf;
}

}  // namespace norbela::html
