// Draws a glyph's teapots as discs and the capitals of DejaVu Sans with
// FreeType onto one grid and blurs them alike; correlates them, and finds
// where the outside of each reaches in between its strokes.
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
// The blur's standard deviation, in cells.
constexpr double blurSigma = 1.5;
// The capitals are rendered this many pixels to the em, about 190 tall.
constexpr FT_UInt capitalPixels = 256;
// The smallest opening counted, in cells: a quarter of a teapot's disc. The
// notches between neighbouring teapots of a stroke are smaller.
constexpr double cellUnits = (50 + 2 * teapotRadius) / innerWidth;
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

// The teapots at [begin, end) as discs, stretched from the box they cover
// and blurred as the capitals are.
Picture teapots(const GlyphOffset *begin, const GlyphOffset *end)
{
    double left = 1e9, right = -1e9, top = -1e9, bottom = 1e9;
    for (const GlyphOffset *at = begin; at != end; ++at) {
        left = std::min(left, at->dx - teapotRadius);
        right = std::max(right, at->dx + teapotRadius);
        top = std::max(top, at->dy + teapotRadius);
        bottom = std::min(bottom, at->dy - teapotRadius);
    }
    Picture p = draw([&](double u, double v) {
        const double x = left + u * (right - left), y = top - v * (top - bottom);
        return std::any_of(begin, end, [&](const GlyphOffset &at) {
            return std::hypot(x - at.dx, y - at.dy) <= teapotRadius;
        });
    });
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

// The openings of a picture, as openings() describes them. Ink is where a
// cell is half covered or more, once blurred; the outside is the blank that
// reaches the grid's edge.
std::string openingsOf(const Picture &p)
{
    std::vector<bool> ink(p.size()), blank(p.size()), outside(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        ink[i] = p[i] >= 0.5;
        blank[i] = !ink[i];
    }
    for (int cell = 0; cell < int(p.size()); ++cell) {
        const int x = cell % gridWidth, y = cell / gridWidth;
        const bool edge = x == 0 || y == 0 || x == gridWidth - 1 || y == gridHeight - 1;
        if (edge && blank[cell])
            for (int at : takeRegion(blank, cell))
                outside[at] = true;
    }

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

} // namespace

std::array<double, 26> likenessToCapitals(const GlyphOffset *begin, const GlyphOffset *end)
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

std::string openings(const GlyphOffset *begin, const GlyphOffset *end)
{
    return openingsOf(teapots(begin, end));
}

std::string openings(char capital)
{
    return openingsOf(capitals().at(std::size_t(capital - 'A')));
}
