/*
 * Connects the ticked classes or teachers to the five fixed-timetable writes. The shared DoSave
 * calls the subclass's run(), shows its refusals, and closes with the notes and successText() only
 * when something was written. The subclasses differ in their tree, the write they call and their
 * wording; the class tools that touch the scheduled timetable or clear beforehand add their own
 * options in the constructor.
 */
#include "rules/prefix/FixedTimetableDialogs.h"

#include "core/remote/RemoteApi.h"
#include "rules/prefix/FixedTimetableWrites.h"
#include "rules/prefix/ToolDialogSpecs.h"
#include "schooldata/pickers/TickPickerSpec.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TFixedTimetableTool::TFixedTimetableTool(const TTickPickerSpec &spec, const QString &caption, QWidget *parent)
    : TTickToolDialog(spec, caption, parent)
{
}

QList<int> TFixedTimetableTool::ticked()
{
    // The key field comes from the tree's spec, so the same call yields class ids or teacher ids,
    // whichever the dialog lists.
    return ChosenIds(QString::fromLatin1(Spec().KeyField));
}

void TFixedTimetableTool::DoSave()
{
    const TToolOutcome outcome = run();
    // Refusals are shown before Written is looked at; either case keeps the dialog open with its
    // ticks, so the user can change the choice and press OK again.
    if (showRefusals(outcome.Refusals) || !outcome.Written)
        return; // a failed batch was reported by the data layer
    finishWrite(outcome.Notes, successText());
}

Tfrmselclearclassfixed::Tfrmselclearclassfixed(QWidget *parent)
    : TFixedTimetableTool(ClassToolSpec("asselclearclassfixed"), S("选择要清空班级预排"), parent)
{
    setObjectName(QStringLiteral("frmselclearclassfixed"));
}

TToolOutcome Tfrmselclearclassfixed::run()
{
    // The rows to clear are picked by the dialog's ScheduleType, while the three generating tools
    // have their types set in the write functions.
    return ClearClassFixedRows(*EditContext, ScheduleType, ticked());
}

QString Tfrmselclearclassfixed::successText() const
{
    return S("删除成功");
}

Tfrmselclearteacherfixed::Tfrmselclearteacherfixed(QWidget *parent)
    : TFixedTimetableTool(TeacherToolSpec("asselclearteacherfixed", "tsTeacher", "已选教师"),
                          S("选择要清空教师预排"), parent)
{
    setObjectName(QStringLiteral("frmselclearteacherfixed"));
}

TToolOutcome Tfrmselclearteacherfixed::run()
{
    return ClearTeacherFixedRows(*EditContext, ScheduleType, ticked());
}

QString Tfrmselclearteacherfixed::successText() const
{
    return S("删除成功");
}

Tfrmmakeclassfixedtimetable::Tfrmmakeclassfixedtimetable(QWidget *parent)
    : TFixedTimetableTool(ClassToolSpec("asmakeclassfixedtimetable"), S("将当前固排生成班级课表"), parent)
{
    setObjectName(QStringLiteral("frmmakeclassfixedtimetable"));
    // The scheduled timetable of a locked class is not written.
    MarkLocks = SkipLocked = true;
}

TToolOutcome Tfrmmakeclassfixedtimetable::run()
{
    // The write checks the locks again, so a class locked after the tree was loaded is still left
    // out.
    return MakeClassFixedTimetable(*EditContext, ticked());
}

QString Tfrmmakeclassfixedtimetable::successText() const
{
    return S("生成成功");
}

Tfrmmaketeacherfixedtimetable::Tfrmmaketeacherfixedtimetable(QWidget *parent)
    : TFixedTimetableTool(TeacherToolSpec("asmaketeacherfixedtimetable", "tsTeacher", "已选教师"),
                          S("生成教师固定课表"), parent)
{
    setObjectName(QStringLiteral("frmmaketeacherfixedtimetable"));
}

TToolOutcome Tfrmmaketeacherfixedtimetable::run()
{
    // The tree lists teachers while locks belong to classes, so nothing is barred from ticking
    // here; the write drops the cells of locked classes and names them in the notes.
    return MakeTeacherFixedTimetable(*EditContext, ticked());
}

QString Tfrmmaketeacherfixedtimetable::successText() const
{
    return S("生成成功");
}

Tfrmmakeclassfixed::Tfrmmakeclassfixed(QWidget *parent)
    : TFixedTimetableTool(ClassToolSpec("asmakeclassfixed"), S("将当前课表生成班级固排"), parent)
{
    setObjectName(QStringLiteral("frmmakeclassfixed"));
    chkClear = new QCheckBox(S("是否清空"), pnlclient);
    chkClear->setObjectName(QStringLiteral("chkClear"));
    chkClear->setToolTip(S("先清空所选班级的固排课时"));
    // Off by default: the generated rows then replace fixed lessons only at the slots they share,
    // and fixed lessons at other slots stay. Ticked, the classes' fixed rows are deleted in the
    // same batch.
    chkClear->setChecked(false);
    ClientLayout->addWidget(chkClear);
}

TToolOutcome Tfrmmakeclassfixed::run()
{
    return MakeClassFixedRows(*EditContext, ticked(), chkClear->isChecked());
}

QString Tfrmmakeclassfixed::successText() const
{
    return S("生成成功");
}
