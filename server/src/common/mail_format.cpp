// Mail formatting: addresses, encoded headers and the RFC 5322 message an outbox file holds.
#include <sodium.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "common/outbox.hpp"

namespace norbela {

namespace mail {
namespace {

bool printableAscii(std::string_view s) {
    // Tab and DEL are not printable here, so texts holding them take the encoded form.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

std::string base64(std::string_view bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // Trims the encoded text to its NUL terminator, dropping the spare room the length estimate
    // left at the end.
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

// Bytes of the UTF-8 sequence starting with c (1 for a stray byte, so that nothing loops).
std::size_t sequenceLength(unsigned char c) {
    // Lead bytes 0xF8 and above and 0xF0..0xF7 differ: the first give 1 and the second give 4.
    // Continuation bytes (0x80..0xBF) also give 1, so every byte advances the scan.
    if (c >= 0xf0 && c < 0xf8) return 4;
    if (c >= 0xe0) return c < 0xf0 ? 3 : 1;
    if (c >= 0xc0) return 2;
    return 1;
}

std::string rfc5322Date(std::int64_t unixSeconds) {
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    // Builds the English day and month names by hand so the header does not depend on the process
    // locale.
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string quotedPrintable(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    std::size_t column = 0;
    auto put = [&](std::string_view piece) {
        // A soft break ("=" plus CRLF) keeps each encoded line at 76 characters at most, counting
        // the '='. An "=XX" triple is never split across lines.
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            // LF becomes CRLF and resets the column. A CR never reaches here, as format strips CRs
            // first.
            out += "\r\n";
            column = 0;
            continue;
        }
        // A space or tab at the end of a line or of the text is encoded, because line-ending
        // whitespace may be stripped in transit.
        bool lineEnd = i + 1 == text.size() || text[i + 1] == '\n';
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd)) {
            put(std::string_view(text.data() + i, 1));
        } else {
            char enc[3] = {'=', hex[c >> 4], hex[c & 15]};
            put(std::string_view(enc, 3));
        }
    }
    return out;
}

std::string displayName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    // One pair of surrounding quotes is removed before re-quoting, so a name given as "Ann" is not
    // quoted twice.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (name.empty()) return {};
    // Non-ASCII names go out as encoded words; ASCII names become a quoted string with '"' and '\'
    // escaped.
    if (!printableAscii(name)) return encodeHeader(name);
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::string addressOf(std::string_view mailbox) {
    // The last '<' is used, so the bracketed part of "Name <a@b>" wins. A '<' without a later '>'
    // gives an empty result.
    auto lt = mailbox.rfind('<');
    std::string_view a = mailbox;
    if (lt != std::string_view::npos) {
        auto gt = mailbox.find('>', lt);
        if (gt == std::string_view::npos) return {};
        a = mailbox.substr(lt + 1, gt - lt - 1);
    }
    while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
    while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
    auto at = a.find('@');
    // Requires exactly one '@', with text on both sides and 254 bytes at most. Every failure
    // returns an empty string rather than throwing.
    if (a.empty() || a.size() > 254 || at == std::string_view::npos || at == 0 || at + 1 == a.size() ||
        a.find('@', at + 1) != std::string_view::npos)
        return {};
    for (unsigned char c : a)
        if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '(' || c == ')')
            return {};
    return std::string(a);
}

std::string defaultFrom(const std::string& publicUrl) {
    std::string host;
    auto scheme = publicUrl.find("://");
    if (scheme != std::string::npos) {
        host = publicUrl.substr(scheme + 3);
        host = host.substr(0, host.find_first_of("/:?#"));
        if (auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    }
    // A host counts only if it has a dot, at least one letter and nothing but letters, digits,
    // dots and hyphens. IP addresses and empty hosts fall back to localhost.
    bool domainName = host.find('.') != std::string::npos &&
                      std::any_of(host.begin(), host.end(), [](unsigned char c) { return std::isalpha(c); }) &&
                      std::all_of(host.begin(), host.end(),
                                  [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
    if (host.rfind("www.", 0) == 0) host = host.substr(4);
    return "Norbela <no-reply@" + (domainName ? host : std::string("localhost")) + ">";
}

std::string encodeHeader(std::string_view text) {
    std::string flat;
    // Line breaks and tabs become spaces, so a header value can never start a new header line.
    for (char c : text) flat += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    if (printableAscii(flat)) return flat;
    // Encoded-words of at most 39 bytes of text (64 characters each), cut between UTF-8 sequences and
    // folded one per line.
    std::string out;
    std::size_t i = 0;
    while (i < flat.size()) {
        std::size_t end = i;
        while (end < flat.size()) {
            // Clamps a sequence cut off at the end of the text, so the slice never passes the end.
            std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(flat[end])), flat.size() - end);
            // 39 bytes encode to 52 base64 characters; with the 12 of "=?UTF-8?B?" and "?=" an
            // encoded word stays at 64.
            if (end + n - i > 39) break;
            end += n;
        }
        // A single sequence longer than the budget cannot occur with lengths of 4 at most; this
        // still guarantees progress.
        if (end == i) end = i + 1;
        if (!out.empty()) out += "\r\n ";
        // Each encoded word after the first goes on a folded line (CRLF plus a space).
        out += "=?UTF-8?B?" + base64(std::string_view(flat).substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

std::string format(const Mail& m, const std::string& from, std::int64_t unixSeconds, const std::string& messageId) {
    auto to = addressOf(m.to);
    // The recipient must already be a bare address, equal to its parsed form: no display name,
    // brackets or surrounding spaces.
    if (to.empty() || to != m.to) throw std::invalid_argument("adresse de destinataire invalide");
    std::string fromAddress = addressOf(from);
    if (fromAddress.empty()) throw std::invalid_argument("adresse d'expéditeur invalide");
    // The display name is whatever precedes the first '<'. A bare address gives an empty name and
    // a From line of only the address.
    std::string name = displayName(from.substr(0, from.find('<') == std::string::npos ? 0 : from.find('<')));
    std::string text;
    for (std::size_t i = 0; i < m.text.size(); ++i)
        if (m.text[i] != '\r') text += m.text[i];
    bool longLine = false;
    // Using <= also visits the last line when the text ends with LF or is empty.
    for (std::size_t start = 0; start <= text.size();) {
        auto nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        // 998 is the RFC 5322 limit for a line without its CRLF. One longer line switches the
        // whole body to quoted-printable.
        if (nl - start > 998) longLine = true;
        start = nl + 1;
    }
    std::string out;
    out += "From: " + (name.empty() ? fromAddress : name + " <" + fromAddress + ">") + "\r\n";
    out += "To: " + to + "\r\n";
    out += "Subject: " + encodeHeader(m.subject) + "\r\n";
    out += "Date: " + rfc5322Date(unixSeconds) + "\r\n";
    // The id's domain is the part of the sender address after '@', which addressOf guarantees is
    // present.
    out += "Message-ID: <" + messageId + "@" + fromAddress.substr(fromAddress.find('@') + 1) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    if (longLine) {
        out += "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + quotedPrintable(text);
    } else {
        out += "Content-Transfer-Encoding: 8bit\r\n\r\n";
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
    }
    // The message always ends with CRLF, even when the body is empty.
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    return out;
}

}  // namespace mail

}  // namespace norbela
