# SPDX-License-Identifier: MIT
"""The sizes of oova's icons, in pixels a side: each is installed into the
hicolor theme, and the picture tool behind make shot renders each."""
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
