// What other modules declare about classes and sub-groups (the uses that block a deletion), and
// the search folding of texts.
#include <cctype>
#include <mutex>

#include "pedagogy/classrooms/internal.hpp"

namespace norbela::pedagogy {
namespace {

// Other modules fill this registry with two things: class uses, each a refusal text paired with
// its counter, and one counter of timetable slots per sub-group. The mutex guards both.
struct Uses {
    std::mutex mutex;
    std::vector<std::pair<std::string, UseCounter>> classroom;
    UseCounter groupSlots;
};
Uses& uses() {
    static Uses u;
    return u;
}

}  // namespace

std::int64_t groupSlots(store::Connection& db, std::int64_t groupId) {
    UseCounter counter;
    {
        std::lock_guard lock(uses().mutex);
        // The counter is copied under the lock and called after the lock is released; with no
        // counter set, the count is 0.
        counter = uses().groupSlots;
    }
    return counter ? counter(db, groupId) : 0;
}

std::vector<std::pair<std::string, UseCounter>> classroomUses() {
    std::lock_guard lock(uses().mutex);
    // Returns a copy, so deleteClassroom iterates over the uses without holding the lock.
    return uses().classroom;
}

void addClassroomUse(std::string refusal, UseCounter count) {
    std::lock_guard lock(uses().mutex);
    // Uses accumulate, and every use added is checked on deletion.
    uses().classroom.emplace_back(std::move(refusal), std::move(count));
}

void setGroupSlotCounter(UseCounter count) {
    std::lock_guard lock(uses().mutex);
    // A new counter replaces the previous one.
    uses().groupSlots = std::move(count);
}

// Lowercases ASCII and folds the listed accented letters to one base letter, so "Élève" becomes
// "eleve". Other multibyte UTF-8 sequences are copied unchanged.
std::string searchFold(const std::string& text) {
    static const std::pair<const char*, char> folds[] = {
        {"à", 'a'}, {"â", 'a'}, {"ä", 'a'}, {"á", 'a'}, {"ã", 'a'}, {"ç", 'c'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'},
        {"ë", 'e'}, {"î", 'i'}, {"ï", 'i'}, {"í", 'i'}, {"ô", 'o'}, {"ö", 'o'}, {"ó", 'o'}, {"õ", 'o'}, {"ù", 'u'},
        {"û", 'u'}, {"ü", 'u'}, {"ú", 'u'}, {"ÿ", 'y'}, {"ñ", 'n'}, {"À", 'a'}, {"Â", 'a'}, {"Ä", 'a'}, {"Ç", 'c'},
        {"É", 'e'}, {"È", 'e'}, {"Ê", 'e'}, {"Ë", 'e'}, {"Î", 'i'}, {"Ï", 'i'}, {"Ô", 'o'}, {"Ö", 'o'}, {"Ù", 'u'},
        {"Û", 'u'}, {"Ü", 'u'}, {"œ", 'o'}, {"Œ", 'o'}, {"æ", 'a'}, {"Æ", 'a'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(std::tolower(c));
            ++i;
            continue;
        }
        // The UTF-8 lead byte gives the sequence length: 0xF0 and above means four bytes, 0xE0 and
        // above three, otherwise two.
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char mapped = 0;
        // The whole table is scanned at each position; a ligature such as "œ" folds to a single
        // letter.
        for (const auto& [from, to] : folds)
            if (text.compare(i, std::char_traits<char>::length(from), from) == 0) mapped = to;
        if (mapped) out += mapped;
        else out.append(text, i, len);
        i += len;
    }
    return out;
}

}  // namespace norbela::pedagogy
