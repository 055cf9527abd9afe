#pragma once
// Where the skid marks show a drift's score: the level's feedback message. The level folder
// implements it (level/Game) and publishes itself in `current` while it lives.

#include <string>

namespace cs {

class FeedbackMessages {
public:
    static inline FeedbackMessages* current = nullptr;

    /// Shows `msg` for `duration` seconds, pulsing when `animation` is set.
    virtual void showFeedbackMessage(const std::string& msg, float duration, bool animation) = 0;

protected:
    FeedbackMessages() = default;
    FeedbackMessages(const FeedbackMessages&) = default;
    FeedbackMessages& operator=(const FeedbackMessages&) = default;
    ~FeedbackMessages() = default;
};

}  // namespace cs
