#pragma once
// "模型信息": the editor of one catalogue model: names, key, the outside
// fields and joins, the models left out of the delete check and the three
// custom views, each of which must be one query.
#include "shell/baseforms/frmBaseInfoV.h"

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QsciScintilla;

class TfrmModelInfo : public TfrmBaseInfoV
{
    Q_OBJECT
public:
    explicit TfrmModelInfo(QWidget *parent = nullptr);

    QLineEdit *edtname = nullptr;
    QLineEdit *edtmodel = nullptr;
    QLineEdit *edtpkname = nullptr;
    QTabWidget *pcMain = nullptr;
    QPlainTextEdit *mmofields = nullptr;
    QPlainTextEdit *mmojoins = nullptr;
    QPlainTextEdit *mmoexceptmodel = nullptr;
    QLineEdit *edtcomment = nullptr;
    QsciScintilla *syndtSQL1 = nullptr;
    QsciScintilla *syndtSQL2 = nullptr;
    QsciScintilla *syndtSQL3 = nullptr;

protected:
    void InitControls() override;
    void LoadRecord() override;
    void ResetForNew() override;
    void DoSave() override;
};
