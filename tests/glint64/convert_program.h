// glint64-convert as the tests run it: the program with standard output and
// standard error captured, and a fixture with a scratch folder for its files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

inline testsupport::RunResult RunConvert(const std::vector<std::string>& args) {
    return testsupport::run_program(GLINT64_CONVERT, args, {}, true);
}

class ConvertProgramTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return scratch.file(name); }
    testsupport::ScratchDir scratch;
};
