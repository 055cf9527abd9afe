#pragma once
// One numbered parking mission of the selection panel: locked (its "LockedImage" shows) until the
// mission is unlocked, else 0 to 3 gold stars under "Stars"/"1".."3"/"Image". A click on an open
// mission stores its number under "CurrentLevelIndex" and loads the chapter's scene.

#include <string>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Text;

class LevelButton : public Component {
public:
    static void describe(Fields<LevelButton>& f);

    void OnCreate() override;

    void init(std::string levelName, std::string levelIndex);
    void initLevelStars();
    void OnLevelButtonClicked();
    /// The mission number on the label, or 0 when the label holds none.
    [[nodiscard]] int levelNumber() const;

    Ref<Text> text;
    bool locked = true;
    std::string levelName;
};

}  // namespace cs
