// The real windows and display callbacks on the private X server while a
// storm of random keys and clicks hits the handlers: however far the scene is
// pushed, every frame leaves no GL error and the matrix stacks as it found
// them.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <random>

#include "app/views.h"
#include "input_storm.h"
#include "scene/scene.h"
#include "private_display.h"

namespace {

int mainWindow = 0, zoomWindow = 0;

class StormRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const PrivateWindows windows = openPrivateWindows("storm_render_tests");
        ASSERT_TRUE(windows.main) << "no private X server";
        mainWindow = windows.main;
        zoomWindow = windows.zoom;
    }
};

::testing::AssertionResult leftClean(int window)
{
    const GLenum error = glGetError();
    GLint modelview = 0, projection = 0, mode = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    if (error != GL_NO_ERROR || modelview != 1 || projection != 1 || mode != GL_MODELVIEW)
        return ::testing::AssertionFailure()
               << "window " << window << ": GL error 0x" << std::hex << error << std::dec
               << ", modelview depth " << modelview << ", projection depth " << projection
               << ", matrix mode 0x" << std::hex << mode;
    return ::testing::AssertionSuccess();
}

TEST_F(StormRender, EveryFrameOfBothViewsEndsCleanWhateverTheInput)
{
    const unsigned seed = 7;
    std::mt19937 random(seed);
    const int rounds = 25, inputsPerRound = 800;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < inputsPerRound; ++i)
            sendRandomInput(random);
        // The toolkit's events first; it skips the display of a window that
        // is hidden (the zoom window covers part of the main one), so each
        // view's display callback is then called here as well.
        glutMainLoopEvent();
        glutSetWindow(mainWindow);
        displayMain();
        ASSERT_TRUE(leftClean(mainWindow)) << "round " << round << ", seed " << seed;
        glutSetWindow(zoomWindow);
        displayZoom();
        ASSERT_TRUE(leftClean(zoomWindow)) << "round " << round << ", seed " << seed;
    }
}

} // namespace
