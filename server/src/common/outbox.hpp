#pragma once
// Outgoing mail. Without SMTP settings every mail is written as a file in <data>/outbox/ (mode 0600);
// the log names the file, never its content.
#include <string>

namespace norbela {

struct Mail {
    std::string to;
    std::string subject;
    std::string text;
};

class Outbox {
public:
    explicit Outbox(std::string dataDir);
    // Answers the file written (empty when delivered another way). Throws on failure.
    std::string send(const Mail& mail);
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace norbela
