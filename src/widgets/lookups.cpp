/*
 * Reads single values, yes/no answers and short lists from the database, and puts warehouse names
 * into a combo box. The helpers in the unnamed namespace decide how many rows count as an answer,
 * and the public look-ups mostly supply the statement and the key. The warehouse combo is handled
 * in two steps, reading the names and then filling the box, so that the read can run apart from
 * the widget. Nothing is cached here: a repeated call reads again.
 */
#include "core/lookup_sql.h"
#include "widgets/lookups.h"

#include "core/lookup_statements.h"

#include "core/dataset.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/sql.h"
#include "widgets/window_fill.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>

namespace {

// The first column of the only row, or an invalid value when the statement
// returns no row or more than one. A small read, as are the other look-ups
// here: outside a transaction of ours it starts none (a cashier's receipt,
// a line's rules).
QVariant onlyRowValue(Connection& c, const QString& sql, const QVariantList& params, int column = 0)
{
    // Asking for two rows is enough to tell a single match from several: with three matches two
    // come back, the size is not 1, and the result is invalid.
    const Lookup_Rows found = Read_Small(c, sql, params, 2);
    if (found.rows.size() != 1) return QVariant();
    return found.rows.constFirst().value(column);
}

Currency moneyOrZero(const QVariant& v)
{
    // A missing row, an ambiguous one and a stored NULL all end as 0 here, so a caller cannot tell
    // them from a stored 0.
    if (!v.isValid() || v.isNull()) return Currency();
    return Currency::fromVariant(v);
}

Currency categoryColumn(Connection& c, const QString& category, const QString& column)
{
    // A column name cannot be a bound parameter, so it is spliced into the text; it must stay a
    // literal of this program, while the category itself is bound.
    const QString sql = QStringLiteral("Select %1 from LEI_BIE_GUI_ZE_BIAO Where UPPER(LEI_BIE)=UPPER(:LEI_BIE)")
                            .arg(column);
    return moneyOrZero(onlyRowValue(c, sql, {category.trimmed()}));
}

Currency itemColumn(Connection& c, const QVariant& id, const QString& column)
{
    if (!c.isConnected()) return Currency();
    bool ok = false;
    // The id goes through text, so the number 42 and the string " 42 " both give 42, while an
    // empty, NULL or "4.5" id fails and no statement is run.
    const qlonglong n = id.toString().trimmed().toLongLong(&ok);
    if (!ok) return Currency(); // no item carries such an id
    // A small read: outside a transaction no statement to prepare and no
    // commit for each of many lines (an imported count sheet).
    const Lookup_Rows found = Read_Small(c, QStringLiteral("select %1 FROM SHANG_PIN_BIAO WHERE ID=?").arg(column), {n}, 2);
    if (found.rows.size() != 1) return Currency();
    return moneyOrZero(found.rows.constFirst().value(0));
}

bool anyRow(Connection& c, const QString& sql, const QVariantList& params)
{
    // One row settles the question, so duplicates still give true, unlike the single-value
    // look-ups, which reject them.
    return !Read_Small(c, sql, params, 1).rows.isEmpty();
}

} // namespace

Currency Category_Discount_Rate(Connection& c, const QString& category)
{
    return categoryColumn(c, category, QStringLiteral("ZHE_KOU_LV"));
}

Currency Category_Points_Ratio(Connection& c, const QString& category)
{
    return categoryColumn(c, category, QStringLiteral("JI_FEN_BI"));
}

Currency Item_Retail_Price_By_Id(Connection& c, const QVariant& id)
{
    return itemColumn(c, id, QStringLiteral("LING_SHOU_JIA"));
}

Currency Item_Commission_By_Id(Connection& c, const QVariant& id)
{
    return itemColumn(c, id, QStringLiteral("TI_CHENG"));
}

Currency Item_Points_By_Id(Connection& c, const QVariant& id)
{
    return itemColumn(c, id, QStringLiteral("JI_FEN"));
}

bool Item_Barcode_Exists(Connection& c, const QString& barcode)
{
    const QString b = barcode.trimmed();
    if (b.isEmpty()) return false;
    return anyRow(c, Lookup_Sql::Item_Id_By_Barcode, {Lookup_Sql::Text(b)});
}

bool Member_Card_Exists(Connection& c, const QString& card)
{
    const QString k = card.trimmed();
    if (k.isEmpty()) return false;
    return anyRow(c, Lookup_Sql::Member_Id_By_Card, {Lookup_Sql::Text(k)});
}

QString Member_Name_By_Card(Connection& c, const QString& card)
{
    if (!c.isConnected()) return QString();
    const QVariant v =
        onlyRowValue(c, Lookup_Sql::Member_Name_By_Card, {Lookup_Sql::Text(card)});
    return v.toString();
}

int Max_Receipt_Number(Connection& c, const QString& till)
{
    const QVariant t = Lookup_Sql::Text(till.trimmed());
    if (!anyRow(c, Lookup_Sql::Till_Has_Sale_Lines, {t})) return 0;
    const Lookup_Rows last = Read_Small(c, Lookup_Sql::Last_Receipt_Of_Till, {t}, 1);
    const QVariant v = last.rows.isEmpty() ? QVariant() : last.rows.constFirst().value(0);
    // A NULL number also gives 0, so 0 does not prove that the till has no sale lines.
    return v.isNull() ? 0 : v.toInt();
}

int Table_Row_Count(Connection& c, const QString& table)
{
    if (!c.isConnected()) return 0;
    // The table name is joined into the statement unescaped, so it must never come from typed or
    // stored text.
    return Sql_Value(c, QStringLiteral("select Count(*) From ") + table).toInt();
}

int Warehouse_Count(Connection& c)
{
    return Sql_Value(c, QStringLiteral("select Count(*) from CANG_KU_BIAO")).toInt();
}

QStringList Employee_Codes(Connection& c)
{
    QStringList codes;
    // The loop holds the rows member of a temporary result, which keeps that result alive until
    // the loop ends; an accessor returning a reference would not.
    for (const QVariantList& row : Read_Small(c, QStringLiteral("select DAI_MA from YUAN_GONG_BIAO")).rows)
        codes << row.value(0).toString();
    return codes;
}

void Copy_Barcode_Column(TDataSet& ds)
{
    if (!ds.Active() || ds.IsEmpty()) return;
    TField* barcode = nullptr;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        // The first field whose name matches in any letter case wins.
        if (ds.Fields(i)->FieldName().toLower() == QLatin1String("tiao_ma")) {
            barcode = ds.Fields(i);
            break;
        }
    }
    if (!barcode) {
        Show_Message(QStringLiteral("没有找到条码列，不能复制．"));
        return;
    }
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(barcode->AsString());
}

QStringList Warehouse_Box_Names(Connection& c)
{
    QStringList names;
    for (const QVariantList& row : Read_Small(c, QStringLiteral("select MING_CHENG from CANG_KU_BIAO")).rows)
        names << row.value(0).toString();
    return names;
}

void Fill_Warehouse_Combo(QComboBox* combo, const QStringList& names, bool withAll)
{
    if (!combo) return;
    const TIniFile ini(Program_Path(QStringLiteral("Privates/warehouse.ini")));
    const bool locked = ini.ReadBool(QStringLiteral("set"), QStringLiteral("locked"), false);
    const QString pinned = ini.ReadString(QStringLiteral("set"), QStringLiteral("warehouse_name")).trimmed();

    if (combo->isEditable()) combo->setEditText(QString());
    // Clearing the choice and hiding the box come before the test for names, so an empty list
    // leaves it hidden with nothing chosen.
    combo->setCurrentIndex(-1);
    combo->hide();

    if (names.isEmpty()) return;

    combo->clear();
    if (withAll) combo->addItem(All_Warehouses_Text);
    combo->addItems(names);
    // Filled once the window shows, maybe (its layout done): the box holds
    // its names whole then too.
    if (combo->sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow)
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The width only grows: a minimum of 120 with a hint of 180 becomes 180, and a later hint of
    // 150 leaves it at 180.
    combo->setMinimumWidth(qMax(combo->minimumWidth(), combo->sizeHint().width()));
    combo->addItem(QString());
    combo->setEditable(false);
    if (locked) {
        // A pinned name that is not in the list gives -1, so nothing is chosen and the disabled
        // box lets nobody choose.
        combo->setCurrentIndex(combo->findText(pinned, Qt::MatchExactly));
        combo->setEnabled(false);
    } else {
        // Qt normally makes the first entry added to an empty combo current, so the blank one has
        // to be chosen explicitly; it must already have been added for this search to find it.
        combo->setCurrentIndex(combo->findText(QString(), Qt::MatchExactly));
        combo->setEnabled(true);
    }
    combo->show();
}

void Warehouse_Combo(Connection& c, QComboBox* combo, bool withAll)
{
    if (!combo) return;
    Fill_Warehouse_Combo(combo, Warehouse_Box_Names(c), withAll);
}

void Warehouse_Combo_Later(QWidget* window, QComboBox* combo, bool withAll, std::function<void()> then)
{
    // The names may arrive after the combo has been destroyed; the guarded pointer then reads as
    // null, where a plain one would dangle.
    const QPointer<QComboBox> box = combo;
    // The read uses the connection handed to it and touches no widget; only the list of names
    // passes on to the filling step.
    Read_Value_And_Fill<QStringList>(window, [](Connection& c) { return Warehouse_Box_Names(c); },
                                     [box, withAll, then](const QStringList& names) {
                                         if (!box) return;
                                         Fill_Warehouse_Combo(box, names, withAll);
                                         // This also runs when no names were found and the box
                                         // stayed hidden, but not when the combo is gone.
                                         if (then) then();
                                     });
}
