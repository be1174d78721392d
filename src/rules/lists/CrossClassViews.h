#pragma once
// Registers the cross-class consecutive list and its editor by class name.
void RegisterCrossClassViews();
