#include "widgets/unit_search.h"
#include "widgets/widget_factory.h"
#include "core/item_fragments.h"
#include "core/lookup_sql.h"
#include "core/schema_upgrade.h"
#include "widgets/item_search_ways.h"

#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

Tform_search* form_search = nullptr;

namespace {

QHash<QString, ListTargetResolver>& targets()
{
    static QHash<QString, ListTargetResolver> t;
    return t;
}

// The tables the dialog serves: table key -> the list window's component
// name (filled by the table of module windows, shell/module_windows.cpp).
QHash<QString, QString>& searchTables()
{
    static QHash<QString, QString> t;
    return t;
}

bool isTextField(const TField& f)
{
    switch (f.DataType()) {
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Blob:
    case TFieldType::Unknown:
        return true;
    default:
        return false;
    }
}

// The column as the search compares it: number and date columns as their
// text; empty when the typed text cannot be part of that text (it holds a
// character no number, date or time is written with), so the engine does
// not turn every row's numbers into text for nothing.
QString searchedColumn(const TField& f, const QString& typed)
{
    if (isTextField(f)) return f.FieldName();
    static const QRegularExpression numberText(QStringLiteral("^[0-9.:+\\- ]*$"));
    if (!numberText.match(typed).hasMatch()) return QString();
    return QStringLiteral("CAST(") + f.FieldName() + QStringLiteral(" AS VARCHAR(64))");
}

QColor enterColor()
{
    return QApplication::palette().color(QPalette::ToolTipBase);
}

QColor exitColor()
{
    return QApplication::palette().color(QPalette::Base);
}

} // namespace

void Register_List_Target(const QString& componentName, ListTargetResolver resolver)
{
    if (resolver) targets().insert(componentName.toLower(), std::move(resolver));
    else targets().remove(componentName.toLower());
}

ListTarget Find_List_Target(const QString& componentName)
{
    const auto it = targets().constFind(componentName.toLower());
    if (it == targets().constEnd() || !it.value()) return ListTarget();
    return it.value()();
}

void Register_Search_Table(const QString& tableKey, const QString& componentName)
{
    if (componentName.isEmpty()) searchTables().remove(tableKey);
    else searchTables().insert(tableKey, componentName);
}

QString Search_Target_Window(const QString& tableKey) { return searchTables().value(tableKey); }

Tform_search::Tform_search(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("form_search"));
    setWindowTitle(QStringLiteral("查询"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(514, 377);

    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("输入要查询的文字(F1)："));
    Edit1 = Make<QLineEdit>(this, "Edit1", Value_Kind::Code);
    Label2 = Make<QLabel>(this, "Label2", QStringLiteral("选择要查询的列(F2)："));
    CheckListBox1 = Make<QListWidget>(this, "CheckListBox1");
    RadioButton_Asc = Make<QRadioButton>(this, "RadioButton_Asc", QStringLiteral("升序排列"));
    RadioButton_Asc->setChecked(true);
    RadioButton_Desc = Make<QRadioButton>(this, "RadioButton_Desc", QStringLiteral("降序排列"));
    CheckBox_Select_All = Make<QCheckBox>(this, "CheckBox_Select_All", QStringLiteral("选择所有(&A)"));
    CheckBox_Select_All->setChecked(true);
    ComboBox1 = Make<QComboBox>(this, "ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->hide();
    Create_OK_Cancel_Buttons(this, BitBtn_OK, BitBtn_Cancel);

    PopupMenu_CheckListBox = Make<QMenu>(this, "PopupMenu_CheckListBox");
    MenuItem_Select_Item = PopupMenu_CheckListBox->addAction(QStringLiteral("选中"));
    MenuItem_Select_Item->setObjectName(QStringLiteral("MenuItem_Select_Item"));
    MenuItem_Select_Item->setVisible(false);
    MenuItem_Cancel_Item = PopupMenu_CheckListBox->addAction(QStringLiteral("取消"));
    MenuItem_Cancel_Item->setObjectName(QStringLiteral("MenuItem_Cancel_Item"));
    MenuItem_Cancel_Item->setVisible(false);
    MenuItem_Separator = PopupMenu_CheckListBox->addSeparator();
    MenuItem_Separator->setVisible(false);
    MenuItem_Select_All = PopupMenu_CheckListBox->addAction(QStringLiteral("选中所有"));
    MenuItem_Select_All->setObjectName(QStringLiteral("MenuItem_Select_All"));
    MenuItem_Cancel_All = PopupMenu_CheckListBox->addAction(QStringLiteral("取消所有"));
    MenuItem_Cancel_All->setObjectName(QStringLiteral("MenuItem_Cancel_All"));
    CheckListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CheckListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu_CheckListBox->popup(CheckListBox1->viewport()->mapToGlobal(p)); });

    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(Edit1);
    main->addWidget(Label2);
    auto* middle = new QHBoxLayout;
    middle->addWidget(CheckListBox1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(RadioButton_Asc);
    side->addWidget(RadioButton_Desc);
    side->addSpacing(12);
    side->addWidget(CheckBox_Select_All);
    side->addStretch(1);
    middle->addLayout(side);
    main->addLayout(middle, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_OK);
    buttons->addWidget(BitBtn_Cancel);
    main->addLayout(buttons);

    connect(CheckBox_Select_All, &QCheckBox::clicked, this, [this] { CheckBox_Select_AllClick(); });
    connect(MenuItem_Select_All, &QAction::triggered, this, [this] { MenuItem_Select_AllClick(); });
    connect(MenuItem_Cancel_All, &QAction::triggered, this, [this] { MenuItem_Cancel_AllClick(); });
    connect(MenuItem_Select_Item, &QAction::triggered, this, [this] { MenuItem_Select_ItemClick(); });
    connect(MenuItem_Cancel_Item, &QAction::triggered, this, [this] { MenuItem_Cancel_ItemClick(); });
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });

    // Key preview (F1, F2) and the focus colours of the two entry controls.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    Edit1->setFocus();
}

void Tform_search::AddColumn(const QString& displayLabel, bool ticked)
{
    auto* item = new QListWidgetItem(displayLabel, CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool Tform_search::IsTicked(int index) const
{
    const QListWidgetItem* item = CheckListBox1->item(index);
    return item && item->checkState() == Qt::Checked;
}

void Tform_search::SetTicked(int index, bool ticked)
{
    if (QListWidgetItem* item = CheckListBox1->item(index)) item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void Tform_search::setAllTicks(bool ticked)
{
    for (int i = 0; i < CheckListBox1->count(); ++i) SetTicked(i, ticked);
}

bool Tform_search::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F1) {
            Edit1->setFocus();
            return true;
        }
        if (key == Qt::Key_F2) {
            CheckListBox1->setFocus();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (watched == Edit1 || watched == CheckListBox1)
            Color_On_Enter(static_cast<QWidget*>(watched),
                           event->type() == QEvent::FocusIn ? enterColor() : exitColor());
    }
    return QDialog::eventFilter(watched, event);
}

void Tform_search::mouseDoubleClickEvent(QMouseEvent* event)
{
    FormDblClick();
    QDialog::mouseDoubleClickEvent(event);
}

void Tform_search::FormDblClick()
{
    CheckBox_Select_All->setChecked(!CheckBox_Select_All->isChecked());
    CheckBox_Select_AllClick();
}

void Tform_search::CheckBox_Select_AllClick()
{
    setAllTicks(CheckBox_Select_All->isChecked());
    Edit1->setFocus();
}

void Tform_search::MenuItem_Select_AllClick()
{
    setAllTicks(true);
}

void Tform_search::MenuItem_Cancel_AllClick()
{
    setAllTicks(false);
}

void Tform_search::MenuItem_Select_ItemClick()
{
    if (CheckListBox1->currentRow() >= 0) SetTicked(CheckListBox1->currentRow(), true);
}

void Tform_search::MenuItem_Cancel_ItemClick()
{
    if (CheckListBox1->currentRow() >= 0) SetTicked(CheckListBox1->currentRow(), false);
}

void Tform_search::BitBtn_CancelClick()
{
    reject();
}

void Tform_search::BitBtn_OKClick()
{
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        Show_Message(QStringLiteral("请输入要查询的文字。"));
        Edit1->setFocus();
        return;
    }
    int ticked = 0;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (IsTicked(i)) ++ticked;
    if (ticked == 0) {
        Show_Message(QStringLiteral("请选择要查询的列。"));
        if (CheckListBox1->isVisible()) CheckListBox1->setFocus();
        return;
    }

    const QString table = ComboBox1->currentText();
    const QString window = Search_Target_Window(table);
    if (window.isEmpty()) return; // not one of the tables served: the dialog stays open
    const ListTarget target = Find_List_Target(window);
    TZQuery* q = target.query ? target.query : SourceQuery;
    if (!q) { // the list window is not open: nothing to narrow
        reject();
        return;
    }
    const bool itemTable = table == QLatin1String("SHANG_PIN_BIAO");

    // One clause per field whose label is a ticked entry; every clause tests
    // the same bound text. Number and date columns are read as text of the
    // connection's character set, so that any typed text can be compared.
    QStringList clauses;
    QStringList columns; // the columns the clauses read
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        if (!IsTicked(i)) continue;
        const QString label = CheckListBox1->item(i)->text();
        for (int f = 0; f < q->FieldCount(); ++f) {
            const TField* field = q->Fields(f);
            if (field->DisplayLabel() != label) continue;
            const QString column = searchedColumn(*field, text);
            if (column.isEmpty()) continue;
            clauses << QStringLiteral("(") + column + QStringLiteral(" containing CAST(:S AS VARCHAR(8191)))");
            columns << column;
        }
    }
    if (clauses.isEmpty() && ticked > 0) {
        // Only number and date columns are ticked and the text cannot be in
        // any of them: a search that finds nothing.
        bool anyField = false;
        for (int i = 0; i < CheckListBox1->count() && !anyField; ++i)
            for (int f = 0; f < q->FieldCount() && !anyField; ++f)
                anyField = IsTicked(i) && q->Fields(f)->DisplayLabel() == CheckListBox1->item(i)->text();
        if (anyField) clauses << QStringLiteral("(1=0 and CAST(:S AS VARCHAR(8191)) is null)");
    }
    if (clauses.isEmpty()) { // the ticked entries name no field of the list
        Show_Message(QStringLiteral("请选择要查询的列。"));
        return;
    }
    const QString firstField = q->FieldCount() > 0 ? q->Fields(0)->FieldName() : QString();

    const TSortType order = RadioButton_Asc->isChecked() ? TSortType::Ascending : TSortType::Descending;
    if (q->Paged()) {
        // A paged list searches and sorts in its statement; the item list's
        // warehouse is a condition of the statement as well.
        QString where = QStringLiteral("(") + clauses.join(QStringLiteral(" or ")) + QStringLiteral(")");
        QString warehouse;
        if (itemTable && target.warehouseCombo && !target.warehouseCombo->isHidden()) {
            warehouse = target.warehouseCombo->currentText();
            if (warehouse == All_Warehouses_Text || warehouse.trimmed().isEmpty()) warehouse.clear();
        }
        if (!warehouse.isEmpty()) where += QStringLiteral(" and CANG_KU = CAST(:W AS VARCHAR(8191))");
        // One pass finds the rows and counts them (LIST_ROWS, hidden),
        // unless the window counts them itself: a containing search reads
        // the whole table whatever it finds; the item table's columns from
        // their fragment index (a text of three characters or more), or its
        // text columns through its narrow search table.
        QString from = table + QStringLiteral(" T");
        // The creation time, costs and the like from the number fragments.
        const bool fixed = itemTable && Lookup_Sql::Item_Fragments_Find(text) && Lookup_Sql::Item_Fragments_Fixed(columns);
        const bool fragmentsCover =
            itemTable && Lookup_Sql::Item_Fragments_Find(text) && Lookup_Sql::Item_Fragments_Cover(columns, fixed);
        const bool tableCovers = itemTable && Lookup_Sql::Item_Search_Table_Covers(columns);
        const Item_Search_Ways ways = Read_Item_Search_Ways(q->GetConnection(), tableCovers, fragmentsCover);
        const Item_Index index = ways.fragments;
        if (index != Item_Index::Missing)
            from = Lookup_Sql::Items_Containing_Fragments_From(Lookup_Sql::Item_Fragments_Numbers(columns), fixed,
                                                               index == Item_Index::Whole);
        else if (tableCovers && ways.searchTable)
            from = Lookup_Sql::Items_Containing_From;
        q->SetFiltered(false);
        const QString counted =
            target.countsItself ? QString() : QStringLiteral(", count(*) over () as ") + Search_Count_Field;
        q->SetSQL(QStringLiteral("select T.*") + counted + QStringLiteral(" from ") + from + QStringLiteral(" where ") + where);
        q->ParamByName(QStringLiteral("S"))->SetValue(Lookup_Sql::Text(text));
        if (!warehouse.isEmpty()) q->ParamByName(QStringLiteral("W"))->SetValue(Lookup_Sql::Text(warehouse));
        if (!firstField.isEmpty()) q->Sort(firstField, order);
        if (target.openSearch) target.openSearch();
        else if (!q->Active()) q->Open();
        if (TField* f = q->FindField(Search_Count_Field)) f->SetVisible(false);
        accept();
        return;
    }
    if (itemTable) q->SetFiltered(false);
    q->Close();
    q->SetSQL(QStringLiteral("select * from ") + table + QStringLiteral(" where ") +
              clauses.join(QStringLiteral(" or ")));
    q->ParamByName(QStringLiteral("S"))->SetValue(Lookup_Sql::Text(text));
    if (itemTable) {
        QComboBox* combo = target.warehouseCombo;
        const QString w = combo ? combo->currentText() : QString();
        if (combo && !combo->isHidden() && w != All_Warehouses_Text && !w.trimmed().isEmpty()) {
            QString quoted = w;
            quoted.replace(QLatin1Char('\''), QLatin1String("''"));
            q->SetFilter(QStringLiteral("CANG_KU ='") + quoted + QStringLiteral("'"));
            q->SetFiltered(true);
        }
    }
    // The rows read off the window's thread as a command's read; given up,
    // the dialog stays open for another try.
    if (!Open_Waiting(this, *q)) return;
    if (!firstField.isEmpty())
        q->Sort(q->FieldCount() > 0 ? q->Fields(0)->FieldName() : firstField,
                RadioButton_Asc->isChecked() ? TSortType::Ascending : TSortType::Descending);
    accept();
}

void Open_Search_Dialog(TZQuery* listQuery, const QString& tableKey, int firstField)
{
    if (!listQuery) return;
    if (!listQuery->Active()) {
        // The columns offered are the list's: a list not open is read first,
        // off the window's thread (a paged list by its window, which opens it
        // before it asks); given up, no dialog shows.
        auto* owner = qobject_cast<QWidget*>(listQuery->parent());
        if (listQuery->Paged() || !Open_Waiting(owner ? Fill_Window_Of(owner) : nullptr, *listQuery)) return;
    }
    Tform_search dlg;
    form_search = &dlg;
    for (int i = qMax(0, firstField); i < listQuery->FieldCount(); ++i) {
        const TField* f = listQuery->Fields(i);
        if (f->Visible()) dlg.AddColumn(f->DisplayLabel(), true);
    }
    dlg.RadioButton_Asc->setChecked(true);
    dlg.ComboBox1->setEditText(tableKey);
    dlg.SourceQuery = listQuery;
    dlg.exec();
    form_search = nullptr;
}
