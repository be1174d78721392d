#pragma once
// Before an exclusion rule is saved: the edited rule and every listed
// object must still exist. Another window may have deleted them while the
// editor was open; saving would then store objects of no rule, or a rule
// about nothing.
#include <QList>
#include <QString>

class TQMemTable;
class TRemoteApi;

// True when an object of the lists is gone; msg then holds one bullet line
// per such object, named as the list shows it.
bool FindDeletedMutexObjects(TRemoteApi &api, int mutexType, const QList<const TQMemTable *> &lists,
                             QString &msg);

// True when the rule is gone; msg then names it as the editor was given it.
bool MutexRuleDeleted(TRemoteApi &api, int ruleId, const QString &name, QString &msg);
