#pragma once
// Where a rewarded video's test drive is offered: the main menu's test window. The garage folder
// implements it (garage/MainMenuController) and publishes itself in `current` while it lives; a
// scene without it offers nothing.

#include <string>

namespace cs {

class TestDriveOffer {
public:
    static inline TestDriveOffer* current = nullptr;

    /// Offers the test drive the reward earned ("Test_Track", "Test_Car").
    virtual void showTestWindow(const std::string& testType) = 0;

protected:
    TestDriveOffer() = default;
    TestDriveOffer(const TestDriveOffer&) = default;
    TestDriveOffer& operator=(const TestDriveOffer&) = default;
    ~TestDriveOffer() = default;
};

}  // namespace cs
