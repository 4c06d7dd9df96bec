#pragma once
// The live hit list under a document page's barcode box (purchase orders,
// count sheets, transfers): the items whose barcode or name (with
// "Privates/panelshow.ini" [set] MenuItem_PIN_YIN also the short code and
// article number) contain the box's text, limited to the page's warehouse,
// at most 50.
//
// The search is the till's (Item_Hit_Search): the items starting with the
// text first, found on indexes, then the containing pass in slices of a few
// milliseconds, run from the event loop so that the window takes every key
// meanwhile; a changed text ends the search before. At a million items a
// single containing statement would hold the window for seconds at each key.
#include "item_entry/item_hit_search.h"

#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

class Entry_Hit_List : public QObject {
public:
    // The number an entry shows after the item's texts.
    enum class Amount { Purchase_Price, Stock };
    // window: where the list is placed; articleNumber: the article number is
    // shown with the wider search.
    Entry_Hit_List(QWidget* window, QLineEdit* box, QListWidget* list, const QComboBox* warehouseBox, Amount amount,
                   bool articleNumber);
    // The box's text changed (and a key was held long enough: the caller's
    // scanner test): a blank box hides the list, any other text searches.
    void Refresh();
    // Ends a search still going on (a scan, a pick).
    void Stop() { ++m_run; }
    bool Searching() const { return !m_search.Done(); }

private:
    void show();

    QWidget* m_window;
    QLineEdit* m_box;
    QListWidget* m_list;
    const QComboBox* m_warehouseBox;
    Amount m_amount;
    bool m_articleNumber;
    Item_Hit_Search m_search;
    int m_run = 0;
};
