#pragma once
// Uploaded files: checked by content (PDF, JPEG, PNG, GIF, WebP), bounded in size, stored under
// <data>/uploads/[folder/] with a random 128-bit name, served under /uploads/.
#include <optional>
#include <string>
#include <vector>

#include "http/context.hpp"

namespace norbela::uploads {

struct Part {
    std::string name;         // form field name
    std::string filename;     // as sent (display only, never a path)
    std::string contentType;  // as sent (not trusted)
    std::string data;
};

// Parses a multipart/form-data body (400 when malformed, or when a field name, a file name or a
// field's value is not UTF-8 text without control characters).
std::vector<Part> parseMultipart(const http::Request& req);

// "application/pdf", "image/jpeg"... from the first bytes; empty when not an accepted type.
std::string sniff(std::string_view data);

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
