#pragma once
// Enter in a locator or search box finds or searches and goes no further.
// A line edit passes Enter on to its parents, and a view or dialog (every
// form is a QDialog) presses its default button on it: the first button of
// a window, or on a page the last button the user clicked. A box marked
// here does its own Enter (returnPressed) and keeps the key.
class QLineEdit;

void KeepEnterInBox(QLineEdit *box);
