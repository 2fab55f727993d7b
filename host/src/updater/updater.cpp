/*
 * Implements the self-update commands on the bridge. check fetches and parses the manifest and
 * stores a Release in the resource table. download checks the signature's signed comment against
 * that release, streams the package into a work folder while hashing it and reporting progress,
 * then checks the file hash. install extracts, checks, syncs and exchanges the staged tree with
 * the installation. Each command runs on its own thread through run_in_background, which turns
 * exceptions into rejections. The writing commands share busy_ through Exclusive so that one runs
 * at a time, installed_ blocks further writes after an exchange, and shutdown sets cancel_ and
 * joins every thread.
 */
#include "updater/updater.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "updater/http_client.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/update_error.hpp"
#include "updater/version.hpp"

namespace norbela::updater {

namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

// The progress events of one download, Progress messages grouped to a few per second.
class ProgressEvents {
 public:
  // Keeps a reference to the caller's optional channel, so it must not outlive it; in download
  // both live in the same scope.
  explicit ProgressEvents(const std::optional<bridge::Channel>& channel) : channel_(channel) {}

  // Restarting the clock here means the first Progress comes at least 100 ms after Started.
  void started(std::optional<std::uint64_t> length) {
    json::object data;
    if (length) data["contentLength"] = *length;
    send({{"event", "Started"}, {"data", std::move(data)}});
    last_ = Clock::now();
  }
  // Bytes pile up and are sent at most once per 100 ms. For example, 40 chunks of 16384 bytes
  // arriving within 100 ms become a single Progress with chunkLength 655360.
  void received(std::size_t bytes) {
    pending_ += bytes;
    flush_if_due();
  }
  // The sink's idle callback also calls this, so bytes still pending while data stalls are
  // reported.
  void flush_if_due() {
    if (pending_ > 0 && Clock::now() - last_ >= std::chrono::milliseconds(100)) flush();
  }
  // The remainder is flushed before Finished, so the chunkLength values add up to the bytes
  // received.
  void finished() {
    flush();
    send({{"event", "Finished"}});
  }

 private:
  using Clock = std::chrono::steady_clock;
  // Nothing is sent when nothing is pending, so no Progress ever carries a length of zero.
  void flush() {
    if (pending_ == 0) return;
    send({{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
    pending_ = 0;
    last_ = Clock::now();
  }
  // Without a channel, events are dropped.
  void send(const json::value& message) {
    if (channel_) channel_->send(message);
  }

  const std::optional<bridge::Channel>& channel_;
  std::uint64_t pending_ = 0;
  Clock::time_point last_ = Clock::now();
};

// The downloaded package, written as it arrives.
class PackageFile {
 public:
  // O_EXCL makes creation fail when the file already exists, so a download never writes into a
  // file left over from before. Mode 0600 limits the file to its owner.
  explicit PackageFile(const fs::path& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) {
    if (fd_ < 0) throw UpdateError("écriture du paquet impossible (" + std::string(std::strerror(errno)) + ")");
  }
  ~PackageFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // write may store fewer bytes than asked, so the loop goes on with the rest. EINTR retries; any
  // other result without progress throws.
  void write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      const auto written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) throw UpdateError("écriture du paquet impossible (" + std::string(std::strerror(errno)) + ")");
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
  }
  // The close is explicit so that a failing close throws. fd_ is set to -1 first so the destructor
  // does not close the descriptor again.
  void close() {
    const int status = ::close(fd_);
    fd_ = -1;
    if (status != 0) throw UpdateError("écriture du paquet impossible (" + std::string(std::strerror(errno)) + ")");
  }

 private:
  int fd_;
};

// Sets `flag` for the lifetime of the guard, unless it was already set.
class Exclusive {
 public:
  // exchange returns the previous value. Only the guard that moved the flag from false to true
  // owns it and clears it when destroyed; a second guard sees true and leaves the flag alone.
  explicit Exclusive(std::atomic<bool>& flag) : flag_(flag), owned_(!flag.exchange(true)) {}
  ~Exclusive() {
    if (owned_) flag_ = false;
  }
  bool owned() const { return owned_; }

 private:
  std::atomic<bool>& flag_;
  bool owned_;
};

}  // namespace

struct Updater::Release {
  Manifest manifest;
  PlatformEntry entry;
};

// A downloaded and verified package in its work folder (removed with the resource).
struct Updater::Package {
  fs::path work;
  // A downloaded package keeps its folder as long as the last shared_ptr to it lives, such as the
  // table entry made by download. install clears work after its own removal, so nothing is removed
  // twice.
  ~Package() {
    std::error_code ec;
    if (!work.empty()) fs::remove_all(work, ec);
  }
};

// The running version is checked once here, which makes the later
// *parse_version(options_.current_version) dereferences hold.
Updater::Updater(UpdaterOptions options, std::shared_ptr<bridge::ResourceTable> resources)
    : options_(std::move(options)), resources_(std::move(resources)) {
  if (!parse_version(options_.current_version))
    throw std::invalid_argument("version courante invalide : " + options_.current_version);
}

Updater::~Updater() { shutdown(); }

// cancel_ is set first so run_in_background refuses new work, and the transfers that received
// &cancel_ see it. The threads are joined outside the lock, so the mutex is not held during the
// joins.
void Updater::shutdown() {
  cancel_ = true;
  std::vector<Worker> workers;
  {
    std::lock_guard lock(workers_mutex_);
    workers.swap(workers_);
  }
  for (auto& worker : workers) worker.thread.join();
}

bool Updater::can_self_update() const { return options_.installation && can_replace(*options_.installation); }

void Updater::step(InstallStep step) const {
  if (options_.on_step) options_.on_step(step);
}

// cancel_ is read under the same mutex that shutdown swaps under. Every thread that starts is
// therefore either in the list shutdown joins or is never created.
void Updater::run_in_background(const bridge::Call& call, std::function<void()> work) {
  std::lock_guard lock(workers_mutex_);
  if (cancel_) {
    call.reject("l'application se ferme");
    return;
  }
  // Threads that have finished are joined here, so that they do not pile up.
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.done->load()) return false;
    worker.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The Call is copied into the thread. An exception becomes a rejection carrying its text, plus a
  // line on stderr. done is set even after a failure, so a later call can join the thread.
  std::thread thread([call, work = std::move(work), done] {
    try {
      work();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "norbela: mise à jour : %s\n", error.what());
      call.reject(error.what());
    }
    *done = true;
  });
  workers_.push_back({std::move(thread), std::move(done)});
}

template <typename T>
std::shared_ptr<T> Updater::resource(const bridge::json::object& args, std::string_view name) const {
  // The rid must be an integer from 0 to 2^32 - 1. An absent rid and one the table does not return
  // both give the same refusal.
  const auto rid = bridge::integer_arg(args, name, 0, std::numeric_limits<std::uint32_t>::max());
  auto found = rid ? resources_->get<T>(static_cast<std::uint32_t>(*rid)) : nullptr;
  if (!found) throw UpdateError("argument « " + std::string(name) + " » : mise à jour inconnue");
  return found;
}

void Updater::check(const bridge::Call& call) {
  // What earlier runs left behind goes once per run, before anything of this run is written.
  if (options_.installation && !swept_.exchange(true)) {
    const Exclusive alone(busy_);
    if (alone.owned()) remove_work_folders(*options_.installation);
  }
  const auto answer = fetch_text(options_.settings.endpoint, {options_.allow_loopback_http, options_.stall,
                                                              options_.max_manifest_bytes, &cancel_});
  // Status 204 means the server offers nothing; it resolves with null, like an older or
  // pre-release manifest.
  if (answer.status == 204) return call.resolve(nullptr);
  auto manifest = parse_manifest(answer.body);
  if (!is_newer_release(manifest.version, *parse_version(options_.current_version))) return call.resolve(nullptr);
  auto entry = platform_entry(manifest, options_.platform_keys);
  const auto release = std::make_shared<Release>(Release{std::move(manifest), std::move(entry)});
  const auto& m = release->manifest;
  // The Release lives in the resource table, and its rid is what download and install later take
  // as rid or updateRid.
  const json::object offer{
      {"rid", resources_->add(release)},
      {"currentVersion", options_.current_version},
      {"version", m.version_text},
      {"date", m.pub_date ? json::value(*m.pub_date) : json::value(nullptr)},
      {"body", m.notes ? json::value(*m.notes) : json::value(nullptr)},
      {"rawJson", m.raw},
  };
  call.resolve(offer);
}

std::shared_ptr<Updater::Package> Updater::download(const Release& release,
                                                     const std::optional<bridge::Channel>& events) {
  // Everything the signature file says is checked before a byte of the package is fetched.
  const auto key = [&] {
    try {
      return minisign::parse_public_key(options_.settings.pubkey);
    } catch (const UpdateError&) {
      throw UpdateError("clé publique de mise à jour absente ou invalide dans cette version");
    }
  }();
  // The signed comment must name this platform and exactly the manifest's version, and that
  // version must be a newer release. A signature for 1.4.0 attached to a manifest announcing 1.5.0
  // is refused.
  const auto signature = minisign::parse_signature(release.entry.signature);
  minisign::verify_comment(key, signature);
  const auto trusted = minisign::trusted_release(signature);
  const auto trusted_version = parse_version(trusted.version);
  if (trusted.platform != release.entry.platform)
    throw UpdateError("paquet signé pour une autre plateforme (" + trusted.platform + ")");
  if (!trusted_version || *trusted_version != release.manifest.version)
    throw UpdateError("la version signée (" + trusted.version + ") n'est pas la version annoncée (" +
                      release.manifest.version_text + ")");
  if (!is_newer_release(*trusted_version, *parse_version(options_.current_version)))
    throw UpdateError("la version signée (" + trusted.version + ") n'est pas plus récente que " +
                      options_.current_version);
  const TransferRules rules{options_.allow_loopback_http, options_.stall, options_.max_package_bytes, &cancel_};
  // The address is checked before the work folder exists, so a refused URL leaves nothing on disk.
  check_address(release.entry.url, rules);

  // From here the folder belongs to package, and any exception removes it through the destructor.
  // file is declared after package, so its descriptor closes before the folder goes.
  auto package = std::make_shared<Package>();
  package->work = make_work_folder(*options_.installation);
  PackageFile file(package->work / "package.tar.gz");
  minisign::FileHash hash;
  ProgressEvents progress(events);
  DownloadSink sink;
  sink.started = [&](std::optional<std::uint64_t> length) { progress.started(length); };
  // Each chunk is written, hashed and counted in arrival order, so the hash covers exactly the
  // bytes in the file.
  sink.data = [&](std::span<const std::uint8_t> bytes) {
    file.write(bytes);
    hash.update(bytes);
    progress.received(bytes.size());
  };
  sink.idle = [&] { progress.flush_if_due(); };
  updater::download(release.entry.url, rules, sink);
  // A failing close throws before Finished is sent.
  file.close();
  progress.finished();
  step(InstallStep::Downloaded);
  // The hash is checked only once the whole file is on disk; a mismatch throws, and the package's
  // destructor removes the file.
  minisign::verify_file(key, signature, hash.finish());
  step(InstallStep::Verified);
  return package;
}

// create_directory returns false when the folder already exists, which also refuses; for example,
// a repeated install with a package whose earlier extraction failed. installed_ is set right after
// the exchange, so no later write command starts.
void Updater::install(const Release& release, Package& package) {
  const auto staged = package.work / "application";
  std::error_code ec;
  if (!fs::create_directory(staged, ec) || ec)
    throw UpdateError("dossier de travail impossible à créer (" + ec.message() + ")");
  extract_package(package.work / "package.tar.gz", staged, options_.extract);
  check_application_tree(staged, release.manifest.version_text);
  step(InstallStep::Extracted);
  sync_tree(staged);
  step(InstallStep::Synced);
  exchange_with_installation(*options_.installation, staged);
  installed_ = true;
  step(InstallStep::Exchanged);
  // The work folder now holds the previous version: gone before the answer.
  std::error_code removed;
  fs::remove_all(package.work, removed);
  package.work.clear();
}

void Updater::register_commands(bridge::CommandBridge& bridge) {
  // check is not routed through writing: it runs even while a write is under way or after an
  // installation.
  bridge.add("plugin:updater|check", [this](const bridge::json::object&, const bridge::Call& call) {
    run_in_background(call, [this, call] { check(call); });
  });

  // The commands that write: one at a time, and only where the installation can be replaced.
  auto writing = [this](const bridge::Call& call, std::function<void()> work) {
    run_in_background(call, [this, work = std::move(work)] {
      if (installed_) throw UpdateError("la mise à jour est déjà installée : redémarrez l'application");
      if (!can_self_update())
        throw UpdateError("cette installation ne peut pas être mise à jour (dossier de l'application non modifiable)");
      const Exclusive alone(busy_);
      if (!alone.owned()) throw UpdateError("une mise à jour est déjà en cours");
      work();
    });
  };

  bridge.add("plugin:updater|download_and_install", [this, writing](const bridge::json::object& args,
                                                                    const bridge::Call& call) {
    // The Release and the channel are looked up before the thread starts and captured by value, so
    // the shared_ptr keeps the Release alive even if its table entry goes.
    auto release = resource<Release>(args, "rid");
    auto events = call.channel(args, "onEvent");
    writing(call, [this, call, release, events] {
      const auto package = download(*release, events);
      install(*release, *package);
      call.resolve(nullptr);
    });
  });

  bridge.add("plugin:updater|download", [this, writing](const bridge::json::object& args, const bridge::Call& call) {
    auto release = resource<Release>(args, "rid");
    auto events = call.channel(args, "onEvent");
    writing(call, [this, call, release, events] {
      auto package = download(*release, events);
      // The verified Package moves into the table, and its folder stays until that entry is
      // dropped or install clears it.
      call.resolve(resources_->add(std::move(package)));
    });
  });

  bridge.add("plugin:updater|install", [this, writing](const bridge::json::object& args, const bridge::Call& call) {
    // install takes the Release under updateRid and the Package under bytesRid, the rid that
    // download resolved with.
    auto release = resource<Release>(args, "updateRid");
    auto package = resource<Package>(args, "bytesRid");
    writing(call, [this, call, release, package] {
      install(*release, *package);
      call.resolve(nullptr);
    });
  });
}

}  // namespace norbela::updater
