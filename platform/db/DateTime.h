#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "Api.h"

namespace db {

// Days since 1899-12-30, the fraction being the time of day. Day arithmetic works on the double.
class DB_API DateTime {
  public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : days_(days) {}

    constexpr double days() const { return days_; }
    static DateTime fromDate(int year, int month, int day);  // throws on an impossible date
    static DateTime fromParts(int year, int month, int day, int hour, int minute, int second, int ms = 0);
    static DateTime now();    // workstation local time
    static DateTime today();  // workstation local date, midnight

    // A day Oracle's DATE holds: 01/01/0001 00:00 to 31/12/9999 23:59:59 (finite). Reading the
    // parts of any other (a value another program stored) raises a conversion error.
    static bool holds(double days);
    bool holds() const { return holds(days_); }

    DateTime date() const;  // the same day at midnight
    double timeOfDay() const;
    void decode(int& year, int& month, int& day) const;
    void decodeTime(int& hour, int& minute, int& second, int& ms) const;

    // "dd/mm/yyyy", with " hh:nn:ss" when the time of day is not midnight.
    std::string toString() const;
    std::string toDateString() const;  // "dd/mm/yyyy"
    // Reads "dd/mm/yyyy" with an optional " hh:nn[:ss]"; any single non-digit separates the date.
    // A year of one or two digits is one of the hundred years from 50 before the current year.
    static std::optional<DateTime> tryParse(std::string_view text);
    static DateTime parse(std::string_view text);  // throws a conversion error naming the text

    constexpr DateTime operator+(double d) const { return DateTime(days_ + d); }
    constexpr DateTime operator-(double d) const { return DateTime(days_ - d); }
    constexpr double operator-(DateTime o) const { return days_ - o.days_; }
    constexpr auto operator<=>(const DateTime&) const = default;

  private:
    double days_ = 0;
};

DB_API bool isValidDate(int year, int month, int day);

}  // namespace db
