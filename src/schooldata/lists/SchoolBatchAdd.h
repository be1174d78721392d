#pragma once
// The batch-add dialog of the school-data lists: one name per line in a
// memo, written in one command by the member's writer. It closes with OK
// when the names were written and stays open otherwise.
#include "shell/baseforms/frmbaseeview.h"

#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
struct TImportOutcome;

struct TBatchAddTexts {
    const char *Caption;
    const char *Label;    // what the memo takes
    const char *Empty;    // no line in the memo
    const char *Question; // before writing
};

class TfrmSchoolBatchAdd : public Tfrmbaseeview
{
    Q_OBJECT
public:
    using TWriter = std::function<TImportOutcome(TRemoteApi &api, const QStringList &lines)>;
    TfrmSchoolBatchAdd(const TBatchAddTexts &texts, TWriter writer, QWidget *parent = nullptr);

    QLabel *lbltitlelist;
    QPlainTextEdit *mmotitle;
    QPushButton *btnok;
    QPushButton *btncancel;

    void btnokClick();
    void btncancelClick() { done(QDialog::Rejected); }

private:
    const TBatchAddTexts &m_texts;
    TWriter m_writer;
};
