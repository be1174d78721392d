#pragma once
// What a PRAGMA (or a function of the cipher library) would do to the open
// project, by its name and whether it is given a value, for the
// administrator's SQL window.
#include <QString>

enum class TPragmaKind {
    Read,     // only answers: runs without asking
    Setting,  // changes the connection or the file's header: asks first
    FileHeld, // changes how the project file is held (locking, journal, temp
              // store, syncing, caches, memory) or reorganises it: refused
    Guarded   // reaches the key, the cipher or the schema: refused
};

// hasValue: "name = value" or "name(value)".
TPragmaKind PragmaKind(const QString &name, bool hasValue);

// True for a PRAGMA name that reaches the key, the cipher or the schema.
bool IsGuardedPragmaName(const QString &name);

// True for an SQL function (or table function) of the cipher library.
bool IsCipherFunctionName(const QString &name);
