#pragma once

// Sends the sound libraries' own messages (ALSA, OpenAL Soft) to the game's log instead of stderr.
// Called before the first sound device is opened; later calls do nothing.
namespace cs {

void routeAudioLibraryLogs();

}  // namespace cs
