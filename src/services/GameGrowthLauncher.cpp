/*
 * Requests the "Game" scene as soon as its own scene starts; without a scene manager it logs a
 * warning and stays put.
 */
#include "services/GameGrowthLauncher.h"

#include "core/foundation/Log.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneManager.h"

namespace cs {

void GameGrowthLauncher::OnStart() {
    SceneManager* scenes = scene().manager();
    if (!scenes) {
        Log::warning("Launcher", "this scene has no scene manager; the gameplay scene cannot be loaded");
        return;
    }
    scenes->loadScene("Game");
}

}  // namespace cs
