#pragma once
// PDF documents (cairo + pango, DejaVu Sans, A4): a flowing page builder for receipts, statements
// and reports. Texts are UTF-8 French; lines wrap and pages break by themselves.
#include <memory>
#include <string>
#include <vector>

namespace norbela::pdf {

class Document {
public:
    explicit Document(bool landscape = false);
    ~Document();
    Document(const Document&) = delete;

    void title(const std::string& text);                   // large, brand colour
    void heading(const std::string& text);                 // bold section title
    void paragraph(const std::string& text, double size = 10);
    void keyValue(const std::string& key, const std::string& value);
    // A table with relative column widths (summing to 1); numbers are best right-aligned by the caller
    // with `alignRight` per column.
    void table(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows,
               const std::vector<double>& widths, const std::vector<bool>& alignRight = {});
    void space(double points);
    // Ends the document and answers its bytes.
    std::string finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norbela::pdf
