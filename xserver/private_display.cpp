// Reads the private X server's display from the state file that start-xvfb
// writes, so the tests, the benchmark and the picture tool draw there and
// nowhere else; opens the program's windows there and reads their back buffers.
// SPDX-License-Identifier: MIT
#include "private_display.h"

#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/views.h"

bool usePrivateDisplay()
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

PrivateWindows openPrivateWindows(const char *name)
{
    if (!usePrivateDisplay())
        return {0, 0};
    // The toolkit may keep argv for the life of the process.
    static char *argv[2];
    argv[0] = const_cast<char *>(name);
    int argc = 1;
    glutInit(&argc, argv);
    const int main = createMainWindow();
    return {main, createZoomWindow()};
}

void readBackPixels(int width, int height, unsigned char *rgb)
{
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}
