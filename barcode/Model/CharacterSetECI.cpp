/*
 * Resolves ECI numbers and character-set names to shared, immutable entries. A registry built on
 * first use owns the entries and indexes them by value and by upper-case name; the static lookups
 * query it and turn a miss into an exception, or into null for some numeric ranges.
 */
#include "barcode/Model/CharacterSetECI.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "barcode/Common/Exceptions.h"

namespace barcode {

namespace {

// Upper case for ASCII letters; character-set names are ASCII.
std::string toUpperAscii(std::string text) {
    // The explicit a to z range keeps the result independent of the locale.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The registered character sets with their lookups by value and by upper-case name.
class TECIRegistry {
public:
    TECIRegistry() {
        // Latin-6, Latin-8 and Latin-10 (values 12, 16 and 18) convert with their own character sets.
        add(0, {"CP437"});
        add(1, {"ISO-8859-1", "ISO8859_1"});
        // Takes the name CP437 over from value 0, so a lookup by name gives value 2, while both
        // numbers still resolve by value.
        add(2, {"CP437"});
        add(3, {"ISO-8859-1", "ISO8859_1"});
        add(4, {"ISO-8859-2", "ISO8859_2"});
        add(5, {"ISO-8859-3", "ISO8859_3"});
        add(6, {"ISO-8859-4", "ISO8859_4"});
        add(7, {"ISO-8859-5", "ISO8859_5"});
        add(8, {"ISO-8859-6", "ISO8859_6"});
        add(9, {"ISO-8859-7", "ISO8859_7"});
        add(10, {"ISO-8859-8", "ISO8859_8"});
        add(11, {"ISO-8859-9", "ISO8859_9"});
        add(12, {"ISO-8859-10", "ISO8859_10"});
        add(13, {"ISO-8859-11", "ISO8859_11"});
        add(15, {"ISO-8859-13", "ISO8859_13"});
        add(16, {"ISO-8859-14", "ISO8859_14"});
        add(17, {"ISO-8859-15", "ISO8859_15"});
        add(18, {"ISO-8859-16", "ISO8859_16"});
        add(20, {"SJIS", "Shift_JIS"});
        add(21, {"WINDOWS-1250", "CP1250"});
        add(22, {"WINDOWS-1251", "CP1251"});
        add(23, {"WINDOWS-1252", "CP1252"});
        add(24, {"WINDOWS-1256", "CP1256"});
        add(25, {"UTF-16BE", "UNICODEBIG"});
        add(26, {"UTF-8", "UTF8"});
        add(27, {"US-ASCII"});
        // Registered after 27, so the name US-ASCII leads to value 170.
        add(170, {"US-ASCII"});
        add(28, {"BIG5"});
        add(29, {"GB18030", "GB2312", "EUC_CN", "GBK"});
        add(30, {"EUC-KR", "EUC_KR"});
    }

    const TCharacterSetECI* byValue(int value) const {
        const auto it = FByValue.find(value);
        return it == FByValue.end() ? nullptr : it->second;
    }
    const TCharacterSetECI* byName(const std::string& upperName) const {
        const auto it = FByName.find(upperName);
        return it == FByName.end() ? nullptr : it->second;
    }

private:
    // The first name is the encoding name; a later registration of a name replaces an earlier one.
    void add(int value, std::initializer_list<const char*> names) {
        // The encoding name keeps its spelling; only the lookup keys are upper-cased, so
        // "Shift_JIS" is found under "SHIFT_JIS".
        FEntries.push_back(std::make_unique<TCharacterSetECI>(value, *names.begin()));
        const TCharacterSetECI* entry = FEntries.back().get();
        FByValue[value] = entry;
        for (const char* name : names) FByName[toUpperAscii(name)] = entry;
    }

    // Each entry has its own allocation, so the raw pointers in both maps stay valid when this
    // vector grows.
    std::vector<std::unique_ptr<TCharacterSetECI>> FEntries;
    std::map<int, const TCharacterSetECI*> FByValue;
    std::map<std::string, const TCharacterSetECI*> FByName;
};

// The static instance lives until the program ends, so callers may keep the returned pointers but
// must not delete them.
const TECIRegistry& registry() {
    static const TECIRegistry instance;
    return instance;
}

} // namespace

const TCharacterSetECI* TCharacterSetECI::getCharacterSetECIByValue(int value) {
    // Out of range and unregistered are different outcomes: 900 returns null, while 14, which has
    // no entry, throws.
    if (value < 0 || value >= 900) return nullptr;
    const TCharacterSetECI* entry = registry().byValue(value);
    if (entry == nullptr) throw EListError("Item not found");
    return entry;
}

const TCharacterSetECI* TCharacterSetECI::getCharacterSetECIByName(const std::string& name) {
    const TCharacterSetECI* entry = registry().byName(toUpperAscii(name));
    if (entry == nullptr) throw EListError("Item not found");
    return entry;
}

const TCharacterSetECI* TCharacterSetECI::getECIByValue(int value) {
    // This check comes before the delegated one, so -1 throws here although
    // getCharacterSetECIByValue would return null for it.
    if (value < 0 || value > 999999) throw EArgumentError("Bad ECI value: " + std::to_string(value));
    // Numbers from 900 up are valid but name no character set here, so callers must handle null.
    if (value >= 900) return nullptr;
    return getCharacterSetECIByValue(value);
}

} // namespace barcode
