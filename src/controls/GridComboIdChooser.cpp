/*
 * Ties a caller's id variable to one picker box through the box's signals. The handlers write
 * through the raw id pointer and use the raw list pointer, while the two callbacks are copied, so
 * the variable and the list must live as long as the box does.
 */
#include "controls/GridComboIdChooser.h"

#include "controls/GridComboBox.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"

void WireIdChooser(TGridComboBox *box, TQMemTable *list, int *id, std::function<void()> reload,
                   std::function<bool(TSqlParams &)> pick)
{
    QObject::connect(box, &QLineEdit::textChanged, box, [box, id] {
        if (box->text().trimmed().isEmpty())
            *id = 0;
    });
    QObject::connect(box, &TGridComboBox::ResultClick, box, [box, list, id] {
        if (!HasRecords(list))
            return;
        box->SyncListRecord();
        *id = list->FieldByName(QStringLiteral("id"))->AsInteger();
    });
    QObject::connect(box, &TGridComboBox::RefreshClick, box, [reload] { reload(); });
    QObject::connect(box, &TGridComboBox::SearchClick, box, [box, id, reload, pick] {
        TSqlParams params;
        if (pick(params)) {
            for (const TSqlParam &p : params) {
                if (p.Name == QLatin1String("id"))
                    *id = p.Value.toInt();
                else if (p.Name == QLatin1String("name"))
                    box->SetCaption(p.Value.toString());
            }
        }
        // Runs even when pick returned false, so the list is reloaded after each search click.
        reload();
    });
}
