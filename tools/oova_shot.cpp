// oova_shot: draws both windows of oova once at a fixed, legible moment of the
// animation and writes each picture, and a square one for the icon, as PPM.
// make shot runs it on a private X server and turns the pictures into PNG.
// SPDX-License-Identifier: MIT
#include <GL/glut.h>

#include <cstdio>

#include "app/views.h"
#include "scene/scene.h"
#include "test_display.h"

// The moment shown: the word frozen, turned a little, the teapots part way
// into their spin, and the zoom view magnified twice.
static SceneState shotState()
{
    SceneState s;
    s.teaAngle = 24.0f;
    s.wordAngle = 12.0f;
    s.wordFrozen = 1;
    s.zoom = 2.0f;
    return s;
}

// The icon is the zoom view's picture in a square: the word upright, moved
// to the middle (its letters run from x = -155 to 125) and magnified until
// it fills the square from side to side.
constexpr int iconSide = zoomHeight;
static SceneState iconState()
{
    SceneState s = shotState();
    s.wordAngle = 0.0f;
    s.Xpos = 15.0f;
    s.zoom = 1.3f;
    return s;
}

// Large enough for the largest window, three bytes a pixel.
static unsigned char pixels[mainWidth * mainHeight * 3];

// Reads the current window's back buffer, where the frame was just drawn and
// which no other window can cover, and writes it top row first.
static bool writePicture(const char *dir, const char *file, int width, int height)
{
    readBackPixels(width, height, pixels);

    char path[4096];
    std::snprintf(path, sizeof path, "%s/%s", dir, file);
    std::FILE *out = std::fopen(path, "wb");
    if (!out) {
        std::perror(path);
        return false;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (int row = height - 1; row >= 0; --row)
        std::fwrite(pixels + row * width * 3, 3, std::size_t(width), out);
    return std::fclose(out) == 0;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: oova_shot DIRECTORY\n");
        return 2;
    }
    const TestWindows windows = openTestWindows(argv[0]);
    if (!windows.main) {
        std::fprintf(stderr, "oova_shot: no private X server (set OOVA_XSERVER_STATE)\n");
        return 2;
    }
    const int mainWindow = windows.main, zoomWindow = windows.zoom;

    // Each picture starts from the same state: the main pass advances the
    // animation, and none of them may see another's step.
    bool written = true;
    glutSetWindow(mainWindow);
    scene = shotState();
    drawMainView();
    written &= writePicture(argv[1], "oova-main.ppm", mainWidth, mainHeight);

    glutSetWindow(zoomWindow);
    scene = shotState();
    drawZoomView();
    written &= writePicture(argv[1], "oova-zoom.ppm", zoomWidth, zoomHeight);

    scene = iconState();
    glViewport(0, 0, iconSide, iconSide);
    drawZoomView();
    written &= writePicture(argv[1], "oova-icon.ppm", iconSide, iconSide);
    return written ? 0 : 1;
}
