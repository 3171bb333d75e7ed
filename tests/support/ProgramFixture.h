#pragma once

#include <gtest/gtest.h>

/// Each test starts as a new run of the program: program-wide variables at
/// their start values, no window yet, no message box shown, and ending the
/// program recorded instead of leaving the test.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// How often the program asked to end since SetUp.
    int endRequests() const;
};
