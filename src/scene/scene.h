// The scene state: the one record of everything that changes while oova runs,
// shared by both views, the drawing code and the input handlers.
// SPDX-License-Identifier: MIT
#pragma once

// Width and height of what both views show, in view units: the orthographic
// volume runs from -viewSize/2 to viewSize/2 in x and y.
constexpr int viewSize = 400;

// Degrees the animation advances per main-view frame.
constexpr float spinStep = 2.0f;
constexpr float wordStep = 1.0f;

struct SceneState {
    // Spin angle of every teapot about the spin axis, in degrees, [0, 360).
    // The main view also turns the whole word by it about the same axis.
    // Written by the main view's display pass (advanceSpin, once per frame).
    float teaAngle = 0.0f;

    // Spin axis, handed to glRotatef unnormalised. Each component stays in
    // [-1.0, about 1.1]; written by the keys x, c and z.
    float teax = 0.0f;
    float teay = 1.0f;
    float teaz = 0.0f;

    // Rotation of the word about the word axis, in degrees, [0, 360).
    // Written by the main view's display pass (advanceWord), only while the
    // word is not frozen.
    float wordAngle = 0.0f;

    // Word axis, handed to glRotatef unnormalised, and may become (0, 0, 0).
    // Each component stays in [0.0, about 1.1]; written by the keys v, b, n.
    float rotOOVAx = 0.3f;
    float rotOOVAy = 0.3f;
    float rotOOVAz = 1.0f;

    // 1 stops wordAngle from advancing, 0 lets it turn. Set by mouse
    // presses, toggled by q, cleared by the move keys a, d, w, s.
    int wordFrozen = 0;

    // Offset of the word, in view units, unbounded; written by the move keys
    // (a and d for Xpos, w and s for Ypos), one unit per press.
    float Xpos = 0.0f;
    float Ypos = 0.0f;

    // Uniform scale of the zoom view, unbounded and may be zero or negative;
    // written by the mouse (+1 left, -1 right) and the keys f (+0.1), r (-0.1).
    float zoom = 1.0f;
};

// The program's one scene, initialised before main runs and never reset.
extern SceneState scene;

// Advances an animation angle by step degrees (0 < step < 360), keeping it
// in [0, 360) so it never grows past where single-precision steps stall.
float advanceAngle(float angle, float step);

// The two animation steps of a main-view frame.
void advanceWord();
void advanceSpin();
