// oova_shot: draws both windows of oova once at a fixed, legible moment of the
// animation and writes each picture, and a square one for each icon size, as
// PPM. make shot runs it on a private X server and turns them into PNG.
// SPDX-License-Identifier: MIT
#include <GL/glut.h>

#include <cstdio>

#include "app/views.h"
#include "draw/word.h"
#include "scene/scene.h"
#include "private_display.h"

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

// The icons are drawn in the zoom window, in a square of its height, and
// scaled down to their size. Down to 64 pixels the icon is the word: upright,
// moved to the middle (its letters run from x = -155 to 125) and magnified
// until it fills the square from side to side. Below that the word's teapots
// blur into dots: 48 pixels show its first letter alone, and 32 and less one
// teapot of that letter, each filling the square.
constexpr int iconSide = zoomHeight;
enum IconScene { wholeWord, firstLetter, oneTeapot };
struct Icon {
    int size;
    IconScene scene;
};
static const Icon icons[] = {
    // size  scene
    {  16, oneTeapot},
    {  24, oneTeapot},
    {  32, oneTeapot},
    {  48, firstLetter},
    {  64, wholeWord},
    { 128, wholeWord},
    { 256, wholeWord},
};

// How much the first letter, and one teapot of it, are magnified to fill the
// square.
constexpr float letterZoom = 3.2f, teapotZoom = 15.0f;

static SceneState wordIconState()
{
    SceneState s = shotState();
    s.wordAngle = 0.0f;
    s.Xpos = 15.0f;
    s.zoom = 1.3f;
    return s;
}

// Starts a picture of the first letter's teapots alone, magnified about the
// middle of the square.
static const Letter &startFirstLetter(float zoom)
{
    setProjectionAndCamera();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glScalef(zoom, zoom, zoom);
    return word[0];
}

static void drawIcon(IconScene iconScene)
{
    scene = wordIconState();
    glViewport(0, 0, iconSide, iconSide);
    const float spin = scene.teaAngle;
    switch (iconScene) {
    case wholeWord:
        drawZoomView();
        break;
    case firstLetter: {
        // The glyph's teapots stand from (0, 0) to (50, -100) of its origin.
        const Letter &l = startFirstLetter(letterZoom);
        l.glyph(-25.0f, 50.0f, l.ambient.r, l.ambient.g, l.ambient.b, l.diffuse.r, l.diffuse.g,
                l.diffuse.b, spin);
        break;
    }
    case oneTeapot: {
        // The spout reaches further from the body than the handle does.
        const Letter &l = startFirstLetter(teapotZoom);
        glTranslatef(-0.7f, 0.0f, 0.0f);
        drawTeapot(l.ambient.r, l.ambient.g, l.ambient.b, l.diffuse.r, l.diffuse.g, l.diffuse.b,
                   spin);
        break;
    }
    }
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
    const PrivateWindows windows = openPrivateWindows(argv[0]);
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

    for (const Icon &icon : icons) {
        char file[32];
        std::snprintf(file, sizeof file, "oova-icon-%d.ppm", icon.size);
        drawIcon(icon.scene);
        written &= writePicture(argv[1], file, iconSide, iconSide);
    }
    return written ? 0 : 1;
}
