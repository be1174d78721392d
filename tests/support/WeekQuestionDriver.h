#pragma once
// The program's week question (the box the widget library installs),
// answered as a user answers it: a click on 是 or 否 once the box shows.
// Every list it asked about is kept, and the text the box showed; the
// week's findings are read by the audit, for "what is new after 是".
#include "core/audit/WeekAudit.h"
#include "core/client/WeekQuestion.h"
#include "core/db/UniConnection.h"
#include "core/ui/ShowMsgBox.h"
#include "core/ui/WeekQuestionBox.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

class TWeekQuestionDriver
{
public:
    TWeekQuestionDriver()
    {
        SetWeekQuestion([this](const TWeekFindings &findings) {
            Asked << findings;
            answerWhenShown(200);
            return AskWeekQuestionBox(findings);
        });
    }
    ~TWeekQuestionDriver() { SetWeekQuestion({}); }
    TWeekQuestionDriver(const TWeekQuestionDriver &) = delete;
    TWeekQuestionDriver &operator=(const TWeekQuestionDriver &) = delete;

    // The keys of every finding of the stored week.
    static QSet<QString> WeekKeys(TUniConnection &con)
    {
        TWeekScope whole;
        whole.Whole = true;
        TWeekFindings found;
        QString msg;
        EXPECT_TRUE(AuditWeek(con, whole, found, msg)) << msg.toStdString();
        QSet<QString> keys;
        for (const TWeekFinding &f : found)
            keys.insert(f.Key);
        return keys;
    }
    static QSet<QString> KeysOf(const TWeekFindings &findings)
    {
        QSet<QString> keys;
        for (const TWeekFinding &f : findings)
            keys.insert(f.Key);
        return keys;
    }
    static bool Holds(const TWeekFindings &findings, TWeekFindingKind kind)
    {
        for (const TWeekFinding &f : findings)
            if (f.Kind == kind)
                return true;
        return false;
    }

    bool Yes = false;           // the answer the next box gets
    QList<TWeekFindings> Asked; // each list asked about
    QStringList Shown;          // the box's list as the user read it
    QString Picture;            // not empty: the box's picture is saved under this name

private:
    void answerWhenShown(int tries)
    {
        QTimer::singleShot(10, [this, tries] {
            auto *box = qobject_cast<Tfrmshowmsgbox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                if (tries > 0)
                    answerWhenShown(tries - 1);
                return;
            }
            Shown << box->redtMsg->toPlainText();
            if (!Picture.isEmpty()) {
                EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(box, Picture)));
            }
            QTest::mouseClick(Yes ? box->btnok : box->btncancel, Qt::LeftButton);
        });
    }
};
