/*
 * Builds a dialog around one multi-line text box and hands its lines to a writer function supplied
 * by the caller. A click on OK passes an empty-text check and a question before the writer gets
 * the shared DataApi and the split lines. Only an outcome that is Ok closes the dialog as
 * accepted; every other path of that click returns with the typed text still in place.
 */
#include "schooldata/lists/SchoolBatchAdd.h"

#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "schooldata/lists/SchoolImports.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The texts are kept by reference, not copied, so they must outlive the dialog: btnokClick reads
// Empty and Question from them on each click.
TfrmSchoolBatchAdd::TfrmSchoolBatchAdd(const TBatchAddTexts &texts, TWriter writer, QWidget *parent)
    : Tfrmbaseeview(parent), m_texts(texts), m_writer(std::move(writer))
{
    setWindowTitle(GetLangText(QString::fromUtf8(texts.Caption)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    lbltitlelist = new QLabel(GetLangText(QString::fromUtf8(texts.Label)), this);
    lbltitlelist->setObjectName(QStringLiteral("lbltitlelist"));
    mmotitle = new QPlainTextEdit(this);
    mmotitle->setObjectName(QStringLiteral("mmotitle"));
    mmotitle->setAccessibleName(lbltitlelist->text());
    layout->addWidget(lbltitlelist);
    layout->addWidget(mmotitle, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    btnok = new QPushButton(GetLangText(QStringLiteral("确认")), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btncancel = new QPushButton(GetLangText(QStringLiteral("关闭")), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    for (QPushButton *b : {btnok, btncancel}) {
        b->setAutoDefault(false);
        b->setMinimumSize(88, 30);
        row->addWidget(b);
    }
    layout->addLayout(row);
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
    resize(460, 420);
}

void TfrmSchoolBatchAdd::btnokClick()
{
    EnsureCreated();
    const QString text = mmotitle->toPlainText();
    if (text.isEmpty()) {
        ShowMessageBox(GetLangText(QString::fromUtf8(m_texts.Empty)));
        return;
    }
    if (ConfirmDeclined(GetLangText(QString::fromUtf8(m_texts.Question)), 0))
        return;
    // Only newlines split the text and empty pieces are kept: "A", newline, "B", newline arrives
    // as "A", "B" and "", so blank lines are left to the writer.
    const TImportOutcome outcome = m_writer(*DataApi, text.split(QLatin1Char('\n')));
    if (!outcome.Ok) {
        if (!outcome.Message.isEmpty())
            ShowDatabaseError(outcome.Message);
        return;
    }
    done(QDialog::Accepted);
}
