#pragma once
// Which operating system the game runs on, for the few decisions that depend on it (store links).

namespace cs {

enum class PlatformId { Android, IPhone, MacOS, Linux, Windows };

/// The platform this build runs on (fixed at compile time).
[[nodiscard]] PlatformId currentPlatform();
[[nodiscard]] const char* platformName(PlatformId platform);

}  // namespace cs
