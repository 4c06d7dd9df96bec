/*
 * Turns one typed text into a typed column value and writes it to the rows of a list window.
 * Set_Target has to come first: it stores the list and the table key that BitBtn1Click later
 * compares, and it fills the column box. BitBtn1Click then passes a chain of gates, in the order
 * column, table, value, confirmation, write. A gate that fails returns false and leaves the dialog
 * open with its input; accept() is reached only at the end of the chain. Check_Batch_Edit_Value
 * uses no dialog state, so its rules depend on its arguments alone.
 */
#include "catalogue/unit_batch_edit.h"

#include "catalogue/item_rules.h"

#include "window_base/batch_changes.h"
#include "window_base/list_window.h"
#include "window_base/module_form.h"

#include "core/user_texts.h"
#include "core/dialogs.h"
#include "widgets/widget_factory.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

Tform_batch_edit* form_batch_edit = nullptr;

CORVANE_DIALOG_WINDOW(Tform_batch_edit, form_batch_edit, Batch_Edit_Entries)

Batch_Edit_Value Check_Batch_Edit_Value(TFieldType type, int size, const QString& text)
{
    // Exactly one of the two members is filled on each path, and the caller tells success by an
    // empty refusal, not by looking at value. An accepted empty text is therefore still a success.
    Batch_Edit_Value r;
    switch (type) {
    case TFieldType::String:
    case TFieldType::Memo:
        // The length counts QString units, so a character outside the basic plane counts as two.
        // With size 5, "abcde" passes and "abcdef" is refused; size 0 skips the test.
        if (size > 0 && text.size() > size)
            r.refusal = QStringLiteral("输入的值太长，此列最多 ") + QString::number(size) + QStringLiteral(" 个字符。");
        else
            r.value = text;
        return r;
    case TFieldType::Integer:
    case TFieldType::LargeInt: {
        // The pattern is needed besides toLongLong so that only a sign and digits get through:
        // "12.0" and "1e3" stop here, and so does the empty text, because at least one digit is
        // required.
        static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
        bool ok = whole.match(text).hasMatch();
        // toLongLong clears ok again when the digits exceed 64 bits, so "9223372036854775808"
        // matches the pattern but is still refused.
        const qlonglong n = ok ? text.toLongLong(&ok) : 0;
        // The narrower range applies to Integer columns only: 3000000000 is refused there, while a
        // LargeInt column takes it.
        if (ok && type == TFieldType::Integer && (n < INT_MIN || n > INT_MAX)) ok = false;
        if (!ok)
            r.refusal = QStringLiteral("输入的值不是此列可以保存的整数。");
        else
            r.value = n;
        return r;
    }
    case TFieldType::Currency:
    case TFieldType::Float: {
        const std::optional<Currency> n = text.isEmpty() ? std::nullopt : Strict_Quantity(text);
        if (!n)
            r.refusal = QStringLiteral("输入的值不是数字。");
        else
            r.value = n->toVariant();
        return r;
    }
    case TFieldType::Date: {
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            r.refusal = QStringLiteral("输入的值不是日期(例如 2026-01-31)。");
        else
            r.value = d;
        return r;
    }
    case TFieldType::Time: {
        QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        // The seconds may be left out: "08:30" fails the first format, passes the second and is
        // stored as 08:30:00.
        if (!t.isValid()) t = QTime::fromString(text, QStringLiteral("HH:mm"));
        if (!t.isValid())
            r.refusal = QStringLiteral("输入的值不是时间(例如 08:30:00)。");
        else
            r.value = t;
        return r;
    }
    case TFieldType::DateTime: {
        // The formats are tried from the longest to the shortest, and each one only when the one
        // before it failed. "2026-01-31 08:30" gets zero seconds, and a bare "2026-01-31" becomes
        // midnight of that day.
        QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!t.isValid()) t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!t.isValid()) {
            const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) t = QDateTime(d, QTime(0, 0));
        }
        if (!t.isValid())
            r.refusal = QStringLiteral("输入的值不是日期时间(例如 2026-01-31 08:30:00)。");
        else
            r.value = t;
        return r;
    }
    case TFieldType::Boolean:
        // Just these two texts count, so "true" or "01" is refused. The value is written as the
        // number 1 or 0, not as a bool.
        if (text == QLatin1String("1") || text == QLatin1String("0"))
            r.value = text.toInt();
        else
            r.refusal = QStringLiteral("输入的值只能是 1 或 0。");
        return r;
    // The switch has no default branch. These types break out to the common refusal below, while
    // every other case returns by itself.
    case TFieldType::Blob:
    case TFieldType::Unknown:
        break;
    }
    r.refusal = QStringLiteral("此列不能批量修改。");
    return r;
}

Tform_batch_edit::Tform_batch_edit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("form_batch_edit"));
    setWindowTitle(QStringLiteral("批量修改"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Closing only hides the dialog, so the object and the global pointer to it stay valid for the
    // next opening.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* grid = new QGridLayout(this);
    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("请选择要修改的列名称："));
    ComboBox1 = Make<QComboBox>(this, "ComboBox1");
    ComboBox1->setEditable(false);
    Label2 = Make<QLabel>(this, "Label2", QStringLiteral("输入要修改的值："));
    // The value every listed row's column takes, checked by the column's
    // type when OK is pressed (Check_Batch_Edit_Value).
    Edit1 = Make<QLineEdit>(this, "Edit1", Value_Kind::Text);
    BitBtn1 = Make<QPushButton>(this, "BitBtn1", QStringLiteral("确定"));
    BitBtn2 = Make<QPushButton>(this, "BitBtn2", QStringLiteral("取消"));
    // With auto-default off, Enter in the value box does not press a button, so a run over the
    // whole list needs a deliberate click or key press on the button itself.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 1, 0);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Edit1, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 4, 0);
    setTabOrder(ComboBox1, Edit1);
    setTabOrder(Edit1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setFixedSize(302, 191);
    Bind_Keep(BitBtn1, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

Tform_batch_edit::~Tform_batch_edit()
{
    // The global is cleared only while it still points to this object; a newer instance keeps its
    // registration.
    if (form_batch_edit == this) form_batch_edit = nullptr;
}

// Starts each use from a clean state, so no column or value is left over from the list handled
// before. The list pointer is kept without ownership and is used again in BitBtn1Click, so the
// list has to stay alive until then. A null list leaves the column box empty, and the run then
// stops at its first check.
void Tform_batch_edit::Set_Target(TListWindow* list, const QString& tableKey)
{
    m_list = list;
    ComboBox1->clear();
    Edit1->clear();
    if (list) {
        // The list's shown fields from the fourth on, by caption; an empty
        // entry ends the list.
        const TZQuery* q = list->List_Query;
        for (int i = 3; i < q->FieldCount(); ++i)
            if (const TField* f = q->Fields(i); f->Visible()) ComboBox1->addItem(f->DisplayLabel());
        ComboBox1->addItem(QString());
    }
    // Adding the first entry makes a combo box select it. Resetting the index afterwards forces
    // the user to choose a column.
    ComboBox1->setCurrentIndex(-1);
    Batch_Edit_Table_Key = tableKey;
}

void Tform_batch_edit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog shown without a table key has nothing to work on and closes itself. The zero timer
    // postpones reject() until the event loop runs again, so the dialog is not closed in the
    // middle of its own show event.
    if (Batch_Edit_Table_Key.trimmed().isEmpty()) QTimer::singleShot(0, this, [this] { reject(); });
}

void Tform_batch_edit::BitBtn2Click() { reject(); }

bool Tform_batch_edit::BitBtn1Click()
{
    const QString caption = ComboBox1->currentText().trimmed();
    // Covers both the box with nothing selected and the blank last entry, since each gives an
    // empty text.
    if (caption.isEmpty()) {
        Show_Message(QStringLiteral("请选择要修改的列。"));
        ComboBox1->setFocus();
        return false;
    }
    const QString key = Batch_Edit_Table_Key.trimmed().toLower();
    // Two separate conditions: the key must name one of the two supported tables, and the list
    // handed over must really show that table. Otherwise a wrong pairing would write into another
    // table's rows.
    if (key != QLatin1String("shang_pin_biao") && key != QLatin1String("hui_yuan_biao")) return false;
    if (!m_list || m_list->Table_Name().compare(key, Qt::CaseInsensitive) != 0) return false;
    TZQuery* q = m_list->List_Query;
    if (!q->Active()) return false;
    // The column: the last field whose caption is the chosen one.
    const TField* field = nullptr;
    for (int i = 0; i < q->FieldCount(); ++i)
        if (q->Fields(i)->DisplayLabel() == ComboBox1->currentText()) field = q->Fields(i);
    if (!field) return false;
    // The trimmed text is what gets checked, shown in the question and written, so blanks around
    // the input do not reach the column.
    const QString text = Edit1->text().trimmed();
    const Batch_Edit_Value checked = Check_Batch_Edit_Value(field->DataType(), field->Size(), text);
    if (!checked.refusal.isEmpty()) {
        Show_Message(checked.refusal);
        Edit1->setFocus();
        return false;
    }
    // Asked only after the value has passed its check, so the user does not confirm three times
    // and then meet a refusal.
    if (!Confirm_Three_Times(QStringLiteral("要将当前列表中的 ") + caption + QStringLiteral(" 列内容全部修改为 ") + text +
                             QStringLiteral(" (需三次确认) ？")))
        return false;
    Walk_Result result;
    try {
        const QVariant value = checked.value;
        // The field name comes from the query's own field, found by caption, and is the only part
        // joined into the SQL. The typed value travels as the parameter for the question mark, the
        // same one for each row.
        result = Walk_Listed_Rows(*m_list, {}, field->FieldName() + QStringLiteral("=?"),
                                  [value](const Listed_Row&) -> QVariantList { return {value}; });
    } catch (const DbError& e) {
        Show_Message(User_Error_Text(e), QString(), DialogIcon::Error);
        return false;
    }
    // A run that was given up ends without a message here; one that was refused explains itself
    // below. In both cases the dialog stays open.
    if (result.givenUp) return false;
    if (!result.Done()) {
        Show_Message(Walk_Refused_Text(result), QString(), DialogIcon::Error);
        return false;
    }
    Show_Message(QStringLiteral("批量修改完成。"));
    accept();
    return true;
}
