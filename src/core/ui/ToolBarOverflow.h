#pragma once
// A tool bar too narrow for its buttons shows Qt's own overflow button (»);
// it gets a name a user (and a screen reader) can tell.
class QToolBar;

void NameToolBarOverflow(QToolBar *bar);
