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

namespace {

// Colour steps a pixel may differ from the expected one.
constexpr int tolerance = 3;

struct Pixel {
    int r, g, b;
};

// What a pixel shows: the letter whose lit colours it lies nearest (0 to 3,
// in layout order), or one of these.
enum Tone : int {
    Background = 100, // the clear colour
    White,            // every channel saturated, as the HUD's strokes
    Highlight,        // more specular than a letter's own colour: bleached
    Other,
};

struct Image {
    int width, height;
    std::vector<unsigned char> rgb;
    std::vector<int> tones;

    // x from the left, y from the bottom, as OpenGL counts.
    Pixel at(int x, int y) const
    {
        const unsigned char *p = &rgb[3 * (std::size_t(y) * width + x)];
        return {p[0], p[1], p[2]};
    }
    int tone(int x, int y) const { return tones[std::size_t(y) * width + x]; }
};

struct Colour {
    double r, g, b;
};

Colour operator-(Colour a, Colour b)
{
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}

Colour operator+(Colour a, Colour b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

Colour operator*(double k, Colour a)
{
    return {k * a.r, k * a.g, k * a.b};
}

double dot(Colour a, Colour b)
{
    return a.r * b.r + a.g * b.g + a.b * b.b;
}

Colour times(const float *a, const float *b)
{
    return {double(a[0]) * b[0], double(a[1]) * b[1], double(a[2]) * b[2]};
}

// The colours a letter's teapots light to, in colour steps, below
// saturation: ambient + lambda * diffuse + mu * specular, for lambda and mu
// from 0 to 1, how the surface faces light 0 and its highlight. The ambient
// part is the letter's ambient colour times the global ambient light and
// light 0's ambient; diffuse and specular are the design's light and
// material times each other. What the design leaves to GL's defaults is
// learned from GL.
struct Lit {
    Colour ambient, diffuse, specular;
};

Lit litColours(const design::Letter &letter, const float *globalAmbient, const float *lightAmbient,
               const float *lightSpecular)
{
    const Colour a = times(letter.ambient, globalAmbient), b = times(letter.ambient, lightAmbient);
    return {255 * (a + b),
            255 * times(letter.diffuse, design::lightDiffuse),
            255 * times(design::specular, lightSpecular)};
}

std::vector<Lit> lit; // one per letter, once the windows are open

// How far a colour lies from a letter's lit colours, in colour steps: the
// least squares over the box of lambda and mu, its inside or an edge.
double distance(Colour p, const Lit &l, double *mu = nullptr)
{
    const Colour r = p - l.ambient, d = l.diffuse, s = l.specular;
    double best = 1e30, bestMu = 0;
    const auto take = [&](double lambda, double m) {
        lambda = std::clamp(lambda, 0.0, 1.0);
        m = std::clamp(m, 0.0, 1.0);
        const Colour q = r - lambda * d - m * s;
        if (dot(q, q) < best) {
            best = dot(q, q);
            bestMu = m;
        }
    };
    const double dd = dot(d, d), ss = dot(s, s), ds = dot(d, s), rd = dot(r, d), rs = dot(r, s);
    const double det = dd * ss - ds * ds;
    if (det > 1e-9)
        take((rd * ss - rs * ds) / det, (rs * dd - rd * ds) / det);
    for (const double edge : {0.0, 1.0}) {
        take(edge, ss > 0 ? (rs - edge * ds) / ss : 0);
        take(dd > 0 ? (rd - edge * ds) / dd : 0, edge);
    }
    if (mu)
        *mu = bestMu;
    return std::sqrt(best);
}

bool near(Pixel p, const float *rgb)
{
    return std::abs(p.r - rgb[0] * 255) <= tolerance && std::abs(p.g - rgb[1] * 255) <= tolerance &&
           std::abs(p.b - rgb[2] * 255) <= tolerance;
}

// Where the specular part of a lit colour is more than this share of the
// teapots' specular colour, the highlight bleaches the letter's hue towards
// white, and the pixel is the highlight's.
constexpr double highlightShare = 0.4;

// Farther than this from every letter's lit colours, a pixel is no letter's;
// and it is a letter's only if every other letter's lit colours lie farther
// by the margin. Where the toolkit's shading blends a saturated corner of a
// triangle with unsaturated ones, the blend leaves the lit colours by up to
// about 15 steps.
constexpr double farFromEveryLetter = 6 * tolerance, margin = 2 * tolerance;

int classify(Pixel p)
{
    if (near(p, design::clearColour))
        return Background;
    const int saturated =
        (p.r >= 255 - tolerance) + (p.g >= 255 - tolerance) + (p.b >= 255 - tolerance);
    if (saturated == 3)
        return White;
    if (saturated > 0)
        return Highlight;
    int nearest = Other;
    double least = 1e30, next = 1e30, specular = 0;
    for (std::size_t l = 0; l < lit.size(); ++l) {
        double mu = 0;
        const double d = distance({double(p.r), double(p.g), double(p.b)}, lit[l], &mu);
        if (d < least) {
            next = least;
            least = d;
            nearest = int(l);
            specular = mu;
        } else {
            next = std::min(next, d);
        }
    }
    if (least > farFromEveryLetter || next - least < margin)
        return Other;
    return specular > highlightShare ? Highlight : nearest;
}

Image readBackBuffer(int width, int height)
{
    Image image{width, height, std::vector<unsigned char>(3 * std::size_t(width) * height), {}};
    readBackPixels(width, height, image.rgb.data());
    image.tones.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.tones[std::size_t(y) * width + x] = classify(image.at(x, y));
    return image;
}

// The edges of what both views show, in view units.
constexpr double viewLeft = design::ortho[0], viewRight = design::ortho[1];
constexpr double viewBottom = design::ortho[2], viewTop = design::ortho[3];

// The designed teapots of each letter, in view units.
struct Place {
    float x, y;
};

std::vector<Place> teapotsOf(const design::Letter &letter)
{
    const design::Glyph &g = *design::glyphOf(letter.glyph);
    std::vector<Place> places;
    for (const design::Offset *at = g.offsets; at != g.offsets + g.count; ++at)
        places.push_back({letter.origin[0] + at->dx, letter.origin[1] + at->dy});
    return places;
}

// The box in view units that a set of teapots' origins spans.
struct Span {
    double left, bottom, right, top;
};

Span spanOf(const std::vector<Place> &places)
{
    Span s{1e9, 1e9, -1e9, -1e9};
    for (const Place &p : places)
        s = {std::min(s.left, double(p.x)), std::min(s.bottom, double(p.y)),
             std::max(s.right, double(p.x)), std::max(s.top, double(p.y))};
    return s;
}

Span wordSpan()
{
    std::vector<Place> all;
    for (const design::Letter &letter : design::letters)
        for (const Place &p : teapotsOf(letter))
            all.push_back(p);
    return spanOf(all);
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

Footprint footprint(const Image &image, int tone, Box box)
{
    Footprint f;
    for (int y = std::max(box.bottom, 0); y < std::min(box.top, image.height); ++y) {
        for (int x = std::max(box.left, 0); x < std::min(box.right, image.width); ++x) {
            const Pixel p = image.at(x, y);
            if (image.tone(x, y) != tone)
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

Footprint footprint(const Image &image, int tone)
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
            if (image.tone(x, y) == Background)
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

// GL's lighting defaults, which the design leaves light 0's ambient and
// specular and the global ambient light to, learned in a fresh context of a
// window the test opens and closes again; and from them each letter's lit
// colours.
void learnLitColours()
{
    glutInitWindowSize(16, 16);
    const int probe = glutCreateWindow("render_tests: GL's lighting defaults");
    float globalAmbient[4], lightAmbient[4], lightSpecular[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    glutDestroyWindow(probe);
    for (const design::Letter &letter : design::letters)
        lit.push_back(litColours(letter, globalAmbient, lightAmbient, lightSpecular));
}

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

long pixelsIn(const Box &box)
{
    return long(box.right - box.left) * (box.top - box.bottom);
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

// Where two letters light to colours that the classes above cannot tell
// apart, every test that finds a letter by its colour would mistake one
// for the other: the design's colours must keep them apart.
TEST_F(MainView, EveryTwoLettersLightToColoursThatTellThemApart)
{
    const int steps = 20;
    for (std::size_t a = 0; a < lit.size(); ++a) {
        for (std::size_t b = a + 1; b < lit.size(); ++b) {
            double closest = 1e30;
            for (int i = 0; i <= steps; ++i) {
                for (int j = 0; j <= steps; ++j) {
                    const Colour c = lit[a].ambient + double(i) / steps * lit[a].diffuse +
                                     double(j) / steps * lit[a].specular;
                    if (std::max({c.r, c.g, c.b}) < 255 - tolerance)
                        closest = std::min(closest, distance(c, lit[b]));
                }
            }
            EXPECT_GT(closest, 4.0 * tolerance)
                << "letters " << a + 1 << " and " << b + 1 << " light to colours only " << closest
                << " colour steps apart: the render tests cannot tell these two letters apart";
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
