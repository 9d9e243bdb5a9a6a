// What oova makes of its command line before freeglut reads it: its own
// --help and --version, a display named or not, and freeglut's errors and
// warnings in oova's name.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>

// What the command line asks of oova itself; everything else is freeglut's.
enum class Request { run, help, version };

// The first of --help, -h and --version, read as freeglut reads the line:
// the argument after -display or -geometry is that option's value, never an
// option. Leaves the line as it is, for freeglut.
Request ownRequest(int argc, const char *const *argv);

// The usage: what oova is, the freeglut options that matter to it, its keys
// and buttons, and how it ends.
void printHelp(std::FILE *out);

// "oova VERSION", the project's version.
void printVersion(std::FILE *out);

// Prints the usage or the version to out, as request asks, and returns the
// exit status: 0, or 1 when it could not all be written, having said why
// on stderr as GNU's commands do ("oova: write error: " and the reason).
int answer(Request request, std::FILE *out);

// Before glutInit, where freeglut opens an X display: ends oova with status
// 1, saying why in oova's name, when the command line's -display (the last,
// read as freeglut reads the line) names none and display, DISPLAY's value
// or null, names none either. Like Xlib, it takes an empty name for none.
// A -display with no value is left to freeglut, which refuses it.
void requireDisplay(int argc, const char *const *argv, const char *display);

// Before glutInit: freeglut's warnings become one line each on stderr,
// "oova: " and the message; so do its errors, after which oova ends with
// status 1, since freeglut cannot go on after one.
void reportInOovasName();
