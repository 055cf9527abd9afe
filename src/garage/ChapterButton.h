#pragma once
// One chapter of parking missions on the selection screen: open when its first mission is unlocked
// (the first chapter always is). Its "DisabledImage" covers it while it is closed; an optional
// "Stars" row, shown while it is open, has a "StarsText" with the stars earned in the chapter out of
// three per mission.

#include <string>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class ChapterButton : public Component {
public:
    static void describe(Fields<ChapterButton>& f);

    void OnStart() override;

    void init();
    void OnChapterButtonClicked();
    [[nodiscard]] bool isOpen() const { return open_; }

    // Authored.
    int startLevel = 1;
    int endLevel = 15;
    std::string levelName;  // the scene the chapter's missions load

private:
    bool open_ = false;
};

}  // namespace cs
