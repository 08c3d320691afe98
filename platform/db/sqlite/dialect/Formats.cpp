/*
 * Converts between Oracle's text formats and stored values: numbers to text with or without a
 * picture, day numbers to text under a date picture and back, and text to numbers. Date work goes
 * through DateTime, which splits a day number into calendar and clock parts and builds one back.
 * Picture elements match without regard to case, and the longer element of a family is tried first
 * so that YYYY is not read as YY twice. A picture or text that cannot be used throws
 * std::invalid_argument carrying Oracle's message.
 */
#include "Formats.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "../../DateTime.h"
#include "../../Text.h"

namespace db::sqlite::dialect {
namespace {

// Indexed by month minus one; parseDate also accepts their first three letters.
const char* const kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                               "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Indexed by weekday with 0 for Sunday, the numbering formatDate computes.
const char* const kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

// `at` must not exceed the size of `s`, or the unsigned subtraction wraps.
bool startsWithNoCase(std::string_view s, size_t at, std::string_view prefix) {
    return s.size() - at >= prefix.size() && equalsNoCase(s.substr(at, prefix.size()), prefix);
}

// MON, Mon, mon: the case of the picture decides the case of the name.
std::string caseLike(std::string name, std::string_view element) {
    // The name arrives upper-cased. With "Mon" the first letter stays and the rest are lowered,
    // giving "May"; "mon" lowers all, "MON" keeps all.
    bool firstLower = std::islower(static_cast<unsigned char>(element[0]));
    bool secondLower = element.size() > 1 && std::islower(static_cast<unsigned char>(element[1]));
    for (size_t i = 0; i < name.size(); ++i) {
        bool lower = firstLower || (i > 0 && secondLower);
        name[i] = lower ? static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))) : name[i];
    }
    return name;
}

// Without FM the value is zero-filled to `width`; a longer value is never cut.
std::string padded(int value, int width, bool fm) {
    std::string s = std::to_string(value);
    if (!fm)
        while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

// Width 9 fits the longest names, SEPTEMBER and WEDNESDAY, so names line up unless FM is on.
std::string padName(std::string name, size_t width, bool fm) {
    if (!fm)
        while (name.size() < width) name += ' ';
    return name;
}

// Blanks count as punctuation; bytes with the high bit set do not, so accented letters are
// refused.
bool isPunctuation(char c) { return !std::isalnum(static_cast<unsigned char>(c)) && !(c & 0x80); }

}  // namespace

// Whole values below 1e15 print as integers; others get 15 significant digits with the leading
// zero dropped, so 0.5 gives ".5" and -0.25 gives "-.25".
std::string oracleNumberText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
        return buf;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    return s;
}

std::string formatNumber(double value, std::string_view pictureIn) {
    std::string picture = upperAscii(pictureIn);
    bool fm = picture.rfind("FM", 0) == 0;
    if (fm) picture.erase(0, 2);
    bool leadingS = !picture.empty() && picture.front() == 'S';
    if (leadingS) picture.erase(0, 1);
    bool trailingMI = picture.size() >= 2 && picture.compare(picture.size() - 2, 2, "MI") == 0;
    if (trailingMI) picture.erase(picture.size() - 2);
    size_t dec = picture.find_first_of(".D");
    std::string intPic = picture.substr(0, dec);
    std::string fracPic = dec == std::string::npos ? "" : picture.substr(dec + 1);
    auto isDigit = [](char c) { return c == '9' || c == '0' || c == '#'; };
    int fracDigits = 0, intPositions = 0;
    for (char c : fracPic) {
        if (!isDigit(c)) throw std::invalid_argument("ORA-01481: invalid number format model");
        ++fracDigits;
    }
    for (char c : intPic) {
        if (isDigit(c))
            ++intPositions;
        else if (c != ',' && c != 'G')
            throw std::invalid_argument("ORA-01481: invalid number format model");
    }
    if (intPositions + fracDigits == 0) throw std::invalid_argument("ORA-01481: invalid number format model");
    bool negative = value < 0;
    char buf[400];
    // snprintf rounds to the picture's decimals: 1234.5 with "9,999.99" gives "1234.50".
    std::snprintf(buf, sizeof buf, "%.*f", fracDigits, std::fabs(value));
    std::string digits = buf;
    std::string intDigits = digits.substr(0, digits.find('.'));
    std::string fracOut = fracDigits ? digits.substr(digits.find('.') + 1) : "";
    // An integer part of zero shows no digit unless the picture has a 0 or has no decimals.
    if (intDigits == "0") intDigits.clear();
    // A negative value that rounds to zero loses its sign: -0.004 with "9.99" gives " .00".
    if (negative && intDigits.empty() && fracOut.find_first_not_of('0') == std::string::npos)
        negative = false;
    // The overflow text is as wide as the picture plus the sign position: 123 with "99" gives
    // "###".
    size_t width = pictureIn.size() + 1;
    if (static_cast<int>(intDigits.size()) > intPositions) return std::string(width, '#');

    // From the first 0 of the integer picture rightwards, unused positions show zeros; left of it,
    // blanks.
    size_t firstZero = intPic.find('0');
    std::string intOut;
    // Fills the integer picture from the right: 1234 into "9,999" takes 4, 3, 2, then the comma (a
    // 1 is still left), then 1, giving "1,234".
    for (size_t k = intPic.size(); k-- > 0;) {
        char c = intPic[k];
        if (isDigit(c)) {
            if (!intDigits.empty()) {
                intOut.insert(intOut.begin(), intDigits.back());
                intDigits.pop_back();
            } else {
                intOut.insert(intOut.begin(), firstZero != std::string::npos && k >= firstZero ? '0' : ' ');
            }
        } else {
            // A separator with nothing to its left becomes a blank, so 5 with "9,999" gives "
            // 5", not ",  5".
            bool anyLeft = !intDigits.empty() || (firstZero != std::string::npos && firstZero < k);
            intOut.insert(intOut.begin(), anyLeft ? ',' : ' ');
        }
    }
    // A zero without decimals still shows one digit.
    if (fracDigits == 0 && intOut.find_first_not_of(" ,") == std::string::npos && !intOut.empty())
        intOut.back() = '0';
    std::string out = intOut + (dec == std::string::npos ? "" : "." + fracOut);
    // S puts + or - first; MI puts - or a blank last; otherwise a leading blank is added and, for
    // a negative, the blank just before the first non-blank becomes '-', so -5 with "999" gives "
    // -5".
    if (leadingS) {
        out = (negative ? "-" : "+") + out;
    } else if (trailingMI) {
        out += negative ? "-" : " ";
    } else {
        out.insert(out.begin(), ' ');
        if (negative) {
            size_t p = out.find_first_not_of(' ');
            out[p - 1] = '-';
        }
    }
    // FM drops the blanks the picture would have kept.
    if (fm) out = trimBlanks(out);
    return out;
}

// A substring test, case aside: any picture containing one of these letters, even inside a longer
// word, counts as a date picture.
bool isDatePicture(std::string_view picture) {
    std::string p = upperAscii(picture);
    for (const char* e : {"DD", "MM", "YY", "RR", "HH", "MI", "SS", "MON", "DAY", "DY", "AM", "PM", "Q"})
        if (p.find(e) != std::string::npos) return true;
    return false;
}

std::string formatDate(double days, std::string_view picture) {
    DateTime dt(days);
    int y, m, d, hh, mi, ss, ms;
    dt.decode(y, m, d);
    dt.decodeTime(hh, mi, ss, ms);
    long whole = static_cast<long>(std::floor(days));
    // Day 0 is a Saturday: whole 0 gives (0+7+6)%7 = 6, kDays[6]; whole -1 gives 5, Friday. floor
    // keeps times before day 0 on the right day.
    int weekday = static_cast<int>(((whole % 7) + 7 + 6) % 7);  // 1899-12-30 was a Saturday; 0 = Sunday
    // January 1 gives 1.
    int dayOfYear = static_cast<int>(dt.date() - DateTime::fromDate(y, 1, 1)) + 1;
    bool fm = false;
    std::string out;
    for (size_t i = 0; i < picture.size();) {
        auto take = [&](std::string_view e) {
            if (!startsWithNoCase(picture, i, e)) return false;
            i += e.size();
            return true;
        };
        // Case-sensitive elements take their case from the first two letters of the picture here.
        std::string_view here = picture.substr(i);
        // Each FM flips padding, so a second FM turns it back on; years are zero-filled whatever
        // FM says.
        if (take("FM"))
            fm = !fm;
        else if (take("YYYY") || take("RRRR"))
            out += padded(y, 4, false);
        else if (take("YYY"))
            out += padded(y % 1000, 3, false);
        else if (take("YY") || take("RR"))
            out += padded(y % 100, 2, false);
        else if (take("HH24"))
            out += padded(hh, 2, fm);
        else if (take("HH12") || take("HH"))
            out += padded(hh % 12 == 0 ? 12 : hh % 12, 2, fm);
        else if (take("MI"))
            out += padded(mi, 2, fm);
        else if (take("SSSSS"))
            out += std::to_string(hh * 3600 + mi * 60 + ss);
        else if (take("SS"))
            out += padded(ss, 2, fm);
        else if (take("MM"))
            out += padded(m, 2, fm);
        else if (take("MONTH"))
            out += padName(caseLike(kMonths[m - 1], here), 9, fm);
        else if (take("MON"))
            out += caseLike(std::string(kMonths[m - 1]).substr(0, 3), here);
        else if (take("DDD"))
            out += padded(dayOfYear, 3, fm);
        else if (take("DD"))
            out += padded(d, 2, fm);
        else if (take("DAY"))
            out += padName(caseLike(kDays[weekday], here), 9, fm);
        else if (take("DY"))
            out += caseLike(std::string(kDays[weekday]).substr(0, 3), here);
        else if (take("D"))
            out += std::to_string(weekday + 1);
        else if (take("Q"))
            out += std::to_string((m - 1) / 3 + 1);
        else if (take("AM") || take("PM"))
            out += caseLike(hh < 12 ? "AM" : "PM", here);
        else if (picture[i] == '"') {
            // Quoted text is copied without its quotes; an unclosed quote is refused.
            size_t close = picture.find('"', i + 1);
            if (close == std::string_view::npos)
                throw std::invalid_argument("ORA-01821: date format not recognized");
            out.append(picture.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (isPunctuation(picture[i])) {
            out += picture[i++];
        } else {
            throw std::invalid_argument("ORA-01821: date format not recognized");
        }
    }
    return out;
}

// Fields the picture lacks keep these defaults: today's year and month, day 1, midnight.
double parseDate(std::string_view text, std::string_view picture) {
    DateTime today = DateTime::today();
    int y = 0, m = 0, d = 1, hh = 0, mi = 0, ss = 0;
    today.decode(y, m, d);
    d = 1;
    bool pm = false, hour12 = false;
    size_t t = 0;
    auto bad = [] { throw std::invalid_argument("ORA-01861: literal does not match format string"); };
    // Skips blanks, then reads at most `maxDigits` digits; reading none fails with ORA-01861.
    auto number = [&](size_t maxDigits) {
        while (t < text.size() && text[t] == ' ') ++t;
        size_t start = t;
        int v = 0;
        while (t < text.size() && t - start < maxDigits && std::isdigit(static_cast<unsigned char>(text[t])))
            v = v * 10 + (text[t++] - '0');
        if (t == start) bad();
        return v;
    };
    for (size_t i = 0; i < picture.size();) {
        auto take = [&](std::string_view e) {
            if (!startsWithNoCase(picture, i, e)) return false;
            i += e.size();
            return true;
        };
        if (take("FM")) continue;
        if (take("YYYY") || take("RRRR")) {
            y = number(4);
        } else if (take("YY")) {
            // YY keeps today's century and replaces the last two digits.
            y = y / 100 * 100 + number(2);
        } else if (take("RR")) {
            // RR reads 00 to 49 as 2000 to 2049 and 50 to 99 as 1950 to 1999.
            int v = number(2);
            y = v < 50 ? 2000 + v : 1900 + v;
        } else if (take("HH24")) {
            hh = number(2);
        } else if (take("HH12") || take("HH")) {
            hh = number(2);
            hour12 = true;
        } else if (take("MI")) {
            mi = number(2);
        } else if (take("SS")) {
            ss = number(2);
        } else if (take("MM")) {
            m = number(2);
        } else if (take("MONTH") || take("MON")) {
            while (t < text.size() && text[t] == ' ') ++t;
            int found = 0;
            // Each month tries its full name before its three letters, in January-to-December
            // order, so "MARCH" consumes all five letters.
            for (int k = 0; k < 12 && !found; ++k) {
                std::string full = kMonths[k];
                if (startsWithNoCase(text, t, full))
                    found = k + 1, t += full.size();
                else if (startsWithNoCase(text, t, full.substr(0, 3)))
                    found = k + 1, t += 3;
            }
            if (!found) throw std::invalid_argument("ORA-01843: not a valid month");
            m = found;
        } else if (take("DD")) {
            d = number(2);
        } else if (take("AM") || take("PM")) {
            while (t < text.size() && text[t] == ' ') ++t;
            if (startsWithNoCase(text, t, "PM"))
                pm = true;
            else if (!startsWithNoCase(text, t, "AM"))
                bad();
            // Steps past the AM or PM that matched; which of the two the picture wrote makes no
            // difference.
            t += 2;
        } else if (isPunctuation(picture[i])) {
            // Any run of punctuation in the text matches punctuation in the picture.
            while (i < picture.size() && isPunctuation(picture[i])) ++i;
            while (t < text.size() && isPunctuation(text[t])) ++t;
        } else {
            throw std::invalid_argument("ORA-01821: date format not recognized");
        }
    }
    while (t < text.size() && text[t] == ' ') ++t;
    // Text left after the picture ends is refused rather than ignored.
    if (t != text.size())
        throw std::invalid_argument(
            "ORA-01830: date format picture ends before converting entire input string");
    if (hour12) {
        if (hh < 1 || hh > 12) throw std::invalid_argument("ORA-01849: hour must be between 1 and 12");
        // 12 AM becomes hour 0, 12 PM stays 12, 1 PM becomes 13.
        hh = hh % 12 + (pm ? 12 : 0);
    }
    if (m < 1 || m > 12) throw std::invalid_argument("ORA-01843: not a valid month");
    if (!isValidDate(y, m, d))
        throw std::invalid_argument("ORA-01847: day of month must be between 1 and last day of month");
    if (hh > 23 || mi > 59 || ss > 59)
        throw std::invalid_argument("ORA-01850: hour, minute or second out of range");
    // The result is a day number, the time of day as its fraction.
    return DateTime::fromParts(y, m, d, hh, mi, ss).days();
}

// Returns nothing for blank text, for any character beyond digits, signs, '.', 'e' and 'E', or
// when strtod stops early: "1e3" gives 1000, "1-2" gives nothing.
std::optional<double> parseNumber(std::string_view text) {
    std::string s = trimBlanks(text);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
              c == 'E'))
            return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

}  // namespace db::sqlite::dialect
