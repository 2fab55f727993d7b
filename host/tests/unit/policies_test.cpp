/*
 * Exercises two pure policies: classify_navigation, which sorts any URI into App, AppDocument,
 * External or Refused, and the download-name helpers. Those helpers first validate a suggested
 * file name, then pick a path that does not collide with an existing file. The existence check is
 * passed in as a callback over an in-memory set, so no file system is touched.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/download_names.hpp"
#include "app/navigation_policy.hpp"

namespace {

using namespace norbela::app;

TEST(NavigationPolicy, the_window_stays_on_the_app_origin) {
  struct Case {
    const char* uri;
    NavigationTarget target;
  };
  // The host must equal localhost exactly, in any letter case; a host that only begins with it is
  // refused. A blob URL counts as an app document only when its origin is the app's own. http,
  // https, mailto and tel go External, while file, javascript and an empty string are refused.
  const Case cases[] = {
      {"app://localhost/", NavigationTarget::App},
      {"app://localhost/caisse/scolarites", NavigationTarget::App},
      {"APP://LOCALHOST/x", NavigationTarget::App},
      {"app://localhost.evil.test/", NavigationTarget::Refused},
      {"blob:app://localhost/5b1c-44", NavigationTarget::AppDocument},
      {"data:application/pdf;base64,JVBE", NavigationTarget::AppDocument},
      {"about:blank", NavigationTarget::AppDocument},
      {"http://127.0.0.1:8765/inscription/1", NavigationTarget::External},
      {"https://example.org/", NavigationTarget::External},
      {"mailto:direction@ecole.test", NavigationTarget::External},
      {"tel:+22997000000", NavigationTarget::External},
      {"blob:https://evil.test/1", NavigationTarget::Refused},
      {"file:///etc/passwd", NavigationTarget::Refused},
      {"javascript:alert(1)", NavigationTarget::Refused},
      {"", NavigationTarget::Refused},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_navigation(c.uri), c.target) << c.uri;
}

TEST(DownloadNames, plain_names_only) {
  struct Case {
    const char* name;
    bool accepted;
  };
  // A name is refused if it holds a path separator of either kind, is empty, is . or .., or
  // contains a control character such as a newline or tab. A leading dot, spaces and non-ASCII
  // letters are allowed.
  const Case cases[] = {
      {"etat-paiement-6e-a.pdf", true}, {"Reçu 12.pdf", true},  {".profile", true},
      {"a/b.pdf", false},               {"..\\x.pdf", false},   {"/etc/passwd", false},
      {"..", false},                    {".", false},           {"", false},
      {"a\nb.pdf", false},              {"a\tb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(checked_download_name(c.name).has_value(), c.accepted) << c.name;
}

TEST(DownloadNames, never_overwrite_an_existing_file) {
  std::set<std::filesystem::path> existing{"/d/recu.pdf", "/d/recu (1).pdf", "/d/notes", "/d/.env"};
  const auto exists = [&](const std::filesystem::path& p) { return existing.contains(p); };
  // The counter starts at (1) and rises until the name is free: recu.pdf and recu (1).pdf both
  // exist, so the result is recu (2).pdf. The counter goes before the extension. A name without
  // one, including a dotfile such as .env, gets the counter at the end.
  EXPECT_EQ(unique_download_path("/d", "nouveau.pdf", exists), "/d/nouveau.pdf");
  EXPECT_EQ(unique_download_path("/d", "recu.pdf", exists), "/d/recu (2).pdf");
  EXPECT_EQ(unique_download_path("/d", "notes", exists), "/d/notes (1)");
  EXPECT_EQ(unique_download_path("/d", ".env", exists), "/d/.env (1)");
}

}  // namespace
