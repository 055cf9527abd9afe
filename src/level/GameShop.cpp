// The in-level shop of Game: the item buttons below the shop window, buying with coins through
// the confirmation dialog, selecting an owned item (shown on the player's car), the reset, the
// pick-ups' payment and the hazard-light button.

#include <algorithm>

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/Text.h"
#include "effects/LensFlareBlink.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "flow/Wallet.h"
#include "level/CarItemLook.h"
#include "level/Game.h"
#include "level/ShopItem.h"
#include "settings/Palette.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {

// What is in use (the selected item, the hazard lights while they flash) in the palette's "open"
// colour; the "IN USE" badge and the flashing lights say it without colour.
Color selectedColour() { return cueColor(Cue::Open); }

void setActiveChild(ShopItem& item, const char* name, bool active) {
    if (SceneObject* o = item.object().find(name)) o->setActive(active);
}

bool ownedInStore(int index) { return Prefs::getInt(prefkeys::itemOwned(index), 0) == 1; }

void setImageColour(ShopItem& item, const Color& c) {
    if (Image* image = item.getComponent<Image>()) image->setColor(c);
}

/// The owned badge says which owned item is in use.
void setOwnedCaption(ShopItem& item, bool inUse) {
    SceneObject* o = item.object().find("OwnedImage/Text");
    if (Text* label = o ? o->getComponent<Text>() : nullptr) label->setText(inUse ? "IN USE" : "OWNED");
}

/// Marks the item bought: the owned badge instead of the price, and the store key, saved.
void markOwned(ShopItem& item) {
    setActiveChild(item, "DisabledImage", false);
    setActiveChild(item, "OwnedImage", true);
    setActiveChild(item, "Price", false);
    item.owned = true;
    item.clickable = false;
    if (Button* button = item.getComponent<Button>()) button->setInteractable(true);
    Prefs::setInt(prefkeys::itemOwned(item.index), 1);
    Prefs::save();
}

}  // namespace

void Game::collectShopItems() {
    items.clear();
    // The window itself is hidden by now (the game flow closes it on creation), so an item counts
    // when its own object is switched on: the scene can keep spare item buttons switched off.
    if (GameManager* gm = GameManager::ins)
        if (SceneObject* window = gm->getShopWindow())
            for (ShopItem* item : window->getComponentsInChildren<ShopItem>(true))
                if (item->object().activeSelf()) items.emplace_back(item);
    refreshItems();
    itemToPurchase = nullptr;
    bonuses = 0;
    showSelectedItemOnCar();
}

void Game::showShopWindow() {
    refreshItems();
    if (GameManager::ins) GameManager::ins->showShopWindow();
}

void Game::closeShopWindow() {
    itemToPurchase = nullptr;
    if (GameManager::ins) GameManager::ins->closeShopWindow();
}

void Game::refreshItems() {
    const int coins = GameManager::ins ? GameManager::ins->getCoins() : 0;
    for (const Ref<ShopItem>& ref : items) {
        ShopItem* item = ref.get();
        if (!item) continue;
        Button* button = item->getComponent<Button>();
        if (ownedInStore(item->index)) {
            setActiveChild(*item, "DisabledImage", false);
            setActiveChild(*item, "OwnedImage", true);
            setActiveChild(*item, "Price", false);
            item->owned = true;
            item->clickable = false;
            if (button) button->setInteractable(true);
            continue;
        }
        const bool affordable = item->price <= coins;
        setActiveChild(*item, "DisabledImage", !affordable);
        setActiveChild(*item, "OwnedImage", false);
        setActiveChild(*item, "Price", true);
        item->owned = false;
        item->clickable = affordable;
        if (button) button->setInteractable(affordable);
    }
    highlightSelectedItem();
}

void Game::highlightSelectedItem() {
    for (const Ref<ShopItem>& ref : items)
        if (ShopItem* item = ref.get()) setImageColour(*item, Color::white());
    const int selected = Prefs::getInt(prefkeys::kCurrentItemIndex, -1);
    for (const Ref<ShopItem>& ref : items) {
        ShopItem* item = ref.get();
        if (!item || !ownedInStore(item->index)) continue;
        const bool inUse = item->index == selected;
        setImageColour(*item, inUse ? selectedColour() : Color::white());
        setOwnedCaption(*item, inUse);
    }
}

void Game::OnPurchaseItemClicked(ShopItem* shopItem) {
    itemToPurchase = shopItem;
    if (GameManager::ins)
        GameManager::ins->showConfirmationDialog("Do you want to buy this item?", [this] { purchaseItem(); },
                                                 [this] { closeConfirmationDialog(); });
}

void Game::purchaseItem() {
    GameManager* gm = GameManager::ins;
    ShopItem* bought = itemToPurchase.get();
    if (!gm || !bought) return;
    // The coins and the item in one commit: a kill between them must not take the coins alone.
    // Refused (and logged) when the item costs more than the balance: nothing is bought.
    const int index = bought->index;
    const bool paid = wallet::buy(wallet::Balance::Coins, bought->price, [&] {
        gm->updateCoinsText();
        // Several buttons may sell the same item: buying it once buys it for all of them.
        for (const Ref<ShopItem>& ref : items)
            if (ShopItem* item = ref.get(); item && item->index == index) {
                markOwned(*item);
                setItem(index);
            }
    });
    if (!paid) {
        gm->closeConfirmationDialog();
        closeShopWindow();
        return;
    }
    if (SceneObject* window = gm->getShopWindow())
        if (SceneObject* label = window->find("Coins/Text"))
            if (Text* t = label->getComponent<Text>()) t->setText(std::to_string(gm->getCoins()));
    gm->closeConfirmationDialog();
    closeShopWindow();
}

void Game::rewardItem(int itemIndex) {
    for (const Ref<ShopItem>& ref : items)
        if (ShopItem* item = ref.get(); item && item->index == itemIndex) markOwned(*item);
    highlightSelectedItem();
}

void Game::resetGame() {
    // The items, the choice, the level and the coins go in one commit: a kill in the middle must
    // not leave half a reset.
    auto reset = Prefs::transaction();
    for (const Ref<ShopItem>& ref : items)
        if (ShopItem* item = ref.get()) {
            Prefs::setInt(prefkeys::itemOwned(item->index), 0);
            Prefs::save();
        }
    setItem(-1);
    if (GameManager::ins) GameManager::ins->resetGame();
    refreshItems();  // the open window shows the empty shop and the zero balance at once
    if (GameManager* gm = GameManager::ins)
        if (SceneObject* window = gm->getShopWindow())
            if (SceneObject* label = window->find("Coins/Text"))
                if (Text* t = label->getComponent<Text>()) t->setText(std::to_string(gm->getCoins()));
}

void Game::confirmResetGame() {
    GameManager* gm = GameManager::ins;
    if (!gm) return;
    gm->showConfirmationDialog("Reset the shop? Your items, your coins and your level progress will be lost.",
                               [this] {
                                   resetGame();
                                   closeConfirmationDialog();
                               },
                               [this] { closeConfirmationDialog(); });
}

void Game::setItem(int index) {
    Prefs::setInt(prefkeys::kCurrentItemIndex, index);
    Prefs::save();
    highlightSelectedItem();
    showSelectedItemOnCar();
}

void Game::closeConfirmationDialog() {
    if (GameManager::ins) GameManager::ins->closeConfirmationDialog();
}

void Game::collectBonus(int amount) {
    addBonus(amount);
    GameManager* gm = GameManager::ins;
    if (!gm || amount <= 0) return;
    // A pick-up is the coins' way in: paid and saved at once, so a run that is abandoned keeps them.
    gm->addCoins(amount);
    gm->addEarnedCoins(amount);
    gm->saveCoins();
    gm->updateCoinsTextAnimated();
}

void Game::showSelectedItemOnCar() {
    DriftController* car = playerCar.get();
    if (!car) return;
    CarItemLook* look = car->getComponent<CarItemLook>();
    if (!look) look = &car->object().addComponent<CarItemLook>();
    const int selected = Prefs::getInt(prefkeys::kCurrentItemIndex, -1);
    const auto it = std::find_if(items.begin(), items.end(), [&](const Ref<ShopItem>& i) {
        return i && i->index == selected && ownedInStore(i->index);
    });
    if (it == items.end()) {
        look->clear();
        return;
    }
    look->show((*it)->look, (*it)->lookColor);
}

void Game::blinkLights() {
    DriftController* car = playerCar.get();
    LensFlareBlink* lights = car ? car->getComponentInChildren<LensFlareBlink>(true) : nullptr;
    if (!lights) return;  // a car without flares has nothing to flash; the button stays as it is
    colourBlinkButton(lights->toggleBlink());
}

void Game::stopBlink() {
    DriftController* car = playerCar.get();
    if (LensFlareBlink* lights = car ? car->getComponentInChildren<LensFlareBlink>(true) : nullptr) lights->stopBlink();
    colourBlinkButton(false);
}

void Game::colourBlinkButton(bool on) {
    SceneObject* canvas = GameManager::ins ? GameManager::ins->getCanvas() : nullptr;
    SceneObject* button = canvas ? canvas->find("BlinkButton") : nullptr;
    if (Image* image = button ? button->getComponent<Image>() : nullptr) image->setColor(on ? selectedColour() : Color::white());
}

}  // namespace cs
