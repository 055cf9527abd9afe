/*
 * Fills two shared tables in one call: the component types a scene can name, each with an optional
 * order number, and the methods that controls and animations can be bound to, under "Type.method"
 * keys. The engine's layers add their own types through their register functions, and the game's
 * types follow group by group. Lower order numbers come first, so the numbers form one scale
 * across the groups: set-up far below zero, inputs at -50, the default place, then what follows
 * the cars from 10 up to 100. The call belongs before the first scene is loaded, since loading
 * depends on what is registered.
 */
#include "ComponentTypes.h"

#include "core/ads/AdsRegistration.h"
#include "core/audio/AudioRegistration.h"
#include "core/physics/PhysicsRegistration.h"
#include "core/render/RenderRegistration.h"
#include "core/scene/ComponentType.h"
#include "core/ui/UiEvent.h"
#include "core/ui/Toggle.h"
#include "core/ui/UiRegistration.h"

#include "ai/AICar.h"
#include "ai/AINode.h"
#include "ai/AIPath.h"
#include "audio/CarSoundController.h"
#include "audio/SoundManager.h"
#include "camera/CameraEffectScript.h"
#include "camera/CameraShake.h"
#include "camera/CameraTarget.h"
#include "camera/CarCameraShake.h"
#include "camera/HelicopterCamera.h"
#include "camera/PerfectMouseLook.h"
#include "flow/GameManager.h"
#include "level/Game.h"
#include "level/Level.h"
#include "level/Timer.h"
#include "level/GhostRace.h"
#include "level/RaceStandings.h"
#include "level/LapChart.h"
#include "level/track/TrackBuilder.h"
#include "level/track/TrackOverviewCamera.h"
#include "services/PrimaryAds.h"
#include "services/BannerClearance.h"
#include "demo/DemoCarBody.h"
#include "garage/CarSetup.h"
#include "garage/MainMenuController.h"
#include "garage/RotateCamera.h"
#include "garage/Track.h"
#include "garage/TrackController.h"
#include "garage/Turntable.h"
#include "garage/PaintSwatches.h"
#include "garage/ShowroomFraming.h"
#include "garage/VehicleSelectController.h"
#include "demo/DemoSpinner.h"
#include "effects/BackFire.h"
#include "effects/BlurTyre.h"
#include "effects/BrakeLights.h"
#include "effects/LensFlareBlink.h"
#include "effects/LensFlareBlock.h"
#include "effects/Movement.h"
#include "effects/ParticleManager.h"
#include "effects/RandomizeVisuals.h"
#include "effects/SkidTrail.h"
#include "effects/Skidmark.h"
#include "effects/SmokeTrail.h"
#include "settings/AutoQuality.h"
#include "settings/DisplaySettings.h"
#include "settings/SettingsManager.h"
#include "settings/AccessPage.h"
#include "settings/CueTint.h"
#include "settings/DashboardScale.h"
#include "settings/SettingsPages.h"
#include "settings/TouchLayoutEditor.h"
#include "settings/TouchLayoutPage.h"
#include "settings/ControlSettings.h"
#include "settings/ControlsPage.h"
#include "ui/HandMove.h"
#include "ui/ImageAnimator.h"
#include "ui/FeedbackPlate.h"
#include "ui/Rotate.h"
#include "ui/Swing.h"
#include "ui/TextAnimation.h"
#include "ui/TextureAnimation.h"
#include "ui/Tutorial.h"
#include "vehicle/Accelerate.h"
#include "vehicle/CarBody.h"
#include "vehicle/CarCockpit.h"
#include "vehicle/CarInputController.h"
#include "vehicle/ControlChange.h"
#include "vehicle/TouchControlsLayout.h"
#include "vehicle/Decelerate.h"
#include "vehicle/DriftController.h"
#include "vehicle/HandBrake.h"
#include "vehicle/LeftButton.h"
#include "vehicle/RightButton.h"
#include "vehicle/SteeringWheel.h"
#include "vehicle/PlayerOdometer.h"
#include "vehicle/TelemetryRecorder.h"
#include "vehicle/WheelTransform.h"
#include "ai/WaypointManager.h"
#include "ai/Waypoint.h"
#include "level/SpawnPoint.h"
#include "level/AutoBarrier.h"
#include "level/ParkChecker.h"
#include "level/ParkingLot.h"
#include "level/Bonus.h"
#include "level/CarItemLook.h"
#include "level/ShopItem.h"
// Start-up scene and ad services
#include "services/AdsInitializerScene.h"
#include "services/PrimaryAdsInitializer.h"
#include "services/PrimaryBanner.h"
#include "services/SecondaryAds.h"
#include "services/SecondaryAdsInitializer.h"
#include "services/SecondaryBannerAds.h"
#include "services/SecondaryRewardedAds.h"
// Parking-mission selection
#include "garage/ChapterButton.h"
#include "garage/LevelButton.h"
#include "garage/LevelManager.h"
#include "services/DailyRewards.h"
#include "services/DailyRewardsController.h"
#include "services/FacebookManager.h"
#include "services/GameGrowthLauncher.h"
#include "services/IntegrationDailyRewards.h"

namespace cs {

// The scene fuzz target calls this once, before it makes its Engine, and another program needs the
// same order. Each name string is written out by hand beside its class, and the compiler doesn't
// compare the two: renaming a class leaves the string as it was, and changing the string cuts off
// the files that use it. A new component needs its header above and an add here, and a number only
// if it must come before or after others.
void registerComponentTypes() {
    ComponentRegistry& r = ComponentRegistry::instance();
    r.add<DemoSpinner>("DemoSpinner");
    r.add<DemoCarBody>("DemoCarBody");

    // The engine's layers, each from its own list.
    registerPhysicsTypes();
    // The numbers given below are weighed against those the layers give their own types, so a
    // change in either place can reorder both. CarBody's -400, for instance, has to stay ahead of
    // the physics types.
    registerRenderTypes();
    registerUiTypes();
    registerAudioTypes();
    registerAdsTypes();

    // Route
    r.add<AINode>("AINode");
    r.add<AIPath>("AIPath");
    r.add<Waypoint>("Waypoint");
    r.add<WaypointManager>("WaypointManager");

    // Level play
    r.add<Level>("Level");
    // None of the types in this group has a number, so GameManager at -200 and Game at -100 come
    // before them.
    r.add<SpawnPoint>("SpawnPoint");
    r.add<TrackBuilder>("TrackBuilder");
    r.add<TrackOverviewCamera>("TrackOverviewCamera");
    r.add<AutoBarrier>("AutoBarrier");
    r.add<Timer>("Timer");
    r.add<RaceStandings>("RaceStandings");
    r.add<GhostRace>("GhostRace");
    r.add<LapChart>("LapChart");

    // Parking missions
    r.add<ParkingLot>("ParkingLot");
    r.add<ParkChecker>("ParkChecker");

    // Cars. The body generator builds first, so the car record and the physics find what it built.
    r.add<CarBody>("CarBody", -400);
    // Without a number it takes the default place, after CarBody at -400 and CarCockpit at -390,
    // so the generated body is there when its turn comes.
    r.add<CarSetup>("CarSetup");
    // The cockpit is fitted to the body the generator has built.
    r.add<CarCockpit>("CarCockpit", -390);
    // The default place is the middle of a car's sequence: controls and the opponent's driver at
    // -50, then the types without a number, camber at 10, sounds at 50, effects at 60 and the
    // chase camera at 100. Giving this type a number of its own would mean checking it against all
    // of these.
    r.add<DriftController>("DriftController");
    r.add<CarInputController>("CarInputController");
    // Camber leans the wheels the car's own step has just posed.
    r.add<WheelTransform>("WheelTransform", 10);
    // Inputs the cars read in their physics step are made before it: the touch controls and the
    // opponent's driver. Sounds and the chase camera follow what the cars did.
    r.add<Accelerate>("Accelerate", -50);
    r.add<Decelerate>("Decelerate", -50);
    r.add<HandBrake>("HandBrake", -50);
    r.add<LeftButton>("LeftButton", -50);
    r.add<RightButton>("RightButton", -50);
    r.add<SteeringWheel>("SteeringWheel", -50);
    r.add<ControlChange>("ControlChange", -50);
    // The one entry in this run of touch controls without -50, so the controls themselves come
    // before it.
    r.add<TouchControlsLayout>("TouchControlsLayout");
    // Shares -50 with the touch controls, so an opponent's inputs are as fresh as the player's
    // when the cars take their step.
    r.add<AICar>("AICar", -50);
    // 50 puts the sounds after the cars and the camber at 10, but still ahead of the visual
    // effects at 60.
    r.add<CarSoundController>("CarSoundController", 50);
    // 100 is the highest number given in this function, so the chase camera comes after the cars,
    // their sounds and their effects. A type added here that moves a car needs a lower number, or
    // the camera would follow the place the car has just left.
    r.add<HelicopterCamera>("HelicopterCamera", 100);
    // This and the four camera types after it have the default place, so they come ahead of
    // HelicopterCamera at 100 and not after it.
    r.add<CameraTarget>("CameraTarget");
    r.add<CarCameraShake>("CarCameraShake");
    r.add<CameraShake>("CameraShake");
    r.add<PerfectMouseLook>("PerfectMouseLook");
    r.add<CameraEffectScript>("CameraEffectScript");
    // Telemetry samples the player's car after each physics step (--telemetry).
    r.add<TelemetryRecorder>("TelemetryRecorder");
    r.add<PlayerOdometer>("PlayerOdometer");
    // The game flow runs its creation step before the level set-up, which reads it.
    r.add<GameManager>("GameManager", -200);
    // -100 leaves room on both sides: after GameManager at -200, whose results the level set-up
    // reads, and before the level types at the default place.
    r.add<Game>("Game", -100);
    // At -300 only CarBody and CarCockpit have lower numbers here. The ad service is therefore
    // created before GameManager at -200 and before the garage's controllers at -160 and -150, one
    // of which asks it for a loaded video.
    r.add<PrimaryAds>("PrimaryAds", -300);
    r.add<BannerClearance>("BannerClearance");

    // Car visual effects: they read what the cars did in their step. Those that feed only the
    // picture rest in a scene nobody sees; the skid marks pay the drift reward and squeal, so they
    // always run (and leave out their marks themselves).
    r.add<Skidmark>("Skidmark", 60);
    // Has the effects' 60 but not the presentationOnly mark, so like the skid marks it keeps
    // running in a scene nobody sees.
    r.add<SkidTrail>("SkidTrail", 60);
    // add returns a reference to the entry it has just made, so the mark is set on the registered
    // type itself. It fits only effects whose work ends in the picture: a type that pays rewards,
    // makes sound or changes the play would stop doing so whenever its scene is out of sight.
    r.add<SmokeTrail>("SmokeTrail", 60).presentationOnly = true;
    r.add<BrakeLights>("BrakeLights", 60).presentationOnly = true;
    r.add<LensFlareBlink>("LensFlareBlink", 60).presentationOnly = true;
    r.add<LensFlareBlock>("LensFlareBlock", 60).presentationOnly = true;
    r.add<BackFire>("BackFire", 60).presentationOnly = true;
    r.add<BlurTyre>("BlurTyre", 60).presentationOnly = true;
    // Comes at 60 with the other effects but is left unmarked, so it also runs in a scene that
    // isn't shown.
    r.add<RandomizeVisuals>("RandomizeVisuals", 60);
    // Without a number, this type and Movement come before the effects at 60.
    r.add<ParticleManager>("ParticleManager");
    r.add<Movement>("Movement");

    // Settings, interface sounds and animators
    r.add<SettingsManager>("SettingsManager");
    // The settings and interface types all keep the default place, so nothing here orders them
    // among themselves. One that needs another to be ready first would have to be given a number.
    r.add<SettingsPages>("SettingsPages");
    r.add<TouchLayoutPage>("TouchLayoutPage");
    r.add<TouchLayoutEditor>("TouchLayoutEditor");
    r.add<AccessPage>("AccessPage");
    r.add<CueTint>("CueTint");
    r.add<DashboardScale>("DashboardScale");
    r.add<FeedbackPlate>("FeedbackPlate");
    r.add<ControlSettings>("ControlSettings");
    r.add<ControlsPage>("ControlsPage");
    r.add<DisplaySettings>("DisplaySettings");
    r.add<AutoQuality>("AutoQuality");
    r.add<SoundManager>("SoundManager");
    r.add<TextAnimation>("TextAnimation");
    r.add<TextureAnimation>("TextureAnimation");
    r.add<ImageAnimator>("ImageAnimator");
    r.add<HandMove>("HandMove");
    r.add<Rotate>("Rotate");
    r.add<Swing>("Swing");
    r.add<Tutorial>("Tutorial");
    // The second table takes member function pointers, so an entry names a method and not an
    // object. The class prefix belongs to the key: SettingsManager and GameManager both have
    // showSettingsWindow and rateGame, and only the prefix tells them apart. As with the types,
    // the compiler checks the pointer but not the string.
    UiMethods& m = UiMethods::instance();
    m.add("SettingsManager.showSettingsWindow", &SettingsManager::showSettingsWindow);
    m.add("SettingsManager.closeSettingsWindow", &SettingsManager::closeSettingsWindow);
    m.add("SettingsManager.setQuality", &SettingsManager::setQuality);
    m.add("SettingsManager.toggleControls", &SettingsManager::toggleControls);
    m.add("SettingsManager.toggleSpeedType", &SettingsManager::toggleSpeedType);
    m.add("SettingsManager.toggleSensitivity", &SettingsManager::toggleSensitivity);
    m.add("SettingsManager.toggleSound", &SettingsManager::toggleSound);
    m.add("SettingsManager.toggleVibration", &SettingsManager::toggleVibration);
    m.add("SettingsManager.rateGame", &SettingsManager::rateGame);
    m.add("SettingsManager.loadPrivacyPolicy", &SettingsManager::loadPrivacyPolicy);
    m.add("Tutorial.nextStep", &Tutorial::nextStep);

    // Game flow buttons.
    for (auto [name, method] : std::initializer_list<std::pair<const char*, void (GameManager::*)()>>{
             {"GameManager.showPauseWindow", &GameManager::showPauseWindow},
             {"GameManager.closePauseWindow", &GameManager::closePauseWindow},
             {"GameManager.showSettingsWindow", &GameManager::showSettingsWindow},
             {"GameManager.showShopWindow", &GameManager::showShopWindow},
             {"GameManager.closeShopWindow", &GameManager::closeShopWindow},
             {"GameManager.restartLevel", &GameManager::restartLevel},
             {"GameManager.confirmRestartLevel", &GameManager::confirmRestartLevel},
             {"GameManager.playNextTrack", &GameManager::playNextTrack},
             {"GameManager.loadMainMenu", &GameManager::loadMainMenu},
             {"GameManager.playNextParkingLevel", &GameManager::playNextParkingLevel},
             {"GameManager.watchAdForReward", &GameManager::watchAdForReward},
             {"GameManager.OnRewardedButtonClicked", &GameManager::OnRewardedButtonClicked},
             {"GameManager.rateGame", &GameManager::rateGame},
             {"GameManager.facebookShare", &GameManager::facebookShare},
             {"GameManager.closeMessageDialog", &GameManager::closeMessageDialog},
             {"GameManager.closeConfirmationDialog", &GameManager::closeConfirmationDialog},
         })
        m.add(name, method);
    // Added singly because the table above holds pointers to GameManager methods only, and a
    // pointer to a method of another class would not convert to its type.
    m.add("LapChart.open", &LapChart::open);
    m.add("LapChart.close", &LapChart::close);
    // The garage. The controller is created before the showroom, which calls it while it shows
    // its first car; the ad service before both (the purchase panel asks for a loaded video).
    r.add<MainMenuController>("MainMenuController", -160);
    // The garage's order is PrimaryAds at -300, MainMenuController at -160, then this at -150.
    // Moving it below -160 would let the showroom call a controller that has not been created yet.
    r.add<VehicleSelectController>("VehicleSelectController", -150);
    r.add<PaintSwatches>("PaintSwatches");
    r.add<ShowroomFraming>("ShowroomFraming");
    r.add<RotateCamera>("RotateCamera");
    r.add<TrackController>("TrackController");
    r.add<Track>("Track");
    r.add<Turntable>("Turntable");
    // These four take a bool, so they need a table of their own: the pointer type in the list
    // fixes the signature, and a method without that parameter would not compile here.
    for (auto [name, method] : std::initializer_list<std::pair<const char*, void (MainMenuController::*)(bool)>>{
             {"MainMenuController.showMainMenu", &MainMenuController::showMainMenu},
             {"MainMenuController.showSelectVehicle", &MainMenuController::showSelectVehicle},
             {"MainMenuController.showPaintWindow", &MainMenuController::showPaintWindow},
             {"MainMenuController.showCamberView", &MainMenuController::showCamberView},
         })
        m.add(name, method);
    // The controller's methods without parameters. One that gains a bool has to move to the table
    // above, while its key can stay the same, so the bindings that use it still match.
    for (auto [name, method] : std::initializer_list<std::pair<const char*, void (MainMenuController::*)()>>{
             {"MainMenuController.showCamberWindow", &MainMenuController::showCamberWindow},
             {"MainMenuController.showUpgradeWindow", &MainMenuController::showUpgradeWindow},
             {"MainMenuController.showTrackWindow", &MainMenuController::showTrackWindow},
             {"MainMenuController.buyTopSpeedUpgrade", &MainMenuController::buyTopSpeedUpgrade},
             {"MainMenuController.buyAccelerationUpgrade", &MainMenuController::buyAccelerationUpgrade},
             {"MainMenuController.buyBrakesUpgrade", &MainMenuController::buyBrakesUpgrade},
             {"MainMenuController.OnPurchaseVehicleClicked", &MainMenuController::OnPurchaseVehicleClicked},
             {"MainMenuController.watchRewardedAdForTestCar", &MainMenuController::watchRewardedAdForTestCar},
             {"MainMenuController.closeMessageDialog", &MainMenuController::closeMessageDialog},
             {"MainMenuController.closeConfirmationDialog", &MainMenuController::closeConfirmationDialog},
             {"MainMenuController.closeCustomization", &MainMenuController::closeCustomization},
             {"MainMenuController.closeTestWindow", &MainMenuController::closeTestWindow},
         })
        m.add(name, method);
    for (auto [name, method] : std::initializer_list<std::pair<const char*, void (VehicleSelectController::*)()>>{
             {"VehicleSelectController.nextVehicle", &VehicleSelectController::nextVehicle},
             {"VehicleSelectController.previousVehicle", &VehicleSelectController::previousVehicle},
             {"VehicleSelectController.setColor", &VehicleSelectController::setColor},
             {"VehicleSelectController.setTransparency", &VehicleSelectController::setTransparency},
             {"VehicleSelectController.blinkLights", &VehicleSelectController::blinkLights},
         })
        m.add(name, method);
    // Outside the table, add takes the signature from the pointer itself, so a method added this
    // way need not match the parameterless ones above.
    m.add("VehicleSelectController.OnPaintToggleClicked", &VehicleSelectController::OnPaintToggleClicked);
    m.add("VehicleSelectController.OnWheelTouched", &VehicleSelectController::OnWheelTouched);
    m.add("Game.nextCamera", &Game::nextCamera);

    // In-level shop, pick-ups and the hazard lights.
    r.add<ShopItem>("ShopItem");
    r.add<Bonus>("Bonus");
    r.add<CarItemLook>("CarItemLook");
    // GameManager has a showShopWindow and a closeShopWindow too. A button reaches the level's
    // shop only through the "Game." keys, and swapping the prefix would still compile.
    m.add("Game.showShopWindow", &Game::showShopWindow);
    m.add("Game.closeShopWindow", &Game::closeShopWindow);
    m.add("Game.confirmResetGame", &Game::confirmResetGame);
    m.add("Game.setItem", &Game::setItem);
    m.add("Game.blinkLights", &Game::blinkLights);
    m.add("Game.stopBlink", &Game::stopBlink);
    // The key repeats the method's own spelling, capital letter included, as the other entries do.
    m.add("ControlChange.Pressed", &ControlChange::Pressed);
    // Effects a scene may bind to its controls or animations.
    m.add("ParticleManager.showConfeties", &ParticleManager::showConfeties);

    // Start-up scene and ad services
    r.add<AdsInitializerScene>("AdsInitializerScene");
    // Unlike PrimaryAds at -300, the start-up and ad types in this group have no number, so this
    // list promises no order between an initializer and the service or banner beside it.
    r.add<PrimaryAdsInitializer>("PrimaryAdsInitializer");
    r.add<PrimaryBanner>("PrimaryBanner");
    r.add<SecondaryAdsInitializer>("SecondaryAdsInitializer");
    r.add<SecondaryAds>("SecondaryAds");
    r.add<SecondaryRewardedAds>("SecondaryRewardedAds");
    r.add<SecondaryBannerAds>("SecondaryBannerAds");

    // Parking-mission selection
    r.add<LevelManager>("LevelManager");
    r.add<ChapterButton>("ChapterButton");
    r.add<LevelButton>("LevelButton");
    // Daily rewards, sharing and the launcher. The calendar window's own buttons are wired by the
    // calendar; the garage binds the button that opens it.
    r.add<DailyRewards>("DailyRewards");
    r.add<DailyRewardsController>("DailyRewardsController");
    r.add<IntegrationDailyRewards>("IntegrationDailyRewards");
    r.add<FacebookManager>("FacebookManager");
    r.add<GameGrowthLauncher>("GameGrowthLauncher");
    m.add("DailyRewards.showWindow", &DailyRewards::showWindow);
    m.add("DailyRewards.closeWindow", &DailyRewards::closeWindow);
}

}  // namespace cs
