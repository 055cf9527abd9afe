/*
 * Puts the item's price on its label and routes button clicks to Game: an owned item is selected
 * by its index, a clickable one is offered for purchase, and a click on neither does nothing, not
 * even play the sound.
 */
#include "level/ShopItem.h"

#include "audio/SoundManager.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Text.h"
#include "level/Game.h"

namespace cs {

void ShopItem::describe(Fields<ShopItem>& f) {
    f.add("index", &ShopItem::index);
    f.add("price", &ShopItem::price);
    f.add("look", &ShopItem::look);
    f.add("lookColor", &ShopItem::lookColor);
}

void ShopItem::OnCreate() {
    SceneObject* priceText = object().find("Price/Text");
    if (Text* label = priceText ? priceText->getComponent<Text>() : nullptr) label->setText(std::to_string(price));
    if (Button* button = getComponent<Button>()) button->onClick.addListener(*this, [this] { OnShopItemClicked(); });
}

void ShopItem::OnShopItemClicked() {
    SoundManager* sound = SoundManager::ins;
    if (owned) {
        if (sound) sound->playSound(sound->clickSound);
        // Ownership is tested first, so an owned item is selected even while clickable is set.
        if (Game::ins) Game::ins->setItem(index);
    } else if (clickable) {
        if (sound) sound->playSound(sound->clickSound);
        if (Game::ins) Game::ins->OnPurchaseItemClicked(this);
    }
}

}  // namespace cs
