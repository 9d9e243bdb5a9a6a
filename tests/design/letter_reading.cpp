// Draws a glyph's teapots as discs and the capitals of DejaVu Sans with
// FreeType onto one grid and blurs them alike; correlates them, finds where
// the outside of each reaches in between its strokes and what blank each
// encloses, and which teapots stand in such a blank off the capital's ink.
// SPDX-License-Identifier: MIT
#include "letter_reading.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each picture's ink is stretched over the inner box, in the proportions a glyph's
// teapots cover (70 x 120 view units), with a border for the blur.
constexpr int innerWidth = 28, innerHeight = 48, border = 6;
constexpr int gridWidth = innerWidth + 2 * border, gridHeight = innerHeight + 2 * border;
// Samples per cell in each direction.
constexpr int samples = 4;
// A teapot's body is about 15 units wide and 25 from spout to handle; as it
// spins it covers about a disc 20 wide.
constexpr double teapotRadius = 10.0;
// Where the outline closes: teapots stand up to 27 units apart along a
// stroke (25 on straight ones, an A's apex to its legs 27), so discs of half
// that close every stroke, as the spinning teapots do on the screen.
constexpr double strokeReach = 27.0 / 2;
// The blur's standard deviation, in cells.
constexpr double blurSigma = 1.5;
// The capitals are rendered this many pixels to the em, about 190 tall.
constexpr FT_UInt capitalPixels = 256;
// The smallest opening counted, in cells: a quarter of a teapot's disc. The
// notches between neighbouring teapots of a stroke are smaller.
constexpr double cellUnits = (design::glyphBoxWidth + 2 * teapotRadius) / innerWidth;
constexpr std::size_t smallestOpening =
    std::size_t(3.14159 * teapotRadius * teapotRadius / 4 / (cellUnits * cellUnits));

using Picture = std::vector<double>;

// Fills the inner box from ink(u, v), u and v running from 0 to 1 rightwards
// and downwards from its top-left corner: each cell the mean of its samples.
template <typename Ink>
Picture draw(Ink ink)
{
    Picture p(gridWidth * gridHeight, 0.0);
    for (int row = 0; row < innerHeight; ++row)
        for (int col = 0; col < innerWidth; ++col) {
            double sum = 0;
            for (int i = 0; i < samples; ++i)
                for (int j = 0; j < samples; ++j)
                    sum += ink((col + (j + 0.5) / samples) / innerWidth,
                               (row + (i + 0.5) / samples) / innerHeight);
            p[(row + border) * gridWidth + col + border] = sum / (samples * samples);
        }
    return p;
}

// A Gaussian blur, along the rows and then along the columns.
void blur(Picture &p)
{
    const int reach = int(std::ceil(3 * blurSigma));
    std::vector<double> kernel(2 * reach + 1);
    for (int k = -reach; k <= reach; ++k)
        kernel[k + reach] = std::exp(-k * k / (2 * blurSigma * blurSigma));
    const auto along = [&](int count, int lines, int step, int lineStep) {
        std::vector<double> line(count);
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < count; ++i) {
                double sum = 0;
                for (int k = std::max(-reach, -i); k <= std::min(reach, count - 1 - i); ++k)
                    sum += kernel[k + reach] * p[l * lineStep + (i + k) * step];
                line[i] = sum;
            }
            for (int i = 0; i < count; ++i)
                p[l * lineStep + i * step] = line[i];
        }
    };
    along(gridWidth, gridHeight, 1, gridWidth);
    along(gridHeight, gridWidth, gridWidth, 1);
}

double correlation(const Picture &a, const Picture &b)
{
    double meanA = 0, meanB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        meanA += a[i] / a.size();
        meanB += b[i] / b.size();
    }
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
    }
    return ab / std::sqrt(aa * bb);
}

// One capital's ink, FreeType's anti-aliased bitmap of it, stretched from the
// box its ink fills.
Picture capital(const FT_Bitmap &bitmap)
{
    const auto ink = [&](int x, int y) { return bitmap.buffer[y * bitmap.pitch + x] / 255.0; };
    int left = int(bitmap.width), right = 0, top = int(bitmap.rows), bottom = 0;
    for (int y = 0; y < int(bitmap.rows); ++y)
        for (int x = 0; x < int(bitmap.width); ++x)
            if (ink(x, y) > 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    Picture p = draw([&](double u, double v) {
        return ink(left + int(u * (right - left)), top + int(v * (bottom - top)));
    });
    blur(p);
    return p;
}

// The capitals' pictures, 'A' first.
std::vector<Picture> loadCapitals()
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const char *failed = FT_Init_FreeType(&library) != 0                        ? "start FreeType for"
                         : FT_New_Face(library, OOVA_CAPITALS_FONT, 0, &face) != 0 ? "open"
                         : FT_Set_Pixel_Sizes(face, 0, capitalPixels) != 0         ? "size"
                                                                                   : nullptr;
    std::vector<Picture> capitals;
    for (char c = 'A'; !failed && c <= 'Z'; ++c) {
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) != 0 ||
            face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            failed = "render a capital of";
        else
            capitals.push_back(capital(face->glyph->bitmap));
    }
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
    if (failed)
        throw std::runtime_error(std::string("cannot ") + failed + " " OOVA_CAPITALS_FONT);
    return capitals;
}

const std::vector<Picture> &capitals()
{
    static const std::vector<Picture> loaded = loadCapitals();
    return loaded;
}

// What tells the capitals apart: each one's picture less their mean, which
// holds what they share, ink filling a box. The mean comes last.
std::vector<Picture> capitalsApart()
{
    std::vector<Picture> apart = capitals();
    Picture mean(gridWidth * gridHeight, 0.0);
    for (const Picture &c : apart)
        for (std::size_t i = 0; i < mean.size(); ++i)
            mean[i] += c[i] / apart.size();
    for (Picture &c : apart)
        for (std::size_t i = 0; i < mean.size(); ++i)
            c[i] -= mean[i];
    apart.push_back(mean);
    return apart;
}

// The box of view units that the teapots at [begin, end) cover as discs.
struct Frame {
    double left, right, top, bottom;
};

Frame frameOf(const design::Offset *begin, const design::Offset *end)
{
    Frame f{1e9, -1e9, -1e9, 1e9};
    for (const design::Offset *at = begin; at != end; ++at) {
        f.left = std::min(f.left, at->dx - teapotRadius);
        f.right = std::max(f.right, at->dx + teapotRadius);
        f.top = std::max(f.top, at->dy + teapotRadius);
        f.bottom = std::min(f.bottom, at->dy - teapotRadius);
    }
    return f;
}

// The grid cell that holds the point (x, y) of the frame.
int cellOf(const Frame &f, double x, double y)
{
    const int col = border + int((x - f.left) / (f.right - f.left) * innerWidth);
    const int row = border + int((f.top - y) / (f.top - f.bottom) * innerHeight);
    return row * gridWidth + col;
}

// The teapots at [begin, end) as discs of the radius, the frame stretched
// over the inner box. Teapots left out of [begin, end) are not drawn: all
// but one, or all, in the frame of all.
Picture discs(const design::Offset *begin, const design::Offset *end, const Frame &f,
              double radius, const design::Offset *leftOut = nullptr)
{
    return draw([&](double u, double v) {
        const double x = f.left + u * (f.right - f.left), y = f.top - v * (f.top - f.bottom);
        for (const design::Offset *at = begin; at != end; ++at)
            if (at != leftOut && std::hypot(x - at->dx, y - at->dy) <= radius)
                return true;
        return false;
    });
}

// The teapots as they look, blurred as the capitals are.
Picture teapots(const design::Offset *begin, const design::Offset *end)
{
    Picture p = discs(begin, end, frameOf(begin, end), teapotRadius);
    blur(p);
    return p;
}

// The cells of a mask that are linked to cell start through their edges
// (start among them), each cleared from the mask as it is taken.
std::vector<int> takeRegion(std::vector<bool> &mask, int start)
{
    std::vector<int> region{start}, open{start};
    mask[start] = false;
    while (!open.empty()) {
        const int cell = open.back();
        open.pop_back();
        const int x = cell % gridWidth, y = cell / gridWidth;
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto &n : next) {
            const int at = n[1] * gridWidth + n[0];
            if (n[0] >= 0 && n[0] < gridWidth && n[1] >= 0 && n[1] < gridHeight && mask[at]) {
                mask[at] = false;
                region.push_back(at);
                open.push_back(at);
            }
        }
    }
    return region;
}

// A picture's ink, where a cell is half covered or more; its outside, the
// blank that reaches the grid's edge; and its counters, each stretch of
// blank that the ink encloses, of at least smallest cells.
struct Shape {
    std::vector<bool> ink, outside;
    std::vector<std::vector<int>> counters;
};

Shape shapeOf(const Picture &p, std::size_t smallest = smallestOpening)
{
    Shape s{std::vector<bool>(p.size()), std::vector<bool>(p.size()), {}};
    std::vector<bool> blank(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        s.ink[i] = p[i] >= 0.5;
        blank[i] = !s.ink[i];
    }
    for (int cell = 0; cell < int(p.size()); ++cell) {
        const int x = cell % gridWidth, y = cell / gridWidth;
        const bool edge = x == 0 || y == 0 || x == gridWidth - 1 || y == gridHeight - 1;
        if (edge && blank[cell])
            for (int at : takeRegion(blank, cell))
                s.outside[at] = true;
    }
    for (int cell = 0; cell < int(p.size()); ++cell) {
        if (!blank[cell])
            continue;
        std::vector<int> counter = takeRegion(blank, cell);
        if (counter.size() >= smallest)
            s.counters.push_back(std::move(counter));
    }
    return s;
}

// The openings of a picture, as openings() describes them.
std::string openingsOf(const Picture &p)
{
    const Shape shape = shapeOf(p);
    const std::vector<bool> &ink = shape.ink, &outside = shape.outside;

    // The outside between strokes: ink on both sides of it along its row or
    // its column.
    const auto inked = [&](int x, int y, int stepX, int stepY) {
        for (x += stepX, y += stepY; x >= 0 && x < gridWidth && y >= 0 && y < gridHeight;
             x += stepX, y += stepY)
            if (ink[y * gridWidth + x])
                return true;
        return false;
    };
    std::vector<bool> between(p.size());
    double inkX = 0, inkY = 0, inkCells = 0;
    int left = gridWidth, right = 0, top = gridHeight, bottom = 0;
    for (int cell = 0; cell < int(p.size()); ++cell) {
        const int x = cell % gridWidth, y = cell / gridWidth;
        between[cell] = outside[cell] && ((inked(x, y, -1, 0) && inked(x, y, 1, 0)) ||
                                          (inked(x, y, 0, -1) && inked(x, y, 0, 1)));
        if (ink[cell]) {
            inkX += x;
            inkY += y;
            ++inkCells;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }

    // Each opening is named by the side of the ink's centre it lies
    // towards, in proportion to the ink's width and height.
    std::string sides;
    for (int cell = 0; cell < int(p.size()); ++cell) {
        if (!between[cell])
            continue;
        const std::vector<int> opening = takeRegion(between, cell);
        if (opening.size() < smallestOpening)
            continue;
        double x = 0, y = 0;
        for (int at : opening) {
            x += double(at % gridWidth) / opening.size();
            y += double(at / gridWidth) / opening.size();
        }
        const double across = (x - inkX / inkCells) / (right - left);
        const double down = (y - inkY / inkCells) / (bottom - top);
        sides += std::fabs(across) > std::fabs(down) ? (across > 0 ? 'R' : 'L')
                                                     : (down > 0 ? 'B' : 'T');
    }
    std::sort(sides.begin(), sides.end());
    return sides;
}

// The outline of the teapots at [begin, end), but the one left out, closed
// where their strokes close: every counter, however small.
Shape outline(const design::Offset *begin, const design::Offset *end, const Frame &f,
              const design::Offset *leftOut = nullptr)
{
    return shapeOf(discs(begin, end, f, strokeReach, leftOut), 1);
}

const Shape &capitalShape(char capital)
{
    static std::vector<Shape> shapes;
    if (shapes.empty())
        for (const Picture &c : capitals())
            shapes.push_back(shapeOf(c));
    return shapes.at(std::size_t(capital - 'A'));
}

} // namespace

std::array<double, 26> likenessToCapitals(const design::Offset *begin, const design::Offset *end)
{
    static const std::vector<Picture> apart = capitalsApart();
    const Picture &mean = apart.back();

    Picture glyph = teapots(begin, end);
    for (std::size_t i = 0; i < mean.size(); ++i)
        glyph[i] -= mean[i];

    std::array<double, 26> likeness;
    for (std::size_t c = 0; c < likeness.size(); ++c)
        likeness[c] = correlation(glyph, apart[c]);
    return likeness;
}

std::string openings(const design::Offset *begin, const design::Offset *end)
{
    return openingsOf(teapots(begin, end));
}

std::string openings(char capital)
{
    return openingsOf(capitals().at(std::size_t(capital - 'A')));
}


std::size_t counters(const design::Offset *begin, const design::Offset *end)
{
    return outline(begin, end, frameOf(begin, end)).counters.size();
}

std::size_t counters(char capital)
{
    return capitalShape(capital).counters.size();
}

std::vector<design::Offset> strays(const design::Offset *begin, const design::Offset *end,
                                   char capital)
{
    const Frame frame = frameOf(begin, end);
    const Shape &own = capitalShape(capital);
    const Shape all = outline(begin, end, frame);
    std::vector<design::Offset> found;
    for (const design::Offset *at = begin; at != end; ++at) {
        const Shape others = outline(begin, end, frame, at);
        const bool bites = std::any_of(
            others.counters.begin(), others.counters.end(), [&](const std::vector<int> &counter) {
                return std::any_of(counter.begin(), counter.end(),
                                   [&](int cell) { return all.ink[cell] && !own.ink[cell]; });
            });
        if (bites || !own.ink[cellOf(frame, at->dx, at->dy)])
            found.push_back(*at);
    }
    return found;
}
