// The scene state's fields by the names the design gives them, so that the
// tests can set and read the field a key, a button or a start value names.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstring>
#include <iterator>

#include "design.h"
#include "scene/scene.h"

struct SceneField {
    const char *name;
    float SceneState::*field;
};

inline constexpr SceneField sceneFields[] = {
    {"teaAngle",  &SceneState::teaAngle},
    {"teax",      &SceneState::teax},
    {"teay",      &SceneState::teay},
    {"teaz",      &SceneState::teaz},
    {"wordAngle", &SceneState::wordAngle},
    {"rotOOVAx",  &SceneState::rotOOVAx},
    {"rotOOVAy",  &SceneState::rotOOVAy},
    {"rotOOVAz",  &SceneState::rotOOVAz},
    {"Xpos",      &SceneState::Xpos},
    {"Ypos",      &SceneState::Ypos},
    {"zoom",      &SceneState::zoom},
};

static_assert(sizeof(SceneState) == std::size(sceneFields) * sizeof(float) + sizeof(int),
              "sceneFields and wordFrozen must cover every field of the scene state");

// The float field called name, or nullptr for none (wordFrozen among them).
inline float SceneState::*sceneField(const char *name)
{
    for (const SceneField &f : sceneFields)
        if (std::strcmp(f.name, name) == 0)
            return f.field;
    return nullptr;
}

// The scene as the design starts it.
inline SceneState designedStart()
{
    static_assert(std::size(design::start) == std::size(sceneFields) + 1,
                  "the design starts every field of the scene state");
    SceneState s;
    for (const design::StartValue &v : design::start) {
        if (float SceneState::*field = sceneField(v.field))
            s.*field = v.value;
        else if (std::strcmp(v.field, "wordFrozen") == 0)
            s.wordFrozen = int(v.value);
    }
    return s;
}
