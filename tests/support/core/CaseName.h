#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

/// Names the cases of a parameterised test after what their PrintTo writes, so
/// that the test lists and ctest say what each case is: every character that a
/// gtest name may not hold (anything but letters, digits and '_') becomes '_'.
/// Pass it as the fourth argument of INSTANTIATE_TEST_SUITE_P.
struct PrintedCaseName {
    template <class Param> std::string operator()(const testing::TestParamInfo<Param>& info) const {
        std::string name = testing::PrintToString(info.param);
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};
