#pragma once

// Names of the cases of parameterised tests, as gtest and CTest list them (letters, digits and
// underscores): CTest's own rendering of a value is its bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace testsupport {

// `text` with each run of other characters made one underscore.
inline std::string paramName(std::string_view text) {
    std::string name;
    for (char ch : text) {
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// For cases without a name of their own: the position, which keeps names unique, and the start
// of the text the case is about.
inline std::string paramName(std::size_t index, std::string_view text) {
    char number[16];
    std::snprintf(number, sizeof number, "%02zu", index);
    std::string name = paramName(text).substr(0, 48);
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? std::string(number) : std::string(number) + "_" + name;
}

// The generator for cases named by their position and one of their texts, `Case::*text`.
template <auto text>
struct ByText {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return paramName(info.index, info.param.*text);
    }
};

}  // namespace testsupport
