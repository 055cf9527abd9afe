#pragma once
// The page around the browser build (web/loader.js): where the saved game is kept and what the
// page is told. Natively there is no page and every call does nothing.

#include <optional>

namespace cs::webpage {

/// Copies the saved game's files from the browser's memory to its lasting storage (IndexedDB).
/// Asynchronous: the page writes them moments later, coalescing calls that come while it writes.
void persistSaves();
/// The game's first frame is on the screen: the page takes its loading screen away.
void firstFrameDrawn();
/// The run is over with this exit status: a run that could not start (a bad option in the address)
/// shows the page's error panel instead of a loading screen that never ends.
void runEnded(int status);
/// Milliseconds since the page started loading (its navigation), or nothing natively.
[[nodiscard]] std::optional<double> sincePageStartMs();

}  // namespace cs::webpage
