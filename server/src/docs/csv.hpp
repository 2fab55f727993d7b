#pragma once
// CSV documents: UTF-8 with BOM, ";" separated (what French spreadsheets open directly), every
// cell quoted when needed and neutralised when it could be read as a formula.
#include <string>
#include <vector>

namespace norbela::csv {

// A cell beginning with =, +, -, @, a tab or a carriage return gets a leading apostrophe.
std::string neutralise(const std::string& cell);

class Writer {
public:
    explicit Writer(char separator = ';');
    void row(const std::vector<std::string>& cells);
    const std::string& text() const { return out_; }

private:
    char sep_;
    std::string out_;
};

// A safe download name: accents folded, letters, digits and "-" only, lower case ("6e  A" -> "6e-a").
std::string fileSlug(const std::string& text);

}  // namespace norbela::csv
