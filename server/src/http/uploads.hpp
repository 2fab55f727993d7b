#pragma once
// Uploaded files: checked by content (PDF, JPEG, PNG, GIF, WebP), bounded in size, stored under
// <data>/uploads/[folder/] with a random 128-bit name, served under /uploads/.
#include <optional>
#include <string>
#include <vector>

#include "http/context.hpp"
#include "http/multipart.hpp"

namespace norbela::uploads {

struct Stored {
    std::string name;  // e.g. "3f2a...c9.pdf"
    std::string url;   // "/uploads/<name>" or "/uploads/payroll/<name>"
    std::string contentType;
    std::int64_t size = 0;
};

// Checks and stores one file (422 with a French message for a refused file). `folder` is "" or
// "payroll". The metadata row is written in the request's transaction; the file is written first.
Stored store(http::Context& ctx, const Part& file, std::optional<std::int64_t> schoolId, const std::string& folder = "");
// The same outside a request (demo data): the settings, the store and the author are given.
Stored store(const Settings& settings, store::Connection& db, const Part& file, std::optional<std::int64_t> schoolId,
             const std::string& folder, std::optional<std::int64_t> uploadedBy, std::int64_t now);

}  // namespace norbela::uploads
