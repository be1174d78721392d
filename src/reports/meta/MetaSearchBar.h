#pragma once
// The search strip of the metadata lists: the text, the search kind and
// "查询"; Enter in the text runs the search as the button does.
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

struct TMetaSearchBar {
    QLineEdit *edtText = nullptr;
    QComboBox *cbbtype = nullptr;
    QPushButton *btnquery = nullptr;
};

// Fills the panel (which gets its layout here) and selects the last kind.
TMetaSearchBar BuildMetaSearchBar(QWidget *panel, const QStringList &kinds, const std::function<void()> &run);
