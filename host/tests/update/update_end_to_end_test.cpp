// The self-update facility end to end: packages signed by the real minisign tool, served by a
// local HTTP server, installed over an installation in a temporary folder.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include "loopback_server.hpp"
#include "update_packages.hpp"
#include "update_session.hpp"
#include "updater/installation.hpp"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using namespace norbela::testing;
using norbela::updater::kExecutablePath;
using Kind = TarEntry::Kind;

constexpr const char* kPlatform = "linux-x86_64-app";

struct Key {
  fs::path secret;
  std::string pubkey;  // the build setting's form: Base64 of the .pub file
};

// sodium_base64_ENCODED_LEN counts the terminating NUL that sodium_bin2base64 writes, so the
// string is sized one byte too long and pop_back drops that NUL; for example, 3 input bytes give a
// length of 5, and 4 characters are returned.
std::string base64(const std::string& text) {
  std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

// What the release tooling publishes, with the knobs the refusal cases turn.
struct Release {
  // With these defaults the manifest and the signed comment both announce 0.3.0 and the entries
  // are built for 0.3.0, while SetUp installs 0.2.0. A default Release, as in publish({}), is
  // therefore an update the session must accept.
  std::string manifest_version = "0.3.0";
  std::optional<std::string> trusted_comment = std::string("version:0.3.0 platform:") + kPlatform;
  std::vector<TarEntry> entries = application_entries("0.3.0");
  // When set, publish signs with other_key_, while every session built by session() trusts only
  // key_.pubkey.
  bool other_key = false;
  // Runs on the bytes read back after minisign has signed the file, so the served package no
  // longer matches its signature.
  std::function<void(std::string& package)> tamper;  // after signing
  std::optional<std::string> url;                    // instead of the server's package address
  // An empty body is replaced by the package bytes in publish; a non-empty one, such as a 404 text
  // or a redirect, is served as it stands instead of the package.
  ServedAnswer package_answer;                       // its body is the package
};

class UpdateEndToEnd : public ::testing::Test {
 protected:
  // Generates two minisign key pairs once for the whole suite. -W writes the secret key without a
  // password, so signing in publish needs no input. The keys live in a heap TempFolder that
  // TearDownTestSuite deletes.
  static void SetUpTestSuite() {
    keys_ = new TempFolder();
    for (auto* key : {&key_, &other_key_}) {
      const auto name = key == &key_ ? "release" : "other";
      key->secret = keys_->path() / (std::string(name) + ".key");
      const auto pub = keys_->path() / (std::string(name) + ".pub");
      run({"minisign", "-G", "-W", "-p", pub.string(), "-s", key->secret.string()});
      // The public key handed to the session is the Base64 of the whole .pub file as read, not
      // only its key line.
      key->pubkey = base64(read_file(pub));
    }
  }
  static void TearDownTestSuite() { delete keys_; }

  // Each test starts from a fresh 0.2.0 installation in its own folder_, with its own work_ and
  // server_.
  void SetUp() override { install_application(root(), "0.2.0"); }

  // The installation sits one level inside folder_, so beside_installation can see anything the
  // updater leaves next to it.
  fs::path root() const { return folder_.path() / "norbela"; }
  std::string endpoint() const { return server_.url("/releases/latest.json"); }
  // Sessions always poll the local manifest endpoint and trust key_. The 60 s stall limit is
  // lowered only by the stalled-download case, so that it fails within a second.
  UpdateSession session(std::chrono::seconds stall = std::chrono::seconds(60)) {
    auto options = test_options(endpoint(), key_.pubkey, root().string());
    options.stall = stall;
    return UpdateSession(std::move(options));
  }
  // Runs the installed executable and returns its output, the version followed by a newline, hence
  // the comparisons with "0.3.0\n".
  std::string installed_version() { return run({(root() / kExecutablePath).string()}); }
  // After both a success and a refusal, only "norbela" may remain here; a leftover work folder or
  // a kept old version would show up as an extra name.
  std::set<std::string> beside_installation() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path())) names.insert(entry.path().filename().string());
    return names;
  }

  // Packs, signs with minisign and serves the release; answers the package's size.
  std::size_t publish(const Release& release) {
    // The package and its .minisig are rewritten in work_ on each call, so each case in a loop
    // replaces the previous release at the same served paths.
    const auto file = work_.path() / "package.tar.gz";
    write_package(file, release.entries);
    std::vector<std::string> sign = {"minisign", "-S", "-s", (release.other_key ? other_key_ : key_).secret.string(),
                                     "-m", file.string(), "-x", (work_.path() / "package.minisig").string()};
    // Without -t, minisign writes its own trusted comment, which carries no version or platform;
    // the "minisign's own comment" case relies on this.
    if (release.trusted_comment) sign.insert(sign.end(), {"-t", *release.trusted_comment});
    run(sign);
    auto package = read_file(file);
    if (release.tamper) release.tamper(package);
    auto answer = release.package_answer;
    // The fallback that lets a Release leave package_answer's body empty and still serve the
    // signed or tampered bytes.
    if (answer.body.empty()) answer.body = package;
    server_.serve("/releases/norbela-0.3.0.tar.gz", answer);
    // The signature field carries the full text of the .minisig file. The package URL defaults to
    // the local server unless release.url replaces it.
    const json::object manifest{
        {"version", release.manifest_version},
        {"notes", "Nouvelle caisse."},
        {"pub_date", "2026-03-01T10:00:00Z"},
        {"platforms",
         {{kPlatform,
           {{"url", release.url.value_or(server_.url("/releases/norbela-0.3.0.tar.gz"))},
            {"signature", read_file(work_.path() / "package.minisig")}}}}}};
    // The returned size is that of the bytes actually served, after tamper. The Started event's
    // contentLength and the sum of Progress chunks are checked against it.
    server_.serve("/releases/latest.json", {200, json::serialize(manifest), {{"Content-Type", "application/json"}}});
    return package.size();
  }

  static inline TempFolder* keys_ = nullptr;
  static inline Key key_, other_key_;
  TempFolder folder_, work_;
  LoopbackServer server_;
};

TEST_F(UpdateEndToEnd, a_good_update_streams_its_progress_then_the_installed_executable_is_the_new_version) {
  const auto size = publish({});
  auto updates = session();
  EXPECT_TRUE(updates.can_self_update());
  const auto offer = updates.invoke("plugin:updater|check");
  ASSERT_TRUE(offer.ok) << offer.value;
  const auto& o = offer.value.as_object();
  EXPECT_EQ(o.at("currentVersion"), "0.2.0");
  EXPECT_EQ(o.at("version"), "0.3.0");
  EXPECT_EQ(o.at("body"), "Nouvelle caisse.");
  EXPECT_EQ(o.at("date"), "2026-03-01T10:00:00Z");
  EXPECT_EQ(o.at("rawJson").at("version"), "0.3.0");

  // onEvent names channel 9; channel(9) then returns, in order, the events the install sent to it.
  const auto done = updates.invoke("plugin:updater|download_and_install", {{"rid", o.at("rid")}, {"onEvent", 9}});
  ASSERT_TRUE(done.ok) << done.value;
  const auto events = updates.channel(9);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front(), json::parse(R"({"event":"Started","data":{"contentLength":)" + std::to_string(size) + "}}"));
  EXPECT_EQ(events.back(), json::parse(R"({"event":"Finished"})"));
  std::uint64_t received = 0;
  // Skips the first (Started) and last (Finished) events; every event in between must be Progress,
  // and their chunk lengths must add up to the package size.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].at("event"), "Progress");
    received += events[i].at("data").at("chunkLength").to_number<std::uint64_t>();
  }
  EXPECT_EQ(received, size);

  EXPECT_EQ(installed_version(), "0.3.0\n");
  EXPECT_EQ(beside_installation(), std::set<std::string>{"norbela"}) << "the work folder and the old version are gone";
  // Installing a second time with the same rid is refused and asks for a restart, since the
  // running process is still the old version.
  const auto again = updates.invoke("plugin:updater|download_and_install", {{"rid", o.at("rid")}});
  EXPECT_NE(again.error().find("redémarrez l'application"), std::string::npos) << again.value;
}

TEST_F(UpdateEndToEnd, a_download_without_announced_size_starts_without_length_and_installs) {
  Release release;
  // With no announced length, the Started event carries an empty data object instead of a
  // contentLength.
  release.package_answer.announce_length = false;
  publish(release);
  auto updates = session();
  const auto offer = updates.invoke("plugin:updater|check");
  ASSERT_TRUE(offer.ok) << offer.value;
  const auto done = updates.invoke("plugin:updater|download_and_install",
                                   {{"rid", offer.value.at("rid")}, {"onEvent", 3}});
  ASSERT_TRUE(done.ok) << done.value;
  EXPECT_EQ(updates.channel(3).front(), json::parse(R"({"event":"Started","data":{}})"));
  EXPECT_EQ(installed_version(), "0.3.0\n");
}

TEST_F(UpdateEndToEnd, the_check_offers_nothing_for_no_release_the_same_an_older_or_a_pre_release) {
  struct Case {
    ServedAnswer manifest;
    const char* error;  // nullptr: no offer, no error
  };
  const auto manifest = [](const std::string& version, const std::string& platforms) {
    return ServedAnswer{200, R"({"version":")" + version + R"(","platforms":)" + platforms + "}"};
  };
  const std::string entry = std::string(R"({")") + kPlatform + R"(":{"url":"https://x/p","signature":"s"}})";
  // The first four cases (204, same version, older, pre-release) must give ok with a null value.
  // The others must fail with the given fragment in the error.
  const Case cases[] = {
      {{204, ""}, nullptr},
      {manifest("0.2.0", entry), nullptr},
      {manifest("0.1.9", entry), nullptr},
      {manifest("0.3.0-rc.1", entry), nullptr},
      {manifest("0.3.0", R"({"darwin-x86_64-app":{"url":"https://x/p","signature":"s"}})"), "aucune mise à jour publiée"},
      {manifest("0.3.0", std::string(R"({")") + kPlatform + R"(":{"url":"https://x/p"}})"), "« signature » manque"},
      {{200, "<html>"}, "illisible"},
      {{404, "introuvable"}, "a répondu 404"},
  };
  for (const auto& c : cases) {
    server_.serve("/releases/latest.json", c.manifest);
    // A fresh session per case, so no offer or state carries over between manifests.
    const auto answer = session().invoke("plugin:updater|check");
    if (!c.error) {
      EXPECT_TRUE(answer.ok && answer.value.is_null()) << c.manifest.body << " -> " << answer.value;
    } else {
      EXPECT_FALSE(answer.ok) << c.manifest.body;
      EXPECT_NE(answer.error().find(c.error), std::string::npos) << c.manifest.body << " -> " << answer.value;
    }
  }
  // A plain-http endpoint on a documentation-only address. The expected error names the missing
  // HTTPS, not a connection failure.
  auto options = test_options("http://192.0.2.1/releases/latest.json", key_.pubkey, root().string());
  const auto plain_http = UpdateSession(std::move(options)).invoke("plugin:updater|check");
  EXPECT_NE(plain_http.error().find("HTTPS exigé"), std::string::npos) << plain_http.value;
}

TEST_F(UpdateEndToEnd, every_refused_package_leaves_the_running_version_untouched) {
  // Builds a default Release and applies one change to it, so each case differs from the accepted
  // release in a single knob.
  const auto with = [](std::function<void(Release&)> change) {
    Release release;
    change(release);
    return release;
  };
  const auto entry = [](TarEntry extra) {
    return [extra](Release& r) { r.entries.push_back(extra); };
  };
  struct Case {
    const char* what;
    Release release;
    const char* error;
    std::chrono::seconds stall = std::chrono::seconds(60);
  };
  const Case cases[] = {
      {"a forged package", with([](Release& r) { r.tamper = [](std::string& p) { p[p.size() / 2] ^= 1; }; }),
       "signature du paquet invalide"},
      {"another key", with([](Release& r) { r.other_key = true; }), "paquet signé par une autre clé"},
      {"an old package announced as newer",
       with([](Release& r) {
         // The manifest announces 9.9.9, while the signed comment says 0.1.0; the signed version
         // must equal the announced one.
         r.manifest_version = "9.9.9";
         r.trusted_comment = std::string("version:0.1.0 platform:") + kPlatform;
       }),
       "la version signée (0.1.0) n'est pas la version annoncée (9.9.9)"},
      {"the running version signed as newer",
       with([](Release& r) { r.trusted_comment = std::string("version:0.2.0 platform:") + kPlatform; }),
       "n'est pas la version annoncée"},
      {"another platform's package",
       with([](Release& r) { r.trusted_comment = "version:0.3.0 platform:darwin-x86_64-app"; }),
       "paquet signé pour une autre plateforme"},
      {"minisign's own comment", with([](Release& r) { r.trusted_comment.reset(); }), "sans version ni plateforme"},
      {"a .. path", with(entry({"norbela/../../escaped", Kind::File, "x"})), "chemin interdit"},
      {"an absolute path", with(entry({"/tmp/norbela-escaped", Kind::File, "x"})), "chemin interdit"},
      {"a link leaving the folder", with(entry({"norbela/share/up", Kind::Link, "../../.."})), "sort du dossier"},
      {"a package without the announced version", with([](Release& r) { r.entries = application_entries("0.2.5"); }),
       "ne contient pas la version 0.3.0"},
      {"an http package address", with([](Release& r) { r.url = "http://192.0.2.1/norbela-0.3.0.tar.gz"; }),
       "HTTPS exigé"},
      {"a redirect to http",
       with([](Release& r) { r.package_answer = {302, "", {{"Location", "http://192.0.2.1/p.tar.gz"}}}; }),
       "HTTPS exigé"},
      {"a missing package", with([](Release& r) { r.package_answer = {404, "introuvable"}; }), "indisponible"},
      {"a stalled download", with([](Release& r) { r.package_answer.stall_after = 100; }),
       "aucune donnée reçue pendant 1 s", std::chrono::seconds(1)},
  };
  // The installation is not reset between cases, since every case must leave 0.2.0 in place. Each
  // case republishes over the same server paths.
  for (const auto& c : cases) {
    publish(c.release);
    auto updates = session(c.stall);
    const auto offer = updates.invoke("plugin:updater|check");
    // Every refusal must come from download_and_install; the check itself still offers the
    // release, because the manifest alone looks valid.
    ASSERT_TRUE(offer.ok && offer.value.is_object()) << c.what << ": " << offer.value;
    const auto done = updates.invoke("plugin:updater|download_and_install",
                                     {{"rid", offer.value.at("rid")}, {"onEvent", 1}});
    EXPECT_FALSE(done.ok) << c.what;
    EXPECT_NE(done.error().find(c.error), std::string::npos) << c.what << ": " << done.value;
    EXPECT_EQ(installed_version(), "0.2.0\n") << c.what;
    EXPECT_EQ(beside_installation(), std::set<std::string>{"norbela"}) << c.what;
    // The two path-escape cases target this path; it must not exist after any case.
    EXPECT_FALSE(fs::exists("/tmp/norbela-escaped")) << c.what;
  }
}

TEST_F(UpdateEndToEnd, a_process_killed_at_any_step_leaves_a_version_that_starts_and_the_next_run_completes) {
  // Published once, because the crashing and completing driver runs all fetch the same release.
  publish({});
  struct Case {
    const char* step;
    const char* version_after;
  };
  // Up to "synced", the kill leaves 0.2.0 running. From "exchanged" on, 0.3.0 is already in place,
  // and in both states the installed executable must still start.
  for (const auto& c : {Case{"downloaded", "0.2.0\n"}, Case{"verified", "0.2.0\n"}, Case{"extracted", "0.2.0\n"},
                        Case{"synced", "0.2.0\n"}, Case{"exchanged", "0.3.0\n"}}) {
    // Each step starts again from 0.2.0, since the completing run of the previous step left 0.3.0.
    fs::remove_all(root());
    install_application(root(), "0.2.0");
    const std::vector<std::string> driver = {NORBELA_UPDATE_DRIVER, "--endpoint", endpoint(), "--pubkey", key_.pubkey,
                                             "--root", root().string()};
    auto crashing = driver;
    crashing.insert(crashing.end(), {"--crash-at", c.step});
    // The driver is killed at the named step; the test demands death by SIGKILL, so any normal
    // exit fails the case.
    const int status = run_status(crashing);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.step << " status " << status;
    EXPECT_EQ(installed_version(), c.version_after) << c.step;

    // A second, uninterrupted run must finish the update from whatever the killed run left, and
    // clear every leftover beside the installation.
    EXPECT_EQ(run(driver), "installed 0.3.0\n") << c.step;
    EXPECT_EQ(installed_version(), "0.3.0\n") << c.step;
    EXPECT_EQ(beside_installation(), std::set<std::string>{"norbela"}) << c.step << ": leftovers removed";
  }
}

}  // namespace
