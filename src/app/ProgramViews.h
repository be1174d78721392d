#pragma once
// Registers every form class of the program by its class name, library by
// library, so that the menu, the navigation page and the launchers open
// them. The program body calls it once before the main window exists.
void RegisterProgramViews();
