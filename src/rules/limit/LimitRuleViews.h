#pragma once
// Registers the limit lists and their editors by class name.
void RegisterLimitRuleViews();
