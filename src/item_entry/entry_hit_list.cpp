/*
 * Lists the items that match the text typed in an entry box, just below that box. Refresh starts a
 * search and shows the first hits; Continue_Hit_Search carries it on and calls show again for
 * later ones. Both methods work from the query and hits kept in m_search.
 */
#include "item_entry/entry_hit_list.h"

#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "window_base/document_entry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

Entry_Hit_List::Entry_Hit_List(QWidget* window, QLineEdit* box, QListWidget* list, const QComboBox* warehouseBox,
                               Amount amount, bool articleNumber)
    : QObject(window), m_window(window), m_box(box), m_list(list), m_warehouseBox(warehouseBox), m_amount(amount),
      m_articleNumber(articleNumber)
{
}

void Entry_Hit_List::Refresh()
{
    Stop();
    const QString text = m_box->text().trimmed();
    if (text.isEmpty()) {
        m_list->hide();
        m_list->clear();
        return;
    }
    Item_Hit_Search::Query query;
    query.text = text;
    // Read at each refresh, so a changed setting counts from the next search.
    query.pinyin = TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini")))
                       .ReadBool(QStringLiteral("set"), QStringLiteral("MenuItem_PIN_YIN"), false);
    query.warehouse = Entry_Warehouse_Filter(m_warehouseBox);
    m_list->hide();
    m_list->clear();
    if (!Start_Hit_Search(m_search, query)) return;
    if (!m_search.Hits().isEmpty()) show();
    // Copied so that the continuation can tell its own run from a later one. A hidden list is
    // accepted while there are no hits, since nothing has been shown yet.
    const int run = m_run;
    Continue_Hit_Search(
        this, m_search,
        [this, run] {
            // A changed text, a scan, a pick or a closed window ends the
            // search; a list that something else hid stays hidden.
            return run == m_run && m_window->isVisible() && m_box->text().trimmed() == m_search.Current_Query().text
                && (m_search.Hits().isEmpty() || !m_list->isHidden());
        },
        [this] { show(); });
}

void Entry_Hit_List::show()
{
    const QList<Hit_Row>& hits = m_search.Hits();
    const bool pinyin = m_search.Current_Query().pinyin;
    // The warehouse is shown unless an enabled box names one.
    const bool showWarehouse =
        !(m_warehouseBox && m_warehouseBox->isEnabled() && !m_warehouseBox->currentText().trimmed().isEmpty());
    // Hits found later are added under the ones shown; a highlighted hit
    // stays highlighted.
    if (m_list->isHidden()) {
        m_list->clear();
        m_list->setCurrentRow(-1);
    }
    // Rows already listed match the first hits: with 20 listed and 35 found, hits 20 to 34 are
    // added.
    for (int i = m_list->count(); i < hits.size(); ++i) {
        // A copy, so the replaced price leaves the stored hit unchanged.
        Hit_Row row = hits[i];
        // The page's number stands where the till shows the retail price.
        row.retailPrice = m_amount == Amount::Purchase_Price ? row.purchasePrice : row.stock;
        m_list->addItem(Hit_List_Text(row, pinyin && m_articleNumber, showWarehouse, Settings().Money_Format, QString(),
                                      false));
    }
    const QPoint at = m_box->mapTo(m_window, QPoint(0, 0));
    // sizeHintForRow gives -1 for an empty list, hence the font height as a minimum. Three rows of
    // 20 pixels make a height of 70.
    const int rowHeight = qMax(m_list->sizeHintForRow(0), m_list->fontMetrics().height());
    m_list->setGeometry(at.x() + 4, at.y() + m_box->height() + 45, m_box->width(), qRound(rowHeight * (m_list->count() + 0.5)));
    m_list->show();
    m_list->raise();
}
