// The in-level shop: buying with coins through the confirmation dialog, selecting an owned item
// (and seeing it on the car), the reset, and the coin pick-ups on the track.

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "core/physics/BoxCollider.h"
#include "core/physics/SphereCollider.h"
#include "core/render/Overlay2D.h"
#include "core/ui/RectTransform.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneManager.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "flow/GameManager.h"
#include "game/GameScene.h"
#include "game/KillPoints.h"
#include "game/flow/FlowScene.h"
#include "level/Bonus.h"
#include "level/CarItemLook.h"
#include "level/Game.h"
#include "level/ShopItem.h"
#include "settings/Palette.h"
#include "effects/LensFlareBlink.h"
#include "vehicle/DriftController.h"

namespace cs::test {
namespace {

// Shop scenes are made by patching scene text: shopScene chains calls of this helper, the Shop
// fixture loads the result with a chosen balance, and the tests press the buttons by path. Only
// the first match is replaced, and the searched text must agree with the scene character for
// character. A missing match fails the test without stopping it, and the text comes back
// unpatched, so look at this failure first when later checks fail too.
std::string replaced(std::string s, const std::string& what, const std::string& with) {
    const size_t at = s.find(what);
    EXPECT_NE(at, std::string::npos) << "the flow scene no longer holds " << what;
    if (at != std::string::npos) s.replace(at, what.size(), with);
    return s;
}

// Ends in a comma, so the result can only stand in front of another child in a list. OwnedImage
// and DisabledImage start switched off and the labels start without text, so what a test later
// reads there was put there by the running shop.
std::string itemJson(const std::string& name, int index, int price, const std::string& look) {
    const auto label = [](const char* n) { return std::string(R"({"name": ")") + n + R"(", "components": [{"type": "Text"}]})"; };
    return R"({"name": ")" + name + R"(", "components": [{"type": "Image"}, {"type": "Button"},
              {"type": "ShopItem", "index": )" + std::to_string(index) + R"(, "price": )" + std::to_string(price) +
           R"(, "look": ")" + look + R"(", "lookColor": [1, 0, 0, 1]}], "children": [
              {"name": "Price", "children": [)" + label("Text") + R"(]},
              {"name": "OwnedImage", "active": false, "children": [)" + label("Text") + R"(]},
              {"name": "DisabledImage", "active": false}]},)";
}

/// The flow tests' scene with a shop of four buttons (Item3 sells item 0 a second time), a switched-off
/// spare, a car with a generated body and colliders, and the hazard button.
std::string shopScene() {
    // Each patch below puts its addition next to text it repeats, so the scene keeps what it had
    // and the patches do not depend on each other's order.
    std::string s = flowScene(2, 1);
    // The inner replacement switches the spare off before it goes in. Its index 7 is used by no
    // other button, so it cannot be confused with an item the tests buy.
    s = replaced(s, R"({"name": "ShopWindow", "children": [)",
                 R"({"name": "ShopWindow", "children": [)" + itemJson("Item1", 0, 40, "wing") + itemJson("Item2", 1, 50, "underglow") +
                     itemJson("Item3", 0, 40, "wing") + itemJson("Item4", 2, 0, "beacons") +
                     replaced(itemJson("Spare", 7, 1, "trail"), R"("name": "Spare")", R"("name": "Spare", "active": false)"));
    // The body and hull go in front of the DriftController on the same object. The hull spans 0.1
    // to 0.9 m in height (centre 0.5, size 0.8).
    s = replaced(s, R"("components": [{"type": "DriftController"}],)",
                 R"("components": [{"type": "RigidBody", "mass": 1000}, {"type": "BoxCollider", "size": [1.8, 0.8, 4], "center": [0, 0.5, 0]},
                    {"type": "DriftController"}],)");
    // The button is wired through onClick to Game.blinkLights, so a click in a test takes the
    // scene's own event route instead of calling the method directly.
    s = replaced(s, R"({"name": "StartTextBg"},)",
                 R"({"name": "StartTextBg"},
                    {"name": "BlinkButton", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [700, -36], "sizeDelta": [96, 96]},
                     "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "@/Game", "method": "Game.blinkLights"}]}]},)");
    // The cabin is a second box on a child object, from 0.85 to 1.35 m high, and so overlaps the
    // top of the hull. The flare sits under the path that lightsParent names; renaming Lights or
    // Flares means changing that path too.
    s = replaced(s, R"({"name": "Setup", "components": [)",
                 R"({"name": "Lights", "components": [{"type": "LensFlareBlink", "lightsParent": "@/Templates/Car0/Lights/Flares"}],
                     "children": [{"name": "Flares", "children": [{"name": "HeadL", "components": [{"type": "LensFlare"}]}]}]},
                    {"name": "Cabin", "components": [{"type": "BoxCollider", "size": [1.4, 0.5, 2], "center": [0, 1.1, 0]}]},
                    {"name": "Setup", "components": [{"type": "CarBody"}, )");
    return s;
}

// Fixture for the generated shop. Preferences a test needs, such as owned items or the selection,
// have to be set before start(), which loads the scene that reads them.
class Shop : public GameScene {
protected:
    // Stores the balance before loading, so the game begins with it. A test may call this
    // repeatedly, as the coin cases do; each call loads the scene again, so take the returned
    // manager and any item references anew.
    GameManager& start(int coins) {
        Prefs::setInt("Coins", coins);
        keepStored();
        load(shopScene());
        frames(1);
        EXPECT_NE(Game::ins, nullptr);
        return *GameManager::ins;
    }
    // Looks among inactive objects as well, because tests also read the items while the shop
    // window is closed, for instance right after a purchase.
    ShopItem& item(const std::string& name) {
        SceneObject* o = scene().findIncludingInactive("GameCanvas/ShopWindow/" + name);
        EXPECT_NE(o, nullptr) << name;
        return *o->getComponent<ShopItem>();
    }
    // Goes through Button::click, so a disabled button can refuse the press. The ASSERT leaves
    // only this helper when the path is wrong; the calling test carries on.
    void click(const std::string& path) {
        SceneObject* o = scene().findIncludingInactive(path);
        ASSERT_NE(o, nullptr) << path;
        o->getComponent<Button>()->click();
    }
    Color colourOf(const std::string& name) { return item(name).getComponent<Image>()->getColor(); }
    // True only if the item's flag, its button and the missing cover image all agree. A false
    // result therefore says that at least one of them blocks the sale, not that all three do.
    bool offered(const std::string& name) {
        ShopItem& i = item(name);
        return i.clickable && i.getComponent<Button>()->isInteractable() && !active("GameCanvas/ShopWindow/" + name + "/DisabledImage");
    }
    // The marker text keeps a car without the component apart from a car whose component reports
    // its look, so a missing component cannot pass as a bare car.
    std::string carLook() {
        CarItemLook* look = Game::ins->getPlayerCar()->getComponent<CarItemLook>();
        return look ? look->shownLook() : "<no look component>";
    }
    // In use: the palette's "open" colour (green in the standard palette).
    static bool green(const Color& c) { return c == cueColor(Cue::Open); }
    // Compares exactly, alpha included, so a slight tint or a half-faded image does not count as
    // white.
    static bool white(const Color& c) { return c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1; }
};

// The window holds five generated buttons. Spare is inactive and drops out, while Item1 and Item3
// count separately although both sell item 0, which gives 4.
TEST_F(Shop, CollectsTheSwitchedOnItemButtonsOnly) {
    start(0);
    EXPECT_EQ(Game::ins->items.size(), 4u);
    Game::ins->showShopWindow();
    EXPECT_EQ(textOf("GameCanvas/ShopWindow/Item2/Price/Text"), "50") << "the price label is written when the button is created";
}

TEST_F(Shop, AnItemIsOfferedWithExactlyEnoughCoinsAndNotWithOneTooFew) {
    // The cases sit on both sides of each price: 39 and 40 for Item1, 49 and 50 for Item2. With 0
    // coins only the free Item4 is left.
    const struct { int coins; bool at40, at50; } cases[] = {
        {39, false, false}, {40, true, false}, {49, true, false}, {50, true, true}, {0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("coins " + std::to_string(c.coins));
        // A fresh scene for each case, so a dialog or a pending item from the last one cannot leak
        // in. Nothing is bought in any case, so the stored ownership stays at 0 throughout.
        GameManager& gm = start(c.coins);
        Game::ins->showShopWindow();
        EXPECT_EQ(offered("Item1"), c.at40);
        EXPECT_EQ(offered("Item2"), c.at50);
        EXPECT_TRUE(offered("Item4")) << "a free item is always offered";
        EXPECT_TRUE(active("GameCanvas/ShopWindow/Item2/Price"));
        EXPECT_FALSE(active("GameCanvas/ShopWindow/Item2/OwnedImage"));

        // A disabled button does not react; an offered one asks first.
        click("GameCanvas/ShopWindow/Item2");
        EXPECT_EQ(active("GameCanvas/ConfirmationDialog"), c.at50);
        // The pending item is set as soon as the dialog asks, before any answer. With 49 coins the
        // click does nothing and it stays null.
        EXPECT_EQ(Game::ins->getItemToPurchase() != nullptr, c.at50);
        if (c.at50) {
            EXPECT_EQ(textOf("GameCanvas/ConfirmationDialog/Image/Text"), "Do you want to buy this item?");
            click("GameCanvas/ConfirmationDialog/Image/NoButton");
            EXPECT_FALSE(active("GameCanvas/ConfirmationDialog"));
            EXPECT_TRUE(active("GameCanvas/ShopWindow")) << "no keeps the shop open";
        }
        EXPECT_EQ(gm.getCoins(), c.coins) << "nothing is spent without a yes";
        EXPECT_EQ(Prefs::getInt("ItemOwned_1", 0), 0);
    }
}

TEST_F(Shop, BuyingWithExactlyEnoughCoinsLeavesNoneOwnsAndSelectsTheItemAndClosesTheShop) {
    // The balance equals the price of Item1, so 40 - 40 leaves 0, the lowest balance a sale may
    // end with.
    GameManager& gm = start(40);
    Game::ins->showShopWindow();
    click("GameCanvas/ShopWindow/Item1");
    click("GameCanvas/ConfirmationDialog/Image/YesButton");
    expectSaved("the purchase");

    // The balance is held in the manager, in the preferences and in two labels, and all four have
    // to follow the sale. The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(gm.getCoins(), 0);
    EXPECT_EQ(Prefs::getInt("Coins", -1), 0);
    EXPECT_EQ(textOf("GameCanvas/Coins/Text"), "0");
    EXPECT_EQ(textOf("GameCanvas/ShopWindow/Coins/Text"), "0");
    EXPECT_EQ(Prefs::getInt("ItemOwned_0", 0), 1);
    EXPECT_EQ(Prefs::getInt("CurrentItemIndex", -1), 0);
    EXPECT_FALSE(active("GameCanvas/ConfirmationDialog"));
    EXPECT_FALSE(active("GameCanvas/ShopWindow"));
    EXPECT_EQ(gm.gameState, GameState::StartRunning) << "closing the shop gives the state back";
    EXPECT_EQ(Game::ins->getItemToPurchase(), nullptr);
    // Both buttons that sell item 0 are now owned and in use; the car wears it.
    for (const char* name : {"Item1", "Item3"}) {
        SCOPED_TRACE(name);
        // Ownership belongs to the index, not to the button: Item3 was never pressed, yet it has
        // to change along with Item1.
        EXPECT_TRUE(item(name).owned);
        EXPECT_FALSE(item(name).clickable);
        EXPECT_TRUE(green(colourOf(name)));
        EXPECT_FALSE(active(std::string("GameCanvas/ShopWindow/") + name + "/Price"));
        EXPECT_EQ(textOf(std::string("GameCanvas/ShopWindow/") + name + "/OwnedImage/Text"), "IN USE");
    }
    EXPECT_EQ(carLook(), "wing");
    ASSERT_NE(Game::ins->getPlayerCar()->getComponent<CarItemLook>()->lookObject(), nullptr);

    // Reopened, the shop shows the same: owned, not for sale, and the rest priced out.
    Game::ins->showShopWindow();
    EXPECT_TRUE(item("Item1").owned);
    EXPECT_TRUE(active("GameCanvas/ShopWindow/Item1/OwnedImage"));
    EXPECT_FALSE(offered("Item2"));
}

TEST_F(Shop, PressingAnOwnedItemSelectsItAndTheOtherTurnsWhite) {
    // Items 0 and 2 are owned and item 1 is not, so the test sees a button in use, one merely
    // owned and one for sale side by side.
    Prefs::setInt("ItemOwned_0", 1);
    Prefs::setInt("ItemOwned_2", 1);
    Prefs::setInt("CurrentItemIndex", 0);
    start(0);
    EXPECT_EQ(carLook(), "wing") << "the stored selection is on the car from the start";
    Game::ins->showShopWindow();
    EXPECT_TRUE(green(colourOf("Item1")));
    EXPECT_TRUE(white(colourOf("Item2"))) << "an item not owned is never marked";

    // Item4 carries index 2, so 2 is what gets stored as the selection, not the number in the
    // button's name. Both buttons for item 0 then lose their mark.
    click("GameCanvas/ShopWindow/Item4");
    EXPECT_EQ(Prefs::getInt("CurrentItemIndex", -1), 2);
    EXPECT_TRUE(green(colourOf("Item4")));
    EXPECT_TRUE(white(colourOf("Item1")));
    EXPECT_TRUE(white(colourOf("Item3")));
    EXPECT_EQ(textOf("GameCanvas/ShopWindow/Item1/OwnedImage/Text"), "OWNED");
    EXPECT_FALSE(active("GameCanvas/ConfirmationDialog")) << "an owned item is not sold twice";
    EXPECT_EQ(carLook(), "beacons");
    EXPECT_TRUE(active("GameCanvas/ShopWindow")) << "selecting leaves the shop open";
}

TEST_F(Shop, ResetAsksFirstThenTakesEveryItemTheSelectionTheCoinsAndTheProgress) {
    // The selection starts on item 1 and the level on 2, so each value the reset has to change
    // differs from its result beforehand.
    Prefs::setInt("ItemOwned_0", 1);
    Prefs::setInt("ItemOwned_1", 1);
    Prefs::setInt("CurrentItemIndex", 1);
    Prefs::setInt("CurrentLevel", 2);
    GameManager& gm = start(70);
    Game::ins->showShopWindow();

    click("GameCanvas/ShopWindow/Item1");  // owned: selects, asks nothing
    Game::ins->confirmResetGame();
    click("GameCanvas/ConfirmationDialog/Image/NoButton");
    EXPECT_EQ(Prefs::getInt("ItemOwned_0", 0), 1) << "no keeps everything";
    EXPECT_EQ(gm.getCoins(), 70);

    Game::ins->confirmResetGame();
    click("GameCanvas/ConfirmationDialog/Image/YesButton");
    expectSaved("the reset");
    // Item 2 was never stored by this test. With -1 as the default, the check passes only if the
    // reset wrote a 0 for it as well.
    for (int i : {0, 1, 2}) EXPECT_EQ(Prefs::getInt("ItemOwned_" + std::to_string(i), -1), 0) << i;
    // The default here is 0 because -1 is the expected value: a key that was merely absent would
    // read 0 and fail.
    EXPECT_EQ(Prefs::getInt("CurrentItemIndex", 0), -1);
    EXPECT_EQ(Prefs::getInt("Coins", -1), 0);
    EXPECT_EQ(Prefs::getInt("CurrentLevel", -1), 1);
    EXPECT_EQ(gm.getCoins(), 0);
    EXPECT_EQ(textOf("GameCanvas/Coins/Text"), "0");
    EXPECT_EQ(textOf("GameCanvas/ShopWindow/Coins/Text"), "0");
    EXPECT_FALSE(active("GameCanvas/ConfirmationDialog"));
    for (const char* name : {"Item1", "Item2", "Item3"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(item(name).owned);
        EXPECT_TRUE(white(colourOf(name)));
        EXPECT_TRUE(active(std::string("GameCanvas/ShopWindow/") + name + "/DisabledImage")) << "nothing is affordable with 0";
    }
    EXPECT_EQ(carLook(), "");

    // The old balance does not come back with the next coins saved.
    gm.gameState = GameState::Running;
    Game::ins->collectBonus(5);
    // If the manager had kept its old balance in memory, 70 + 5 = 75 would be stored here.
    EXPECT_EQ(Prefs::getInt("Coins", -1), 5);
}

// A kill at any point of a purchase leaves the coins and the item together, and the reset whole or
// not begun.
TEST_F(Shop, AKillDuringAPurchaseOrTheResetLeavesItWholeOrNotBegun) {
    Prefs::setInt("CurrentLevel", 2);
    // The 90 coins pay for Item2 and leave 40, so the reset further down still has a balance, an
    // owned item, a selection and a level to clear.
    start(90);
    Game::ins->showShopWindow();
    click("GameCanvas/ShopWindow/Item2");  // 50 coins, item 1
    {
        KillPoints kills;
        click("GameCanvas/ConfirmationDialog/Image/YesButton");
        // The check runs on each recorded state of the store and returns a description of what is
        // wrong, or nothing if the state is acceptable.
        kills.expectEach([](const PreferenceStore& s) -> std::string {
            const int coins = s.getInt("Coins", -1), owned = s.getInt("ItemOwned_1", 0);
            const bool selected = s.getInt("CurrentItemIndex", -1) == 1;
            // One formula covers both valid states: 90 coins with the item not owned, or 90 - 50 =
            // 40 with it owned. The selection has to switch together with the ownership.
            if (coins == 90 - 50 * owned && selected == (owned == 1)) return {};
            return std::to_string(coins) + " coins, item " + (owned ? "owned" : "not owned") + (selected ? ", in use" : "");
        });
        // Without this, a purchase that never wrote anything would pass, since the untouched state
        // is acceptable too.
        EXPECT_EQ(kills.last().getInt("ItemOwned_1", 0), 1);
    }
    Game::ins->confirmResetGame();
    {
        // A second recorder, in a block of its own, keeps the purchase's states out of the reset's
        // check, where they would count as half done.
        KillPoints kills;
        click("GameCanvas/ConfirmationDialog/Image/YesButton");
        kills.expectEach([](const PreferenceStore& s) -> std::string {
            const int coins = s.getInt("Coins", -1), owned = s.getInt("ItemOwned_1", -1);
            // The selection defaults to -2 because -1 is what a finished reset stores; a missing
            // key must not look like one.
            const int selected = s.getInt("CurrentItemIndex", -2), level = s.getInt("CurrentLevel", -1);
            // Only two combinations pass: everything as the purchase left it, or everything
            // cleared with the level back at 1. A mixture of the two is reported with its values.
            if (coins == 40 && owned == 1 && selected == 1 && level == 2) return {};
            if (coins == 0 && owned == 0 && selected == -1 && level == 1) return {};
            return "half a reset: " + std::to_string(coins) + " coins, item 1 owned " + std::to_string(owned) + ", item in use " +
                   std::to_string(selected) + ", level " + std::to_string(level);
        });
        // Shows that the reset reached its end, which the check above alone would not.
        EXPECT_EQ(kills.last().getInt("Coins", -1), 0);
    }
}

TEST_F(Shop, AnItemCostingMoreThanTheBalanceIsNotSoldEvenWhenAsked) {
    // The button of an item the player cannot afford is disabled; a call past it (a stale dialog,
    // a script) is refused by the balance itself.
    GameManager& gm = start(10);
    Game::ins->showShopWindow();
    LogCapture cap;
    // Calls the handler directly, because a click on the disabled button would not open the
    // dialog. The yes then meets a balance of 10 against a price of 50.
    Game::ins->OnPurchaseItemClicked(&item("Item2"));
    click("GameCanvas/ConfirmationDialog/Image/YesButton");
    // The refusal is logged as an error exactly once, and the balance, the ownership and the
    // selection checked below stay as they were. The dialog closes all the same.
    EXPECT_EQ(cap.count("refused to spend 50 of the coins (balance 10)", LogLevel::Error), 1);
    EXPECT_EQ(gm.getCoins(), 10);
    EXPECT_EQ(Prefs::getInt("Coins", -1), 10);
    EXPECT_EQ(Prefs::getInt("ItemOwned_1", 0), 0);
    EXPECT_EQ(Prefs::getInt("CurrentItemIndex", -1), -1);
    EXPECT_FALSE(item("Item2").owned);
    EXPECT_FALSE(active("GameCanvas/ConfirmationDialog"));
}

TEST_F(Shop, RewardingAnItemOwnsItWithoutChargingOrSelecting) {
    GameManager& gm = start(10);
    // The balance of 10 is below the price of 50, so a reward that went through the normal sale
    // would be refused and the item would stay unowned.
    Game::ins->rewardItem(1);
    EXPECT_TRUE(item("Item2").owned);
    EXPECT_EQ(Prefs::getInt("ItemOwned_1", 0), 1);
    EXPECT_EQ(Prefs::getInt("CurrentItemIndex", -1), -1);
    EXPECT_EQ(gm.getCoins(), 10);
}

TEST_F(Shop, TheHazardButtonFlashesThePlayersLightsGreenThenStopsThemWhite) {
    start(0);
    LensFlareBlink* mine = Game::ins->getPlayerCar()->getComponentInChildren<LensFlareBlink>(true);
    LensFlareBlink* theirs = Game::ins->getAICar()->getComponentInChildren<LensFlareBlink>(true);
    // If both lookups gave the same component, the check that the opponent's lights stay quiet
    // would mean nothing, so the test stops here.
    ASSERT_TRUE(mine && theirs && mine != theirs);
    Image* button = scene().find("GameCanvas/BlinkButton")->getComponent<Image>();
    // On, off, on again. The odd number of presses leaves the lights flashing, so stopBlink()
    // below has something to stop.
    const struct { bool flashing; bool isGreen; } presses[] = {{true, true}, {false, false}, {true, true}};
    for (const auto& p : presses) {
        click("GameCanvas/BlinkButton");
        EXPECT_EQ(mine->isForceBlinking(), p.flashing);
        EXPECT_EQ(green(button->getColor()), p.isGreen);
        EXPECT_EQ(white(button->getColor()), !p.isGreen);
        EXPECT_FALSE(theirs->isForceBlinking()) << "only the player's car";
    }
    Game::ins->stopBlink();
    EXPECT_FALSE(mine->isForceBlinking());
    EXPECT_TRUE(white(button->getColor()));
    // Stopping must leave the lights lit, even if it comes during the dark half of a flash.
    EXPECT_TRUE(mine->lightsOn());
}

// The pick-ups: one where each car stands at the start, so both cars touch one with every
// collider they have (the player's hull and cabin each report an enter).
class Pickups : public Shop {
protected:
    void SetUp() override {
        // Starting with 3 coins keeps the balance apart from the earnings: after one pick-up of 5
        // the balance is 8 while the earned coins are 5.
        start(3);
        for (const char* spawn : {"SpawnA", "SpawnB"}) {
            SceneObject* level = Game::ins->builtLevel.get();
            ASSERT_NE(level, nullptr);
            SceneObject& o = scene().createObject(std::string("Pickup") + spawn, level);
            // The centre is 0.9 m above the spawn point and the radius 1.4 m, so the sphere
            // reaches from 0.5 m below that point to 2.3 m above it, across the height of the hull
            // and the cabin.
            o.transform().setPosition(level->find(spawn)->transform().position() + Vec3{0, 0.9f, 0});
            // As a trigger the sphere reports the contact without pushing the car away.
            o.addComponent<SphereCollider>().isTrigger = true;
            o.getComponent<SphereCollider>()->radius = 1.4f;
            o.addComponent<Bonus>().randomRotation = false;
        }
        frames(1);
    }
    Bonus* pickupUnder(const DriftController& car) {
        // Takes the first pick-up within 2.5 m, not the nearest. That works while the two spawn
        // points lie far enough apart, which the caller confirms by comparing the two results.
        // Null means that none is in reach.
        for (Bonus* b : scene().findObjectsOfType<Bonus>())
            if (Vec3::distance(b->transform().position(), car.transform().position()) < 2.5f) return b;
        return nullptr;
    }
};

TEST_F(Pickups, ThePlayersCarCollectsOnceAndTheOpponentNever) {
    GameManager& gm = *GameManager::ins;
    Bonus* mine = pickupUnder(*Game::ins->getPlayerCar());
    Bonus* theirs = pickupUnder(*Game::ins->getAICar());
    ASSERT_TRUE(mine && theirs && mine != theirs);
    // Held as a Ref because the object is destroyed during the test. The Ref then turns false,
    // whereas the plain pointer must not be used any more.
    Ref<SceneObject> mineObject = &mine->object();
    step(0.3f);
    // Hull and cabin each report a contact, so paying per contact would give 3 + 5 + 5 = 13
    // instead of 8.
    EXPECT_EQ(gm.getCoins(), 8);
    EXPECT_EQ(Prefs::getInt("Coins", 0), 8);
    EXPECT_EQ(gm.getEarnedCoins(), 5);
    EXPECT_EQ(Game::ins->getBonuses(), 5);
    EXPECT_FALSE(theirs->pickupAnimation);
    EXPECT_TRUE(mine->pickupAnimation);
    // The car touching it again on its way up (backing into it) pays nothing more.
    mine->OnTriggerEnter(*Game::ins->getPlayerCar()->getComponent<BoxCollider>());
    EXPECT_EQ(gm.getCoins(), 8);

    // At that speed 20 m takes about 1.33 s, so two seconds leave room to spare.
    step(2.0f);  // flies 15 m/s upwards and is gone once 20 m up
    EXPECT_FALSE(mineObject) << "the pick-up flew away and was removed";
    EXPECT_EQ(gm.getCoins(), 8) << "paid once";
    EXPECT_EQ(Game::ins->getBonuses(), 5);
}

TEST_F(Pickups, APickupSpinsAtOneHundredTwentyDegreesASecond) {
    Bonus* b = scene().findObjectsOfType<Bonus>().front();
    const float before = b->transform().eulerAngles().y;
    step(0.5f);
    // Adding 360 before the remainder handles a turn past the full circle: from 330 to 30 degrees
    // gives 30 - 330 + 360 = 60.
    const float turned = std::fmod(b->transform().eulerAngles().y - before + 360.0f, 360.0f);
    // Half a second at 120 degrees a second is 60. The tolerance of 2 degrees equals the turn of
    // one frame at 60 frames a second.
    EXPECT_NEAR(turned, 60.0f, 2.0f);
}

// The shipped gameplay scene's shop: its items and a window that fits every landscape screen.
class ShippedShop : public GameScene {
protected:
    ShippedShop() {
        // Brings the shipped content into the fixture's own content directory, replacing files of
        // the same name, so the test loads a copy and not the source tree.
        std::filesystem::copy(COUNTERSTEER_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(ShippedShop, SellsFourLooksOrMoreInAWindowThatFitsFrom4To3To21To9) {
    ASSERT_TRUE(engine.scenes().loadBuildList());
    ASSERT_TRUE(engine.scenes().loadSceneNow("Game"));
    frames(1);
    ASSERT_NE(Game::ins, nullptr);
    Game::ins->showShopWindow();
    const std::vector<Ref<ShopItem>>& items = Game::ins->items;
    ASSERT_GE(items.size(), 4u);
    std::set<int> indices;
    std::set<std::string> looks;
    for (const Ref<ShopItem>& i : items) {
        SCOPED_TRACE(i->object().name());
        // insert() reports false for an index already in the set. Unlike the generated scene, the
        // shipped shop may not sell one item through two buttons.
        EXPECT_TRUE(indices.insert(i->index).second) << "one button per item";
        EXPECT_TRUE(CarItemLook::isKnownLook(i->look)) << i->look;
        looks.insert(i->look);
        EXPECT_GT(i->price, 0);
        for (const char* child : {"Price/Text", "OwnedImage/Text", "DisabledImage"}) EXPECT_NE(i->object().find(child), nullptr) << child;
        EXPECT_EQ(textOf("GameCanvas/ShopWindow/Items/" + i->object().name() + "/Price/Text"), std::to_string(i->price));
    }
    EXPECT_EQ(looks.size(), items.size()) << "every item has a look of its own";

    SceneObject* window = scene().find("GameCanvas/ShopWindow");
    ASSERT_NE(window, nullptr);
    std::vector<SceneObject*> parts;
    // Coins has to stay ahead of the title in this list, because the overlap check below makes its
    // exception for the pair in that order only. A name that is not found is stored as null and
    // caught in the loop.
    for (const char* name : {"Coins", "Hint", "ResetButton", "CloseButton", "Bg/TitleText"}) parts.push_back(window->find(name));
    for (const Ref<ShopItem>& i : items) parts.push_back(&i->object());
    const Vec2 screens[] = {{1024, 768}, {2048, 1536}, {1280, 720}, {2340, 1080}, {2520, 1080}};
    for (Vec2 screen : screens) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" + std::to_string(static_cast<int>(screen.y)));
        scene().system<Overlay2D>().screenSize = screen;
        // The tighter side decides: 1024 x 768 gives min(0.438, 0.711) = 0.438, while 2520 x 1080
        // gives min(1.077, 1) = 1.
        const float unit = std::min(screen.x / 2340.0f, screen.y / 1080.0f);  // pixels per canvas unit
        // Takes the smallest and largest coordinates over all corners, so it depends neither on
        // their order nor on which way the y axis runs.
        auto box = [](const SceneObject& o) {
            const auto c = uiFrameOf(o)->screenCorners();
            Vec2 lo = c[0], hi = c[0];
            for (Vec2 p : c) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
            return std::pair{lo, hi};
        };
        const auto [wlo, whi] = box(*window);
        // The limit is 1360 units, 40 being kept free on either side. That is 1360 pixels at 2340
        // x 1080 and about 595 at 1024 x 768.
        EXPECT_LE(whi.x - wlo.x, (1440 - 80) * unit) << "laid out for the 1440 units of a 4:3 screen";
        EXPECT_GE(wlo.x, 40 * unit);
        EXPECT_LE(whi.x, screen.x - 40 * unit);
        EXPECT_GE(wlo.y, 40 * unit);
        EXPECT_LE(whi.y, screen.y - 40 * unit);
        for (size_t a = 0; a < parts.size(); ++a) {
            ASSERT_NE(parts[a], nullptr);
            const auto [lo, hi] = box(*parts[a]);
            EXPECT_TRUE(lo.x >= wlo.x && lo.y >= wlo.y && hi.x <= whi.x && hi.y <= whi.y) << parts[a]->name() << " inside the window";
            // Starting at a + 1 compares each pair once and never a part with itself.
            for (size_t b = a + 1; b < parts.size(); ++b) {
                const auto [lo2, hi2] = box(*parts[b]);
                // Two boxes are apart if one ends before the other begins on either axis. Edges
                // that just touch count as apart.
                const bool apart = hi.x <= lo2.x || hi2.x <= lo.x || hi.y <= lo2.y || hi2.y <= lo.y;
                // The title's box spans the card's width; only the balance shares its row.
                const bool titleRow = (parts[a]->name() == "Coins" && parts[b]->name() == "TitleText");
                EXPECT_TRUE(apart || titleRow) << parts[a]->name() << " overlaps " << parts[b]->name();
            }
        }
    }
}

}  // namespace
}  // namespace cs::test
