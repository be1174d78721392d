#pragma once
// What a tile or link of the home page does with its view id: kind 0 opens
// the view as a page, 1 shows it modally, 2 runs the menu command; other
// kinds and ids <= 0 do nothing.
#include <functional>

using TNavAction = std::function<void(int kind, int viewId)>;

void RunNavAction(int kind, int viewId);
// Replaces the action for tests; an empty function restores the registry.
void SetNavActionForTesting(TNavAction action);
