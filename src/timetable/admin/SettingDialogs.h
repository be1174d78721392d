#pragma once
// Registers the batch export, class lock, local settings and data reset
// dialogs by their class names, so that their launchers and menu commands
// open them.
void RegisterSettingDialogs();
