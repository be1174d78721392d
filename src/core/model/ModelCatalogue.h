#pragma once
#include <QDate>
#include <QString>

class TCustomDB;
class TUniConnection;

// Loading the model catalogue of a connection slot from ir_model and
// ir_model_fields of the open project file. The catalogue lands in the name
// map under ModelTablesKey(slot) (ModelTables.h); the sequence cache is
// refreshed and the id allocator reloads the slot's counters.

// When the connection is open: wraps it and loads the slot's catalogue.
// False (nothing loaded) when it is not connected.
bool InitModelMetadata(TUniConnection *connection, int slot, QString *msg = nullptr);

// Loads or reloads the slot's catalogue. True when the ir_model query ran;
// false with a message when it failed or when a model's view could not be
// built (entries stored before that stay).
bool LoadModelTables(TCustomDB &db, int slot, QString *msg = nullptr);

// Adds the number_next of ir_sequence rows and of today's
// ir_sequence_date_range rows to the sequence cache; keys already cached keep
// their value.
void ReloadSequenceCache(TCustomDB &db, int slot, const QDate &today = QDate::currentDate());
