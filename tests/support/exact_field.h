// The exact reference for a number the HUD shows: what printf's text of a
// float must be, worked out digit by digit from its exact decimal expansion.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// What a HUD field must show: v's exact decimal expansion rounded half away
// from zero digit by digit, a minus sign kept even when the result is zero,
// padded to the width. A float has at most 149 decimals, so glibc's "%.160f"
// prints it exactly and rounds nothing.
inline std::string exactField(float v, int decimals, int width = 3)
{
    char exact[256];
    std::snprintf(exact, sizeof exact, "%.160f", double(v));
    std::string s = exact;
    const bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const std::size_t point = s.find('.');
    std::string digits = s.substr(0, point) + s.substr(point + 1, std::size_t(decimals));
    if (s[point + 1 + std::size_t(decimals)] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(0, "1");
        else
            ++digits[i - 1];
    }
    const std::size_t whole = digits.size() - std::size_t(decimals);
    std::string text = (negative ? "-" : "") + digits.substr(0, whole);
    if (decimals > 0)
        text += "." + digits.substr(whole);
    if (text.size() < std::size_t(width))
        text.insert(0, std::size_t(width) - text.size(), ' ');
    return text;
}
