/*
 * Adds the full and short name to the shared school-data editor and ties its duplicate check and
 * its next display order to one SQL condition given at construction. Because both use that
 * condition, a name or number is compared only within one kind of course. FillInputs shows the
 * opened record's values, and WriteNames puts the inputs into the record a derived editor is
 * writing.
 */
#include "schooldata/lists/CourseNamesInfo.h"

#include "core/lang/LangText.h"
#include "core/remote/RemoteApi.h"
#include "core/util/Pinyin.h"
#include "shell/session/Lookups.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

// Category keeps the pointer and not a copy of the text, so the caller must pass a string that
// outlives the editor, such as a constant.
TfrmCourseNamesInfo::TfrmCourseNamesInfo(const char *caption, const char *category, QWidget *parent)
    : TfrmSchoolDataInfo("course.course", caption, "课程名称", parent), Category(category)
{
}

void TfrmCourseNamesInfo::AddInputs(QFormLayout *form)
{
    auto edit = [this, form](const char *name, const char *label) {
        auto *e = new QLineEdit(pnlclient);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(GetLangText(S(label)));
        form->addRow(GetLangText(S(label)), e);
        return e;
    };
    edtcompletename = edit("edtcompletename", "课程全名");
    edtshortname = edit("edtshortname", "课程简称");
}

QString TfrmCourseNamesInfo::EmptyNameText() const
{
    return GetLangText(S("请输入课程名称"));
}

QString TfrmCourseNamesInfo::DuplicateText() const
{
    return GetLangText(S("课程名称[%1]已存在，请重新输入"));
}

QString TfrmCourseNamesInfo::DuplicateCondition() const
{
    return QString::fromLatin1(Category);
}

int TfrmCourseNamesInfo::NextSequence()
{
    return NextSequenceNumber(*EditContext, ModelName, QString::fromLatin1(Category));
}

void TfrmCourseNamesInfo::FillInputs()
{
    edtcompletename->setText(EditContext->GetValueString(QStringLiteral("complete_name")));
    edtshortname->setText(EditContext->GetValueString(QStringLiteral("short_name")));
}

void TfrmCourseNamesInfo::WriteNames(TRemoteApi &api, const QString &name)
{
    api.SetDataString(QStringLiteral("complete_name"), edtcompletename->text());
    api.SetDataString(QStringLiteral("short_name"), edtshortname->text());
    // The initials are worked out from the name on each save, so they follow a renamed course.
    api.SetDataString(QStringLiteral("pycode"), GetPinyinInitials(name));
    api.SetDataInt(QStringLiteral("sequence"), edtsequence->value());
}
