// Reads a glyph's teapots as a letter: how much they look like each of the
// 26 capitals of a standard sans-serif font, where their outline opens, what
// blank it encloses, and which teapots stand where the capital has no stroke.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "design.h"

// How much the teapots at [begin, end) look like each capital, 'A' first: a
// correlation from -1 to 1, higher the more alike.
std::array<double, 26> likenessToCapitals(const design::Offset *begin, const design::Offset *end);

// The openings of the teapots at [begin, end), or of a capital: each place
// where the outside reaches in between strokes, as the bottom of an A or the
// top of a V, at least a quarter of a teapot big. Each is named by the side
// it lies on, 'B', 'L', 'R' or 'T', in that order: "" for an O, "B" for an
// A, "R" for a G, "BT" for an H.
std::string openings(const design::Offset *begin, const design::Offset *end);
std::string openings(char capital);

// How many counters the teapots at [begin, end), or a capital, have: blanks
// their strokes close all round; one for an O or an A, none for a V, two for
// a B. The teapots' outline closes where neighbours along a stroke meet, and
// every blank it closes counts; a capital's counts from a quarter of a
// teapot big.
std::size_t counters(const design::Offset *begin, const design::Offset *end);
std::size_t counters(char capital);

// The teapots at [begin, end) astray from the capital stretched over the
// same box: those that stand where it has no ink, as a tail beside an O or
// a bar under an A's, and those that cut into a counter which the others
// close, where it has no ink, so that without them the counter would be
// larger, as a teapot in an O's bowl does. A stroke across a counter, as an
// A's bar, opens it when taken away.
std::vector<design::Offset> strays(const design::Offset *begin, const design::Offset *end,
                                   char capital);
