// oova's own options, --help and --version, read before freeglut takes the
// command line; the usage they print; whether a display is named at all; and
// freeglut's messages in oova's name.
// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

// One line of a two-column list in the usage. A row with no name goes on
// with the row before it.
struct UsageRow {
    const char *name;
    const char *text;
};

// freeglut's options that mean something to oova, and oova's own.
static const UsageRow optionRows[] = {
    {"-display DISPLAY",  "open the windows on this X display instead of $DISPLAY"},
    {"-geometry WxH+X+Y", "accepted, and changes nothing: oova sizes and places its"},
    {"",                  "windows itself"},
    {"-iconic",           "start both windows iconified"},
    {"-sync",             "make X calls synchronous, to find the call behind an X error"},
    {"-gldebug",          "report OpenGL errors as freeglut handles events"},
    {"-direct",           "insist on direct rendering"},
    {"-indirect",         "render through the X server, which must allow indirect GLX:"},
    {"",                  "today's servers turn it off unless started with +iglx"},
    {"-h, --help",        "print this help and exit"},
    {"--version",         "print oova's version and exit"},
};

// The keys and buttons, in either window.
static const UsageRow keyRows[] = {
    {"a / d",        "move the word one unit left / right, and set it turning again"},
    {"w / s",        "move the word one unit up / down, and set it turning again"},
    {"q",            "freeze the word's rotation, or set it turning again"},
    {"x / c / z",    "step the spin axis's x / y / z by 0.1 (above 1.0 wraps to -1.0)"},
    {"v / b / n",    "step the word axis's x / y / z by 0.1 (above 1.0 wraps to 0.0)"},
    {"f / r",        "zoom the zoom window in / out by 0.1"},
    {"left button",  "zoom in by 1 and freeze the word"},
    {"right button", "zoom out by 1 and freeze the word"},
    {"Escape",       "quit, with exit status 1"},
};

// freeglut's options that take the next argument as their value.
static const char *const valueOptions[] = {"-display", "-geometry"};

// The status oova ends with when freeglut cannot go on, or has no display
// to open, and when its usage or version could not be written out.
constexpr int failureStatus = 1;
constexpr int writeFailedStatus = 1;

static bool is(const char *arg, const char *option)
{
    return std::strcmp(arg, option) == 0;
}

static bool takesValue(const char *arg)
{
    for (const char *option : valueOptions)
        if (is(arg, option))
            return true;
    return false;
}

Request ownRequest(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        if (takesValue(argv[i]))
            ++i;
        else if (is(argv[i], "--help") || is(argv[i], "-h"))
            return Request::help;
        else if (is(argv[i], "--version"))
            return Request::version;
    }
    return Request::run;
}

// The rows in two columns, the second a blank past the longest name.
template <std::size_t N>
static void printRows(std::FILE *out, const UsageRow (&rows)[N])
{
    std::size_t width = 0;
    for (const UsageRow &row : rows)
        width = std::max(width, std::strlen(row.name));
    for (const UsageRow &row : rows)
        std::fprintf(out, "  %-*s  %s\n", int(width), row.name, row.text);
}

void printHelp(std::FILE *out)
{
    std::fputs("oova: the word OOVA in spinning, lit teapots, in a main window with a status\n"
               "overlay and a zoom window that magnifies its middle.\n"
               "\n"
               "Usage: oova [freeglut options]\n"
               "\n"
               "The command line is freeglut's; arguments it does not know are ignored.\n"
               "Those that matter to oova:\n",
               out);
    printRows(out, optionRows);
    std::fputs("\nKeys and mouse buttons, in either window:\n", out);
    printRows(out, keyRows);
    std::fputs("Closing a window quits with exit status 0.\n", out);
}

void printVersion(std::FILE *out)
{
    std::fputs("oova " OOVA_VERSION "\n", out);
}

int answer(Request request, std::FILE *out)
{
    errno = 0;
    (request == Request::help ? printHelp : printVersion)(out);
    if (std::fflush(out) == 0 && !std::ferror(out))
        return 0;
    if (errno != 0)
        std::fprintf(stderr, "oova: write error: %s\n", std::strerror(errno));
    else
        std::fputs("oova: write error\n", stderr);
    return writeFailedStatus;
}

// The value of the last -display, as freeglut reads the line: "" where
// there is none, null where it has no value.
static const char *displayOption(int argc, const char *const *argv)
{
    const char *value = "";
    for (int i = 1; i < argc; ++i) {
        if (!takesValue(argv[i]))
            continue;
        if (is(argv[i], "-display"))
            value = i + 1 < argc ? argv[i + 1] : nullptr;
        ++i;
    }
    return value;
}

void requireDisplay(int argc, const char *const *argv, const char *display)
{
    const char *option = displayOption(argc, argv);
    if (!option || *option || (display && *display))
        return;
    std::fputs("oova: no X display is set (DISPLAY is empty, and no -display names one)\n",
               stderr);
    std::exit(failureStatus);
}

// freeglut's message on one line after oova's name, without the spaces and
// line ends that some of its messages carry.
static void say(const char *format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    const char *start = line;
    while (std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    std::size_t length = std::strlen(start);
    while (length > 0 && std::isspace(static_cast<unsigned char>(start[length - 1])))
        --length;
    std::fprintf(stderr, "oova: %.*s\n", static_cast<int>(length), start);
}

// freeglut goes on after its error handler returns, into a crash.
static void sayAndEnd(const char *format, va_list args)
{
    say(format, args);
    std::exit(failureStatus);
}

void reportInOovasName()
{
    glutInitWarningFunc(say);
    glutInitErrorFunc(sayAndEnd);
}
