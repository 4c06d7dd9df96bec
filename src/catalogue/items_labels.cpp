// The item window's label menus: many copies of the current item's label on
// A4 sheets or label rolls.
#include "catalogue/unit_items.h"

#include "catalogue/label_print.h"

#include "core/dialogs.h"
#include "platform/report/report_dataset_source.h"

#include <QAction>
#include <QMenu>

// Fills both menus in one pass over Item_Label_Formats, so they hold the same formats in the same
// order. A click in the grid's submenu triggers the twin action, which calls Print_Item_Labels
// with the format's entry name.
void TForm_Items::buildLabelMenus()
{
    // The grid's submenu "打印条码" sits before "库存异动"; its entries only
    // click their twins in PopupMenu_Print_Barcodes, which no control shows.
    PopupMenu_Print_Barcodes = new QMenu(this);
    PopupMenu_Print_Barcodes->setObjectName(QStringLiteral("PopupMenu_Print_Barcodes"));
    MenuItem_Print_Barcode = new QMenu(QStringLiteral("打印条码"), PopupMenu_DBGrid);
    MenuItem_Print_Barcode->setObjectName(QStringLiteral("MenuItem_Print_Barcode"));
    // MenuItem_Stock_Change must already be in the grid menu, because the submenu is placed
    // relative to it.
    PopupMenu_DBGrid->insertMenu(MenuItem_Stock_Change, MenuItem_Print_Barcode);
    const QList<Label_Format>& formats = Item_Label_Formats();
    for (int i = 0; i < formats.size(); ++i) {
        const Label_Format& f = formats[i];
        // Index 3 is the first roll format after the three A4 sheets. Adding or removing a sheet
        // in Item_Label_Formats means moving this index too.
        if (i == 3) {
            QAction* sep = PopupMenu_Print_Barcodes->addSeparator();
            sep->setObjectName(QStringLiteral("MenuItem11"));
            QAction* sep1 = MenuItem_Print_Barcode->addSeparator();
            sep1->setObjectName(QStringLiteral("MenuItem18"));
        }
        const QString entry = f.entry;
        // The Latin-1 copy of the name lives only until this call ends.
        QAction* action = Popup_Entry(PopupMenu_Print_Barcodes, f.entry.toLatin1().constData(), f.caption,
                                      [this, entry] { Print_Item_Labels(entry); });
        Popup_Entry(MenuItem_Print_Barcode, f.menuEntry.toLatin1().constData(), f.menuCaption,
                    [action] { action->trigger(); });
    }
}

// Looks up the format, asks for a count, builds a list with one row per label and previews it.
// Each failed check returns before the list is built.
bool TForm_Items::Print_Item_Labels(const QString& entry)
{
    const Label_Format* format = Find_Label_Format(Item_Label_Formats(), entry);
    if (!format) return false;
    if (!Label_Roll_Check(*format)) return false;
    const QString caption = Read_Label_Price_Caption(Item_Label_Default_Caption());
    if (!List_Query->Active()) return false;
    if (List_Query->IsEmpty()) {
        Show_Message(QStringLiteral("请添加要打印的条码。"));
        return false;
    }
    QString typed;
    if (!Input_Box(QStringLiteral("打印条码"), QStringLiteral("请输入要打印的条码数量："), typed)) return false;
    // Text that is not a number gives 1 label. 10000 passes and 10001 is refused; 0 or a negative
    // number passes too and leaves the list empty.
    const int count = Label_Count(typed);
    if (count > Label_Count_Limit) {
        Show_Message(QStringLiteral("打印数量不能大于%1。").arg(Label_Count_Limit));
        return false;
    }
    TMemDataset labels;
    Define_Label_Fields(labels, false);
    const QVariant barcode = List_Query->FieldValue(QStringLiteral("TIAO_MA"));
    const QVariant name = List_Query->FieldValue(QStringLiteral("PIN_MING"));
    const QVariant price = List_Query->FieldValue(QStringLiteral("LING_SHOU_JIA"));
    labels.DisableControls();
    // The copies are identical rows: a count of 24 posts 24 of them. Each post cuts the barcode
    // and name through the handler set by Define_Label_Fields.
    for (int i = 0; i < count; ++i) {
        labels.Append();
        labels.FieldByName(QStringLiteral("TIAO_MA"))->SetValue(barcode.isNull() ? QVariant() : QVariant(barcode.toString()));
        labels.FieldByName(QStringLiteral("PIN_MING"))->SetValue(name.isNull() ? QVariant() : QVariant(name.toString()));
        // A missing price stays NULL, so it cannot be mistaken for a price of 0.
        if (price.isNull()) labels.FieldByName(QStringLiteral("LING_SHOU_JIA"))->Clear();
        else labels.FieldByName(QStringLiteral("LING_SHOU_JIA"))->SetAsFloat(Currency::fromVariant(price).toDouble());
        labels.Post();
    }
    labels.EnableControls();
    // These objects and the list are local, which works because Preview_Labels unbinds the rows
    // from frReport1 before it returns.
    TDataSource Datasource_Barcodes;
    Datasource_Barcodes.SetDataSet(&labels);
    ReportDataSetSource frDBDataSet_Barcodes(&Datasource_Barcodes);
    return Preview_Labels(frReport1, *format, QStringLiteral("frDBDataSet_Barcodes"), frDBDataSet_Barcodes, caption, this);
}
