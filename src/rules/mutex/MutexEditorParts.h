#pragma once
// What the mutex rule editors share: the sequence row, the sequence a
// loaded or copied rule shows, and the checks before a save.
#include <QList>

class QCheckBox;
class QHBoxLayout;
class QSpinBox;
class QString;
class QWidget;
class TQMemTable;
class TRemoteApi;

// A row with the "排序" label and box and the "启用" box (ticked); the
// caller adds its own boxes after them.
QHBoxLayout *NewSequenceRow(QWidget *parent, QSpinBox *&sequence, QCheckBox *&active);

// The next free sequence of the mutex rules.
int NextMutexSequence(TRemoteApi &api);

// A copy leaves its source (it is saved as a new rule) and takes the next
// sequence; an edited rule shows its own.
void ShowRuleSequence(TRemoteApi &api, QSpinBox *sequence);

// True when the edited rule or an object of the kept lists was deleted
// meanwhile; refusals then says which.
bool MutexRuleGone(TRemoteApi &api, int mutexType, const QList<const TQMemTable *> &kept, QString &refusals);
