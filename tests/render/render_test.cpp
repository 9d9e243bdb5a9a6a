// The two views as Mesa draws them: each pass is drawn into the back buffer
// of a window opened exactly as oova opens it, and read back before any swap,
// so the overlapping windows do not hide each other's pixels.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <vector>

#include "app/views.h"
#include "design.h"
#include "draw/word.h"
#include "glyph_tables.h"
#include "scene/scene.h"
#include "private_display.h"

namespace {

// Colour steps a pixel may differ from the expected one.
constexpr int tolerance = 3;

struct Pixel {
    int r, g, b;
};

struct Image {
    int width, height;
    std::vector<unsigned char> rgb;

    // x from the left, y from the bottom, as OpenGL counts.
    Pixel at(int x, int y) const
    {
        const unsigned char *p = &rgb[3 * (std::size_t(y) * width + x)];
        return {p[0], p[1], p[2]};
    }
};

Image readBackBuffer(int width, int height)
{
    Image image{width, height, std::vector<unsigned char>(3 * std::size_t(width) * height)};
    readBackPixels(width, height, image.rgb.data());
    return image;
}

// What a pixel shows. Each letter's teapots keep their hue from the darkest,
// ambient-only edge up to where the specular highlight bleaches them; ambient
// and diffuse light alone leave every letter's weakest channel below 70.
enum Tone { Background, White, Highlight, Red, Magenta, Blue, Grey, Other };

// The tone each letter of the word shows, in layout order.
const Tone tones[] = {Red, Magenta, Blue, Grey};
static_assert(std::size(tones) == std::size(design::letters));

const GlyphTable &glyphTable(char letter)
{
    return *std::find_if(std::begin(glyphTables), std::end(glyphTables),
                         [letter](const GlyphTable &table) { return table.letter == letter; });
}

Colour colour(const float (&rgb)[3])
{
    return {rgb[0], rgb[1], rgb[2]};
}

// The edges of what both views show, in view units.
constexpr double viewLeft = design::ortho[0], viewRight = design::ortho[1];
constexpr double viewBottom = design::ortho[2], viewTop = design::ortho[3];

bool near(Pixel p, float r, float g, float b)
{
    return std::abs(p.r - r * 255) <= tolerance && std::abs(p.g - g * 255) <= tolerance &&
           std::abs(p.b - b * 255) <= tolerance;
}

float dot(Colour a, Colour b)
{
    return a.r * b.r + a.g * b.g + a.b * b.b;
}

Tone classify(Pixel p)
{
    if (near(p, design::clearColour[0], design::clearColour[1], design::clearColour[2]))
        return Background;
    const int weakest = std::min({p.r, p.g, p.b});
    if (weakest >= 230)
        return White;
    if (weakest >= 150)
        return Highlight;
    // Letter 2's ambient blue lifts b above g; letter 1 has none. Where red
    // saturates, the highlight's blue would blur the two.
    if (p.r < 250 && p.r >= p.g + 20 && p.r >= p.b + 5)
        return p.b > p.g + 8 ? Magenta : Red;
    if (p.b >= p.r + 40 && p.b >= p.g + 40)
        return Blue;
    // Grey, tinged pink by the teapots' specular colour as it brightens.
    if (std::abs(p.r - p.b) <= 4 && p.r >= p.g && p.r < p.g + 40 && p.r < 200)
        return Grey;
    return Other;
}

// Where the pixels of one tone lie inside a box of the image.
struct Footprint {
    long count = 0;
    double sumX = 0, sumY = 0, sumXX = 0, sumYY = 0;
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    Pixel darkest{255, 255, 255};

    // The mean of the pixels' centres.
    double centreX() const { return sumX / count; }
    double centreY() const { return sumY / count; }
    // How far the pixels spread about the centre: their standard deviation.
    double spreadX() const { return std::sqrt(sumXX / count - centreX() * centreX()); }
    double spreadY() const { return std::sqrt(sumYY / count - centreY() * centreY()); }
};

struct Box {
    int left, bottom, right, top; // right and top exclusive
};

Footprint footprint(const Image &image, Tone tone, Box box)
{
    Footprint f;
    for (int y = std::max(box.bottom, 0); y < std::min(box.top, image.height); ++y) {
        for (int x = std::max(box.left, 0); x < std::min(box.right, image.width); ++x) {
            const Pixel p = image.at(x, y);
            if (classify(p) != tone)
                continue;
            ++f.count;
            f.sumX += x + 0.5;
            f.sumY += y + 0.5;
            f.sumXX += (x + 0.5) * (x + 0.5);
            f.sumYY += (y + 0.5) * (y + 0.5);
            f.left = std::min(f.left, x);
            f.right = std::max(f.right, x);
            f.bottom = std::min(f.bottom, y);
            f.top = std::max(f.top, y);
            if (p.r + p.g + p.b < f.darkest.r + f.darkest.g + f.darkest.b)
                f.darkest = p;
        }
    }
    return f;
}

Footprint footprint(const Image &image, Tone tone)
{
    return footprint(image, tone, {0, 0, image.width, image.height});
}

// View units to pixels and back: the views show their orthographic volume
// across the whole window in both directions.
double pixelX(const Image &image, double x)
{
    return (x - viewLeft) / (viewRight - viewLeft) * image.width;
}

double pixelY(const Image &image, double y)
{
    return (y - viewBottom) / (viewTop - viewBottom) * image.height;
}

double viewX(const Image &image, double x)
{
    return viewLeft + x / image.width * (viewRight - viewLeft);
}

double viewY(const Image &image, double y)
{
    return viewBottom + y / image.height * (viewTop - viewBottom);
}

// The smallest box that holds every pixel of box not showing the background.
Box drawnBounds(const Image &image, Box box)
{
    Box drawn{box.right, box.top, box.left, box.bottom};
    for (int y = box.bottom; y < box.top; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            if (classify(image.at(x, y)) == Background)
                continue;
            drawn = {std::min(drawn.left, x), std::min(drawn.bottom, y),
                     std::max(drawn.right, x + 1), std::max(drawn.top, y + 1)};
        }
    }
    return drawn;
}

// Pixels of two images of one size that differ by more than the tolerance.
long changedPixels(const Image &a, const Image &b)
{
    long changed = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const Pixel p = a.at(x, y), q = b.at(x, y);
            changed +=
                std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > tolerance;
        }
    }
    return changed;
}

// The box of view units [x0, x1] x [y0, y1], in pixels.
Box viewBox(const Image &image, double x0, double y0, double x1, double y1)
{
    return {int(pixelX(image, x0)), int(pixelY(image, y0)), int(pixelX(image, x1)),
            int(pixelY(image, y1))};
}

// The same tone takes the same place, spread and share of two images of
// different sizes: a drawing that follows the window's shape. Places within
// a pixel of the coarser image, spread within 2 %, share within 10 %.
void expectSameShare(const Footprint &a, const Image &ia, const Footprint &b, const Image &ib)
{
    ASSERT_GT(a.count, 0);
    ASSERT_GT(b.count, 0);
    const double width = std::min(ia.width, ib.width), height = std::min(ia.height, ib.height);
    EXPECT_NEAR(b.centreX() / ib.width, a.centreX() / ia.width, 1.0 / width);
    EXPECT_NEAR(b.centreY() / ib.height, a.centreY() / ia.height, 1.0 / height);
    const double spreadX = a.spreadX() / ia.width, spreadY = a.spreadY() / ia.height;
    EXPECT_NEAR(b.spreadX() / ib.width, spreadX, 0.02 * spreadX);
    EXPECT_NEAR(b.spreadY() / ib.height, spreadY, 0.02 * spreadY);
    const double share = double(a.count) / (double(ia.width) * ia.height);
    EXPECT_NEAR(double(b.count) / (double(ib.width) * ib.height), share, 0.1 * share);
}

int mainWindow = 0, zoomWindow = 0;

// The toolkit may be initialised only once per process, so the first test
// opens both windows and the rest reuse them.
bool openWindows()
{
    if (!mainWindow) {
        const PrivateWindows windows = openPrivateWindows("render_tests");
        mainWindow = windows.main;
        zoomWindow = windows.zoom;
    }
    return mainWindow != 0;
}

// Makes window current at width x height, resizing it first if it has
// another size, and sets the viewport as the toolkit's reshape call would.
void showWindow(int window, int width, int height)
{
    glutSetWindow(window);
    if (glutGet(GLUT_WINDOW_WIDTH) != width || glutGet(GLUT_WINDOW_HEIGHT) != height) {
        // Handling the toolkit's events runs the windows' display callbacks,
        // which advance the animation: the test's scene is put back after.
        const SceneState state = scene;
        glutReshapeWindow(width, height);
        for (int i = 0; i < 200; ++i) {
            glutMainLoopEvent();
            glutSetWindow(window);
            if (glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        scene = state;
        ASSERT_EQ(glutGet(GLUT_WINDOW_WIDTH), width);
        ASSERT_EQ(glutGet(GLUT_WINDOW_HEIGHT), height);
        // Mesa's software renderer reads a window's size again only after a
        // swap, as every frame of the program ends in one; without it the
        // next pass could draw into a back buffer of the old size.
        glutSwapBuffers();
    }
    reshape(width, height);
}

class Render : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openWindows()) << "no private X server: OOVA_XSERVER_STATE names none";
        scene = SceneState{};
    }

    // The word upright, unturned and unspun, as the layout table places it.
    static void standStill()
    {
        scene.wordFrozen = 1;
        scene.wordAngle = 0.0f;
        scene.teaAngle = 0.0f;
    }

    static Image mainPass(int width = design::mainWindow.width,
                          int height = design::mainWindow.height)
    {
        showWindow(mainWindow, width, height);
        drawMainView();
        return readBackBuffer(width, height);
    }

    static Image zoomPass(int width = design::zoomWindow.width,
                          int height = design::zoomWindow.height)
    {
        showWindow(zoomWindow, width, height);
        drawZoomView();
        return readBackBuffer(width, height);
    }
};

using MainView = Render;
using Hud = Render;
using ZoomView = Render;

// Rows of the main view that hold the word, above the status lines.
Box wordRows(const Image &image)
{
    return viewBox(image, viewLeft, -150, viewRight, viewTop);
}

TEST_F(MainView, BackgroundIsTheClearColourAwayFromTheWord)
{
    standStill();
    const Image image = mainPass();
    // Above and below the word, and left and right of it; the status lines
    // sit lower still.
    const Box empty[] = {
        viewBox(image, viewLeft,   70, viewRight, viewTop),
        viewBox(image, viewLeft, -170, viewRight,     -70),
        viewBox(image, viewLeft,  -70,      -175,      70),
        viewBox(image,      150,  -70, viewRight,      70),
    };
    for (const Box &box : empty) {
        SCOPED_TRACE(::testing::Message() << "pixels " << box.left << ".." << box.right << " x "
                                          << box.bottom << ".." << box.top);
        const long pixels = long(box.right - box.left) * (box.top - box.bottom);
        EXPECT_EQ(footprint(image, Background, box).count, pixels);
    }
}

// Every teapot shows its letter's colour where the layout puts it, and no
// other letter's colour is mixed in.
TEST_F(MainView, EachTeapotShowsItsLettersColourWhereItStands)
{
    standStill();
    const Image image = mainPass();
    for (std::size_t l = 0; l < std::size(design::letters); ++l) {
        const design::Letter &letter = design::letters[l];
        const GlyphTable &glyph = glyphTable(letter.glyph);
        for (const GlyphOffset *at = glyph.begin; at != glyph.end; ++at) {
            const float x = letter.origin[0] + at->dx, y = letter.origin[1] + at->dy;
            SCOPED_TRACE(::testing::Message()
                         << "letter " << l + 1 << " teapot at " << x << ", " << y);
            // The middle of the teapot's body: 16 x 8 units.
            const Box body = viewBox(image, x - 8, y - 4, x + 8, y + 4);
            const long pixels = long(body.right - body.left) * (body.top - body.bottom);
            for (std::size_t other = 0; other < std::size(tones); ++other) {
                const long count = footprint(image, tones[other], body).count;
                if (other == l)
                    EXPECT_GE(count, pixels / 2);
                else
                    EXPECT_EQ(count, 0) << "colour of letter " << other + 1;
            }
        }
    }
}

// Light 0 and the materials. Every lit colour is the global ambient light
// (OpenGL's 0.2) times the letter's ambient colour, plus light 0's diffuse
// times the letter's diffuse colour, plus the teapots' specular colour, the
// last two each scaled by how the surface faces the light. So where the
// light grazes a teapot only the ambient part is left, away from the
// highlights every pixel lies in the plane of that sum, and the highlights
// bleach towards white.
TEST_F(MainView, TeapotsAreLitByLightZeroInTheirLettersMaterial)
{
    standStill();
    const Image image = mainPass();
    const Colour specular = {design::specular[0], design::specular[1], design::specular[2]};
    for (std::size_t l = 0; l < std::size(design::letters); ++l) {
        SCOPED_TRACE(::testing::Message() << "letter " << l + 1);
        const design::Letter &look = design::letters[l];
        const float x = look.origin[0], y = look.origin[1];
        const Box letter = viewBox(image, x - 5, y - 105, x + 55, y + 5);
        const Colour a = colour(look.ambient), d = colour(look.diffuse);
        const Footprint f = footprint(image, tones[l], letter);
        EXPECT_TRUE(near(f.darkest, 0.2f * a.r, 0.2f * a.g, 0.2f * a.b))
            << "darkest " << f.darkest.r << " " << f.darkest.g << " " << f.darkest.b;

        // Distance from the plane along its normal, diffuse x specular. Near
        // a highlight the colours blend with saturated ones, so only pixels
        // that stay well below saturation count.
        Colour normal = {d.g * specular.b - d.b * specular.g, d.b * specular.r - d.r * specular.b,
                         d.r * specular.g - d.g * specular.r};
        const float length = std::sqrt(dot(normal, normal));
        normal = {normal.r / length, normal.g / length, normal.b / length};
        long inPlane = 0, offPlane = 0;
        for (int y = letter.bottom; y < letter.top; ++y) {
            for (int x = letter.left; x < letter.right; ++x) {
                const Pixel p = image.at(x, y);
                if (classify(p) != tones[l] || std::max({p.r, p.g, p.b}) >= 120)
                    continue;
                const Colour lit = {p.r / 255.0f - 0.2f * a.r, p.g / 255.0f - 0.2f * a.g,
                                    p.b / 255.0f - 0.2f * a.b};
                ++(std::fabs(dot(lit, normal)) * 255 <= tolerance ? inPlane : offPlane);
            }
        }
        EXPECT_GE(inPlane, 1000);
        EXPECT_EQ(offPlane, 0);

        const long highlights =
            footprint(image, White, letter).count + footprint(image, Highlight, letter).count;
        EXPECT_GE(highlights, 300);
    }
}

// Every teapot is freeglut's of the designed size: the point of the V, whose
// teapot stands apart from the rest, covers the pixels of a lone teapot of
// that size drawn in its place.
TEST_F(MainView, TeapotsAreOfTheDesignedSize)
{
    standStill();
    const Image image = mainPass();
    const design::Letter &v =
        *std::find_if(std::begin(design::letters), std::end(design::letters),
                      [](const design::Letter &letter) { return letter.glyph == 'V'; });
    const GlyphOffset point = *std::min_element(
        std::begin(glyphV), std::end(glyphV),
        [](const GlyphOffset &a, const GlyphOffset &b) { return a.dy < b.dy; });
    const float x = v.origin[0] + point.dx, y = v.origin[1] + point.dy;

    // Placed without the camera, as the main view places the word.
    setProjectionAndCamera();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(x, y, 0.0f);
    glutSolidTeapot(design::teapotSize);
    const Image lone = readBackBuffer(design::mainWindow.width, design::mainWindow.height);

    // Up to halfway to the teapots above it, and wide enough for the spout
    // and the handle.
    const Box around = viewBox(image, x - 20, y - 12.5, x + 20, y + 12.5);
    const Box expected = drawnBounds(lone, around);
    // The box holds the whole of the lone teapot.
    EXPECT_GT(expected.left, around.left);
    EXPECT_GT(expected.bottom, around.bottom);
    EXPECT_LT(expected.right, around.right);
    EXPECT_LT(expected.top, around.top);
    const Box drawn = drawnBounds(image, around);
    EXPECT_NEAR(drawn.left, expected.left, 1);
    EXPECT_NEAR(drawn.bottom, expected.bottom, 1);
    EXPECT_NEAR(drawn.right, expected.right, 1);
    EXPECT_NEAR(drawn.top, expected.top, 1);
}

TEST_F(MainView, LeavesTheOrthographicVolumeAndTheCameraCurrent)
{
    mainPass();
    double projection[16], camera[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, camera);
    // The matrices that GL and GLU make of the designed volume and camera,
    // each made on the stack above the program's and taken off again.
    double expected[16];
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(design::ortho[0], design::ortho[1], design::ortho[2], design::ortho[3],
            design::ortho[4], design::ortho[5]);
    glGetDoublev(GL_PROJECTION_MATRIX, expected);
    glPopMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projection[i], expected[i], 1e-6) << "projection element " << i;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(design::eye[0], design::eye[1], design::eye[2], design::centre[0],
              design::centre[1], design::centre[2], design::up[0], design::up[1], design::up[2]);
    glGetDoublev(GL_MODELVIEW_MATRIX, expected);
    glPopMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(camera[i], expected[i], 1e-5) << "modelview element " << i;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The projection is fixed, so a window of another shape stretches the
// picture: every letter keeps its place and size as a fraction of the window.
TEST_F(MainView, WideWindowStretchesTheWordToFillIt)
{
    standStill();
    const Image normal = mainPass();
    standStill();
    const Image wide = mainPass(1600, 400);
    for (std::size_t l = 0; l < std::size(tones); ++l) {
        SCOPED_TRACE(::testing::Message() << "letter " << l + 1);
        expectSameShare(footprint(normal, tones[l], wordRows(normal)), normal,
                        footprint(wide, tones[l], wordRows(wide)), wide);
    }
}

// The two status lines: near-white strokes from 5 units in from the left
// edge, and nothing but background between them.
TEST_F(Hud, BottomLeftBandHoldsWhiteTextOnBackground)
{
    const Image image = mainPass();
    const Box band = viewBox(image, viewLeft, viewBottom, 140, -175);
    const long pixels = long(band.right - band.left) * (band.top - band.bottom);
    const Footprint text = footprint(image, White, band);
    EXPECT_EQ(text.count + footprint(image, Background, band).count, pixels);
    const Box upper = viewBox(image, viewLeft, -186, 140, -175);
    const Box lower = viewBox(image, viewLeft, viewBottom, 140, -189);
    EXPECT_GE(footprint(image, White, upper).count, 400);
    EXPECT_GE(footprint(image, White, lower).count, 400);
    // The lower line starts at its placement; the tails of its y and p reach
    // about 1.5 units below it.
    EXPECT_NEAR(text.left, pixelX(image, design::hudPlacements[1][0]), 3);
    EXPECT_NEAR(text.bottom, pixelY(image, design::hudPlacements[1][1] - 1.5), 3);
    // Between the band and the word nothing is white.
    EXPECT_EQ(footprint(image, White, viewBox(image, viewLeft, -175, viewRight, -70)).count, 0);
}

// The main view's whole-word turn about the spin axis is at angle 0 in both,
// so with a zoom of 1 each letter takes the same share of either window.
TEST_F(ZoomView, ZoomOneShowsTheWordAsTheMainViewDoes)
{
    standStill();
    const Image main = mainPass();
    standStill();
    const Image zoom = zoomPass();
    for (std::size_t l = 0; l < std::size(tones); ++l) {
        SCOPED_TRACE(::testing::Message() << "letter " << l + 1);
        expectSameShare(footprint(main, tones[l], wordRows(main)), main,
                        footprint(zoom, tones[l]), zoom);
    }
    // Nothing follows the word: no status lines here.
    const Box band = viewBox(zoom, viewLeft, viewBottom, viewRight, -175);
    EXPECT_EQ(footprint(zoom, White, band).count, 0);
}

// Scale first, then move: the word's offset is magnified with it, and the
// whole picture scales about the scene origin in the middle of the window.
TEST_F(ZoomView, MagnifiesTheMovedWordAboutTheSceneOrigin)
{
    standStill();
    const Image reference = zoomPass();
    const struct {
        float zoom, x, y;
    } cases[] = {
        { 0.5f,  40.0f, -20.0f},
        {-1.0f,   0.0f,   0.0f}, // half a turn: the letters trade places
        {-0.5f, -40.0f,  20.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " at " << c.x << ", " << c.y);
        scene.zoom = c.zoom;
        scene.Xpos = c.x;
        scene.Ypos = c.y;
        const Image image = zoomPass();
        for (std::size_t l = 0; l < std::size(tones); ++l) {
            SCOPED_TRACE(::testing::Message() << "letter " << l + 1);
            const Footprint r = footprint(reference, tones[l]);
            const Footprint z = footprint(image, tones[l]);
            ASSERT_GT(z.count, 0);
            const double x = c.zoom * (viewX(reference, r.centreX()) + c.x);
            const double y = c.zoom * (viewY(reference, r.centreY()) + c.y);
            EXPECT_NEAR(z.centreX(), pixelX(image, x), 2.0);
            EXPECT_NEAR(z.centreY(), pixelY(image, y), 2.0);
            const double area = c.zoom * c.zoom * r.count;
            EXPECT_NEAR(z.count, area, 0.2 * area);
        }
    }
}

TEST_F(ZoomView, ZoomZeroShowsOnlyTheBackground)
{
    scene.zoom = 0.0f;
    const Image image = zoomPass();
    EXPECT_EQ(footprint(image, Background).count, long(image.width) * image.height);
}

// Only the main view advances the animation: without it the zoom view
// shows the same picture frame after frame.
TEST_F(ZoomView, StandsStillWhileTheMainViewDoesNotDraw)
{
    const Image first = zoomPass();
    const Image second = zoomPass();
    EXPECT_EQ(scene.wordAngle, 0.0f);
    EXPECT_EQ(scene.teaAngle, 0.0f);
    EXPECT_EQ(changedPixels(first, second), 0);
}

// With the word frozen, a quarter turn of spin from the main view moves no
// letter, while the teapots inside each letter turn.
TEST_F(ZoomView, FrozenWordChangesOnlyByTheTeapotsSpin)
{
    scene.wordFrozen = 1;
    scene.wordAngle = 30.0f;
    const Image before = zoomPass();
    showWindow(mainWindow, design::mainWindow.width, design::mainWindow.height);
    for (int frame = 0; frame < 45; ++frame)
        drawMainView();
    ASSERT_EQ(scene.teaAngle, 90.0f);
    ASSERT_EQ(scene.wordAngle, 30.0f);
    const Image after = zoomPass();

    const long wordPixels =
        long(before.width) * before.height - footprint(before, Background).count;
    EXPECT_GE(changedPixels(before, after), wordPixels / 10);
    for (std::size_t l = 0; l < std::size(tones); ++l) {
        SCOPED_TRACE(::testing::Message() << "letter " << l + 1);
        const Footprint a = footprint(before, tones[l]);
        const Footprint b = footprint(after, tones[l]);
        ASSERT_GT(b.count, 0);
        EXPECT_NEAR(b.centreX(), a.centreX(), 2.0);
        EXPECT_NEAR(b.centreY(), a.centreY(), 2.0);
    }
}

} // namespace
