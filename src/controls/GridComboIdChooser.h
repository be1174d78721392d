#pragma once
// A drop-down that chooses one record's id: clearing the text forgets the
// id, a pick in the list or in the search dialog sets it, and the refresh
// and search buttons reload the list.
#include <functional>

#include "core/db/UniConnection.h"

class TGridComboBox;
class TQMemTable;

void WireIdChooser(TGridComboBox *box, TQMemTable *list, int *id, std::function<void()> reload,
                   std::function<bool(TSqlParams &)> pick);
