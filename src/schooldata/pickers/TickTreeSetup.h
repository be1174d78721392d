#pragma once
// The parts every tick-tree dialog sets up alike: the tree table filled
// from loaded rows with an unticked "checked" column, and the read-only
// grid of the chosen list.
class TBaseDBGridEh;
class TDataGrid;
class TQMemTable;
struct TTickPickerSpec;

// Replaces tree's fields and rows by those of rows plus "checked" = 0.
// The caller turns the controls off around it and moves to the first row.
void FillTickTree(TQMemTable &tree, const TQMemTable &rows);

// The picker's columns and layout key, sorting by title, no check column, no
// editing, the copy and refresh popups; the double click is the caller's.
void SetUpChosenGrid(TBaseDBGridEh &g, TDataGrid *grid, const TTickPickerSpec &spec, TQMemTable *chosen);
