/*
 * Enters the interface component types into the shared ComponentRegistry, each under a fixed name,
 * and ties the object key "rect" to one of them.
 */
#include "core/ui/UiRegistration.h"

#include "core/ui/Button.h"
#include "core/ui/Canvas.h"
#include "core/ui/Image.h"
#include "core/ui/Plot.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Slider.h"
#include "core/ui/Text.h"
#include "core/ui/Toggle.h"
#include "core/ui/ToggleGroup.h"
#include "core/scene/ComponentType.h"

namespace cs {

void registerUiTypes() {
    ComponentRegistry& r = ComponentRegistry::instance();
    r.add<Canvas>("Canvas");
    r.add<RectTransform>("RectTransform");
    // Refers to the type by its registered name, so this string must match the one above.
    r.addObjectKey("rect", "RectTransform");
    r.add<Image>("Image");
    r.add<Text>("Text");
    r.add<Plot>("Plot");
    r.add<Button>("Button");
    r.add<Toggle>("Toggle");
    r.add<ToggleGroup>("ToggleGroup");
    r.add<Slider>("Slider");
}

}  // namespace cs
