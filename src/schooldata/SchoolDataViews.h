#pragma once
// Registers the school-data forms by their class names, so that the menu,
// the pickers and the view pages open them.
void RegisterSchoolDataViews();
