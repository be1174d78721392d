#pragma once
// Where a user finds the rows that keep a record from being deleted: the
// views and lists of the menu that show a referring model's rows, by the
// field that refers. A refusal names these, never a table.
#include <QString>

// The menu views that show the rows of `model` referring through `field`;
// empty for a model no view shows.
QString ReferencePlace(const QString &model, const QString &field);
