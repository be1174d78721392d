#pragma once
// The active merged classes a run would not schedule merged, each with why:
// read from the file and set against the groups the loaded rule store kept,
// so whatever the run drops or cuts is named.
#include <QStringList>

namespace engine
{
class TClassManager;
}

// One "[合班走班课]<members> ，<why>，异常" per fault, merged classes in
// display order, each named by its member text (its name when that is
// empty); false when they could not be read.
bool MergedClassFaults(const engine::TClassManager &store, QStringList &lines);
