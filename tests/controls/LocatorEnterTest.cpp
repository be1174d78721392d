#include "controls/LocatorEnter.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// A form is a dialog, and a dialog window makes its first button the default
// one: Enter in a plain field presses it, Enter in a locator runs the
// locator's own search and presses nothing.
TEST(LocatorEnter, EnterInALocatorSearchesAndPressesNoButton)
{
    QDialog form;
    auto *layout = new QVBoxLayout(&form);
    auto *action = new QPushButton(QStringLiteral("生成"), &form);
    auto *plain = new QLineEdit(&form);
    auto *locator = new QLineEdit(&form);
    KeepEnterInBox(locator);
    const auto filters = locator->children().size();
    KeepEnterInBox(locator); // marking twice filters once
    EXPECT_EQ(locator->children().size(), filters);
    for (QWidget *w : std::initializer_list<QWidget *>{action, plain, locator})
        layout->addWidget(w);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    int clicks = 0, searches = 0;
    QObject::connect(action, &QPushButton::clicked, [&clicks] { ++clicks; });
    QObject::connect(locator, &QLineEdit::returnPressed, [&searches] { ++searches; });

    locator->setFocus(Qt::MouseFocusReason);
    locator->setText(QStringLiteral("2班"));
    QTest::keyClick(locator, Qt::Key_Return);
    QTest::keyClick(locator, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(locator->text(), QStringLiteral("2班"));
    EXPECT_TRUE(form.isVisible());

    // What the locator is kept from: a plain field passes Enter on.
    plain->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(plain, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}
