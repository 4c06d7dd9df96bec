/*
 * Builds the box text from a hit list's current entry; no current entry or a blank one gives an
 * empty string.
 */
#include "item_entry/hit_list_choice.h"

#include "sale_model/sale_rules.h"

#include <QListWidget>

QString Chosen_Hit_Entry(QListWidget* list)
{
    if (list->count() == 0) {
        list->hide();
        return {};
    }
    const QListWidgetItem* item = list->currentItem();
    if (!item || item->text().isEmpty()) return {};
    return QStringLiteral("@-") + Hit_List_Id(item->text());
}
