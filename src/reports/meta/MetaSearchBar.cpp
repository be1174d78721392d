/*
 * Builds the search strip in a panel and returns its three inputs, which the caller reads when run
 * is called. The button and Enter in the text box both lead to run.
 */
#include "reports/meta/MetaSearchBar.h"

#include "controls/LocatorEnter.h"
#include "core/lang/LangText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TMetaSearchBar BuildMetaSearchBar(QWidget *panel, const QStringList &kinds, const std::function<void()> &run)
{
    TMetaSearchBar bar;
    // A paged list keeps its rows-per-page box on the right of the panel:
    // the search goes in front of it.
    auto *existing = qobject_cast<QHBoxLayout *>(panel->layout());
    // Inside an existing layout the side margins are dropped, as that layout brings its own.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(existing ? 0 : 8, 4, existing ? 0 : 8, 4);
    bar.cbbtype = new QComboBox(panel);
    bar.cbbtype->setObjectName(QStringLiteral("cbbtype"));
    bar.cbbtype->setAccessibleName(GetLangText(QStringLiteral("查询方式")));
    for (const QString &k : kinds)
        bar.cbbtype->addItem(GetLangText(k));
    // Three kinds select index 2; an empty list gives -1, no selection.
    bar.cbbtype->setCurrentIndex(int(kinds.size()) - 1);
    bar.edtText = new QLineEdit(panel);
    bar.edtText->setObjectName(QStringLiteral("edtText"));
    bar.edtText->setAccessibleName(GetLangText(QStringLiteral("查询内容")));
    bar.edtText->setMaximumWidth(260);
    bar.btnquery = new QPushButton(GetLangText(QStringLiteral("查询")), panel);
    bar.btnquery->setObjectName(QStringLiteral("btnquery"));
    // Keeps Enter from pressing the button when the panel sits in a dialog.
    bar.btnquery->setAutoDefault(false);
    row->addWidget(bar.cbbtype);
    row->addWidget(bar.edtText);
    row->addWidget(bar.btnquery);
    // The panel must have either no layout or a QHBoxLayout, because Qt does not replace a layout
    // already set.
    if (existing) {
        existing->insertLayout(0, row);
    } else {
        row->addStretch(1);
        panel->setLayout(row);
    }
    // With panel as context the connection ends with it; run is copied, but whatever it captured
    // must live as long.
    QObject::connect(bar.btnquery, &QPushButton::clicked, panel, [run] { run(); });
    QObject::connect(bar.edtText, &QLineEdit::returnPressed, panel, [run] { run(); });
    KeepEnterInBox(bar.edtText);
    panel->setVisible(true);
    return bar;
}
