/*
 * Ends the level from the keyboard through the GameManager's own animation steps, which ignore a
 * level that has already ended, so C wins if both keys go down together.
 */
#include "flow/DevShortcuts.h"

#include "core/foundation/Log.h"
#include "core/input/Input.h"
#include "flow/GameManager.h"

namespace cs {

void DevShortcuts::OnFrame() {
    GameManager* gm = GameManager::ins;
    if (!gm) return;
    if (Input::getKeyDown(Key::C)) {
        Log::info("Dev", "completing the level (developer key)");
        gm->OnLevelCompletedAnimation();
    }
    if (Input::getKeyDown(Key::F)) {
        Log::info("Dev", "failing the level (developer key)");
        gm->OnLevelFailedAnimation();
    }
}

}  // namespace cs
