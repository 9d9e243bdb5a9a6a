// Reads the private X server's display from the state file that the xserver
// fixture writes, so tests draw there and nowhere else.
// SPDX-License-Identifier: MIT
#include "test_display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool useTestDisplay()
{
    unsetenv("DISPLAY");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const char *path = std::getenv("OOVA_XSERVER_STATE");
    if (!path)
        return false;
    std::FILE *state = std::fopen(path, "r");
    if (!state)
        return false;
    char line[128];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, state)) {
        if (std::strncmp(line, "DISPLAY=", 8) == 0) {
            line[std::strcspn(line, "\n")] = '\0';
            found = setenv("DISPLAY", line + 8, 1) == 0;
        }
    }
    std::fclose(state);
    return found;
}
