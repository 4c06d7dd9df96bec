/*
 * Ties editor boxes to database columns through dynamic properties set on the widgets, and stops
 * text that is too long for its column. Binding writes the properties; the box checks read them
 * back, look up each column's length on the caller's connection and end at the first box that
 * fails. A binding lives and dies with its box, since only a running counter is held outside the
 * widgets.
 */
#include "widgets/text_limits.h"

#include "core/db_helpers.h"
#include "core/dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace {

const char* const Table_Property = "textColumnTable";
const char* const Column_Property = "textColumn";
const char* const Caption_Property = "textColumnCaption";
const char* const Order_Property = "textColumnOrder";

// The column property doubles as the mark of a bound box; null fails too, so callers may pass
// either.
bool isBound(const QWidget* w) { return w && w->property(Column_Property).isValid(); }

// Selects the box's text and puts the focus in it.
void pointAt(QWidget* box)
{
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->selectAll();
    else if (auto* cb = qobject_cast<QComboBox*>(box); cb && cb->lineEdit()) cb->lineEdit()->selectAll();
    box->setFocus(Qt::OtherFocusReason);
}

bool checkBoxes(Connection& c, const QList<QWidget*>& boxes)
{
    for (QWidget* box : boxes) {
        if (!isBound(box)) continue;
        const int limit = Column_Text_Length(c, box->property(Table_Property).toString(),
                                             box->property(Column_Property).toString());
        const int length = Text_Characters(Text_Box_Text(box));
        // A limit of zero or less means no check. With a limit of 20, 20 characters pass and 21
        // are refused.
        if (limit <= 0 || length <= limit) continue;
        Show_Message(Text_Too_Long_Message(box->property(Caption_Property).toString(), limit, length));
        pointAt(box);
        return false;
    }
    return true;
}

} // namespace

void Bind_Text_Column(QWidget* box, const QString& table, const QString& column, const QString& caption)
{
    // Shared by every window, so only the relative order counts; binding a box again moves it
    // behind those bound earlier.
    static int order = 0;
    if (!box) return;
    box->setProperty(Table_Property, table);
    box->setProperty(Column_Property, column);
    box->setProperty(Caption_Property, caption);
    box->setProperty(Order_Property, ++order);
}

void Bind_Text_Columns(const QString& table, std::initializer_list<Text_Column> boxes)
{
    for (const Text_Column& b : boxes) Bind_Text_Column(b.box, table, QString::fromLatin1(b.column), b.caption);
}

QString Text_Box_Text(const QWidget* box)
{
    if (auto* e = qobject_cast<const QLineEdit*>(box)) return e->text().trimmed();
    if (auto* cb = qobject_cast<const QComboBox*>(box)) return cb->currentText().trimmed();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(box)) return p->toPlainText().trimmed();
    if (auto* t = qobject_cast<const QTextEdit*>(box)) return t->toPlainText().trimmed();
    return QString();
}

bool Check_Text_Columns(Connection& c, QWidget* root)
{
    if (!root) return true;
    QList<QWidget*> boxes;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (isBound(w)) boxes << w;
    // findChildren follows the widget tree, which may differ from the binding order, so the stored
    // numbers restore it.
    std::stable_sort(boxes.begin(), boxes.end(), [](const QWidget* a, const QWidget* b) {
        return a->property(Order_Property).toInt() < b->property(Order_Property).toInt();
    });
    return checkBoxes(c, boxes);
}

bool Check_Text_Columns(Connection& c, std::initializer_list<QWidget*> boxes)
{
    return checkBoxes(c, QList<QWidget*>(boxes));
}

bool Check_Text_Length(Connection& c, const QString& caption, const QString& text,
                       std::initializer_list<Text_Target> columns)
{
    int limit = 0;
    for (const Text_Target& t : columns) {
        const int l = Column_Text_Length(c, QString::fromLatin1(t.table), QString::fromLatin1(t.column));
        // Unknown lengths are skipped: 0, 50, 30 gives 30. If no column has a length, limit stays
        // 0 and the text passes.
        if (l > 0 && (limit == 0 || l < limit)) limit = l;
    }
    const int length = Text_Characters(text.trimmed());
    if (limit <= 0 || length <= limit) return true;
    Show_Message(Text_Too_Long_Message(caption, limit, length));
    return false;
}
