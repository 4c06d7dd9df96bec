#include "widgets/box_kinds.h"

#include "core/dialogs.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

const char* const Kind_Property = "corvane_value_kind";

// The box a kind is about: a combo or number box for its line.
const QWidget* kindBox(const QWidget* box)
{
    const QWidget* parent = qobject_cast<const QLineEdit*>(box) ? box->parentWidget() : nullptr;
    if (parent && (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)))
        return parent;
    return box;
}

void pointAt(QWidget* box)
{
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->selectAll();
    else if (auto* cb = qobject_cast<QComboBox*>(box); cb && cb->lineEdit()) cb->lineEdit()->selectAll();
    box->setFocus(Qt::OtherFocusReason);
}

} // namespace

void Set_Box_Kind(QWidget* box, Value_Kind kind)
{
    if (box) const_cast<QWidget*>(kindBox(box))->setProperty(Kind_Property, int(kind));
}

bool Box_Kind_Given(const QWidget* box) { return box && kindBox(box)->property(Kind_Property).isValid(); }

Value_Kind Box_Kind(const QWidget* box)
{
    if (!box) return Value_Kind::Text;
    box = kindBox(box);
    const QVariant given = box->property(Kind_Property);
    if (given.isValid()) return Value_Kind(given.toInt());
    if (qobject_cast<const QDateTimeEdit*>(box)) return Value_Kind::Date;
    if (auto* e = qobject_cast<const QLineEdit*>(box); e && e->echoMode() != QLineEdit::Normal) return Value_Kind::Password;
    return Value_Kind::Text;
}

QString Box_Value_Text(const QWidget* box)
{
    if (auto* e = qobject_cast<const QLineEdit*>(box)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(box)) return c->currentText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(box)) return s->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(box)) return m->toPlainText();
    if (auto* m = qobject_cast<const QTextEdit*>(box)) return m->toPlainText();
    return QString();
}

QString Box_Value_Refusal(const QWidget* box)
{
    if (!box) return QString();
    box = kindBox(box);
    return Value_Refusal(Box_Kind(box), Box_Value_Text(box));
}

bool Check_Box_Value(QWidget* box)
{
    const QString refusal = Box_Value_Refusal(box);
    if (refusal.isEmpty()) return true;
    Show_Message(refusal);
    pointAt(const_cast<QWidget*>(kindBox(box)));
    return false;
}

bool Check_Box_Values(QWidget* root)
{
    if (!root) return true;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (Box_Kind_Given(w) && kindBox(w) == w && !Check_Box_Value(w)) return false;
    return true;
}
