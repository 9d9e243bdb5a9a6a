// oova's reading of its command line before freeglut's: which arguments ask
// for the usage or the version, read as freeglut reads the line, and whether
// any display is named; and freeglut's own messages as they reach the user.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "design.h"

namespace {

struct Case {
    std::initializer_list<const char *> args;
    Request request;
};

const Case cases[] = {
    {{},                                 Request::run},
    {{"--help"},                         Request::help},
    {{"-h"},                             Request::help},
    {{"--version"},                      Request::version},
    {{"-iconic", "-sync", "-h"},         Request::help},
    {{"-display", ":1", "--version"},    Request::version},
    {{"--version", "--help"},            Request::version},
    {{"--help", "--version"},            Request::help},
    {{"unknown", "--unknown", "-x"},     Request::run},
    // The value of -display or -geometry is never an option, even when it
    // looks like one; freeglut reads it the same way.
    {{"-display", "--help"},             Request::run},
    {{"-geometry", "-h", "-iconic"},     Request::run},
    {{"-display"},                       Request::run},
};

TEST(CommandLine, AsksForTheUsageOrVersionOnlyThroughItsOwnOptions)
{
    for (const Case &c : cases) {
        std::vector<const char *> argv{"oova"};
        argv.insert(argv.end(), c.args);
        std::string line;
        for (const char *arg : c.args)
            line += std::string(" ") + arg;
        EXPECT_EQ(ownRequest(int(argv.size()), argv.data()), c.request) << "oova" << line;
    }
}

// Whether a display is named, by the command line or by DISPLAY; freeglut,
// like Xlib, takes an empty name for none and the last -display for the one.
struct DisplayCase {
    std::initializer_list<const char *> args;
    const char *display;
    bool named;
};

const DisplayCase displayCases[] = {
    {{},                                       nullptr, false},
    {{},                                       "",      false},
    {{"-sync", "-iconic"},                     nullptr, false},
    {{"-display", ""},                         nullptr, false},
    {{"-display", ":1", "-display", ""},       "",      false},
    // The value of -geometry is never an option.
    {{"-geometry", "-display", ":1"},          nullptr, false},
    {{},                                       ":1",    true},
    {{"-display", ":1"},                       nullptr, true},
    {{"-display", ""},                         ":1",    true},
    {{"-display", "", "-display", ":1"},       "",      true},
    // freeglut itself refuses a -display with no name after it.
    {{"-display"},                             nullptr, true},
};

TEST(CommandLineDeathTest, NoDisplayNamedIsOneLineInOovasNameAndEndsOova)
{
    for (const DisplayCase &c : displayCases) {
        std::vector<const char *> argv{"oova"};
        argv.insert(argv.end(), c.args);
        std::string line = c.display ? std::string("DISPLAY='") + c.display + "' oova" : "oova";
        for (const char *arg : c.args)
            line += std::string(" '") + arg + "'";
        const int argc = int(argv.size());
        if (c.named) {
            testing::internal::CaptureStderr();
            requireDisplay(argc, argv.data(), c.display);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << line;
        } else {
            EXPECT_EXIT(requireDisplay(argc, argv.data(), c.display),
                        testing::ExitedWithCode(design::exitToolkitError),
                        "^oova: [^\n]*DISPLAY[^\n]*\n$")
                << line;
        }
    }
}

// Before glutInit, a display string freeglut does not know draws its warning.
TEST(CommandLine, FreeglutsWarningIsOneLineInOovasName)
{
    reportInOovasName();
    testing::internal::CaptureStderr();
    glutInitDisplayString("rgba unheardof");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("oova: ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_NE(said.find("unheardof"), std::string::npos) << said;
    EXPECT_EQ(said.find("freeglut"), std::string::npos) << said;
}

// freeglut goes on after its error handler returns; oova ends there instead.
// A -display without its name fails before any display is opened.
TEST(CommandLineDeathTest, FreeglutsErrorIsOneLineInOovasNameAndEndsOova)
{
    char name[] = "oova", option[] = "-display";
    char *argv[] = {name, option, nullptr};
    int argc = int(std::size(argv)) - 1;
    EXPECT_EXIT(
        {
            reportInOovasName();
            glutInit(&argc, argv);
        },
        testing::ExitedWithCode(design::exitToolkitError), "^oova: [^\n]*-display[^\n]*\n$");
}

}  // namespace
