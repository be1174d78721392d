#pragma once
// The template editor "模板信息": name, default mark, remark, the ".rdb"
// file, print offsets, category and printer settings of one template. The
// caller fills it, runs it modally and on OK reads the values and writes
// reportsource itself.
#include "shell/baseforms/frmBaseInfoV.h"

#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class TQMemTable;

class Tfrmprinttempletinfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit Tfrmprinttempletinfo(QWidget *parent = nullptr);
    ~Tfrmprinttempletinfo() override;

    QGroupBox *grpmain = nullptr;
    QLineEdit *edtSytle = nullptr;
    QCheckBox *chkDefault = nullptr;
    QLineEdit *edtRemark = nullptr;
    QLineEdit *btnBrowser = nullptr; // the template file's name
    QToolButton *btnBrowse = nullptr;
    QGroupBox *grpprintoffset = nullptr;
    QDoubleSpinBox *SpinOffsetTop = nullptr;
    QDoubleSpinBox *SpinOffsetLeft = nullptr;
    QComboBox *sfcategory = nullptr;
    QGroupBox *gpprintsetting = nullptr;
    QComboBox *cbbprint = nullptr;
    QCheckBox *chkisdirect = nullptr;
    QCheckBox *chkis_setprinter = nullptr;

    // Shows the category and keeps it: the picker becomes read-only.
    void SetCategory(const QString &code, const QString &name);
    QString CategoryCode() const { return m_categoryCode; }
    // A copy is never the default: the box is cleared and locked.
    void SetCopyMode();
    // The printer chosen; empty for the default-printer entry.
    QString PrinterName() const;
    void SetPrinterName(const QString &name);

    // Asks for the template file (tests answer here; default: a file dialog).
    std::function<QString()> AskFile;

    // "不是可用的报表模板文件"
    static QString UnusableFileText();
    // True when the file is an ".rdb" file holding a template this program
    // reads. The check runs behind the progress dialog; `cancelled` tells
    // that the user stopped it (no message is due then).
    static bool IsUsableTemplateFile(const QString &fileName, bool *cancelled = nullptr);

protected:
    void FormCreate() override;
    bool Validate(QString &message) override;
    void DoSave() override;

private:
    void Browse();

    std::unique_ptr<TQMemTable> m_categories;
    QString m_categoryCode;
};
