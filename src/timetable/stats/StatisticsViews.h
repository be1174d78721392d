#pragma once
// Registers the statistics, batch export and small settings forms by their
// class names, so that the menu and the view pages open them.
void RegisterStatisticsViews();
