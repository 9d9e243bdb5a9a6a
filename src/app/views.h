// The two windows of oova: their creation, per-window OpenGL set-up, the
// shared reshape handler and each view's display pass.
// SPDX-License-Identifier: MIT
#pragma once

// Window sizes and titles, in pixels and as the window manager shows them.
constexpr int mainWidth = 1024, mainHeight = 800, mainX = 0, mainY = 0;
constexpr int zoomWidth = 512, zoomHeight = 400, zoomX = 100, zoomY = 0;
inline constexpr char mainTitle[] = "Kelmo' OOVA";
inline constexpr char zoomTitle[] = "Kelmo' OOVA Centre Zoom";

// Create each window with its callbacks and OpenGL state; both leave their
// window current and return its GLUT id.
int createMainWindow();
int createZoomWindow();

// Lighting, shading, depth test and clear colour of the current window.
void initGL();

// GLUT reshape callback of both windows: the viewport follows the window.
void reshape(int width, int height);

// The orthographic volume and camera both views draw under.
void setProjectionAndCamera();

// Each view's picture, drawn into the current window's back buffer. The main
// pass also advances the animation one frame.
void drawMainView();
void drawZoomView();

// GLUT display callbacks: draw the view, ask for the next frame, swap.
void displayMain();
void displayZoom();
