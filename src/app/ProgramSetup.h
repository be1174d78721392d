#pragma once
// The program's services before its main window exists, in the order the
// program body needs them: the data centre's command processors and image
// lists, the menu's look, the designed fonts' CJK faces, every view by its
// class name, and the menu commands behind pages opened by id. The tests
// that walk the whole program make the same objects through it.
class TDBControl;

void InstallProgramServices(TDBControl &dbControl);
