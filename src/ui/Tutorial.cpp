/*
 * Keeps a step count and publishes the live instance through ins; the count goes up on every
 * level, while the hand is touched only on the early ones.
 */
#include "ui/Tutorial.h"

#include "core/scene/SceneObject.h"
#include "level/Game.h"

namespace cs {

namespace {
constexpr int kLastTutorialLevel = 3;  // the first hand only guides levels 1 to 3
}  // namespace

void Tutorial::describe(Fields<Tutorial>& f) { f.add("hands", &Tutorial::hands); }

void Tutorial::OnCreate() {
    ins = this;
    step = 0;
}

void Tutorial::OnDestroy() {
    // Leaves ins alone if another instance has since taken it over.
    if (ins == this) ins = nullptr;
}

void Tutorial::nextStep() {
    step += 1;
    if (!Game::ins || Game::ins->getLevelToLoad() > kLastTutorialLevel) return;
    if (!hands.empty() && hands.front()) hands.front()->setActive(false);
}

}  // namespace cs
