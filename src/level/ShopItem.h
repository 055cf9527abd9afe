#pragma once
// One item button of the in-level shop. Its children: "Price" (with the label "Text"),
// "OwnedImage" and "DisabledImage"; the colour of its own image marks the selected item. The shop
// (Game, GameShop.cpp) rebuilds `owned` and `clickable` from the store on every refresh.
//
// `look` and `lookColor` say what the item puts on the player's car while it is selected
// (CarItemLook): "underglow", "wing", "trail" or "beacons".

#include <string>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class ShopItem : public Component {
public:
    static void describe(Fields<ShopItem>& f);
    void OnCreate() override;

    /// Owned: selects it. For sale and affordable: asks to buy it. Otherwise nothing.
    void OnShopItemClicked();

    // Authored.
    int index = 0;  // the key suffix of "ItemOwned_" + index
    int price = 0;  // coins
    std::string look;
    Color lookColor = Color::white();

    // State.
    bool owned = false;
    bool clickable = false;
};

}  // namespace cs
