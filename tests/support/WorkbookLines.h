#pragma once
// Whether a written worksheet shows its texts whole in a spreadsheet
// program: every row is at least as tall as the fewest lines any wrapping
// at its columns' width gives a text standing in it (each own line at least
// its letters' width over the cell's width, rounded up) in the workbook's
// font at the cell's size.
#include <QStringList>

class TXLShelper;

// One text per cell whose rows are shorter than its lines, for the current
// sheet of the book; `checked` counts the texts looked at.
QStringList RowsShortOfLines(const TXLShelper &book, int &checked);
