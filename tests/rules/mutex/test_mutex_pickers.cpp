// The editors' import buttons run the kind's tick-tree picker: the listed
// objects come ticked, picked ones are appended once with their names (and
// teacher groups), unticking in the picker removes nothing, Cancel changes
// nothing.
#include "core/remote/RemoteApi.h"
#include "rules/mutex/MutexRuleEditor.h"
#include "rules/mutex/MutexRuleKinds.h"
#include "rules/mutex/MutexRuleObjectPanel.h"
#include "rules/mutex/SectionMutexEditor.h"
#include "schooldata/pickers/PickerFixture.h"

#include <QPushButton>

#include <functional>
#include <memory>

namespace
{
QStringList column(const TQMemTable &t, const char *field)
{
    QStringList out;
    const int c = t.FieldIndex(QString::fromLatin1(field));
    for (int r = 0; c >= 0 && t.Active() && r < t.RecordCount(); ++r)
        out << t.RowValue(r, c).toString();
    return out;
}
} // namespace

class MutexPickers : public PickerFixture
{
protected:
    // Ticks or unticks the objects in the next picker, then OK or Cancel;
    // notes what came ticked.
    void answer(const char *field, const QList<QPair<int, bool>> &ticks, bool ok)
    {
        AnswerNext<TfrmSelCheckedBase>([this, field, ticks, ok](TfrmSelCheckedBase *p) {
            cameTicked = tickedNames(*p);
            for (const auto &t : ticks)
                tick(*p, node(*p, field, t.first), t.second);
            WaitUntil([p] { return !p->RebuildPending(); });
            (ok ? p->btnok : p->btncancel)->click();
        });
    }
    QStringList cameTicked;
};

TEST_F(MutexPickers, SlotEditorAppendsPickedTeachersOnce)
{
    std::unique_ptr<TMutexRuleEditor> e(CreateForm<TMutexRuleEditor>(*FindMutexRuleKind(2001)));
    e->show();
    answer("teacher_id", {{1402, true}, {1403, true}}, true);
    e->Group1->btnimport->click();
    // In the picker's tree order.
    EXPECT_EQ(column(*e->dsmain1, "teacher_name"),
              (QStringList{QStringLiteral("王五"), QStringLiteral("李四")}));
    EXPECT_EQ(column(*e->dsmain1, "teacher_group_name"),
              (QStringList{QStringLiteral("语文组"), QStringLiteral("数学组")}));

    // Listed ones come ticked; unticking one keeps it, a new one is added.
    answer("teacher_id", {{1402, false}, {1401, true}}, true);
    e->Group1->btnimport->click();
    EXPECT_TRUE(cameTicked.contains(QStringLiteral("李四")) && cameTicked.contains(QStringLiteral("王五")));
    EXPECT_FALSE(cameTicked.contains(QStringLiteral("张三")));
    EXPECT_EQ(column(*e->dsmain1, "teacher_id"),
              (QStringList{QStringLiteral("1403"), QStringLiteral("1402"), QStringLiteral("1401")}));

    answer("teacher_id", {{1401, true}}, false);
    e->Group2->btnimport->click();
    EXPECT_TRUE(column(*e->dsmain2, "teacher_id").isEmpty());
}

TEST_F(MutexPickers, PeriodEditorPicksPlaces)
{
    std::unique_ptr<TSectionMutexEditor> e(CreateForm<TSectionMutexEditor>(*FindMutexRuleKind(2203)));
    e->show();
    answer("place_id", {{1502, true}}, true);
    e->Objects->btnimport->click();
    EXPECT_EQ(column(*e->dsmain, "place_name"), QStringList{QStringLiteral("操场")});
    e->btnok->click();
    EXPECT_EQ(value(QStringLiteral("select name from course_mutex where mutex_type=2203")).toString(),
              QStringLiteral("操场"));
}
