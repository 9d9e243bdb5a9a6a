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
#include "stroke_font.h"
#include "scene/scene.h"
#include "scene_fields.h"
#include "private_display.h"
#include "rendered_image.h"

namespace {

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
        if (mainWindow)
            learnLitColours();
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
        scene = designedStart();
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

// The designed orthographic volume and camera, each in place of the current
// matrix of its stack.
void loadDesignedProjection()
{
    glLoadIdentity();
    glOrtho(design::ortho[0], design::ortho[1], design::ortho[2], design::ortho[3],
            design::ortho[4], design::ortho[5]);
}

void loadDesignedCamera()
{
    glLoadIdentity();
    gluLookAt(design::eye[0], design::eye[1], design::eye[2], design::centre[0],
              design::centre[1], design::centre[2], design::up[0], design::up[1], design::up[2]);
}

// A lone teapot of the designed size at (x, y), placed without the camera as
// the main view places the word, drawn in the main window at its designed
// size: what the installed toolkit draws for one.
Image loneTeapot(float x, float y)
{
    glMatrixMode(GL_PROJECTION);
    loadDesignedProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glTranslatef(x, y, 0.0f);
    glutSolidTeapot(design::teapotSize);
    return readBackBuffer(design::mainWindow.width, design::mainWindow.height);
}

// How far an unspun teapot reaches from its origin, in view units, across
// (spout to handle) and up and down: learned from the toolkit's teapot.
struct Reach {
    double across, up;
};

Reach teapotReach()
{
    static Reach reach{0, 0};
    if (reach.across == 0) {
        const Image image = loneTeapot(0.0f, 0.0f);
        const Box drawn = drawnBounds(image, {0, 0, image.width, image.height});
        reach = {std::max(-viewX(image, drawn.left), viewX(image, drawn.right)),
                 std::max(-viewY(image, drawn.bottom), viewY(image, drawn.top))};
    }
    return reach;
}

// Where the toolkit's strokes of a HUD line fall in an image of width x
// height: the line as the design shows it right after start, drawn character
// by character in feedback mode under the designed volume, camera, placement
// and scale.
Box hudLineBox(int line, int width, int height)
{
    std::vector<GLfloat> feedback(1 << 20);
    glFeedbackBuffer(GLsizei(feedback.size()), GL_2D, feedback.data());
    glRenderMode(GL_FEEDBACK);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    loadDesignedProjection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    loadDesignedCamera();
    glTranslatef(design::hudPlacements[line][0], design::hudPlacements[line][1],
                 design::hudPlacements[line][2]);
    glScalef(design::hudScale[0], design::hudScale[1], design::hudScale[2]);
    for (const char *c = design::hudStartLines[line]; *c; ++c)
        glutStrokeCharacter(strokeFont(design::fontName), *c);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const GLint values = glRenderMode(GL_RENDER);

    double left = 1e9, bottom = 1e9, right = -1e9, top = -1e9;
    const auto vertex = [&](GLint at) {
        left = std::min(left, double(feedback[at]));
        right = std::max(right, double(feedback[at]));
        bottom = std::min(bottom, double(feedback[at + 1]));
        top = std::max(top, double(feedback[at + 1]));
    };
    for (GLint at = 0; at < values;) {
        const GLint token = GLint(feedback[at++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            vertex(at);
            vertex(at + 2);
            at += 4;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN ||
                   token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            vertex(at);
            at += 2;
        } else if (token == GL_POLYGON_TOKEN) {
            const GLint count = GLint(feedback[at++]);
            for (GLint v = 0; v < count; ++v)
                vertex(at + 2 * v);
            at += 2 * count;
        } else {
            ++at; // a pass-through's value
        }
    }
    return {int(std::floor(left)), int(std::floor(bottom)), int(std::ceil(right)) + 1,
            int(std::ceil(top)) + 1};
}

// The box that holds both HUD lines' boxes, a pixel wider all round for the
// rasterised strokes.
Box bandAround(const Box &upper, const Box &lower)
{
    return {std::min(upper.left, lower.left) - 1, std::min(upper.bottom, lower.bottom) - 1,
            std::max(upper.right, lower.right) + 1, std::max(upper.top, lower.top) + 1};
}

Box hudBand(int width, int height)
{
    return bandAround(hudLineBox(0, width, height), hudLineBox(1, width, height));
}

// Rows of the main view that hold the word, above the status lines.
Box wordRows(const Image &image)
{
    return {0, hudBand(image.width, image.height).top, image.width, image.height};
}

TEST_F(MainView, BackgroundIsTheClearColourAwayFromTheWord)
{
    standStill();
    const Image image = mainPass();
    // Above and below the word, down to the status lines, and left and right
    // of it, a pixel beyond where its outer teapots reach.
    const Span word = wordSpan();
    const Reach reach = teapotReach();
    const double left = word.left - reach.across, right = word.right + reach.across;
    const double bottom = word.bottom - reach.up, top = word.top + reach.up;
    const Box around = viewBox(image, left, bottom, right, top);
    const int hudTop = hudBand(image.width, image.height).top;
    const Box empty[] = {
        {0,                around.top + 1, image.width,    image.height},
        {0,                hudTop,         image.width,    around.bottom - 1},
        {0,                hudTop,         around.left - 1, image.height},
        {around.right + 1, hudTop,         image.width,    image.height},
    };
    for (const Box &box : empty) {
        SCOPED_TRACE(::testing::Message() << "pixels " << box.left << ".." << box.right << " x "
                                          << box.bottom << ".." << box.top);
        EXPECT_EQ(footprint(image, Background, box).count, pixelsIn(box));
    }
}

// Every teapot shows its letter's colour where the design puts it, and no
// other letter's colour is mixed in; and a letter's colour shows nowhere
// beyond the reach of its designed teapots.
TEST_F(MainView, EachTeapotShowsItsLettersColourWhereItStands)
{
    standStill();
    const Image image = mainPass();
    const Reach reach = teapotReach();
    // A pixel's width and height in view units.
    const double px = (viewRight - viewLeft) / image.width,
                 py = (viewTop - viewBottom) / image.height;
    for (std::size_t l = 0; l < std::size(design::letters); ++l) {
        const std::vector<Place> places = teapotsOf(design::letters[l]);
        long astray = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (image.tone(x, y) != int(l))
                    continue;
                const double vx = viewX(image, x + 0.5), vy = viewY(image, y + 0.5);
                astray += std::none_of(places.begin(), places.end(), [&](const Place &p) {
                    return std::fabs(vx - p.x) <= reach.across + px &&
                           std::fabs(vy - p.y) <= reach.up + py;
                });
            }
        }
        EXPECT_EQ(astray, 0) << "pixels of letter " << l + 1
                             << "'s colour beyond the reach of its designed teapots";
        for (const Place &p : places) {
            SCOPED_TRACE(::testing::Message()
                         << "letter " << l + 1 << " teapot at " << p.x << ", " << p.y);
            // The middle of the teapot's body: half its reach either side,
            // a quarter up and down.
            const Box body = viewBox(image, p.x - reach.across / 2, p.y - reach.up / 4,
                                     p.x + reach.across / 2, p.y + reach.up / 4);
            for (std::size_t other = 0; other < std::size(design::letters); ++other) {
                const long count = footprint(image, int(other), body).count;
                if (other == l)
                    EXPECT_GE(count, pixelsIn(body) / 2);
                else
                    EXPECT_EQ(count, 0) << "colour of letter " << other + 1;
            }
        }
    }
}

// Light 0 and the materials. Where the light grazes a teapot only the
// ambient part is left; away from the highlights every pixel is one of its
// letter's lit colours; and the highlights bleach towards white.
TEST_F(MainView, TeapotsAreLitByLightZeroInTheirLettersMaterial)
{
    standStill();
    const Image image = mainPass();
    const Reach reach = teapotReach();
    for (std::size_t l = 0; l < std::size(design::letters); ++l) {
        SCOPED_TRACE(::testing::Message() << "letter " << l + 1);
        const Span span = spanOf(teapotsOf(design::letters[l]));
        const Box letter = viewBox(image, span.left - reach.across, span.bottom - reach.up,
                                   span.right + reach.across, span.top + reach.up);
        const Footprint f = footprint(image, int(l), letter);
        const Colour ambient = lit[l].ambient;
        EXPECT_NEAR(f.darkest.r, ambient.r, tolerance);
        EXPECT_NEAR(f.darkest.g, ambient.g, tolerance);
        EXPECT_NEAR(f.darkest.b, ambient.b, tolerance);

        // Near a highlight the shading blends with saturated colours, so
        // only pixels that stay well below saturation count.
        long inPlace = 0, offPlace = 0, highlights = 0;
        for (int y = letter.bottom; y < letter.top; ++y) {
            for (int x = letter.left; x < letter.right; ++x) {
                const int tone = image.tone(x, y);
                const Pixel p = image.at(x, y);
                highlights += tone == White || tone == Highlight;
                if (tone != int(l) || std::max({p.r, p.g, p.b}) >= 255 / 2)
                    continue;
                const double d = distance({double(p.r), double(p.g), double(p.b)}, lit[l]);
                ++(d <= tolerance ? inPlace : offPlace);
            }
        }
        EXPECT_GE(inPlace, 1000);
        EXPECT_EQ(offPlace, 0);
        EXPECT_GE(highlights, 300);
    }
}

// Every teapot is the toolkit's of the designed size: the point of the V,
// whose teapot stands apart from the rest, covers the pixels of a lone
// teapot of that size drawn in its place.
TEST_F(MainView, TeapotsAreOfTheDesignedSize)
{
    standStill();
    const Image image = mainPass();
    const design::Letter &v =
        *std::find_if(std::begin(design::letters), std::end(design::letters),
                      [](const design::Letter &letter) { return letter.glyph == 'V'; });
    const std::vector<Place> places = teapotsOf(v);
    const Place point = *std::min_element(places.begin(), places.end(),
                                          [](const Place &a, const Place &b) { return a.y < b.y; });
    double gap = 1e9;
    for (const Place &p : places)
        if (p.y > point.y)
            gap = std::min(gap, double(p.y - point.y));
    const Image lone = loneTeapot(point.x, point.y);

    // Up to halfway to the teapots above it, and twice as wide.
    const Box around = viewBox(image, point.x - gap, point.y - gap / 2, point.x + gap,
                               point.y + gap / 2);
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
    loadDesignedProjection();
    glGetDoublev(GL_PROJECTION_MATRIX, expected);
    glPopMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projection[i], expected[i], 1e-6) << "projection element " << i;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    loadDesignedCamera();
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
    const Image wide = mainPass(2 * design::mainWindow.width, design::mainWindow.height / 2);
    const Box normalRows = wordRows(normal), wideRows = wordRows(wide);
    for (std::size_t l = 0; l < std::size(design::letters); ++l) {
        SCOPED_TRACE(::testing::Message() << "letter " << l + 1);
        expectSameShare(footprint(normal, int(l), normalRows), normal,
                        footprint(wide, int(l), wideRows), wide);
    }
}

// The two status lines: white strokes where the toolkit draws the designed
// lines in the designed font, placement and scale, and nothing but
// background between them.
TEST_F(Hud, BottomLeftBandHoldsWhiteTextOnBackground)
{
    const Image image = mainPass();
    const Box lines[std::size(design::hudStartLines)] = {
        hudLineBox(0, image.width, image.height), hudLineBox(1, image.width, image.height)};
    const Box band = bandAround(lines[0], lines[1]);
    const Footprint text = footprint(image, White, band);
    EXPECT_EQ(text.count + footprint(image, Background, band).count, pixelsIn(band));
    for (int line = 0; line < int(std::size(lines)); ++line) {
        SCOPED_TRACE(::testing::Message() << "line " << line + 1);
        EXPECT_GE(footprint(image, White, lines[line]).count, 400);
    }
    // The strokes fill the band to its edges.
    EXPECT_NEAR(text.left, band.left + 1, 1);
    EXPECT_NEAR(text.bottom, band.bottom + 1, 1);
    EXPECT_NEAR(text.right, band.right - 2, 1);
    EXPECT_NEAR(text.top, band.top - 2, 1);
    // Between the band and the word nothing is white.
    const double wordBottom = wordSpan().bottom - teapotReach().up;
    const Box between = {0, band.top, image.width, int(pixelY(image, wordBottom))};
    EXPECT_EQ(footprint(image, White, between).count, 0);
}

// The main view's whole-word turn about the spin axis is at angle 0 in both,
// so with a zoom of 1 each letter takes the same share of either window.
TEST_F(ZoomView, ZoomOneShowsTheWordAsTheMainViewDoes)
{
    standStill();
    const Image main = mainPass();
    standStill();
    const Image zoom = zoomPass();
    const Box mainRows = wordRows(main);
    for (std::size_t l = 0; l < std::size(design::letters); ++l) {
        SCOPED_TRACE(::testing::Message() << "letter " << l + 1);
        expectSameShare(footprint(main, int(l), mainRows), main,
                        footprint(zoom, int(l)), zoom);
    }
    // Nothing follows the word: no status lines here.
    const Box band = hudBand(zoom.width, zoom.height);
    EXPECT_EQ(footprint(zoom, White, {0, band.bottom, zoom.width, band.top}).count, 0);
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
        for (std::size_t l = 0; l < std::size(design::letters); ++l) {
            SCOPED_TRACE(::testing::Message() << "letter " << l + 1);
            const Footprint r = footprint(reference, int(l));
            const Footprint z = footprint(image, int(l));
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
    const int frames = int(90.0f / design::spinPerFrame);
    for (int frame = 0; frame < frames; ++frame)
        drawMainView();
    ASSERT_EQ(scene.teaAngle, frames * design::spinPerFrame);
    ASSERT_EQ(scene.wordAngle, 30.0f);
    const Image after = zoomPass();

    const long wordPixels =
        long(before.width) * before.height - footprint(before, Background).count;
    EXPECT_GE(changedPixels(before, after), wordPixels / 10);
    for (std::size_t l = 0; l < std::size(design::letters); ++l) {
        SCOPED_TRACE(::testing::Message() << "letter " << l + 1);
        const Footprint a = footprint(before, int(l));
        const Footprint b = footprint(after, int(l));
        ASSERT_GT(b.count, 0);
        EXPECT_NEAR(b.centreX(), a.centreX(), 2.0);
        EXPECT_NEAR(b.centreY(), a.centreY(), 2.0);
    }
}

} // namespace
