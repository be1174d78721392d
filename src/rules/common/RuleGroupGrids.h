#pragma once
// The finish that the group list and the object list of a rule group view
// share once their columns are added.
class TBaseDBGridEh;
class TQMemTable;

// Layout under layoutKey, sorting by title, the copy and refresh popups,
// the data, the check column shown or not, no editing.
void FinishRuleGroupGrid(TBaseDBGridEh &g, const char *layoutKey, TQMemTable *data, bool checkColumn);
