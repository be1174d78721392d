#pragma once
// The template chooser "报表选择器": the templates of one report category,
// the one to preview, print or design, and the category's print setting.
// It reaches the report engine only through "asPrintAPI".
#include "shell/baseforms/frmbasetview.h"

#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;
class TDataGrid;
class TQMemTable;
class Tfrmprinttempletinfo;
struct TReportChooserRequest;

class Tfrmselprinttemplet : public Tfrmbasetview
{
    Q_OBJECT
public:
    explicit Tfrmselprinttemplet(QWidget *parent = nullptr);
    ~Tfrmselprinttemplet() override;

    TDataGrid *dbgrdhMain = nullptr;
    std::unique_ptr<TQMemTable> dsTemplet;
    QGroupBox *grpSetting = nullptr;
    QComboBox *cbbprint = nullptr;
    QCheckBox *chkis_setprinter = nullptr;
    QCheckBox *chkisdirect = nullptr;
    QCheckBox *chkseltemplate = nullptr;
    QToolButton *btnSetPrint = nullptr;
    QToolButton *btnSaveSetting = nullptr;

    // Set by the opener before LoadCategory.
    QString CategoryName;
    bool SetPrinter = false; // the category setting's print-dialog flag
    int SelectId = 0;        // the template to select first
    int ChosenId = 0;        // the template printed from here

    void LoadCategory(const QString &code);
    QString CategoryCode() const { return m_code; }
    int CurrentId() const;
    // Ticks or clears the default mark of a row (0-based) as the grid does.
    void SetDefaultTick(int row, bool on);
    bool SaveSettings();
    bool SettingsChanged() const;

    // Dialog hooks (tests answer here; defaults: file dialogs and the editor run modally).
    std::function<QString(const QString &suggested)> AskSaveFile;
    std::function<QString()> AskOpenFile;
    std::function<int(Tfrmprinttempletinfo &editor)> RunEditor;

protected:
    void InitView() override;
    void InitToolBar() override;
    void done(int r) override;

private:
    void OpenEditor(int mode); // 0 new, 1 copy, 2 edit
    void Preview(bool design);
    void PrintChosen();
    void DeleteTemplate();
    void ExportTemplate();
    void ReplaceTemplate();
    void SetPrinterClick();
    void DefaultTicked();
    int StoredDefaultId() const;

    QString m_code;
    bool m_ticking = false;
};

// Creates the chooser for a print under way, shows it modally and frees it.
void RunTemplateChooser(const TReportChooserRequest &request);
// Registers the chooser and the template editor as view classes.
void RegisterReportTemplateViews();
