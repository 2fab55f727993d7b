#pragma once
// Reading uploaded forms: the multipart/form-data body split into its parts, and the type of a file
// told from its first bytes. Pure functions over the request: no store, no files.
#include <string>
#include <string_view>
#include <vector>

#include "http/message.hpp"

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

}  // namespace norbela::uploads
