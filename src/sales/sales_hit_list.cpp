// The live hit list of the barcode box: when it searches, the search in
// parts (Item_Hit_Search) and the list under the box.
#include "sales/unit_sales.h"

#include "core/connection.h"
#include "core/shop_settings.h"
#include "sales/sales_window_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

using namespace Sales_Window_Detail;

void Tform_sales::Stop_Hit_Search() { ++m_hitRun; }

void Tform_sales::Refresh_Hit_List()
{
    Stop_Hit_Search();
    m_hitListAtKeyUp = false;
    if (!Settings().Smart_Suggest || !Key_Hold_Passes(Key_Hold_Ms)) {
        ListBox_Barcodes->hide();
        return;
    }
    const QString text = Edit_Barcode->text().trimmed();
    if (text.isEmpty()) {
        ListBox_Barcodes->hide();
        ListBox_Barcodes->clear();
        return;
    }
    if (m_pickingHit) return;
    // The hold time read here is the one of the key before. On an emptied box
    // there was none (the value set then passes the test), so a key still
    // held is judged by its own hold time when it comes up: a scanner's first
    // key starts no search either.
    if (m_barcodeKeyHeld && !m_holdMeasured) {
        m_hitListAtKeyUp = true;
        return;
    }
    Item_Hit_Search::Query query;
    query.text = text;
    query.pinyin = MenuItem_PIN_YIN->isChecked();
    const QString warehouse = ComboBox_CANG_KU->currentText();
    if (!ComboBox_CANG_KU->isHidden() && warehouse != All_Warehouses && !warehouse.trimmed().isEmpty())
        query.warehouse = warehouse.trimmed();
    ListBox_Barcodes->hide();
    if (!Start_Hit_Search(m_hitSearch, query)) return;
    if (!m_hitSearch.Hits().isEmpty()) Show_Hit_List();
    const int run = m_hitRun;
    Continue_Hit_Search(
        this, m_hitSearch,
        [this, run] {
            // A changed text, a scan, a pick or a closed window ends the
            // search; a list that something else hid stays hidden.
            return run == m_hitRun && isVisible() && Edit_Barcode->text().trimmed() == m_hitSearch.Current_Query().text
                && (m_hitSearch.Hits().isEmpty() || !ListBox_Barcodes->isHidden());
        },
        [this] { Show_Hit_List(); });
}

void Tform_sales::Show_Hit_List()
{
    const QList<Hit_Row>& hits = m_hitSearch.Hits();
    const bool pinyin = m_hitSearch.Current_Query().pinyin;
    const QString warehouse = ComboBox_CANG_KU->currentText();
    const bool showWarehouse = !ComboBox_CANG_KU->isEnabled() || warehouse.trimmed().isEmpty();
    // Hits found later are added under the ones shown; a highlighted hit
    // stays highlighted.
    const bool growing = !ListBox_Barcodes->isHidden() && ListBox_Barcodes->count() <= hits.size();
    if (!growing) {
        ListBox_Barcodes->clear();
        ListBox_Barcodes->setCurrentRow(-1);
    }
    for (int i = ListBox_Barcodes->count(); i < hits.size(); ++i)
        ListBox_Barcodes->addItem(Hit_List_Text(hits[i], pinyin, showWarehouse, Settings().Money_Format, Settings().Quantity_Format));
    // Under the barcode box.
    const int itemHeight = ListBox_Barcodes->sizeHintForRow(0) > 0 ? ListBox_Barcodes->sizeHintForRow(0)
                                                                   : ListBox_Barcodes->fontMetrics().height();
    const int height = qRound((ListBox_Barcodes->count() + 0.5) * itemHeight);
    const int width = Edit_Barcode->width() + CheckBox_PIN_YIN->width() + 30;
    const QPoint at = Edit_Barcode->mapTo(this, QPoint(0, 0));
    const int top = Panel_Barcode->mapTo(this, QPoint(0, 0)).y() + Panel_Barcode->height() - 9;
    // Shown above the barcode panel when it does not fit below.
    const int y = top + height <= this->height() ? top : qMax(0, Panel_Barcode->mapTo(this, QPoint(0, 0)).y() - height);
    ListBox_Barcodes->setGeometry(at.x(), y, width, qMin(height, this->height()));
    ListBox_Barcodes->show();
    ListBox_Barcodes->raise();
}
