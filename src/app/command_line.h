// What oova makes of its command line before freeglut reads it: its own
// --help and --version, and freeglut's errors and warnings in oova's name.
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

// Before glutInit: freeglut's warnings become one line each on stderr,
// "oova: " and the message; so do its errors, after which oova ends with
// status 1, since freeglut cannot go on after one.
void reportInOovasName();
