// Reads the private X server's display from the state file that the xserver
// fixture writes, so tests draw there and nowhere else.
#include "test_display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

// Leaks are looked for once the tests are done, while the toolkit still holds
// the display: at exit freeglut closes it, Mesa unloads its driver with it, and
// everything the driver still held would show as leaked from an unknown
// module. The check at exit is then skipped.
namespace {
class LeakCheckBeforeToolkitExit : public ::testing::Environment {
    void TearDown() override { __lsan_do_leak_check(); }
};
const ::testing::Environment *const leakCheck =
    ::testing::AddGlobalTestEnvironment(new LeakCheckBeforeToolkitExit);
} // namespace
#endif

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
