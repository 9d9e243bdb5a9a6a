// Built into every GoogleTest binary that opens windows: under
// AddressSanitizer, looks for leaks while the toolkit still holds the display.
// SPDX-License-Identifier: MIT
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
