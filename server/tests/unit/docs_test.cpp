// The PDF writer produces text that a PDF reader extracts, accents included.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/money.hpp"
#include "docs/pdf.hpp"

using namespace norbela;

// Builds a small receipt with a title, a paragraph, a key-value pair and a table, all holding
// accented text. It always checks the PDF signature. Only when pdftotext is installed does it also
// extract the text and look for the accented phrases in it.
TEST(Pdf, FrenchTextIsReadableByPdftotext) {
    pdf::Document doc;
    doc.title("Reçu de paiement");
    doc.paragraph("Élève : Adébayo Hounsou — année 2026-2027, frais de scolarité réglés.");
    doc.keyValue("Montant", money::fcfa(125000));
    doc.table({"Échéance", "Montant"}, {{"Octobre", money::fcfa(50000)}, {"Novembre", money::fcfa(75000)}}, {0.6, 0.4},
              {false, true});
    auto bytes = doc.finish();
    // rfind from position 0 can only match at the start, so this checks that the bytes begin with
    // "%PDF-".
    ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
    // Without the tool the test is skipped rather than failed, and the signature check above has
    // still run.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext absent";
    auto dir = std::filesystem::temp_directory_path();
    // The process id in the file names keeps concurrent test runs from writing to the same
    // temporary files.
    auto in = dir / ("norbela-pdf-test-" + std::to_string(::getpid()) + ".pdf");
    auto out = dir / ("norbela-pdf-test-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(in, std::ios::binary) << bytes;
    // "-enc UTF-8" makes the extracted text directly comparable, byte for byte, with the UTF-8
    // literals below.
    ASSERT_EQ(std::system(("pdftotext -enc UTF-8 '" + in.string() + "' '" + out.string() + "'").c_str()), 0);
    std::ifstream t(out);
    std::string text((std::istreambuf_iterator<char>(t)), {});
    EXPECT_NE(text.find("Reçu de paiement"), std::string::npos) << text;
    EXPECT_NE(text.find("Élève : Adébayo Hounsou"), std::string::npos) << text;
    EXPECT_NE(text.find("Échéance"), std::string::npos) << text;
    // EXPECT failures do not return, so cleanup still runs when a phrase is missing.
    std::filesystem::remove(in);
    std::filesystem::remove(out);
}
