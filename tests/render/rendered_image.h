// Reading what a view drew: the colours each letter's teapots light to under
// the designed light and GL's defaults, each pixel told as a letter's, the
// background's, the HUD's white or a highlight, where the pixels of each
// tone lie, and view units to pixels and back.
// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <vector>

#include "design.h"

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

inline Colour operator-(Colour a, Colour b)
{
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}

inline Colour operator+(Colour a, Colour b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

inline Colour operator*(double k, Colour a)
{
    return {k * a.r, k * a.g, k * a.b};
}

inline double dot(Colour a, Colour b)
{
    return a.r * b.r + a.g * b.g + a.b * b.b;
}

// The colours a letter's teapots light to, in colour steps, below
// saturation: ambient + lambda * diffuse + mu * specular, for lambda and mu
// from 0 to 1, how the surface faces light 0 and its highlight.
struct Lit {
    Colour ambient, diffuse, specular;
};

// One per letter, once learnLitColours has run.
extern std::vector<Lit> lit;

// Learns GL's lighting defaults in a window of the toolkit, which must be
// initialised, and from them each letter's lit colours.
void learnLitColours();

// How far a colour lies from a letter's lit colours, in colour steps; mu,
// when given, takes the share of the specular colour in the nearest.
double distance(Colour p, const Lit &l, double *mu = nullptr);

// The tone of a pixel.
int classify(Pixel p);

// The current window's back buffer, width x height, with each pixel's tone.
Image readBackBuffer(int width, int height);

// The edges of what both views show, in view units.
constexpr double viewLeft = design::ortho[0], viewRight = design::ortho[1];
constexpr double viewBottom = design::ortho[2], viewTop = design::ortho[3];

// A designed teapot's place, in view units.
struct Place {
    float x, y;
};

// The designed teapots of a letter.
std::vector<Place> teapotsOf(const design::Letter &letter);

// The box in view units that a set of teapots' origins spans.
struct Span {
    double left, bottom, right, top;
};

Span spanOf(const std::vector<Place> &places);
Span wordSpan();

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

Footprint footprint(const Image &image, int tone, Box box);
Footprint footprint(const Image &image, int tone);

// View units to pixels and back: the views show their orthographic volume
// across the whole window in both directions.
double pixelX(const Image &image, double x);
double pixelY(const Image &image, double y);
double viewX(const Image &image, double x);
double viewY(const Image &image, double y);

// The smallest box that holds every pixel of box not showing the background.
Box drawnBounds(const Image &image, Box box);

// Pixels of two images of one size that differ by more than the tolerance.
long changedPixels(const Image &a, const Image &b);

// The box of view units [x0, x1] x [y0, y1], in pixels.
Box viewBox(const Image &image, double x0, double y0, double x1, double y1);

long pixelsIn(const Box &box);
