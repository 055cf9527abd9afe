#pragma once
// The parking-mission selection scene: a panel of chapters and, for the chapter picked, a panel of
// up to 15 mission buttons. Picking an open mission stores its number and loads the chapter's scene.
//
// Found on start, below "Canvas": "ChapterPanel" (with its "CloseButton", back to the garage),
// "LevelPanel" (with "CloseButton", "LevelButtons"/"LevelButton_1".."LevelButton_15" and an
// optional "TitleText") and "LoadingImage". The back key closes the mission panel, then leaves.
//
// A load that cannot happen (a scene missing from the build list, or one that fails to build) puts
// the loading image away again the next frame, so the menu is never left covered.

#include <string>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class ChapterButton;
class SceneObject;

class LevelManager : public Component {
public:
    static inline LevelManager* ins = nullptr;
    static constexpr int kLevelButtons = 15;
    static void describe(Fields<LevelManager>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    void loadLevel(const std::string& name);
    void showLevelPanel(ChapterButton& cb);
    void closeLevelPanel();
    void loadVehicleMenu();
    void loadMainMenu();
    void initLevelPanel();
    /// The back key: closes the mission panel, or goes back to the garage. Always used.
    bool OnBack();

    Ref<SceneObject> chapterPanel;
    Ref<SceneObject> levelPanel;
    Ref<SceneObject> loadingImage;

private:
    long long loadRequestedFrame_ = -1;  // frame of the last load request, -1 when none is under way
};

}  // namespace cs
