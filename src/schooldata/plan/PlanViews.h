#pragma once
// Registers the teaching-plan forms by their class names.
void RegisterPlanViews();
