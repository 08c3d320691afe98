// norva.conf as administrators write it: blanks around "=" and after the value are theirs, not
// part of the setting.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "session/InstallationSettings.h"

namespace {

struct Line {
    const char* text;
    std::optional<std::string> driver;
};

TEST(InstallationSettings, BlanksAroundTheEqualsSignAndAfterTheValueReadAsTheSameSetting) {
    const Line lines[] = {
        {"DRIVER NAME=POSTGRES", "POSTGRES"},
        {"DRIVER NAME = POSTGRES", "POSTGRES"},
        {"DRIVER NAME=POSTGRES  \t", "POSTGRES"},
        {"  driver name\t=\tPOSTGRES\r\n", "POSTGRES"},
        {"DRIVER NAME=", ""},
        {"DRIVER NAMES=POSTGRES", std::nullopt},
        {"DRIVER NAME POSTGRES", std::nullopt},
        {"SERVER NAME = host=db.example dbname=erp ", std::nullopt},
    };
    for (const Line& line : lines)
        EXPECT_EQ(InstallationSettings::fileValue(line.text, "DRIVER NAME"), line.driver) << line.text;
    // A value keeps its own inner "=" and blanks.
    EXPECT_EQ(InstallationSettings::fileValue("SERVER NAME = host=db.example  dbname=erp \n", "SERVER NAME"),
              "host=db.example  dbname=erp");
    // The first line naming the setting counts.
    EXPECT_EQ(InstallationSettings::fileValue("LOCK TIMEOUT = 3\nLOCK TIMEOUT=9\n", "LOCK TIMEOUT"), "3");
}

}  // namespace
