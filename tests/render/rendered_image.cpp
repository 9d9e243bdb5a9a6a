// The lighting model, the classifier of pixels and the footprints of tones
// that the tests of what the views draw read their pictures with.
// SPDX-License-Identifier: MIT
#include "rendered_image.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdlib>

#include "private_display.h"

namespace {

Colour times(const float *a, const float *b)
{
    return {double(a[0]) * b[0], double(a[1]) * b[1], double(a[2]) * b[2]};
}

// The ambient part is the letter's ambient colour times the global ambient
// light and light 0's ambient; diffuse and specular are the design's light
// and material times each other. What the design leaves to GL's defaults is
// learned from GL.
Lit litColours(const design::Letter &letter, const float *globalAmbient, const float *lightAmbient,
               const float *lightSpecular)
{
    const Colour a = times(letter.ambient, globalAmbient), b = times(letter.ambient, lightAmbient);
    return {255 * (a + b),
            255 * times(letter.diffuse, design::lightDiffuse),
            255 * times(design::specular, lightSpecular)};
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

} // namespace

std::vector<Lit> lit;

// GL's lighting defaults, which the design leaves light 0's ambient and
// specular and the global ambient light to, learned in a fresh context of a
// window the test opens and closes again; and from them each letter's lit
// colours.
void learnLitColours()
{
    glutInitWindowSize(16, 16);
    const int probe = glutCreateWindow("GL's lighting defaults");
    float globalAmbient[4], lightAmbient[4], lightSpecular[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    glutDestroyWindow(probe);
    for (const design::Letter &letter : design::letters)
        lit.push_back(litColours(letter, globalAmbient, lightAmbient, lightSpecular));
}

// How far a colour lies from a letter's lit colours, in colour steps: the
// least squares over the box of lambda and mu, its inside or an edge.
double distance(Colour p, const Lit &l, double *mu)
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

std::vector<Place> teapotsOf(const design::Letter &letter)
{
    const design::Glyph &g = *design::glyphOf(letter.glyph);
    std::vector<Place> places;
    for (const design::Offset *at = g.offsets; at != g.offsets + g.count; ++at)
        places.push_back({letter.origin[0] + at->dx, letter.origin[1] + at->dy});
    return places;
}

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

Box viewBox(const Image &image, double x0, double y0, double x1, double y1)
{
    return {int(pixelX(image, x0)), int(pixelY(image, y0)), int(pixelX(image, x1)),
            int(pixelY(image, y1))};
}

long pixelsIn(const Box &box)
{
    return long(box.right - box.left) * (box.top - box.bottom);
}

