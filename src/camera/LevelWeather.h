#pragma once
// What the camera effects ask of the level they show: its weather. The level folder implements it
// (level/Game) and publishes itself in `current` while it lives.

namespace cs {

class LevelWeather {
public:
    static inline LevelWeather* current = nullptr;

    [[nodiscard]] virtual bool levelHasRain() const = 0;

protected:
    LevelWeather() = default;
    LevelWeather(const LevelWeather&) = default;
    LevelWeather& operator=(const LevelWeather&) = default;
    ~LevelWeather() = default;
};

}  // namespace cs
