#pragma once
// Registers the slot and period exclusion views and their editors by class
// name.
void RegisterMutexRuleViews();
