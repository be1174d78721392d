#pragma once
// Registers the seven forbidden-slot views and their editors under their
// class names: one view class and one editor class, set up per kind.
void RegisterDisableRuleViews();
