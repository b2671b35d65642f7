#include "barcode/Gs1/Gs1.h"

#include <cstdint>
#include <algorithm>

namespace barcode {

namespace {

// The characters a value may hold after its leading digits.
enum class TCharset : uint8_t {
    Cset82, // the 82 characters of alphanumeric fields
    Cset39, // digits, capitals, '#', '-' and '/'
};

// How a field that holds a date is laid out.
enum class TDate : uint8_t {
    None,
    Day,             // YYMMDD
    DayOrMonthEnd,   // YYMMDD, DD = 00 standing for the end of the month
    DayRange,        // YYMMDD, or two of them: the first and the last day
    DayTime,         // YYMMDDHHMM
    DayOptionalTime, // YYMMDD, then HHMM or nothing
    DayHour,         // YYMMDDHH, then MM, MMSS or nothing
};

struct TAiRule {
    // The AI's digits; a last 'n' stands for one digit from 0 to `lastDigitMax` (the position of
    // the decimal point in a measure, or the number of a certification).
    std::string_view ai;
    uint8_t minLength;
    uint8_t maxLength; // equal to minLength: a fixed-length value
    uint8_t digits;    // leading characters of the value that are digits (all: a numeric field)
    uint8_t checked;   // leading digits that end in a mod-10 check digit; 0: none
    TDate date = TDate::None;
    TCharset charset = TCharset::Cset82; // of the characters after the leading digits
    char lastDigitMax = '9';
};

// Numeric value of a fixed length, with or without a check digit at its end.
constexpr TAiRule fixedDigits(std::string_view ai, uint8_t length, uint8_t checked = 0, TDate date = TDate::None,
                              char lastDigitMax = '9') {
    return {ai, length, length, length, checked, date, TCharset::Cset82, lastDigitMax};
}
// Numeric value of `minLength` to `maxLength` digits.
constexpr TAiRule someDigits(std::string_view ai, uint8_t minLength, uint8_t maxLength, TDate date = TDate::None,
                             char lastDigitMax = '9') {
    return {ai, minLength, maxLength, maxLength, 0, date, TCharset::Cset82, lastDigitMax};
}
// Alphanumeric value of up to `maxLength` characters, the first `digits` of them digits.
constexpr TAiRule someCharacters(std::string_view ai, uint8_t maxLength, uint8_t digits = 0, uint8_t checked = 0,
                                 TCharset charset = TCharset::Cset82) {
    return {ai, static_cast<uint8_t>(digits > 0 ? digits : 1), maxLength, digits, checked, TDate::None, charset, '9'};
}

constexpr TAiRule AI_RULES[] = {
    fixedDigits("00", 18, 18),                     // SSCC
    fixedDigits("01", 14, 14),                     // GTIN
    fixedDigits("02", 14, 14),                     // GTIN of the contained trade items
    fixedDigits("03", 14, 14),                     // GTIN of a made-to-order item
    someCharacters("10", 20),                      // batch or lot
    fixedDigits("11", 6, 0, TDate::DayOrMonthEnd), // production date
    fixedDigits("12", 6, 0, TDate::DayOrMonthEnd), // due date
    fixedDigits("13", 6, 0, TDate::DayOrMonthEnd), // packaging date
    fixedDigits("15", 6, 0, TDate::DayOrMonthEnd), // best before
    fixedDigits("16", 6, 0, TDate::DayOrMonthEnd), // sell by
    fixedDigits("17", 6, 0, TDate::DayOrMonthEnd), // expiry
    fixedDigits("20", 2),                          // variant
    someCharacters("21", 20),                      // serial number
    someCharacters("22", 20),                      // consumer product variant
    someCharacters("235", 28),
    someCharacters("240", 30),
    someCharacters("241", 30),
    someDigits("242", 1, 6),
    someCharacters("243", 20),
    someCharacters("250", 30),
    someCharacters("251", 30),
    someCharacters("253", 30, 13, 13), // GDTI: GLN-like number with a check digit, then a serial part
    someCharacters("254", 20),
    {"255", 13, 25, 25, 13}, // GCN: number with a check digit, then a serial part
    someDigits("30", 1, 8),
    // Trade measures: the last digit places the decimal point.
    fixedDigits("310n", 6, 0, TDate::None, '5'),
    fixedDigits("311n", 6, 0, TDate::None, '5'),
    fixedDigits("312n", 6, 0, TDate::None, '5'),
    fixedDigits("313n", 6, 0, TDate::None, '5'),
    fixedDigits("314n", 6, 0, TDate::None, '5'),
    fixedDigits("315n", 6, 0, TDate::None, '5'),
    fixedDigits("316n", 6, 0, TDate::None, '5'),
    fixedDigits("320n", 6, 0, TDate::None, '5'),
    fixedDigits("321n", 6, 0, TDate::None, '5'),
    fixedDigits("322n", 6, 0, TDate::None, '5'),
    fixedDigits("323n", 6, 0, TDate::None, '5'),
    fixedDigits("324n", 6, 0, TDate::None, '5'),
    fixedDigits("325n", 6, 0, TDate::None, '5'),
    fixedDigits("326n", 6, 0, TDate::None, '5'),
    fixedDigits("327n", 6, 0, TDate::None, '5'),
    fixedDigits("328n", 6, 0, TDate::None, '5'),
    fixedDigits("329n", 6, 0, TDate::None, '5'),
    fixedDigits("330n", 6, 0, TDate::None, '5'),
    fixedDigits("331n", 6, 0, TDate::None, '5'),
    fixedDigits("332n", 6, 0, TDate::None, '5'),
    fixedDigits("333n", 6, 0, TDate::None, '5'),
    fixedDigits("334n", 6, 0, TDate::None, '5'),
    fixedDigits("335n", 6, 0, TDate::None, '5'),
    fixedDigits("336n", 6, 0, TDate::None, '5'),
    fixedDigits("337n", 6, 0, TDate::None, '5'),
    fixedDigits("340n", 6, 0, TDate::None, '5'),
    fixedDigits("341n", 6, 0, TDate::None, '5'),
    fixedDigits("342n", 6, 0, TDate::None, '5'),
    fixedDigits("343n", 6, 0, TDate::None, '5'),
    fixedDigits("344n", 6, 0, TDate::None, '5'),
    fixedDigits("345n", 6, 0, TDate::None, '5'),
    fixedDigits("346n", 6, 0, TDate::None, '5'),
    fixedDigits("347n", 6, 0, TDate::None, '5'),
    fixedDigits("348n", 6, 0, TDate::None, '5'),
    fixedDigits("349n", 6, 0, TDate::None, '5'),
    fixedDigits("350n", 6, 0, TDate::None, '5'),
    fixedDigits("351n", 6, 0, TDate::None, '5'),
    fixedDigits("352n", 6, 0, TDate::None, '5'),
    fixedDigits("353n", 6, 0, TDate::None, '5'),
    fixedDigits("354n", 6, 0, TDate::None, '5'),
    fixedDigits("355n", 6, 0, TDate::None, '5'),
    fixedDigits("356n", 6, 0, TDate::None, '5'),
    fixedDigits("357n", 6, 0, TDate::None, '5'),
    fixedDigits("360n", 6, 0, TDate::None, '5'),
    fixedDigits("361n", 6, 0, TDate::None, '5'),
    fixedDigits("362n", 6, 0, TDate::None, '5'),
    fixedDigits("363n", 6, 0, TDate::None, '5'),
    fixedDigits("364n", 6, 0, TDate::None, '5'),
    fixedDigits("365n", 6, 0, TDate::None, '5'),
    fixedDigits("366n", 6, 0, TDate::None, '5'),
    fixedDigits("367n", 6, 0, TDate::None, '5'),
    fixedDigits("368n", 6, 0, TDate::None, '5'),
    fixedDigits("369n", 6, 0, TDate::None, '5'),
    someDigits("37", 1, 8), // count of trade items
    // Amounts and prices: the last digit places the decimal point; 391n and 393n lead with a
    // three-digit currency code.
    someDigits("390n", 1, 15),
    someDigits("391n", 4, 18),
    someDigits("392n", 1, 15),
    someDigits("393n", 4, 18),
    fixedDigits("394n", 4, 0, TDate::None, '3'),
    fixedDigits("395n", 6, 0, TDate::None, '5'),
    someCharacters("400", 30),
    someCharacters("401", 30),
    fixedDigits("402", 17, 17), // GSIN
    someCharacters("403", 30),
    // Global location numbers.
    fixedDigits("410", 13, 13),
    fixedDigits("411", 13, 13),
    fixedDigits("412", 13, 13),
    fixedDigits("413", 13, 13),
    fixedDigits("414", 13, 13),
    fixedDigits("415", 13, 13),
    fixedDigits("416", 13, 13),
    fixedDigits("417", 13, 13),
    someCharacters("420", 20),
    someCharacters("421", 12, 3), // country code, then the postal code
    fixedDigits("422", 3),
    someDigits("423", 3, 15),
    fixedDigits("424", 3),
    someDigits("425", 3, 15),
    fixedDigits("426", 3),
    someCharacters("427", 3),
    fixedDigits("7001", 13),
    someCharacters("7002", 30),
    fixedDigits("7003", 10, 0, TDate::DayTime),
    someDigits("7004", 1, 4),
    someCharacters("7005", 12),
    fixedDigits("7006", 6, 0, TDate::Day),
    someDigits("7007", 6, 12, TDate::DayRange),
    someCharacters("7008", 3),
    someCharacters("7009", 10),
    someCharacters("7010", 2),
    someDigits("7011", 6, 10, TDate::DayOptionalTime),
    someCharacters("7020", 20),
    someCharacters("7021", 20),
    someCharacters("7022", 20),
    someCharacters("7023", 30),
    someCharacters("703n", 30, 3), // processor: country code, then the approval number
    {"7040", 4, 4, 1, 0},
    someCharacters("710", 20),
    someCharacters("711", 20),
    someCharacters("712", 20),
    someCharacters("713", 20),
    someCharacters("714", 20),
    someCharacters("715", 20),
    {"723n", 2, 30, 0, 0},
    fixedDigits("8001", 14),
    someCharacters("8002", 20),
    someCharacters("8003", 30, 14, 14), // GRAI: number with a check digit, then a serial part
    someCharacters("8004", 30),
    fixedDigits("8005", 6),
    fixedDigits("8006", 18, 14),
    someCharacters("8007", 34),
    someDigits("8008", 8, 12, TDate::DayHour),
    someCharacters("8009", 50),
    someCharacters("8010", 30, 0, 0, TCharset::Cset39),
    someDigits("8011", 1, 12),
    someCharacters("8012", 20),
    someCharacters("8013", 25),
    fixedDigits("8017", 18, 18),
    fixedDigits("8018", 18, 18),
    someDigits("8019", 1, 10),
    someCharacters("8020", 25),
    fixedDigits("8026", 18, 14),
    someCharacters("8110", 70),
    fixedDigits("8111", 4),
    someCharacters("8112", 70),
    someCharacters("8200", 70),
    someCharacters("90", 30),
    someCharacters("91", 90),
    someCharacters("92", 90),
    someCharacters("93", 90),
    someCharacters("94", 90),
    someCharacters("95", 90),
    someCharacters("96", 90),
    someCharacters("97", 90),
    someCharacters("98", 90),
    someCharacters("99", 90),
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool inCset82(char c) {
    if (isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return std::string_view("!\"%&'()*+,-./:;<=>?_").find(c) != std::string_view::npos;
}

bool inCset39(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || c == '#' || c == '-' || c == '/'; }

// The rule whose AI starts `text`.
const TAiRule* findRule(std::string_view text) {
    for (const TAiRule& rule : AI_RULES) {
        if (text.size() < rule.ai.size()) continue;
        bool matches = true;
        for (size_t i = 0; i < rule.ai.size() && matches; ++i) {
            if (rule.ai[i] == 'n')
                matches = text[i] >= '0' && text[i] <= rule.lastDigitMax;
            else
                matches = text[i] == rule.ai[i];
        }
        if (matches) return &rule;
    }
    return nullptr;
}

int number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

int daysInMonth(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Two-digit years stand for 1951..2050, where every year divisible by four is a leap year.
    if (month == 2 && year % 4 == 0) return 29;
    return DAYS[month - 1];
}

// YYMMDD (all digits, checked by the caller).
bool validDay(std::string_view date, bool monthEndAllowed) {
    const int year = number(date.substr(0, 2)), month = number(date.substr(2, 2)), day = number(date.substr(4, 2));
    if (month < 1 || month > 12) return false;
    if (day == 0) return monthEndAllowed;
    return day <= daysInMonth(year, month);
}

bool validHour(std::string_view hh) { return number(hh) <= 23; }
bool validMinute(std::string_view mm) { return number(mm) <= 59; }

// Whether the value (all digits) is a well-formed date of its kind.
bool validDate(std::string_view value, TDate kind) {
    const size_t n = value.size();
    switch (kind) {
    case TDate::None: return true;
    case TDate::Day: return n == 6 && validDay(value, false);
    case TDate::DayOrMonthEnd: return n == 6 && validDay(value, true);
    case TDate::DayRange:
        return (n == 6 || n == 12) && validDay(value.substr(0, 6), false) &&
               (n == 6 || validDay(value.substr(6, 6), false));
    case TDate::DayTime:
        return n == 10 && validDay(value, false) && validHour(value.substr(6, 2)) && validMinute(value.substr(8, 2));
    case TDate::DayOptionalTime:
        return (n == 6 || n == 10) && validDay(value, false) &&
               (n == 6 || (validHour(value.substr(6, 2)) && validMinute(value.substr(8, 2))));
    case TDate::DayHour:
        return (n == 8 || n == 10 || n == 12) && validDay(value, false) && validHour(value.substr(6, 2)) &&
               (n < 10 || validMinute(value.substr(8, 2))) && (n < 12 || validMinute(value.substr(10, 2)));
    }
    return false;
}

// The faults of one split field, each naming its AI.
void checkField(const TAiRule& rule, const TGs1Element& element, std::string& error) {
    const auto fault = [&](const std::string& what) {
        if (!error.empty()) error += "; ";
        error += "(" + element.ai + ") " + what;
    };
    const std::string_view value = element.value;
    if (value.size() < rule.minLength) {
        fault("value has " + std::to_string(value.size()) + " characters, fewer than " +
              std::to_string(rule.minLength));
        return;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const bool allowed = i < rule.digits                    ? isDigit(c)
                             : rule.charset == TCharset::Cset39 ? inCset39(c)
                                                                : inCset82(c);
        if (!allowed) {
            fault(i < rule.digits ? "character " + std::to_string(i + 1) + " is not a digit"
                                  : "character " + std::to_string(i + 1) + " is not allowed");
            return;
        }
    }
    if (rule.checked > 0 && value.size() >= rule.checked) {
        const int expected = gs1CheckDigit(value.substr(0, rule.checked - 1U));
        const int found = value[rule.checked - 1U] - '0';
        if (expected != found) fault("check digit is " + std::to_string(found) + ", not " + std::to_string(expected));
    }
    if (!validDate(value, rule.date)) fault("bad date " + std::string(value));
}

// Up to four printable ASCII characters of `text`, to point at where splitting failed.
std::string snippet(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < 4 && text[i] > ' ' && text[i] < 0x7F; ++i) out += text[i];
    return out;
}

} // namespace

bool gs1PredefinedLength(std::string_view ai) {
    if (ai.size() < 2 || !isDigit(ai[0]) || !isDigit(ai[1])) return false;
    const int prefix = number(ai.substr(0, 2));
    return prefix <= 4 || (prefix >= 11 && prefix <= 20) || (prefix >= 31 && prefix <= 36) || prefix == 41;
}

int gs1CheckDigit(std::string_view digits) {
    int sum = 0;
    int weight = 3;
    for (size_t i = digits.size(); i-- > 0;) {
        if (!isDigit(digits[i])) return -1;
        sum += weight * (digits[i] - '0');
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

std::string TGs1Content::humanReadable() const {
    std::string out;
    for (const TGs1Element& element : elements) out += "(" + element.ai + ")" + element.value;
    return out;
}

TGs1Content parseGs1(std::string_view text) {
    TGs1Content content;
    const auto fail = [&](std::string what) {
        content.elements.clear();
        content.error = std::move(what);
        return content;
    };
    if (text.empty()) return fail("no content");
    std::vector<const TAiRule*> rules;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == GS1_SEPARATOR) return fail("GS where an AI is expected");
        const TAiRule* rule = findRule(text.substr(pos));
        if (rule == nullptr) return fail("no known AI at \"" + snippet(text.substr(pos)) + "\"");
        TGs1Element element;
        element.ai = std::string(text.substr(pos, rule->ai.size()));
        pos += rule->ai.size();
        const size_t separator = std::min(text.find(GS1_SEPARATOR, pos), text.size());
        if (rule->minLength == rule->maxLength) {
            // A fixed length value ends by its length; a GS after it is needless but harmless.
            if (separator - pos < rule->maxLength)
                return fail("(" + element.ai + ") value cut short: " + std::to_string(separator - pos) + " of " +
                            std::to_string(rule->maxLength) + " characters");
            element.value = std::string(text.substr(pos, rule->maxLength));
            pos += rule->maxLength;
            if (pos < text.size() && text[pos] == GS1_SEPARATOR) ++pos;
        } else {
            if (separator == pos) return fail("(" + element.ai + ") has no value");
            if (separator - pos > rule->maxLength)
                return fail("(" + element.ai + ") value longer than " + std::to_string(rule->maxLength) +
                            " characters (a GS missing?)");
            element.value = std::string(text.substr(pos, separator - pos));
            pos = separator < text.size() ? separator + 1 : separator;
        }
        content.elements.push_back(std::move(element));
        rules.push_back(rule);
    }
    for (size_t i = 0; i < rules.size(); ++i) checkField(*rules[i], content.elements[i], content.error);
    return content;
}

} // namespace barcode
