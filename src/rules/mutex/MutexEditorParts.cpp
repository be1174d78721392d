/*
 * Gives the mutex rule editors their common sequence row, sequence numbers and deletion checks.
 * ShowRuleSequence also changes the caller's TRemoteApi for a copy, and MutexRuleGone later relies
 * on that state to tell an edit from a new rule.
 */
#include "rules/mutex/MutexEditorParts.h"

#include "core/lang/LangText.h"
#include "core/remote/RemoteApi.h"
#include "rules/mutex/MutexRuleSaveChecks.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

QHBoxLayout *NewSequenceRow(QWidget *parent, QSpinBox *&sequence, QCheckBox *&active)
{
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(GetLangText(QStringLiteral("排序")), parent));
    sequence = new QSpinBox(parent);
    sequence->setObjectName(QStringLiteral("edtsequence"));
    sequence->setRange(0, 10000);
    sequence->setAccessibleName(GetLangText(QStringLiteral("排序")));
    top->addWidget(sequence);
    active = new QCheckBox(GetLangText(QStringLiteral("启用")), parent);
    active->setObjectName(QStringLiteral("chkactive"));
    active->setChecked(true);
    top->addWidget(active);
    return top;
}

int NextMutexSequence(TRemoteApi &api)
{
    return NextSequenceNumber(api, QStringLiteral("course.mutex"), QStringLiteral("1=1"));
}

void ShowRuleSequence(TRemoteApi &api, QSpinBox *sequence)
{
    if (api.CopyMode) {
        // From here on the copy has no id, so whatever still needs the source's id, such as
        // loading its objects, has to run earlier.
        api.CurrentId = 0;
        sequence->setValue(NextMutexSequence(api));
    } else {
        sequence->setValue(api.GetValueInt(QStringLiteral("sequence")));
    }
}

bool MutexRuleGone(TRemoteApi &api, int mutexType, const QList<const TQMemTable *> &kept, QString &refusals)
{
    // A new or copied rule has no stored record to look for. If the edited rule is gone, the ||
    // below stops there and the objects are not checked.
    const bool edit = api.EditMode && api.CurrentId > 0;
    return (edit &&
            MutexRuleDeleted(api, api.CurrentId, api.GetValueString(QStringLiteral("name")), refusals)) ||
           FindDeletedMutexObjects(api, mutexType, kept, refusals);
}
