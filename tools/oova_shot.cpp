// oova_shot: draws both windows of oova once at a fixed, legible moment of the
// animation as PPM, and a square for each icon size as PAM with alpha; make
// shot runs it on a private X server and turns them into PNG.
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

// The icons are drawn in the main window, in a square that every icon size
// divides, so that make shot scales each down by whole pixels, averaging
// them; where nothing was drawn the icon is transparent. Each keeps at
// least a sixteenth of its side clear all round, as desktop icons do.
// All of them show the first O's teapot, turned to show its spout, handle
// and lid; from 128 pixels, where its teapots stand apart enough to read,
// the word stands below it. The 16 and 24 pixel icons are drawn by hand,
// pixel by pixel, and none is rendered for them: scaled down, a rendered
// teapot blurs into a blob.
constexpr int iconSide = 768;
static_assert(iconSide <= mainWidth && iconSide <= mainHeight);
struct Icon {
    int size;
    bool withWord;
};
static const Icon icons[] = {
    // size  withWord
    {  32, false},
    {  48, false},
    {  64, false},
    { 128, true},
    { 256, true},
};

// Where the teapot and the word stand in the view, and how much each is
// magnified: alone the teapot fills the square between the margins, over
// the word it fills the upper part of it. The word runs from x = -155 to
// 125 and y = 50 to -50 about its origin, its teapots reaching a little
// beyond.
struct IconLayout {
    float teapotX, teapotY, teapotZoom;
    float wordX, wordY, wordZoom;
};
//                                         teapot x, y, zoom         word x, y, zoom
static const IconLayout teapotAlone    = {-10.0f, 10.3f, 15.1f,  0.0f,    0.0f, 0.0f  };
static const IconLayout teapotOverWord = { -9.6f, 79.9f, 14.6f, 16.6f, -107.5f, 1.116f};
// The teapot's turn about the spin axis and its tilt towards the viewer,
// in degrees.
constexpr float iconSpin = 30.0f, iconTilt = 20.0f;

static void drawIcon(bool withWord)
{
    const IconLayout &at = withWord ? teapotOverWord : teapotAlone;
    scene = shotState();
    glViewport(0, 0, iconSide, iconSide);
    setProjectionAndCamera();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Letter &o = word[0];
    glPushMatrix();
    glTranslatef(at.teapotX, at.teapotY, 0.0f);
    glScalef(at.teapotZoom, at.teapotZoom, at.teapotZoom);
    glRotatef(iconTilt, 1.0f, 0.0f, 0.0f);
    drawTeapot(o.ambient.r, o.ambient.g, o.ambient.b, o.diffuse.r, o.diffuse.g, o.diffuse.b,
               iconSpin);
    glPopMatrix();

    if (withWord) {
        glPushMatrix();
        glTranslatef(at.wordX, at.wordY, 0.0f);
        glScalef(at.wordZoom, at.wordZoom, at.wordZoom);
        drawWord(0.0f);
        glPopMatrix();
    }
}

// Large enough for the largest window, three bytes a pixel, and for an
// icon's square, four bytes and a depth a pixel.
static unsigned char pixels[mainWidth * mainHeight * 3];
static GLfloat depths[iconSide * iconSide];
static unsigned char iconPixels[iconSide * iconSide * 4];

static std::FILE *create(const char *dir, const char *file)
{
    char path[4096];
    std::snprintf(path, sizeof path, "%s/%s", dir, file);
    std::FILE *out = std::fopen(path, "wb");
    if (!out)
        std::perror(path);
    return out;
}

// Reads the current window's back buffer, where the frame was just drawn and
// which no other window can cover, and writes it top row first as PPM.
static bool writePicture(const char *dir, const char *file, int width, int height)
{
    readBackPixels(width, height, pixels);
    std::FILE *out = create(dir, file);
    if (!out)
        return false;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (int row = height - 1; row >= 0; --row)
        std::fwrite(pixels + row * width * 3, 3, std::size_t(width), out);
    return std::fclose(out) == 0;
}

// The same for an icon's square, as PAM with alpha: opaque where the depth
// buffer shows something drawn, transparent black where it was only cleared.
static bool writeIconPicture(const char *dir, const char *file)
{
    readBackPixels(iconSide, iconSide, pixels);
    glReadPixels(0, 0, iconSide, iconSide, GL_DEPTH_COMPONENT, GL_FLOAT, depths);
    for (int i = 0; i < iconSide * iconSide; ++i) {
        const bool drawn = depths[i] < 1.0f;
        for (int c = 0; c < 3; ++c)
            iconPixels[4 * i + c] = drawn ? pixels[3 * i + c] : 0;
        iconPixels[4 * i + 3] = drawn ? 255 : 0;
    }
    std::FILE *out = create(dir, file);
    if (!out)
        return false;
    std::fprintf(out, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 iconSide, iconSide);
    for (int row = iconSide - 1; row >= 0; --row)
        std::fwrite(iconPixels + row * iconSide * 4, 4, std::size_t(iconSide), out);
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

    glutSetWindow(mainWindow);
    for (const Icon &icon : icons) {
        char file[32];
        std::snprintf(file, sizeof file, "oova-icon-%d.pam", icon.size);
        drawIcon(icon.withWord);
        written &= writeIconPicture(argv[1], file);
    }
    return written ? 0 : 1;
}
