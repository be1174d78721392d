#pragma once
// A date box ("yyyy-MM-dd", with its calendar) that takes a date typed
// whole, as "20261224" or "2026-12-24" (also "/" or "." between the parts,
// and months and days of one digit). Digits typed into the year, or over
// the whole text, start a new date: what is typed shows as it is, and the
// date takes it when it is complete, on Enter, Tab or leaving the box. A
// year alone, or a year and a month, changes those parts; a text that is
// no date puts the date back as it was. Typing in the month or the day
// changes that part alone, as in any date box.
#include <QDateEdit>

class QValidator;

class TDateBox : public QDateEdit
{
public:
    explicit TDateBox(const QDate &date, QWidget *parent = nullptr);

    // The date a typed text stands for, from `base` where it gives only a
    // year or a year and a month (the day kept within the month); invalid
    // when the text is no date.
    static QDate TypedDate(const QString &text, const QDate &base);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool typingStarts(const QKeyEvent *event) const;
    void showTyped();
    // The typed text becomes the date, or the date is put back.
    void finishTyping();

    bool m_typing = false;
    QString m_typed;
    const QValidator *m_validator = nullptr;
    // The part a digit was last typed in: the next digit goes on with it.
    Section m_partTyped = NoSection;
};
