/*
 * Builds the form for one template's name, remark, file, category, offsets and printer settings,
 * and checks the input before the dialog may close with OK. FormCreate makes the controls, so the
 * setters call EnsureCreated before they touch one. The category code is kept beside the picker
 * and follows its selection. Saving only accepts the dialog; nothing is stored here, and the
 * caller reads the values from the controls while the form still exists.
 */
#include "reports/ui/Tfrmprinttempletinfo.h"

#include "core/client/DBClient.h"
#include "core/client/PrintClient.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/ui/FileDialogs.h"
#include "reports/ui/ReportTemplateCheckTask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
QString S(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

Tfrmprinttempletinfo::Tfrmprinttempletinfo(QWidget *parent)
    : TfrmBaseInfoV(parent), m_categories(std::make_unique<TQMemTable>())
{
    setWindowTitle(S("模板信息"));
}

Tfrmprinttempletinfo::~Tfrmprinttempletinfo() = default;

QString Tfrmprinttempletinfo::UnusableFileText()
{
    return S("不是可用的报表模板文件");
}

bool Tfrmprinttempletinfo::IsUsableTemplateFile(const QString &fileName, bool *cancelled)
{
    // Cleared first, so the early return on the file name does not leave an old value with the
    // caller.
    if (cancelled)
        *cancelled = false;
    // The name test ignores case, so "A.RDB" passes, and it comes first to spare other files the
    // check and its progress dialog.
    if (!fileName.contains(QLatin1String(".rdb"), Qt::CaseInsensitive))
        return false;
    TReportTemplateCheckTask task;
    QString error;
    const TReportTemplateCheckTask::TResult result = task.CheckFile(fileName, error);
    // A stopped check and a refused file both return false; this flag is what tells them apart.
    if (cancelled)
        *cancelled = result == TReportTemplateCheckTask::Cancelled;
    return result == TReportTemplateCheckTask::Done;
}

void Tfrmprinttempletinfo::FormCreate()
{
    TfrmBaseInfoV::FormCreate();
    chkContinue->setVisible(false); // one template per run of the editor

    grpmain = new QGroupBox(S("模板信息"), pnlclient);
    auto *form = new QFormLayout(grpmain);
    edtSytle = new QLineEdit(grpmain);
    edtSytle->setAccessibleName(S("模板名称"));
    chkDefault = new QCheckBox(S("默认"), grpmain);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(edtSytle, 1);
    nameRow->addWidget(chkDefault);
    form->addRow(S("模板名称"), nameRow);
    edtRemark = new QLineEdit(grpmain);
    edtRemark->setAccessibleName(S("备注"));
    form->addRow(S("备注"), edtRemark);
    btnBrowser = new QLineEdit(grpmain);
    btnBrowser->setAccessibleName(S("模板文件"));
    btnBrowse = new QToolButton(grpmain);
    btnBrowse->setText(S("..."));
    btnBrowse->setAccessibleName(S("选择模板文件"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(btnBrowser, 1);
    fileRow->addWidget(btnBrowse);
    form->addRow(S("模板文件"), fileRow);
    sfcategory = new QComboBox(grpmain);
    sfcategory->setAccessibleName(S("所属类别"));
    sfcategory->setToolTip(S("请选择所属模板类别"));
    form->addRow(S("所属类别"), sfcategory);

    grpprintoffset = new QGroupBox(S("打印偏移量"), grpmain);
    auto *offsets = new QFormLayout(grpprintoffset);
    // Both offsets take centimetres from -100 to 100 with two decimals, in steps of 0.1.
    auto spin = [this](const char *name) {
        auto *s = new QDoubleSpinBox(grpprintoffset);
        s->setRange(-100, 100);
        s->setDecimals(2);
        s->setSingleStep(0.1);
        s->setAccessibleName(S(name));
        return s;
    };
    SpinOffsetTop = spin("下偏移(CM)");
    SpinOffsetLeft = spin("右偏移(CM)");
    offsets->addRow(S("下偏移(CM)"), SpinOffsetTop);
    offsets->addRow(S("右偏移(CM)"), SpinOffsetLeft);
    offsets->addRow(
        new QLabel(S("下偏移输入正数，则打印内容向下移动，输入 负数，则向上移动；"), grpprintoffset));
    offsets->addRow(
        new QLabel(S("右偏移输入正数，则打印内容向右移动，输入负数，则向左移动。"), grpprintoffset));
    form->addRow(grpprintoffset);

    gpprintsetting = new QGroupBox(grpmain);
    auto *printing = new QFormLayout(gpprintsetting);
    cbbprint = new QComboBox(gpprintsetting);
    cbbprint->setAccessibleName(S("指定打印机"));
    // This entry must stay at index 0: PrinterName answers empty for it and SetPrinterName returns
    // to it for an empty name.
    cbbprint->addItem(S("默认打印机"));
    // A null list means no printer names could be had; the default entry then stands alone.
    if (const QStringList *printers = PrintApiGetPrinters())
        cbbprint->addItems(*printers);
    printing->addRow(S("指定打印机"), cbbprint);
    chkisdirect = new QCheckBox(S("直接打印"), gpprintsetting);
    chkis_setprinter = new QCheckBox(S("打印时弹出打印设置"), gpprintsetting);
    auto *flags = new QHBoxLayout;
    flags->addWidget(chkisdirect);
    flags->addWidget(chkis_setprinter);
    printing->addRow(flags);
    printing->addRow(new QLabel(S("注意：优先顺序：模板>>报表选择器>>默认打印机"), gpprintsetting));
    form->addRow(gpprintsetting);
    ClientLayout->addWidget(grpmain);

    QString msg;
    DBGetData(*m_categories, QStringLiteral("ir.report.category"),
              QStringLiteral(" 1>0 order by parent_id,sequence "), QStringLiteral("id,name,code,parent_id"),
              msg, false);
    // The blank entry is first and so becomes current, which leaves the category unchosen until
    // the user or SetCategory picks one.
    sfcategory->addItem(QString(), QString());
    if (m_categories->Active())
        for (int r = 0; r < m_categories->RecordCount(); ++r)
            sfcategory->addItem(
                m_categories->RowValue(r, m_categories->FieldIndex(QStringLiteral("name"))).toString(),
                m_categories->RowValue(r, m_categories->FieldIndex(QStringLiteral("code"))).toString());
    // Connected after the picker is filled, so adding entries does not run the handler.
    connect(sfcategory, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_categoryCode = sfcategory->itemData(index).toString(); });
    connect(btnBrowse, &QToolButton::clicked, this, [this] { Browse(); });
    WireEnterKey(edtSytle);
}

void Tfrmprinttempletinfo::SetCategory(const QString &code, const QString &name)
{
    EnsureCreated();
    // The category is looked up by its code, not its name. A code the query did not bring is added
    // with the given name, so the caller's category can be shown in any case.
    int index = sfcategory->findData(code);
    if (index < 0) {
        sfcategory->addItem(name, code);
        index = sfcategory->count() - 1;
    }
    sfcategory->setCurrentIndex(index);
    // Set directly as well, because the change signal does not come when the entry was already the
    // current one.
    m_categoryCode = code;
    sfcategory->setEnabled(false);
}

void Tfrmprinttempletinfo::SetCopyMode()
{
    EnsureCreated();
    chkDefault->setChecked(false);
    chkDefault->setEnabled(false);
}

QString Tfrmprinttempletinfo::PrinterName() const
{
    // Works before the controls exist too: without a printer box the answer is empty, as for the
    // default printer.
    return cbbprint && cbbprint->currentIndex() > 0 ? cbbprint->currentText() : QString();
}

void Tfrmprinttempletinfo::SetPrinterName(const QString &name)
{
    EnsureCreated();
    if (name.isEmpty()) {
        cbbprint->setCurrentIndex(0);
        return;
    }
    int index = cbbprint->findText(name);
    if (index < 0) {
        // A printer no longer installed stays visible, so saving keeps it.
        cbbprint->addItem(name);
        index = cbbprint->count() - 1;
    }
    cbbprint->setCurrentIndex(index);
}

void Tfrmprinttempletinfo::Browse()
{
    const QString file = AskFile ? AskFile() : AskOpenPath(this, S("模板文件"), S("报表文件(*.rdb)"));
    // A cancelled choice keeps the file name already entered.
    if (!file.isEmpty())
        btnBrowser->setText(file);
}

// True holds the save back and false lets it go on. The name is tested first, then the file, then
// the category, and the first problem ends the check.
bool Tfrmprinttempletinfo::Validate(QString &message)
{
    if (edtSytle->text().trimmed().isEmpty()) {
        ShowMessageBox(S("模板名称不能为空，操作被取消"));
        return true;
    }
    const QString file = btnBrowser->text().trimmed();
    bool cancelled = false;
    // An empty file name is accepted, so a template can be saved without choosing a file. When the
    // user stopped the check no message follows, but the form stays open all the same.
    if (!file.isEmpty() && !IsUsableTemplateFile(file, &cancelled)) {
        if (!cancelled)
            ShowMessageBox(UnusableFileText());
        return true;
    }
    // Without a category the save is held back as well; message is left as it came.
    return m_categoryCode.isEmpty();
}

void Tfrmprinttempletinfo::DoSave()
{
    AcceptAndClose();
}
