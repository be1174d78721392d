#pragma once
// The names a command document writes, cleaned before any statement is
// built from them: every road that writes a record (editors, imports,
// renames, the copies of names) passes here.
#include <QString>

class TQMsgPack;

// Cleans (CleanName) every name column's text in the values the document
// writes ("data" and "relateddata" of its groups and sub-records), in place.
// False with msg when a name had characters and none is left: nothing may
// be written then.
bool CleanDocumentNames(TQMsgPack &request, QString &msg);
