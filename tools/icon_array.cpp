// oova_icon_array: turns oova's icons, as make shot left them in data/icons,
// into the C++ table that the windows hand the window manager as their icon,
// so the program carries its icon without reading a file. Run by the build.
// SPDX-License-Identifier: MIT
//
//   oova_icon_array OUT.h ICON.png...
//
// OUT.h defines windowIcon[]: for each icon its width and height, then its
// pixels row by row from the top, each 0xAARRGGBB with the colour not
// premultiplied: the layout of the _NET_WM_ICON property.
#include <png.h>

#include <cstdio>

// Large enough for the largest icon the windows carry.
constexpr unsigned int largestSide = 256;
static png_byte pixels[largestSide * largestSide * 4];

static bool writeIcon(std::FILE *out, const char *path)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "oova_icon_array: %s: %s\n", path, image.message);
        return false;
    }
    if (image.width > largestSide || image.height > largestSide) {
        std::fprintf(stderr, "oova_icon_array: %s is larger than %u pixels a side\n", path,
                     largestSide);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_ARGB;
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
        std::fprintf(stderr, "oova_icon_array: %s: %s\n", path, image.message);
        return false;
    }
    std::fprintf(out, "    %u, %u,", image.width, image.height);
    const unsigned int count = image.width * image.height;
    for (unsigned int i = 0; i < count; ++i) {
        const png_byte *p = pixels + 4 * i;
        std::fprintf(out, "%s0x%02x%02x%02x%02x,", i % 8 ? " " : "\n    ", p[0], p[1], p[2],
                     p[3]);
    }
    std::fprintf(out, "\n");
    return true;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: oova_icon_array OUT.h ICON.png...\n");
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Written by oova_icon_array from the icons in data/icons.\n"
                      "#pragma once\n\n"
                      "static const unsigned long windowIcon[] = {\n");
    bool written = true;
    for (int i = 2; i < argc && written; ++i)
        written = writeIcon(out, argv[i]);
    std::fprintf(out, "};\n");
    if (std::fclose(out) != 0 || !written) {
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
