/*
 * Keeps, on each input box, what may be typed into it and checks it before a window acts on it.
 * The kind, the refusal name, the blank-date mark and the keep mark are dynamic properties of the
 * widgets, and a leave rule is a child object, so no table outside the widgets has to be kept in
 * step. Setters and checks resolve a box through kindBox first, so both reach the same widget. A
 * click on a bound button runs the focused box's leave rule, then the value checks under the
 * scope, then the keep function.
 */
#include "widgets/box_kinds.h"

#include "core/dialogs.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

namespace {

const char* const Kind_Property = "corvane_value_kind";
const char* const Name_Property = "corvane_refusal_name";
const char* const Blank_Date_Property = "corvane_blank_date_stands";

// The box a kind is about: a combo or number box for its line.
const QWidget* kindBox(const QWidget* box)
{
    // An editable combo or a spin box holds its text in a child QLineEdit, so a caller may hand in
    // either widget. A line in an ordinary container is its own box.
    const QWidget* parent = qobject_cast<const QLineEdit*>(box) ? box->parentWidget() : nullptr;
    if (parent && (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)))
        return parent;
    return box;
}

// A box the user types into now: shown where it stands (a box on a page not
// in front counts; one hidden itself does not), enabled and editable. What
// any other box holds was not typed there, and was checked where it was.
bool typedHere(const QWidget* box, const QWidget* root)
{
    if (box->isHidden() || !box->isEnabled()) return false;
    // The walk stops below root, so root's own visibility is not asked. Example: a line on a back
    // tab page passes, because the hidden page's parent is a QStackedWidget; the same line in a
    // hidden group box on that page does not.
    for (const QWidget* w = box->parentWidget(); w && w != root; w = w->parentWidget()) {
        const QWidget* holder = w->parentWidget();
        // The pages of a stack (a page control) are hidden while another is in front.
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(holder)) return false;
    }
    if (auto* e = qobject_cast<const QLineEdit*>(box)) return !e->isReadOnly();
    if (auto* c = qobject_cast<const QComboBox*>(box)) return c->isEditable() && c->lineEdit() && !c->lineEdit()->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(box)) return !s->isReadOnly();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(box)) return !m->isReadOnly();
    if (auto* m = qobject_cast<const QTextEdit*>(box)) return !m->isReadOnly();
    return false;
}

// The pages in front of the box come forward (a page control's, a stack's).
void bringForward(QWidget* box)
{
    // Climbs to the window, so with nested page controls each level is switched, the inner one
    // first.
    for (QWidget* w = box; w; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (stack && stack->indexOf(w) >= 0 && stack->currentWidget() != w) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
                const int i = tabs->indexOf(w);
                if (i >= 0) {
                    // Going through the tab widget keeps the tab bar in step with the page. A tab
                    // that was hidden is shown, and stays shown afterwards.
                    tabs->setTabVisible(i, true);
                    tabs->setCurrentIndex(i);
                    continue;
                }
            }
            stack->setCurrentWidget(w);
        }
    }
}

void pointAt(QWidget* box)
{
    bringForward(box);
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->selectAll();
    else if (auto* cb = qobject_cast<QComboBox*>(box); cb && cb->lineEdit()) cb->lineEdit()->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(box)) s->selectAll();
    box->setFocus(Qt::OtherFocusReason);
}

} // namespace

void Set_Box_Kind(QWidget* box, Value_Kind kind)
{
    if (box) const_cast<QWidget*>(kindBox(box))->setProperty(Kind_Property, int(kind));
}

void Set_Box_Refusal_Name(QWidget* box, const QString& name)
{
    if (box) const_cast<QWidget*>(kindBox(box))->setProperty(Name_Property, name);
}

void Set_Box_Kind(QWidget* box, Value_Kind kind, const QString& name)
{
    Set_Box_Kind(box, kind);
    Set_Box_Refusal_Name(box, name);
}

void Set_Blank_Date_Stands(QWidget* box)
{
    if (box) const_cast<QWidget*>(kindBox(box))->setProperty(Blank_Date_Property, true);
}

bool Box_Kind_Given(const QWidget* box) { return box && kindBox(box)->property(Kind_Property).isValid(); }

// A kind that was given wins over what the widget type suggests: a date box given a kind answers
// with that kind, not Date. Null answers Text.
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

// Reads the widget exactly as passed, without kindBox. Date boxes are read by the spin box branch,
// and a widget of another type gives an empty string.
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
    // A date box holds a day that exists, within its range; blank, where its
    // window says what a blank means.
    if (auto* d = qobject_cast<const QDateTimeEdit*>(box)) {
        if (d->text().trimmed().isEmpty() && d->property(Blank_Date_Property).toBool()) return QString();
        return Date_Box_Refusal(d->text(), d->minimumDate(), d->maximumDate());
    }
    // A drop-down that takes no typing holds one of its entries.
    if (auto* c = qobject_cast<const QComboBox*>(box); c && !c->isEditable()) return QString();
    return Value_Refusal(Box_Kind(box), Box_Value_Text(box), box->property(Name_Property).toString());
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
    // Box_Kind_Given also answers true for the inner line of a combo with a kind, so kindBox(w) ==
    // w keeps that box from being judged twice. Boxes are taken in object tree order, not tab
    // order; root itself is not among them.
    for (QWidget* w : root->findChildren<QWidget*>())
        if ((Box_Kind_Given(w) || qobject_cast<QDateTimeEdit*>(w)) && kindBox(w) == w && typedHere(w, root)
            && !Check_Box_Value(w))
            return false;
    return true;
}

namespace {

const char* const Keep_Property = "corvane_keep";
const char* const Leave_Rule_Name = "corvane_leave_rule";

// The leave rule a box was given, kept by the box.
class Leave_Rule : public QObject {
public:
    // The box becomes the QObject parent and deletes the rule with itself. In the initializer,
    // take means the parameter, not the member.
    Leave_Rule(QWidget* box, std::function<bool()> take) : QObject(box), take(std::move(take))
    {
        setObjectName(QString::fromLatin1(Leave_Rule_Name));
    }
    std::function<bool()> take;
};

Leave_Rule* Leave_Rule_Of(const QWidget* box)
{
    // Leave_Rule has no Q_OBJECT, so findChild cannot tell it from another QObject by type; the
    // object name does that. Looking at direct children only keeps a container from answering with
    // the rule of a box inside it.
    return box ? box->findChild<Leave_Rule*>(QString::fromLatin1(Leave_Rule_Name), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void Set_Box_Leave_Rule(QWidget* box, std::function<bool()> take)
{
    if (!box) return;
    QWidget* holder = const_cast<QWidget*>(kindBox(box));
    // The old rule goes first, so a box has at most one and the lookup by name stays unambiguous.
    delete Leave_Rule_Of(holder);
    new Leave_Rule(holder, std::move(take));
}

bool Take_Focused_Box(QWidget* root)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (root && focus != root && !root->isAncestorOf(focus))) return true;
    // The nearest rule from the focus outwards decides alone, and outer ones are not run. A rule
    // on root itself is not asked. An empty take counts as taken.
    for (QWidget* w = focus; w && w != root; w = w->parentWidget()) {
        if (Leave_Rule* rule = Leave_Rule_Of(w)) return !rule->take || rule->take();
        if (w->isWindow()) break;
    }
    return true;
}

void Bind_Keep(QAbstractButton* button, std::function<QWidget*()> scope, std::function<void()> keep)
{
    if (!button) return;
    button->setProperty(Keep_Property, true);
    // The button is the connection's context, so the binding ends with it.
    QObject::connect(button, &QAbstractButton::clicked, button, [button, scope = std::move(scope), keep = std::move(keep)] {
        QWidget* root = scope ? scope() : nullptr;
        if (!root) root = button->window();
        // The leave rule goes first because it may change what the box holds. If it refuses, the
        // value checks are not reached.
        if (!Take_Focused_Box(root) || !Check_Box_Values(root)) return;
        keep();
    });
}

void Bind_Keep(QAbstractButton* button, QWidget* scope, std::function<void()> keep)
{
    // If scope is destroyed before a click, the pointer reads null and the button's window is
    // checked instead.
    QPointer<QWidget> within = scope;
    Bind_Keep(button, [within]() -> QWidget* { return within.data(); }, std::move(keep));
}

QWidget* Keep_Page(QWidget* button, QWidget* window)
{
    // A tab page is a child of the QStackedWidget inside its QTabWidget, so both parents are
    // tested; a page of a plain stack is passed over.
    for (QWidget* w = button; w && w != window; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        if (qobject_cast<QStackedWidget*>(stack) && qobject_cast<QTabWidget*>(stack->parentWidget())) return w;
    }
    return window;
}

bool Is_Keep_Button(const QAbstractButton* button) { return button && button->property(Keep_Property).toBool(); }

bool Focus_Goes_To_Keep() { return Is_Keep_Button(qobject_cast<const QAbstractButton*>(QApplication::focusWidget())); }
