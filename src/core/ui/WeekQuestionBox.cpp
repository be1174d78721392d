/*
 * Turns the general message box into a yes/no question about a list of timetable findings. The
 * installer registers the asking function as a hook; when called, that function builds the box
 * over the active window, runs it modally and reduces its result to a bool.
 */
#include "core/ui/WeekQuestionBox.h"

#include "core/audit/WeekGate.h"
#include "core/client/WeekQuestion.h"
#include "core/lang/LangText.h"
#include "core/ui/ShowMsgBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

Tfrmshowmsgbox *NewWeekQuestionBox(const TWeekFindings &findings, QWidget *parent)
{
    auto *box = new Tfrmshowmsgbox(parent);
    box->setObjectName(QStringLiteral("frmWeekQuestion"));
    box->setWindowTitle(GetLangText(QStringLiteral("提示")));
    box->lblInfo->setText(GetLangText(QStringLiteral("保存后课表会出现以下问题：")));
    // Every finding, however many: the list scrolls.
    box->redtMsg->setPlainText(WeekFindingLines(findings, int(findings.size())));
    box->redtMsg->setAccessibleName(GetLangText(QStringLiteral("课表会出现的问题")));
    auto *question = new QLabel(GetLangText(QStringLiteral("是否仍要保存？")), box);
    question->setObjectName(QStringLiteral("lblQuestion"));
    // Index 2 is a position in the box's own vertical layout. With another kind of layout the
    // label is not inserted, but the box still owns it.
    if (auto *layout = qobject_cast<QVBoxLayout *>(box->layout()))
        layout->insertWidget(2, question);
    box->btnok->setText(GetLangText(QStringLiteral("是")));
    box->btncancel->setText(GetLangText(QStringLiteral("否")));
    // Enter or Esc keeps the file as it was.
    box->btnok->setAutoDefault(false);
    box->btncancel->setDefault(true);
    box->btncancel->setFocus();
    return box;
}

bool AskWeekQuestionBox(const TWeekFindings &findings)
{
    const std::unique_ptr<Tfrmshowmsgbox> box(NewWeekQuestionBox(findings, QApplication::activeWindow()));
    // Only result 1 (QDialog::Accepted) means yes, so closing the box counts as no.
    return box->exec() == 1;
}

void InstallWeekQuestion()
{
    SetWeekQuestion(AskWeekQuestionBox);
}
