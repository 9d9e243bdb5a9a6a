// The scene state's one instance and the animation step of the main view.
// SPDX-License-Identifier: MIT
#include "scene/scene.h"

SceneState scene;

float advanceAngle(float angle, float step)
{
    angle += step;
    if (angle >= 360.0f)
        angle -= 360.0f;
    return angle;
}

void advanceWord()
{
    if (!scene.wordFrozen)
        scene.wordAngle = advanceAngle(scene.wordAngle, wordStep);
}

void advanceSpin()
{
    scene.teaAngle = advanceAngle(scene.teaAngle, spinStep);
}
