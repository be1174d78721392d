/*
 * Edits the name and the start and end time of one existing period. InitControls builds the three
 * boxes, LoadRecord fills them from the stored row, and SavePeriod checks them and writes the row
 * back. The record keeps two pairs of times, and the term setting picks the one in use: from_time
 * and to_time for "spr", from_time_bak and to_time_bak for "fal". Loading and saving must choose
 * alike, or the times of one term would be written over those of the other.
 */
#include "schooldata/calendar/SectionInfo.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "schooldata/calendar/TimeCells.h"
#include "schooldata/lists/RuleNameCopies.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The label serves twice, as the visible caption and as the name read out by assistive tools. The
// parent widget owns the box.
QLineEdit *addBox(QWidget *parent, QFormLayout *form, const char *name, const char *label)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(S(label));
    form->addRow(S(label), edit);
    return edit;
}
} // namespace

Tfrmsectioninfo::Tfrmsectioninfo(QWidget *parent) : TfrmBaseInfoV(parent)
{
    setWindowTitle(GetLangText(S("节次信息")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void Tfrmsectioninfo::InitControls()
{
    TfrmBaseInfoV::InitControls();
    ModelName = QStringLiteral("school.section.period");
    // With no id set by the caller, LoadRecord asks for nothing and SavePeriod refuses, as this
    // dialog never inserts a row.
    EditContext->CurrentId = 0;
    chkContinue->setVisible(false);
    auto *form = new QFormLayout;
    form->setContentsMargins(24, 16, 24, 8);
    form->setVerticalSpacing(10);
    edtname = addBox(pnlclient, form, "edtname", "节次名称");
    edtfromtime = addBox(pnlclient, form, "edtfromtime", "开始时间");
    edttotime = addBox(pnlclient, form, "edttotime", "结束时间");
    for (QLineEdit *t : {edtfromtime, edttotime}) {
        t->setText(QStringLiteral("00:00"));
        t->setPlaceholderText(QStringLiteral("HH:MM"));
    }
    ClientLayout->addLayout(form);
    ClientLayout->addStretch(1);
    setFixedSize(380, 230);
}

void Tfrmsectioninfo::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    chkContinue->setVisible(false);
    const int id = EditContext->CurrentId;
    if (id <= 0)
        return;
    // The caller fills the spring pair whatever the term: show the stored
    // row with the pair a save writes.
    TQMemTable row;
    QString msg;
    EditContext->ClearQuery();
    EditContext->AddQueryWhere(QStringLiteral("id=%1").arg(id));
    EditContext->AddQueryModel(ModelName);
    EditContext->AddQueryFields(QStringLiteral("id,name,from_time,to_time,from_time_bak,to_time_bak"));
    // When the query fails or the row is gone, the boxes keep what they held before.
    if (!EditContext->Query({&row}, msg, true) || row.RecordCount() == 0)
        return;
    // Settings are loaded again here and in SavePeriod, so each works with the term stored at that
    // moment.
    TSettings::Load();
    // Any term other than "fal" shows the spring pair, while SavePeriod writes times for "spr" and
    // "fal" only.
    const bool autumn = TSettings::GetStr(QStringLiteral("asterm")) == QLatin1String("fal");
    auto text = [&row](const char *f) { return row.FieldByName(QString::fromLatin1(f))->AsString(); };
    edtname->setText(text("name"));
    edtfromtime->setText(text(autumn ? "from_time_bak" : "from_time"));
    edttotime->setText(text(autumn ? "to_time_bak" : "to_time"));
}

void Tfrmsectioninfo::SavePeriod()
{
    if (edtname->text().trimmed().isEmpty()) {
        ShowMessageBox(GetLangText(S("节次名称不能为空，操作被取消")));
        return;
    }
    const int id = EditContext->CurrentId;
    if (id <= 0) {
        ShowMessageBox(GetLangText(S("节次名称ID无效，操作被取消")));
        return;
    }
    TSettings::Load();
    const QString term = TSettings::GetStr(QStringLiteral("asterm"));
    const bool spring = term == QLatin1String("spr");
    const bool autumn = term == QLatin1String("fal");
    // ParseCellTime puts its result here, and these values are written instead of the raw text of
    // the boxes.
    QString from, to;
    if (spring || autumn) {
        // A time box is free text: only a time (or nothing) is written.
        if (!ParseCellTime(edtfromtime->text(), from)) {
            ShowMessageBox(GetLangText(S("开始时间【%1】不是有效时间，操作被取消")).arg(edtfromtime->text()));
            return;
        }
        if (!ParseCellTime(edttotime->text(), to)) {
            ShowMessageBox(GetLangText(S("结束时间【%1】不是有效时间，操作被取消")).arg(edttotime->text()));
            return;
        }
    }
    TRemoteApi &api = *EditContext;
    // LoadRecord used this same object for its query, so the request starts empty before the
    // update is added.
    api.ResetRequest();
    api.DefaultModel = ModelName;
    api.AddGroup(ModelName);
    api.AddUpdate(QStringLiteral("id=%1").arg(id), id);
    api.SetDataString(QStringLiteral("name"), edtname->text());
    // Only the current term's pair is sent: in "fal" a new start goes to from_time_bak and
    // from_time is not mentioned. With neither term set, the name alone is saved.
    if (spring || autumn) {
        api.SetDataString(spring ? QStringLiteral("from_time") : QStringLiteral("from_time_bak"), from);
        api.SetDataString(spring ? QStringLiteral("to_time") : QStringLiteral("to_time_bak"), to);
    }
    // Limits list their periods by name.
    QString msg;
    int copies = 0;
    // A result of 0 or less keeps the dialog open with the typed values, so the user can try
    // again.
    if (ExecuteWithNameCopies(api, msg, true, copies) <= 0)
        return;
    api.CurrentId = id;
    AcceptAndClose();
}
