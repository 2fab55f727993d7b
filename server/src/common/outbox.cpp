#include "common/outbox.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "auth/crypto.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "common/settings.hpp"

namespace norbela {

Outbox::Outbox(std::string dataDir) : folder_((std::filesystem::path(dataDir) / "outbox").string()) {}

std::string Outbox::send(const Mail& mail) {
    // TODO(smtp): deliver through NORBELA_SMTP_HOST/PORT/USER/PASSWORD when set; the file outbox
    // keeps a single machine working offline meanwhile.
    std::filesystem::create_directories(folder_);
    ::chmod(folder_.c_str(), 0700);
    auto stamp = json::isoTime(nowSeconds());
    for (auto& c : stamp)
        if (c == ':') c = '-';
    std::string name = stamp + "-" + crypto::randomHex(6) + ".eml";
    std::string path = (std::filesystem::path(folder_) / name).string();
    std::string content = "To: " + mail.to + "\r\nSubject: " + mail.subject +
                          "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + mail.text;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw std::runtime_error("outbox: écriture impossible");
    auto n = ::write(fd, content.data(), content.size());
    ::close(fd);
    if (n != static_cast<ssize_t>(content.size())) throw std::runtime_error("outbox: écriture incomplète");
    log::info("courriel déposé dans l'outbox : " + name);
    return path;
}

}  // namespace norbela
