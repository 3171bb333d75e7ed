#pragma once

#include "platform/SerialLine.h"

#include <gtest/gtest.h>

class MainWindow;

/// Each test starts as a new run of the program: program-wide variables at
/// their start values, a new serial line, no window yet, no message box shown,
/// and ending the program recorded instead of leaving the test.
class ProgramFixture : public ::testing::Test {
public:
    /// A new run of the program as the program's start-up wires it (the windows
    /// of the last one go, then its line): what SetUp does, for a test that
    /// starts the program again (a child process, a user who opens it anew).
    static void startProgram();
    /// The serial line of the program run, the one the windows are handed.
    static SerialLine& line();
    /// The main window of the program run, made on first use.
    static MainWindow& moth();

protected:
    void SetUp() override;
    void TearDown() override;

    /// How often the program asked to end since SetUp.
    int endRequests() const;
};
