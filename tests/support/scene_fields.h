// The scene state's fields by the names the design gives them, so that the
// tests can set and read the field a key, a button or a start value names.
// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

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

// Every field, so a handler that touches anything it should not is caught.
inline void expectSameState(const SceneState &actual, const SceneState &expected)
{
    for (const SceneField &f : sceneFields)
        EXPECT_EQ(actual.*f.field, expected.*f.field) << f.name;
    EXPECT_EQ(actual.wordFrozen, expected.wordFrozen) << "wordFrozen";
}

// The first designed key that chosen picks; a design without one ends the
// test, since every caller goes on to press it. what names the key sought.
// A copy, held by value: GCC 14 takes a reference bound to a call that is
// given a temporary predicate for a dangling one.
template <class Chosen>
design::Key keyThat(Chosen chosen, const std::string &what = "such key")
{
    const design::Key *k = std::find_if(std::begin(design::keys), std::end(design::keys), chosen);
    if (k == std::end(design::keys)) {
        ADD_FAILURE() << "the design has no " << what;
        std::abort();
    }
    return *k;
}
