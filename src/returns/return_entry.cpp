// The live hit lists of the return and exchange window's entry boxes: the
// items whose barcode or name (with the sales window's pinyin search, also
// the short code or article number) contain the typed text, shown under the
// box while the text is typed by hand (a scanner's short key presses show
// nothing); a picked hit is read as "@-" + its item id.
#include "returns/unit_return_exchange_item.h"

#include "core/connection.h"
#include "core/shop_settings.h"
#include "item_entry/hit_list_choice.h"
#include "sale_model/sale_rules.h"
#include "checkout/open_sale.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

int Tform_return_exchange_item::Tick() const
{
    if (Tick_Count) return Tick_Count();
    return int(QDateTime::currentMSecsSinceEpoch() & 0x3fffffff);
}

void Tform_return_exchange_item::Edit_EnterChange(bool exchange)
{
    QLineEdit* box = exchange ? Edit_Enter1 : Edit_Enter;
    QListWidget* list = exchange ? ListBox_Barcodes1 : ListBox_Barcodes;
    ++m_hitRun;
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        // After an emptied box the first key opens no list without a key-up.
        Key_Down_Tick = 0;
        Key_Up_Tick = 30;
        Key_Hold_Time = 30;
    }
    if (Is_Lone_Command_Character(text)) {
        box->clear();
        return;
    }
    if (!Settings().Smart_Suggest || m_picking) return;
    if (!Key_Hold_Passes(Key_Hold_Time)) {
        list->hide();
        return;
    }
    if (text.isEmpty()) {
        list->hide();
        list->clear();
        return;
    }
    Item_Hit_Search::Query query;
    query.text = text;
    Open_Sale* sale = Open_Sale_Window();
    query.pinyin = sale && sale->Pinyin_Search_On();
    if (sale) query.warehouse = sale->Warehouse_Filter();
    list->hide();
    list->clear();
    if (!Start_Hit_Search(m_hitSearch, query)) return;
    if (!m_hitSearch.Hits().isEmpty()) Show_Hit_List(exchange);
    const int run = m_hitRun;
    Continue_Hit_Search(
        this, m_hitSearch,
        [this, box, run] {
            return run == m_hitRun && isVisible() && box->text().trimmed() == m_hitSearch.Current_Query().text;
        },
        [this, exchange] { Show_Hit_List(exchange); });
}

void Tform_return_exchange_item::Show_Hit_List(bool exchange)
{
    QListWidget* list = exchange ? ListBox_Barcodes1 : ListBox_Barcodes;
    Open_Sale* sale = Open_Sale_Window();
    const QList<Hit_Row>& hits = m_hitSearch.Hits();
    // The warehouse is shown unless the sale's warehouse box picks one.
    const bool showWarehouse = !(sale && sale->Warehouse_Picked());
    for (int i = list->count(); i < hits.size(); ++i)
        list->addItem(Hit_List_Text(hits[i], m_hitSearch.Current_Query().pinyin, showWarehouse, Settings().Money_Format, Settings().Quantity_Format));
    const int itemHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height();
    list->setFixedHeight(qMin(qRound((list->count() + 0.5) * itemHeight), 10 * itemHeight));
    list->show();
}

void Tform_return_exchange_item::ListBox_BarcodesClick(bool exchange)
{
    QListWidget* list = exchange ? ListBox_Barcodes1 : ListBox_Barcodes;
    QLineEdit* box = exchange ? Edit_Enter1 : Edit_Enter;
    if (list->currentRow() < 0) return;
    const QString entry = Chosen_Hit_Entry(list);
    if (entry.isEmpty()) return;
    list->hide();
    m_picking = true;
    box->setText(entry);
    m_picking = false;
    (exchange ? BitBtn_Read_Barcode1 : BitBtn_Read_Barcode)->click();
}

bool Tform_return_exchange_item::Move_In_Hit_List(bool exchange, int key)
{
    QListWidget* list = exchange ? ListBox_Barcodes1 : ListBox_Barcodes;
    if (list->isHidden() || list->count() == 0) return false;
    int row = list->currentRow();
    if (key == Qt::Key_Down) row = row < 0 ? 0 : qMin(row + 1, list->count() - 1);
    else row = qMax(row - 1, 0);
    list->setCurrentRow(row);
    return true;
}
