#pragma once

namespace cs {

/// Registers every component type of the engine and the game with the component registry, under
/// the names scene files use. Called once at start-up, before the first scene loads.
void registerComponentTypes();

}  // namespace cs
