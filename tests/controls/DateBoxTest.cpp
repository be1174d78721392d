/*
 * Types into a date box with key and mouse events and checks which date comes out. TForm puts a
 * line edit before the box so that Tab can lead into it, and enter() sets the focus, caret or
 * selection that a case starts from. The start date is the 31st, a day that shorter months lack,
 * so typing only a part also shows how the day gets cut. TypedDate, which reads a text against a
 * base date, is tested by itself at the end.
 */
#include "controls/DateBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// How the user comes into the box before typing.
enum class TEntry { Tab, SelectAll, Home, ClickYear, ClickMonth, ClickDay };

struct TTyping {
    TEntry Entry;
    const char *Typed;
    QDate Expected; // after Enter
};

// A form with a field before the box, the box at 2025-03-31.
struct TForm {
    // Declared first because the two pointers below take its address as their parent; it also
    // deletes both widgets.
    QWidget Window;
    QLineEdit *Before = new QLineEdit(&Window);
    TDateBox *Box = new TDateBox(QDate(2025, 3, 31), &Window);
    TForm()
    {
        auto *layout = new QVBoxLayout(&Window);
        layout->addWidget(Before);
        layout->addWidget(Box);
        Window.show();
        // The clicks and focus changes need a window that is on screen and laid out, so the
        // constructor waits for it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Before->setFocus();
    }
    // A click on the text where `prefix` ends.
    void clickAfter(const QString &prefix)
    {
        QLineEdit *edit = Box->findChild<QLineEdit *>();
        // The width of the prefix in the edit's own font plus 3 pixels lands just past its last
        // character. With "2025-0" that is inside the month.
        const int x = edit->contentsRect().left() + edit->fontMetrics().horizontalAdvance(prefix) + 3;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
    }
    void enter(TEntry entry)
    {
        switch (entry) {
        case TEntry::Tab:
            QTest::keyClick(Before, Qt::Key_Tab);
            break;
        case TEntry::SelectAll:
            Box->setFocus();
            QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
            break;
        case TEntry::Home:
            Box->setFocus();
            QTest::keyClick(Box, Qt::Key_Home);
            break;
        case TEntry::ClickYear:
            clickAfter(QStringLiteral("20"));
            break;
        case TEntry::ClickMonth:
            clickAfter(QStringLiteral("2025-0"));
            break;
        case TEntry::ClickDay:
            clickAfter(QStringLiteral("2025-03-3"));
            break;
        }
    }
};

} // namespace

// A date typed whole takes, however the user came into the box; a part
// typed alone changes that part; what is no date leaves the date alone.
TEST(DateBox, TypedDatesTake)
{
    const QDate christmas(2026, 12, 24);
    // Parts that are not typed come from 2025-03-31. "202602" sets year and month, and the day 31
    // is cut to 28, the last of that February. "2026-13-01" and "20260230" name no real day, so
    // the old date stays.
    const TTyping cases[] = {
        {TEntry::Tab, "20261224", christmas},
        {TEntry::Tab, "2026-12-24", christmas},
        {TEntry::SelectAll, "20261224", christmas},
        {TEntry::SelectAll, "2026-12-24", christmas},
        {TEntry::Home, "20261224", christmas},
        {TEntry::Home, "2026/12/24", christmas},
        {TEntry::ClickYear, "20261224", christmas},
        {TEntry::ClickYear, "2026-12-24", christmas},
        {TEntry::ClickYear, "2026.1.5", QDate(2026, 1, 5)},
        {TEntry::Tab, "2026", QDate(2026, 3, 31)},
        {TEntry::Tab, "202602", QDate(2026, 2, 28)},
        {TEntry::ClickMonth, "12", QDate(2025, 12, 31)},
        {TEntry::ClickDay, "15", QDate(2025, 3, 15)},
        {TEntry::Tab, "2026-13-01", QDate(2025, 3, 31)},
        {TEntry::Tab, "20260230", QDate(2025, 3, 31)},
    };
    for (const TTyping &c : cases) {
        SCOPED_TRACE(c.Typed);
        SCOPED_TRACE(int(c.Entry));
        // A new form for each case, so that no case starts from the date the previous one left.
        TForm form;
        form.enter(c.Entry);
        // Keys go to whichever widget has the focus, so a case also fails if enter() did not lead
        // into the box.
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.Typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        EXPECT_EQ(form.Box->date(), c.Expected);
        EXPECT_EQ(form.Box->text(), c.Expected.toString(QStringLiteral("yyyy-MM-dd")));
    }
}

// A date typed whole takes at its last digit, with one dateChanged; leaving
// the box with a part typed takes the part; Escape puts the date back.
TEST(DateBox, TypingEndsAtTheLastDigitTabOrEscape)
{
    TForm form;
    int changes = 0;
    QObject::connect(form.Box, &QDateEdit::dateChanged, [&changes] { ++changes; });
    form.enter(TEntry::Tab);
    QTest::keyClicks(form.Box, QStringLiteral("20261224"));
    EXPECT_EQ(form.Box->date(), QDate(2026, 12, 24));
    // The eight digits give one signal in total; states on the way, such as "2026", give none.
    EXPECT_EQ(changes, 1);

    form.enter(TEntry::SelectAll);
    QTest::keyClicks(form.Box, QStringLiteral("2027-1-"));
    // A part stays as typed, without padding or reformatting, until the box is left.
    EXPECT_EQ(form.Box->findChild<QLineEdit *>()->text(), QStringLiteral("2027-1-"));
    QTest::keyClick(form.Box, Qt::Key_Tab);
    // "2027-1-" has no day, so the 24 of the current date is kept.
    EXPECT_EQ(form.Box->date(), QDate(2027, 1, 24));

    form.enter(TEntry::SelectAll);
    QTest::keyClicks(form.Box, QStringLiteral("1999"));
    QTest::keyClick(form.Box, Qt::Key_Escape);
    // Had the part been taken, the year would now be 1999.
    EXPECT_EQ(form.Box->date(), QDate(2027, 1, 24));
    EXPECT_EQ(form.Box->text(), QStringLiteral("2027-01-24"));
}

TEST(DateBox, TypedDateReadsEveryForm)
{
    const QDate base(2025, 3, 31);
    // A null QDate means the text is no date. "20262" reads as year 2026 and month 2, with the
    // base day 31 cut to 28. "2026124" could be split as 1-24 or as 12-4 and gives no date, and
    // "12-24" lacks the year.
    const std::pair<const char *, QDate> cases[] = {
        {"20261224", QDate(2026, 12, 24)},
        {"2026-12-24", QDate(2026, 12, 24)},
        {"2026/1/5", QDate(2026, 1, 5)},
        {"2026.01.05", QDate(2026, 1, 5)},
        {"2026", QDate(2026, 3, 31)},
        {"2026-2", QDate(2026, 2, 28)},
        {"20262", QDate(2026, 2, 28)},
        {"2026-", QDate(2026, 3, 31)},
        {"2026124", QDate()},
        {"2026-00-01", QDate()},
        {"2026-12-32", QDate()},
        {"12-24", QDate()},
        {"", QDate()},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(TDateBox::TypedDate(QString::fromLatin1(text), base), expected) << text;
}
