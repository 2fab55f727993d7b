// The shape of outgoing messages: headers, encodings, addresses.
#include <gtest/gtest.h>
#include <sodium.h>

#include <regex>
#include <sstream>

#include "common/outbox.hpp"

using namespace norbela;

namespace {

// Collects every UTF-8 B encoded word in a header, decodes each with libsodium's original base64
// variant and joins the bytes, ignoring any text between words. A word that fails to decode or
// decodes to nothing fails the current test but the loop goes on.
std::string decodeWords(const std::string& header) {
    std::string out;
    std::regex word(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]+)\?=)");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), word); it != std::sregex_iterator(); ++it) {
        std::string b64 = (*it)[1].str();
        // Decoded bytes are never more than their base64 text, so that length is enough room; the
        // resize below trims to the count libsodium reports.
        std::string bin(b64.size(), '\0');
        std::size_t len = 0;
        EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(bin.data()), bin.size(), b64.c_str(), b64.size(),
                                    nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL),
                  0);
        bin.resize(len);
        EXPECT_FALSE(bin.empty());
        out += bin;
    }
    return out;
}

// Reverses quoted-printable as these tests need it. An '=' at a line end is a soft break and is
// dropped with its CRLF, any other '=' is followed by two hex digits giving one byte, and each CR
// is dropped so a hard CRLF becomes a bare LF, matching the LF text handed to format.
std::string decodeQuotedPrintable(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '=' && s.compare(i, 3, "=\r\n") == 0) {
            // Skips the '=' and the CR here; the loop's own increment then steps past the LF.
            i += 2;
        } else if (s[i] == '=') {
            // Example: "=3D" gives byte 0x3D, and its two hex digits are then skipped.
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (s[i] != '\r') {
            out += s[i];
        }
    }
    return out;
}

// Splits on CRLF into lines without their terminators. A final CRLF adds no empty line, because
// start then equals the size and the loop stops.
std::vector<std::string> lines(const std::string& message) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < message.size()) {
        auto end = message.find("\r\n", start);
        if (end == std::string::npos) end = message.size();
        out.push_back(message.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

}  // namespace

TEST(MailHeader, PlainAsciiStaysAsItIsAndLineBreaksCannotAddHeaders) {
    EXPECT_EQ(mail::encodeHeader("Relance de paiement"), "Relance de paiement");
    // The CR and the LF each become a space, so the injected text stays inside the one header
    // value instead of starting a new header.
    EXPECT_EQ(mail::encodeHeader("Objet\r\nBcc: espion@exemple.test"), "Objet  Bcc: espion@exemple.test");
}

TEST(MailHeader, NonAsciiTextBecomesFoldedEncodedWordsCutBetweenCharacters) {
    // One subject with a few accents, one mixing a long ASCII run with multibyte and four-byte
    // characters, and one made only of two-byte characters, so the cuts between words fall near
    // character boundaries.
    for (std::string subject : {std::string("Norbela : réinitialisation de votre mot de passe"),
                                std::string("Élève ") + std::string(30, 'x') + "ééééé 🎓 à bientôt, ça marche ?",
                                std::string("ééééééééééééééééééééééééééééééééééééééééééééé")}) {
        auto encoded = mail::encodeHeader(subject);
        EXPECT_EQ(decodeWords(encoded), subject) << encoded;
        // Prefixing "Subject: " rebuilds the real header line, so the 78 limit also counts the
        // field name on the first line.
        auto folded = lines("Subject: " + encoded);
        for (auto& l : folded) {
            EXPECT_LE(l.size(), 78u) << l;
            std::regex word(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]+)\?=)");
            for (auto it = std::sregex_iterator(l.begin(), l.end(), word); it != std::sregex_iterator(); ++it) {
                EXPECT_LE(it->str().size(), 75u);
                // Every word decodes on its own to complete UTF-8 characters.
                auto piece = decodeWords(it->str());
                EXPECT_FALSE(piece.empty());
                // A UTF-8 continuation byte has the form 10xxxxxx; masking with 0xc0 and getting
                // 0x80 would mean the word began in the middle of a character.
                EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xc0, 0x80) << "a word starts inside a character";
            }
        }
        // A folded continuation line must start with whitespace, which is what joins it to the
        // header line above.
        for (std::size_t i = 1; i < folded.size(); ++i) EXPECT_EQ(folded[i].front(), ' ');
    }
}

TEST(MailMessage, HasTheHeadersOfAProperMessageWithCrlfLines) {
    Mail m{"parent@exemple.test", "Reçu n° 12", "Bonjour,\nVotre reçu est prêt.\n"};
    auto msg = mail::format(m, "Écoles Norbela <ecoles@norbela.test>", 1767225600, "abc123");
    // The first LF must directly follow the first CR, so the line endings are CRLF from the first
    // line on.
    EXPECT_EQ(msg.find("\n"), msg.find("\r\n") + 1);
    for (std::size_t i = 0; i < msg.size(); ++i)
        if (msg[i] == '\n') ASSERT_EQ(msg[i - 1], '\r') << "bare LF at " << i;
    // The head keeps the CRLF that ends its last header, so each header can be searched as a
    // CRLF-bounded line; the body starts after the blank line.
    auto head = msg.substr(0, msg.find("\r\n\r\n") + 2);
    auto body = msg.substr(msg.find("\r\n\r\n") + 4);
    EXPECT_NE(head.find("\r\nTo: parent@exemple.test\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nDate: Thu, 01 Jan 2026 00:00:00 +0000\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nMessage-ID: <abc123@norbela.test>\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nMIME-Version: 1.0\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nContent-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nContent-Transfer-Encoding: 8bit\r\n"), std::string::npos);
    // The display name holds a non-ASCII letter, so From must begin with an encoded word, with the
    // address left in plain text after it.
    EXPECT_EQ(head.rfind("From: =?UTF-8?B?", 0), 0u) << head;
    EXPECT_EQ(decodeWords(head.substr(0, head.find("\r\n"))), "Écoles Norbela");
    EXPECT_NE(head.find(" <ecoles@norbela.test>\r\n"), std::string::npos);
    EXPECT_EQ(decodeWords(head.substr(head.find("Subject: "))), "Reçu n° 12");
    // Under 8bit the body's LF line ends come out as CRLF and nothing else changes.
    EXPECT_EQ(body, "Bonjour,\r\nVotre reçu est prêt.\r\n");
}

TEST(MailMessage, ALineTooLongFor8bitIsSentQuotedPrintable) {
    // A 1200-character line is too long for 8bit transport. The text also holds a non-ASCII letter
    // and a literal '=' that quoted-printable must escape.
    std::string text = "Motif : " + std::string(1200, 'a') + " é = fin \nsuite\n";
    auto msg = mail::format({"a@exemple.test", "Objet", text}, "Norbela <no-reply@norbela.test>", 0, "x");
    EXPECT_NE(msg.find("Content-Transfer-Encoding: quoted-printable\r\n"), std::string::npos);
    auto body = msg.substr(msg.find("\r\n\r\n") + 4);
    // 76 is the quoted-printable line limit, soft-break '=' included.
    for (auto& l : lines(body)) EXPECT_LE(l.size(), 76u);
    EXPECT_EQ(decodeQuotedPrintable(body), text);
}

TEST(MailMessage, RefusesARecipientThatIsNotOneAddress) {
    // Each value is empty, lacks '@', smuggles a header, lists two addresses, carries a display
    // name, doubles the '@' or holds a space; each must throw std::invalid_argument.
    for (std::string to : {"", "sans-arobase", "a@b.test\r\nBcc: c@d.test", "a@b.test, c@d.test", "Nom <a@b.test>",
                           "a@@b.test", "a b@c.test"})
        EXPECT_THROW(mail::format({to, "Objet", "x"}, "Norbela <n@norbela.test>", 0, "x"), std::invalid_argument) << to;
}

TEST(MailAddress, DefaultSenderUsesThePublicDomainName) {
    std::vector<std::pair<std::string, std::string>> cases{
        {"https://ecole.exemple.bj/", "Norbela <no-reply@ecole.exemple.bj>"},
        {"https://www.ecole.exemple.bj:8443", "Norbela <no-reply@ecole.exemple.bj>"},
        {"http://127.0.0.1:8765", "Norbela <no-reply@localhost>"},
        {"http://localhost:8765", "Norbela <no-reply@localhost>"},
        {"", "Norbela <no-reply@localhost>"},
    };
    for (auto& [url, from] : cases) EXPECT_EQ(mail::defaultFrom(url), from) << url;
    // addressOf returns the text inside angle brackets, or the trimmed bare address, and an empty
    // string when the bracket is left unclosed.
    EXPECT_EQ(mail::addressOf("Écoles <ecoles@norbela.test>"), "ecoles@norbela.test");
    EXPECT_EQ(mail::addressOf(" ecoles@norbela.test "), "ecoles@norbela.test");
    EXPECT_EQ(mail::addressOf("Écoles <ecoles@norbela.test"), "");
}
