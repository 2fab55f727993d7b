// The formats the self-update facility reads: versions, the release manifest, minisign keys and
// signatures (vectors made with the minisign tool and a throwaway key).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updater/http_client.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/update_error.hpp"
#include "updater/version.hpp"

namespace {

using namespace norbela::updater;

TEST(UpdateVersion, parses_strict_semantic_versions_and_orders_them_by_precedence) {
  // The bad inputs cover missing or extra parts, a leading v or minus, and leading zeros in core
  // parts and in numeric prerelease identifiers. They also cover empty prerelease or build
  // sections, empty identifiers, surrounding spaces, non-numeric core parts and non-ASCII
  // characters.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b",
                          "1.2.3+", " 1.2.3", "1.2.3 ", "1.2.x", "-1.2.3", "1.2.3-é"})
    EXPECT_FALSE(parse_version(bad)) << bad;

  // Each is below the next.
  const std::vector<std::string> ordered = {"0.1.9", "0.2.0-alpha", "0.2.0-alpha.1", "0.2.0-alpha.beta",
                                            "0.2.0-beta.2", "0.2.0-beta.11", "0.2.0-rc.1", "0.2.0", "0.2.1",
                                            "0.10.0", "1.0.0"};
  // Adjacent pairs are compared. A prerelease ranks below its release, and a shorter identifier
  // list ranks below a longer one with the same prefix (alpha < alpha.1). Numeric identifiers rank
  // below alphanumeric ones (alpha.1 < alpha.beta) and compare as numbers (beta.2 < beta.11), as
  // do core parts (0.2.1 < 0.10.0).
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    const auto low = parse_version(ordered[i]), high = parse_version(ordered[i + 1]);
    ASSERT_TRUE(low && high) << ordered[i];
    EXPECT_LT(*low, *high) << ordered[i] << " < " << ordered[i + 1];
  }
  // Build metadata after + plays no part in equality.
  EXPECT_EQ(*parse_version("1.2.3+build.5"), *parse_version("1.2.3"));

  struct Case {
    const char* candidate;
    bool offered;
  };
  const auto running = *parse_version("0.2.0");
  // A release is offered only when it ranks strictly above the running version and is not a
  // prerelease. So 0.3.0-rc.1 is refused even though it ranks higher, and 0.2.0+later is refused
  // because it compares equal.
  for (const auto& c : {Case{"0.2.1", true}, Case{"1.0.0", true}, Case{"0.2.0", false}, Case{"0.1.9", false},
                        Case{"0.2.0-rc.1", false}, Case{"0.3.0-rc.1", false}, Case{"0.2.0+later", false}})
    EXPECT_EQ(is_newer_release(*parse_version(c.candidate), running), c.offered) << c.candidate;
}

TEST(UpdateManifest, takes_the_build_platform_entry_then_the_plain_one_then_the_top_level_form) {
  // The keys are tried in this order: the app-specific platform first, then the plain one.
  const std::vector<std::string> keys = {"linux-x86_64-app", "linux-x86_64"};
  struct Case {
    const char* manifest;
    const char* url;       // expected entry, or nullptr for a refusal
    const char* platform;
  };
  // Without a platforms object, the top-level url and signature are used and reported under the
  // first key. The refusals cover: no matching platform, no download entry at all, a missing
  // signature, an empty url, a top-level url without a signature, and platforms given as an array.
  const Case cases[] = {
      {R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"https://a/2","signature":"s2"},
          "linux-x86_64-app":{"url":"https://a/1","signature":"s1"}}})", "https://a/1", "linux-x86_64-app"},
      {R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"https://a/2","signature":"s2"},
          "darwin-x86_64-app":{"url":"https://a/3","signature":"s3"}}})", "https://a/2", "linux-x86_64"},
      {R"({"version":"0.3.0","url":"https://a/top","signature":"st"})", "https://a/top", "linux-x86_64-app"},
      {R"({"version":"0.3.0","platforms":{"darwin-x86_64-app":{"url":"https://a/3","signature":"s3"}}})", nullptr, ""},
      {R"({"version":"0.3.0"})", nullptr, ""},
      {R"({"version":"0.3.0","platforms":{"linux-x86_64-app":{"url":"https://a/1"}}})", nullptr, ""},
      {R"({"version":"0.3.0","platforms":{"linux-x86_64-app":{"url":"","signature":"s"}}})", nullptr, ""},
      {R"({"version":"0.3.0","url":"https://a/top"})", nullptr, ""},
      {R"({"version":"0.3.0","platforms":[]})", nullptr, ""},
  };
  for (const auto& c : cases) {
    const auto manifest = parse_manifest(c.manifest);
    if (!c.url) {
      EXPECT_THROW(platform_entry(manifest, keys), UpdateError) << c.manifest;
      continue;
    }
    const auto entry = platform_entry(manifest, keys);
    EXPECT_EQ(entry.url, c.url) << c.manifest;
    EXPECT_EQ(entry.platform, c.platform) << c.manifest;
  }

  // Fields the parser does not know, such as extra, stay reachable through raw.
  const auto full = parse_manifest(R"({"version":"0.3.0","notes":"Corrections","pub_date":"2026-03-01T10:00:00Z",
                                       "url":"https://a","signature":"s","extra":1})");
  EXPECT_EQ(full.version_text, "0.3.0");
  EXPECT_EQ(full.notes, "Corrections");
  EXPECT_EQ(full.pub_date, "2026-03-01T10:00:00Z");
  EXPECT_EQ(full.raw.at("extra").as_int64(), 1);
  // parse_manifest itself refuses empty text, malformed JSON, a non-object document, a missing,
  // non-string or malformed version, and a notes field that is not a string.
  for (const char* bad : {"", "[]", "{", R"({"notes":"x"})", R"({"version":"0.3"})", R"({"version":3})",
                          R"({"version":"0.3.0","notes":5})"})
    EXPECT_THROW(parse_manifest(bad), UpdateError) << bad;
}

TEST(UpdateAddresses, only_https_and_in_test_builds_http_on_the_loopback) {
  struct Case {
    const char* url;
    bool shipped;    // accepted by the shipped executable
    bool test_host;  // accepted when loopback HTTP is allowed
  };
  const Case cases[] = {
      {"https://ecole.example/releases/latest.json", true, true},
      {"http://ecole.example/releases/latest.json", false, false},
      {"http://127.0.0.1:8765/releases/latest.json", false, true},
      {"http://localhost:8765/x", false, true},
      {"http://[::1]:8765/x", false, true},
      {"http://127.0.0.2/x", false, false},
      {"http://127.0.0.1.example/x", false, false},
      {"ftp://ecole.example/x", false, false},
      {"file:///etc/passwd", false, false},
      {"not an address", false, false},
  };
  for (const auto& c : cases) {
    for (const bool loopback : {false, true}) {
      // The single flag says whether plain HTTP to the loopback is allowed.
      const TransferRules rules{loopback};
      const bool accepted = loopback ? c.test_host : c.shipped;
      if (accepted) EXPECT_NO_THROW(check_address(c.url, rules)) << c.url;
      else EXPECT_THROW(check_address(c.url, rules), UpdateError) << c.url << " loopback " << loopback;
    }
  }
}

// A throwaway key pair made with `minisign -G -W`; its secret half was discarded.
constexpr const char* kPublicKey =
    "untrusted comment: minisign public key 1A705DAAA9F46DF5\n"
    "RWT1bfSpql1wGk2TnMyZTUxl6J5CPrCHF1teIepaRS4R+BOsPf596aXz\n";
// These are the exact bytes every signature vector below was made over; changing them invalidates
// all of the vectors.
constexpr const char* kMessage = "Norbela test package\n";
// minisign -S -t 'version:0.3.0 platform:linux-x86_64-app' over kMessage.
constexpr const char* kSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUT1bfSpql1wGi5x7tjCHM9Se0CKMmbS5j2faldVeTESj9R9WGts2lOXyX6EhyqpOQ2uNo/QBAyUetb8mVeagowKxLo72RP1vgM=\n"
    "trusted comment: version:0.3.0 platform:linux-x86_64-app\n"
    "MF4krR+S/VsRMVxTu9X0/pvmdeQXbqyMXbWVO8zkIPWubNIKJ4svkvfqnwOnXdkKzi2Z/3mafW2WaYmW30KyAQ==\n";
// The same message signed by another key.
constexpr const char* kOtherKeySignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUSbUUzktSwtZ3jn8yDjUFAG3IydgYNjsPd4+ZzkCU3WeUTT+RB94LI5E/kxOiv/ePxFo8yAlNSMqPygJsIWWFu6W/kJ8GLkMwI=\n"
    "trusted comment: version:0.3.0 platform:linux-x86_64-app\n"
    "N2uUL5ox3Abj5wp8qaKflNe3alAbioW3QlgSYN+MZLG0aaYBxKOD2D99y3UmJ64L8rBnSUXdDjMpE/q96L+7AQ==\n";
// minisign -S -l (legacy: the file itself signed).
constexpr const char* kLegacySignature =
    "untrusted comment: signature from minisign secret key\n"
    "RWT1bfSpql1wGrAG04mX8edib8mUbfS2z/T08OpdhR7PaJTcD84Kmm3Td14pHPGZuzXkM1rTmMG9X1blPbu4bMyXZEb/PDSLmw4=\n"
    "trusted comment: version:0.3.0 platform:linux-x86_64-app\n"
    "8cIJau/+BGGgqRkKKl2TnsbogIId0zbQA3EZpTbJI9g1OxjR0UHjnwPodr4IKCR34BJrZnx3Et2KOXvgHy27Cg==\n";
// minisign's own trusted comment: no version, no platform.
constexpr const char* kPlainCommentSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUT1bfSpql1wGi5x7tjCHM9Se0CKMmbS5j2faldVeTESj9R9WGts2lOXyX6EhyqpOQ2uNo/QBAyUetb8mVeagowKxLo72RP1vgM=\n"
    "trusted comment: timestamp:1797344946\tfile:msg\thashed\n"
    "NUKnnmEAgKBtJA75TebJ3oUjlQUl1XB2+7oUqdeJ5hOIQdVlUVnioETE4//oYHcOJhL5fxpcJXmi9Pt6ojtOAA==\n";

// verify_file takes a digest, not the message itself, so the text is hashed first through the
// incremental FileHash interface.
minisign::Digest digest_of(std::string_view text) {
  minisign::FileHash hash;
  hash.update({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  return hash.finish();
}

// This uses libsodium's original alphabet with padding. The computed length includes the
// terminating NUL that sodium_bin2base64 writes, and pop_back removes it so the string holds only
// encoded characters.
std::string base64(std::string_view text) {
  std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

// Replaces the first occurrence only and assumes that from is present in the text.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(UpdateSignature, reads_the_key_in_its_three_forms) {
  const auto expected = minisign::parse_public_key(kPublicKey);
  // The key id prints as sixteen uppercase hex digits, the same id the untrusted comment shows.
  EXPECT_EQ(minisign::key_id_text(expected.key_id), "1A705DAAA9F46DF5");
  EXPECT_EQ(base64(kPublicKey).size(), 152u) << "the build setting's form";
  // The key is accepted as the full two-line file, as that file Base64-encoded (152 characters,
  // the build-setting form), or as the bare key line. A truncated key, a comment followed by a bad
  // line, and a short unrelated Base64 string are refused.
  for (const auto& form : std::vector<std::string>{base64(kPublicKey), std::string("RWT1bfSpql1wGk2TnMyZTUxl6J5CPrCHF1teIepaRS4R+BOsPf596aXz")})
    EXPECT_EQ(minisign::parse_public_key(form).key, expected.key) << form;
  for (const char* bad : {"", "RWT1bfSpql1wGk2T", "untrusted comment: x\nAAAA\n", "dGV4dA=="})
    EXPECT_THROW(minisign::parse_public_key(bad), UpdateError) << bad;
}

TEST(UpdateSignature, verifies_the_file_and_binds_version_and_platform_in_the_trusted_comment) {
  const auto key = minisign::parse_public_key(kPublicKey);
  const auto good = minisign::parse_signature(kSignature);
  // Verification covers both the signature over the digest and the signature over the trusted
  // comment. Either part failing raises UpdateError.
  EXPECT_NO_THROW(minisign::verify_file(key, good, digest_of(kMessage)));
  EXPECT_NO_THROW(minisign::verify_file(key, minisign::parse_signature(base64(kSignature)), digest_of(kMessage)))
      << "the signature may come Base64-wrapped";
  // The version and platform come from the trusted comment, which is signed, so the manifest
  // cannot pair a package with another release or platform without verification failing.
  const auto release = minisign::trusted_release(good);
  EXPECT_EQ(release.version, "0.3.0");
  EXPECT_EQ(release.platform, "linux-x86_64-app");

  struct Case {
    const char* what;
    std::string signature;
    std::string message;
    const char* error;
  };
  // Errors are matched on French message fragments. The legacy mode, where the file itself is
  // signed instead of its hash, is refused outright. A changed character in the signature line is
  // reported as a tampered comment, since the comment's signature also covers those bytes.
  const Case refused[] = {
      {"one byte of the file changed", kSignature, "Norbela test packagf\n", "signature du paquet invalide"},
      {"another key", kOtherKeySignature, kMessage, "paquet signé par une autre clé"},
      {"legacy algorithm", kLegacySignature, kMessage, "signature d'ancien format refusée"},
      {"trusted comment changed", replaced(kSignature, "version:0.3.0", "version:9.9.9"), kMessage,
       "commentaire de confiance altéré"},
      {"signature changed", replaced(kSignature, "RUT1bfSpql1wGi5x", "RUH1lxPivy9wLn6m"), kMessage,
       "commentaire de confiance altéré"},
  };
  for (const auto& c : refused) {
    try {
      minisign::verify_file(key, minisign::parse_signature(c.signature), digest_of(c.message));
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const UpdateError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << c.what << ": " << error.what();
    }
  }

  // verify_comment checks only the comment's signature, so minisign's default comment passes it.
  // trusted_release still needs both the version and platform fields.
  EXPECT_NO_THROW(minisign::verify_comment(key, minisign::parse_signature(kPlainCommentSignature)));
  EXPECT_THROW(minisign::trusted_release(minisign::parse_signature(kPlainCommentSignature)), UpdateError)
      << "a signature without version and platform is refused";
  // parse_signature refuses empty text, a single word, a missing trusted-comment prefix and a
  // signature cut short.
  for (const auto& bad : std::vector<std::string>{std::string(), std::string("nonsense"), replaced(kSignature, "trusted comment: ", "comment: "),
                                std::string(kSignature).substr(0, 120)})
    EXPECT_THROW(minisign::parse_signature(bad), UpdateError) << bad;
}

}  // namespace
