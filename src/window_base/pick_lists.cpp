/*
 * Keeps editable combos in step with stored pick lists. Setup ties a combo to its list through a
 * property, and the later functions read that property to know which list to load. A refill reads
 * through Read_Value_And_Fill and fills the box in a callback, while the save path refills over
 * the caller's own connection. Both put the typed text back after the refill.
 */
#include "window_base/pick_lists.h"
#include "widgets/window_fill.h"
#include "window_base/main_window_link.h"

#include "widgets/form_helpers.h"
#include "widgets/unit_properties.h"

#include <QSignalBlocker>
#include <QPointer>
#include <QComboBox>
#include <QVariant>

void Setup_Pick_Combos(QObject* window, const QList<QPair<QComboBox*, const char*>>& picks, QList<QComboBox*>& combos,
                       const std::function<void(QComboBox* combo, int index)>& chosen)
{
    for (const auto& p : picks) {
        QComboBox* combo = p.first;
        combo->setProperty("pickColumn", QString::fromLatin1(p.second));
        combos << combo;
        combo->installEventFilter(window);
        // activated fires on a user's choice and not on setCurrentIndex, so refills don't run
        // chosen. With window as context, the connection ends when window is destroyed.
        QObject::connect(combo, &QComboBox::activated, window, [combo, chosen](int index) { chosen(combo, index); });
    }
}

QString Pick_Column(const QComboBox* combo)
{
    return combo ? combo->property("pickColumn").toString() : QString();
}

void Refill_Pick_List_Combo(QComboBox* combo)
{
    if (!combo) return;
    const QString column = Pick_Column(combo);
    // The fill runs when the read is done, and the combo may be destroyed by then.
    const QPointer<QComboBox> box = combo;
    Read_Value_And_Fill<QStringList>(Fill_Window_Of(combo), [column](Connection& c) { return Read_Pick_List(c, column); },
                                     [box](const QStringList& lines) {
                                         if (!box) return;
                                         // Taken at fill time, so text typed during the read
                                         // survives clear().
                                         const QString text = box->currentText();
                                         const QSignalBlocker block(box.data());
                                         box->clear();
                                         for (const QString& line : lines)
                                             if (!line.trimmed().isEmpty()) box->addItem(line.trimmed());
                                         box->addItem(Add_Entry_Text);
                                         box->setCurrentIndex(-1);
                                         box->setEditText(text);
                                     });
}

void Add_Typed_Pick_Lists(Connection& c, const QList<QComboBox*>& combos, QHash<QString, QStringList>& lists)
{
    for (QComboBox* combo : combos) {
        const QString typed = combo->currentText();
        Refill_Pick_Combo(c, combo, Pick_Column(combo), Add_Entry_Text);
        combo->setEditText(typed);
        const QString text = Combo_Items_Text(combo);
        // Splitting an empty string would give one empty entry, so no text becomes an empty list.
        lists.insert(Pick_Column(combo), text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n")));
    }
}

bool Pick_Add_Entry_Chosen(Connection& c, QComboBox* combo, int index, bool clearEntries)
{
    // Both position and text must match: an ordinary last entry doesn't open the list window.
    if (!combo || index < 0 || index != combo->count() - 1 || combo->itemText(index) != Add_Entry_Text) return false;
    const QString column = Pick_Column(combo);
    if (clearEntries) combo->clear();
    combo->setEditText(QString());
    if (Main_Window()) Main_Window()->Open_Properties_Form(column);
    else Show_Properties_Form(column);
    (void)c;
    Refill_Pick_List_Combo(combo);
    return true;
}
