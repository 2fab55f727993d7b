// The fee import: each line the registration fee, the tuition and optionally the instalments of an
// existing class for the year in progress, written like the fee grid of the settings.
#include <cctype>
#include <cstring>

#include "common/errors.hpp"
#include "common/money.hpp"
#include "enrolment/ledger.hpp"
#include "imports/engine.hpp"
#include "imports/reader.hpp"

namespace norbela::imports {
namespace {

// The full name becomes the candidate's label and the short name another spelling of it, so
// resolved values are full names.
constexpr const char* kClassrooms = "SELECT id, full_name, name FROM classrooms WHERE school_id = $1 ORDER BY sort_key, id";
// Matches on the full name, which is the label that resolution gives back.
constexpr const char* kClassroomByName = "SELECT id FROM classrooms WHERE school_id = $1 AND full_name = $2";
// Whether the class already has fees for the year decides between update and create.
constexpr const char* kHasFees =
    "SELECT 1 FROM classroom_fees f JOIN classrooms c ON c.id = f.classroom_id "
    "WHERE c.school_id = $1 AND c.full_name = $2 AND f.year_id = $3";

// "150 000", "150000 F", "150.000", "150000,00" -> 150000; nothing for anything else.
std::optional<std::int64_t> readAmount(const std::string& raw) {
    // Drops plain spaces and two multibyte sequences treated as spaces, and lowercases the rest so
    // the currency suffix matches in any case.
    std::string t;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == ' ') continue;
        if (c == 0xC2 && i + 1 < raw.size() && static_cast<unsigned char>(raw[i + 1]) == 0xA0) {
            ++i;
            continue;
        }
        if (c == 0xE2 && i + 2 < raw.size() && raw.compare(i, 3, "\xE2\x80\xAF") == 0) {
            i += 2;
            continue;
        }
        t += static_cast<char>(std::tolower(c));
    }
    // Strips at most one suffix, trying "fcfa" before "cfa" before "f", and only when digits
    // remain. So "150000 FCFA" becomes "150000", while a lone "f" is kept and refused below.
    for (const char* suffix : {"fcfa", "cfa", "f"})
        if (t.size() > std::strlen(suffix) && t.compare(t.size() - std::strlen(suffix), std::string::npos, suffix) == 0) {
            t.resize(t.size() - std::strlen(suffix));
            break;
        }
    // A single separator followed by anything but exactly three characters marks decimals.
    // "150000,00" keeps "150000", "150,5" is refused, and "150.000" is left for the thousands
    // rule.
    if (auto dec = t.find_first_of(",."); dec != std::string::npos && t.find_first_of(",.", dec + 1) == std::string::npos &&
                                          t.size() - dec - 1 != 3) {
        // A decimal part: only zeros.
        if (t.find_first_not_of('0', dec + 1) != std::string::npos) return std::nullopt;
        t.resize(dec);
    }
    std::string digits;
    // A separator is skipped only where 3, 7, 11… characters follow it, which means groups of
    // three. "1.500.000" passes; "15.00" is refused.
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') digits += t[i];
        else if ((t[i] == '.' || t[i] == ',') && (t.size() - i - 1) % 4 == 3) continue;  // thousands
        else return std::nullopt;
    }
    // More than ten digits is refused before `stoll`, so the conversion cannot overflow. Then the
    // shared amount ceiling applies.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    auto v = std::stoll(digits);
    if (v > json::kMaxAmount) return std::nullopt;
    return v;
}

// Either the installments read so far or the first error met.
struct Parsed {
    std::vector<enrolment::Installment> installments;
    std::string error;
};

// "50000:2026-10-05|40000:2027-01-10": amount, colon, due date (YYYY-MM-DD or JJ/MM/AAAA), items joined by |.
Parsed readInstallments(const std::string& cell) {
    // An empty cell gives no installments and no error, since the column is optional.
    Parsed p;
    if (cell.empty()) return p;
    std::size_t start = 0;
    int n = 0;
    // `<=` lets the text after the last `|` be read; setting `start` past the end stops the loop.
    while (start <= cell.size()) {
        auto end = cell.find('|', start);
        auto item = json::trim(cell.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? cell.size() + 1 : end + 1;
        // Empty items are skipped before numbering, so "a||b" gives installments 1 and 2, and
        // error messages use the same numbers.
        if (item.empty()) continue;
        ++n;
        auto colon = item.find(':');
        if (colon == std::string::npos) {
            p.error = "Tranche " + std::to_string(n) + " illisible : « montant:AAAA-MM-JJ » attendu.";
            return p;
        }
        auto amount = readAmount(item.substr(0, colon));
        auto due = readDate(json::trim(item.substr(colon + 1)));
        if (!amount || *amount == 0) {
            p.error = "Montant de la tranche " + std::to_string(n) + " invalide.";
            return p;
        }
        if (!due) {
            p.error = "Échéance de la tranche " + std::to_string(n) + " invalide (AAAA-MM-JJ attendu).";
            return p;
        }
        p.installments.push_back(enrolment::Installment{n, *amount, "Tranche " + std::to_string(n), *due});
    }
    // The parsed installments are kept even with this error; `check` reports the error and refuses
    // the line.
    if (p.installments.size() > 4) p.error = "Au plus 4 tranches.";
    return p;
}

class FeeKind final : public Kind {
public:
    std::string path() const override { return "fee-import"; }
    std::string templateName() const override { return "modele-import-frais.csv"; }
    std::vector<std::string> templateExample() const override {
        return {"6e A", "150000", "25000", "60000:2026-10-05|50000:2027-01-10|40000:2027-04-05"};
    }
    const std::vector<ColumnSpec>& columns() const override {
        static const std::vector<ColumnSpec> c{
            {"classe", true, {"niveau", "class", "classroom"}},
            {"scolarite", true,
             {"frais_de_scolarite", "frais_scolarite", "montant_scolarite", "scolarite_fcfa", "tuition", "tuition_fee"}},
            {"inscription", true,
             {"frais_d_inscription", "frais_inscription", "frais_de_inscription", "registration_fee", "inscription_fcfa"}},
            {"tranches", false, {"echeancier", "echeances", "installments", "tranche"}},
        };
        return c;
    }
    const std::vector<DimensionSpec>& dimensions() const override {
        static const std::vector<DimensionSpec> d{
            {"classe", "Classes", "Choisissez la classe de l'école qui correspond à chaque valeur du fichier.", "choice",
             false},
        };
        return d;
    }
    std::vector<std::string> summaryCounters() const override { return {"willUpdate", "withInstallments"}; }
    std::vector<std::string> resultCounters() const override { return {"created", "updated"}; }

    // The column is ignored because this kind has a single dimension.
    std::vector<Candidate> candidates(const Scope& s, const std::string&) const override {
        std::vector<Candidate> out;
        for (const auto& r : s.db.query(kClassrooms, {s.schoolId}).rows)
            out.push_back(Candidate{r.text(1), r.integer(0), {r.text(2)}});
        return out;
    }

    // Every field is checked on its own, so one line can report all its errors together.
    LineCheck check(const Scope& s, const LineView& l) const override {
        LineCheck c;
        auto classroom = l.one("classe");
        bool existing = false;
        if (l.cell("classe").empty()) c.messages.push_back("Classe manquante.");
        else if (!classroom) c.messages.push_back("Classe inconnue : " + l.cell("classe") + ".");
        else existing = s.db.one(kHasFees, {s.schoolId, *classroom, s.yearId}).has_value();
        auto tuition = readAmount(l.cell("scolarite"));
        auto registration = readAmount(l.cell("inscription"));
        if (!tuition) c.messages.push_back("Frais de scolarité invalides : un montant entier en francs est attendu.");
        if (!registration) c.messages.push_back("Frais d'inscription invalides : un montant entier en francs est attendu.");
        if (tuition && registration && *tuition + *registration > json::kMaxAmount)
            c.messages.push_back("Frais d'inscription et de scolarité : " + money::fcfa(json::kMaxAmount) + " au plus en tout.");
        auto parsed = readInstallments(l.cell("tranches"));
        if (!parsed.error.empty()) c.messages.push_back(parsed.error);
        else if (tuition && !parsed.installments.empty()) {
            std::int64_t sum = 0;
            for (const auto& i : parsed.installments) sum += i.amount;
            if (sum != *tuition)
                c.messages.push_back("La somme des tranches (" + money::fcfa(sum) + ") ne correspond pas à la scolarité (" +
                                     money::fcfa(*tuition) + ").");
        }
        // Counters are set even on lines in error; `evaluate` counts them only for valid lines.
        if (existing) c.counters.push_back("willUpdate");
        if (!parsed.installments.empty()) c.counters.push_back("withInstallments");
        // The key is the resolved class. "6eme A" and "6e A" resolving to the same class are
        // duplicates. An unresolved class gives an empty key, which skips the duplicate test.
        c.duplicateKey = classroom.value_or("");
        c.fields = json::object{{"classe", l.cell("classe")},
                                {"classroom", classroom ? json::value(*classroom) : json::value(nullptr)},
                                {"isExisting", existing},
                                {"amount", tuition ? json::value(*tuition) : json::value(nullptr)},
                                {"registrationFee", registration ? json::value(*registration) : json::value(nullptr)},
                                {"installmentsCount", static_cast<std::int64_t>(parsed.installments.size())}};
        return c;
    }

    // Assumes the line passed `check`: the class and amounts are dereferenced without testing. A
    // class whose name no longer matches throws, which refuses this line alone.
    void write(const Scope& s, const LineView& l, std::map<std::string, std::int64_t>& counts) const override {
        auto label = *l.one("classe");
        auto classroom = s.db.one(kClassroomByName, {s.schoolId, label});
        if (!classroom) throw unprocessable("Classe introuvable : " + label + ".");
        // Checked again at write time, so created and updated reflect the table as it is now, not
        // as it was in the preview.
        bool existing = s.db.one(kHasFees, {s.schoolId, label, s.yearId}).has_value();
        enrolment::ClassFees fees;
        fees.tuitionFee = *readAmount(l.cell("scolarite"));
        fees.registrationFee = *readAmount(l.cell("inscription"));
        fees.installments = readInstallments(l.cell("tranches")).installments;
        enrolment::writeClassFees(s.db, classroom->integer(0), s.yearId, fees, s.now);
        counts[existing ? "updated" : "created"] += 1;
    }
};

}  // namespace

std::unique_ptr<Kind> feeKind() { return std::make_unique<FeeKind>(); }

}  // namespace norbela::imports
