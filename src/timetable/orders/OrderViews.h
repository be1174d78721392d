#pragma once
// Registers the class factories of the swap and substitution views.
void RegisterOrderViews();
