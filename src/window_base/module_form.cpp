/*
 * Serves as the base of the module windows and keeps the table from which windows and dialogs are
 * created by name. A unit registers a factory under a component name; Create_Module_Form or
 * Create_Dialog_Form looks it up and calls it. A constructed TModuleForm enters the list of open
 * windows, which Find_Module_Form searches, and leaves it on close or destruction, when the name's
 * global is cleared as well. In between, the base routes keys, keeps the focus inside the window
 * and switches the pages of PageControl1. Helpers that address a control by name throw
 * Window_Contract_Error when the name is wrong.
 */
#include "window_base/module_form.h"
#include "widgets/window_fill.h"
#include "window_base/key_preview.h"
#include "window_base/main_window_link.h"
#include "widgets/form_helpers.h"
#include "window_base/window_parts.h"
#include "widgets/box_kinds.h"
#include "widgets/form_rows.h"
#include "widgets/translation.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One entry per lower-cased name. Either factory may be empty, so callers test the one they need;
// clearGlobal is shared by both kinds.
struct Registration {
    Module_Form_Factory module;
    Dialog_Form_Factory dialog;
    std::function<void()> clearGlobal;
};

// Built on the first call, so a unit that registers during static initialisation finds the table
// ready whatever order the units start in.
QHash<QString, Registration>& registry()
{
    static QHash<QString, Registration> r;
    return r;
}

// In order of construction. The QPointers turn null when a window is destroyed, so readers must
// test each entry before use.
QList<QPointer<TModuleForm>>& openForms()
{
    static QList<QPointer<TModuleForm>> forms;
    return forms;
}

// Names are stored and looked up in lower case: "Form_Items" and "form_items" reach the same
// entry.
QString key(const QString& name) { return name.toLower(); }

// Home brings back the home panel from every module window that took no
// other meaning for it (its own key handler, a list's copy button), whatever
// control has the focus but a box that edits with it: a text box's caret, a
// list box's or a date box's first entry. A grid gives up its first column.
bool Home_Key(const QWidget* window, QKeyEvent* event)
{
    // The keypad flag is masked out, so Home on the numeric keypad counts too, while Ctrl+Home or
    // Shift+Home is left to the control.
    if (event->key() != Qt::Key_Home || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (window->objectName().compare(QLatin1String("form_home"), Qt::CaseInsensitive) == 0) return false;
    if (Text_Box_Keeps_Key(event)) return false;
    const QWidget* focus = QApplication::focusWidget();
    // The focus may sit in a part of the box, such as the line edit inside an editable combo box,
    // so the parents are walked up to the window.
    for (const QWidget* w = focus; w && w != window; w = w->parentWidget())
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) return false;
    if (!Main_Window()) return false;
    Main_Window()->Open_Home_Form();
    return true;
}

} // namespace

// --- TModuleForm -----------------------------------------------------------

TModuleForm::TModuleForm(const QString& componentName, QWidget* parent) : QWidget(parent)
{
    setObjectName(componentName);
    openForms().append(this);
    // FormKeyDown is asked first, and Home_Key runs only when it returns false; a window that
    // handles Home itself therefore keeps it. The virtual call is made per key, so a derived
    // override is reached although this is set up in the base constructor.
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e) || Home_Key(this, e); });
}

TModuleForm::~TModuleForm()
{
    // Covers a window destroyed without a close event; after a normal close it returns at once.
    markClosed();
    openForms().removeAll(QPointer<TModuleForm>());
    openForms().removeAll(this);
}

bool TModuleForm::FormKeyDown(QKeyEvent*) { return false; }

// Must come before Set_Hint, which throws without it. A second call replaces the hints object and
// copies nothing from the old one.
void TModuleForm::Use_Status_Line(TStatusBar* bar)
{
    delete Hints;
    Hints = new Status_Hints(bar, this);
}

void TModuleForm::Use_Status_Line(std::function<void(const QString&)> show, std::function<void()> reset)
{
    delete Hints;
    Hints = new Status_Hints(std::move(show), std::move(reset), this);
}

void TModuleForm::Set_Hint(QWidget* control, const QString& hint)
{
    if (!Hints) throw Window_Contract_Error(objectName().toStdString() + ": a hint before the status line");
    Hints->Set(control, hint);
}

void TModuleForm::Set_Hints(std::initializer_list<std::pair<QWidget*, QString>> hints)
{
    for (const auto& h : hints) Set_Hint(h.first, h.second);
}

QString TModuleForm::Hint_Of(const QWidget* control) const { return Hints ? Hints->Hint(control) : QString(); }

void TModuleForm::Use_Focus_Colors(const QList<QWidget*>& controls) { Install_Focus_Colors(controls); }

void TModuleForm::Main_Option_Changed(const QString&, bool) {}

// With a scope, the button is bound to that widget for good. Without one, Keep_Page is asked
// through the lambda for the page that applies, and the QPointer hands it null if the button is
// gone.
void TModuleForm::Keep_Button(QAbstractButton* button, std::function<void()> keep, QWidget* scope)
{
    if (scope) {
        Bind_Keep(button, scope, std::move(keep));
        return;
    }
    QPointer<QAbstractButton> b = button;
    Bind_Keep(button, [this, b]() -> QWidget* { return Keep_Page(b, this); }, std::move(keep));
}

// The widget to show, raise or minimise: the MDI frame when the window has one, otherwise the
// window itself.
QWidget* TModuleForm::Placed_Widget() const
{
    return m_frame ? static_cast<QWidget*>(m_frame) : const_cast<TModuleForm*>(this);
}

void TModuleForm::Set_Frame(QMdiSubWindow* frame)
{
    // The filter leaves the old frame first, so its focus events no longer reach this window.
    if (m_frame) m_frame->removeEventFilter(this);
    m_frame = frame;
    if (m_frame) m_frame->installEventFilter(this);
}

bool TModuleForm::eventFilter(QObject* watched, QEvent* event)
{
    // The frame took the focus (the window came forward without a focused
    // control, or the page with the focused control was hidden): the focus
    // goes into the window, where its keys are previewed.
    // It moves once the page switch that caused it is over.
    if (watched == m_frame && event->type() == QEvent::FocusIn && !m_closed) {
        // The state is tested again when the timer fires, because the window may have closed or
        // the focus moved on by then. With this as context, a destroyed window gets no call.
        QTimer::singleShot(0, this, [this] {
            if (!m_closed && isVisible() && isEnabled() && m_frame && m_frame->hasFocus()) Focus_Into_Window();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void TModuleForm::markClosed()
{
    if (m_closed) return;
    // Set before the search below, which skips closed windows. If a second window of the same name
    // is open, the search finds it and the global stays as it is.
    m_closed = true;
    openForms().removeAll(this);
    // The window's global goes back to null only when it still points here.
    if (Find_Module_Form(objectName()) == nullptr) Clear_Form_Global(objectName());
}

void TModuleForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again after each hide, so the bindings are made on the first one only;
    // Window_Shown is told which case it is.
    const bool first = !m_shownOnce;
    m_shownOnce = true;
    if (first) {
        Bind_Caption_Buddies(this);
        Tab_Leaves_Date_Boxes(this);
    }
    Window_Shown(first);
}

void TModuleForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Window_Resized();
}

// Call it once, before the window has another layout: Qt does not install a second layout on a
// widget. The caller adds its parts to the returned one.
QVBoxLayout* TModuleForm::Module_Frame(const QString& caption, int width, int height)
{
    setWindowTitle(caption);
    resize(width, height);
    Load_Po_Translations();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    return root;
}

void TModuleForm::closeEvent(QCloseEvent* event)
{
    // A close that arrives after the window is marked closed, as from its frame below, is accepted
    // without asking FormCloseQuery again.
    if (m_closed) { event->accept(); return; }
    // Reached when FormClose itself leads to another close of this window.
    if (m_inClose) { event->accept(); return; }
    if (!FormCloseQuery()) { event->ignore(); return; }
    m_inClose = true;
    // Runs while the window is still in the open list, so code called from here can find it by
    // name.
    FormClose();
    event->accept();
    // Must precede the frame's close, which sends a close event back to this window. Without a
    // frame, deleteLater is used because the window is still inside its own event handler.
    markClosed();
    // Closing the window closes its frame too (the frame frees both).
    if (m_frame) m_frame->close();
    else deleteLater();
    m_inClose = false;
}

// Goes through the frame where there is one; false means the close was refused, for instance by
// FormCloseQuery.
bool TModuleForm::Close_Form()
{
    if (m_frame) return m_frame->close();
    return close();
}

// The focus comes last, since Focus_Into_Window does nothing while the window is not visible.
void TModuleForm::Bring_Forward()
{
    QWidget* w = Placed_Widget();
    if (!w->isVisible()) w->show();
    if (w->isMinimized()) w->showNormal();
    if (!isVisible()) show();
    if (m_frame && m_frame->mdiArea()) m_frame->mdiArea()->setActiveSubWindow(m_frame);
    w->raise();
    Focus_Into_Window();
}

namespace {
bool usable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// Views on hidden pages fail usable. The window comparison keeps out views living in a window of
// their own, such as a combo box's drop-down list.
QWidget* firstGrid(const QWidget* in)
{
    if (!in) return nullptr;
    const auto views = in->findChildren<QAbstractItemView*>();
    for (QAbstractItemView* v : views)
        if (usable(v) && v->focusPolicy() != Qt::NoFocus && v->window() == in->window()) return v;
    return nullptr;
}

// Goes by the order of the child widgets, not by the tab order. The tab strip is passed over so
// that the focus lands in a page's control.
QWidget* firstFocusable(const QWidget* in)
{
    if (!in) return nullptr;
    const auto children = in->findChildren<QWidget*>();
    for (QWidget* c : children)
        if (usable(c) && (c->focusPolicy() & Qt::TabFocus) && !c->inherits("QTabBar") && c->window() == in->window())
            return c;
    return nullptr;
}
} // namespace

// A grid is preferred to other controls, and the current page to the rest of the window. Without a
// page control the page is null and the helpers skip it; the result is null when nothing can take
// the focus.
QWidget* TModuleForm::Focus_Target() const
{
    QTabWidget* pc = pageControl();
    QWidget* page = pc ? pc->currentWidget() : nullptr;
    if (QWidget* grid = firstGrid(page)) return grid;
    if (QWidget* grid = firstGrid(this)) return grid;
    if (QWidget* control = firstFocusable(page)) return control;
    return firstFocusable(this);
}

void TModuleForm::Focus_Into_Window()
{
    if (m_closed || !isVisible()) return;
    QWidget* current = window()->focusWidget();
    // A usable control that already has the window's focus keeps it. Focus on the window itself
    // does not count, so a better target is still sought.
    if (current && current != this && isAncestorOf(current) && usable(current)) return;
    if (QWidget* target = Focus_Target()) target->setFocus(Qt::OtherFocusReason);
    else setFocus(Qt::OtherFocusReason);
}

// Unlike Focus_Into_Window, this first overrides a focus already set: the chosen control wins if
// it is usable and reachable by Tab, then Focus_Target.
void TModuleForm::Focus_New_Window(QWidget* chosen)
{
    if (m_closed || !isVisible()) return;
    if (chosen && isAncestorOf(chosen) && usable(chosen) && (chosen->focusPolicy() & Qt::TabFocus)) {
        chosen->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget* target = Focus_Target(); target && usable(target)) target->setFocus(Qt::OtherFocusReason);
    else Focus_Into_Window();
}

void TModuleForm::Add_Gate(const Module_Gate& gate)
{
    if (!m_gates.contains(gate)) m_gates.append(gate);
}

// Never returns null: a missing name is logged and thrown. The name must match in case, unlike the
// component names.
QWidget* TModuleForm::Control(const QString& name) const
{
    if (QWidget* w = findChild<QWidget*>(name)) return w;
    const QString fault = objectName() + QStringLiteral(" has no control ") + name;
    qCritical("%s", qPrintable(fault));
    throw Window_Contract_Error(fault.toStdString());
}

QTabWidget* TModuleForm::pageControl() const
{
    return findChild<QTabWidget*>(QStringLiteral("PageControl1"));
}

QTabWidget* TModuleForm::requirePageControl() const
{
    auto* pc = qobject_cast<QTabWidget*>(Control(QStringLiteral("PageControl1")));
    if (!pc) throw Window_Contract_Error((objectName() + QStringLiteral(": PageControl1 is no page control")).toStdString());
    return pc;
}

void TModuleForm::Hide_All_Pages()
{
    QTabWidget* pc = requirePageControl();
    // Only the tabs still shown: the page control lays itself out again for
    // every tab it is told about, hidden before or not.
    for (int i = 0; i < pc->count(); ++i)
        if (pc->isTabVisible(i)) pc->setTabVisible(i, false);
}

// The name is resolved before any tab is hidden, so a wrong one throws with the pages untouched.
bool TModuleForm::Show_Page(const QString& tabSheet) { return Show_Page(Control(tabSheet)); }

bool TModuleForm::Show_Page(QWidget* tabSheet)
{
    Hide_All_Pages();
    return Select_Page(tabSheet);
}

bool TModuleForm::Select_Page(const QString& tabSheet) { return Select_Page(Control(tabSheet)); }

// Leaves the other tabs as they are, where Show_Page hides them first. It returns true or throws;
// a null or a widget outside PageControl1 gives index -1 and throws.
bool TModuleForm::Select_Page(QWidget* tabSheet)
{
    QTabWidget* pc = requirePageControl();
    const int i = tabSheet ? pc->indexOf(tabSheet) : -1;
    if (i < 0) {
        const QString fault = objectName() + QStringLiteral(": no page ")
                              + (tabSheet ? tabSheet->objectName() : QStringLiteral("(null)")) + QStringLiteral(" in PageControl1");
        qCritical("%s", qPrintable(fault));
        throw Window_Contract_Error(fault.toStdString());
    }
    pc->setTabVisible(i, true);
    pc->setCurrentIndex(i);
    return true;
}

void TModuleForm::Set_Add_Mode() { Set_Checked(QStringLiteral("RadioButton_Tian_Jia"), true); }

// False means the control exists but is hidden or disabled, as on a page not in front; a wrong
// name throws.
bool TModuleForm::Focus_Control(const QString& name)
{
    QWidget* w = Control(name);
    if (!w || !w->isVisible() || !w->isEnabled()) return false;
    w->setFocus(Qt::OtherFocusReason);
    return true;
}

void TModuleForm::Set_Control_Text(const QString& name, const QString& text)
{
    QWidget* w = Control(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A list that is not editable takes only a text it holds: for any other, findText gives -1
        // and the box ends with no entry selected.
        if (c->isEditable()) c->setEditText(text);
        else c->setCurrentIndex(c->findText(text));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->setPlainText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    else throw Window_Contract_Error((objectName() + QStringLiteral(": ") + name + QStringLiteral(" holds no text")).toStdString());
}

// A control of another kind reads as an empty text here, while Set_Control_Text throws for it.
QString TModuleForm::Control_Text(const QString& name) const
{
    QWidget* w = Control(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return QString();
}

namespace {
template <class W>
W* controlOf(const TModuleForm* f, const QString& name, const char* kind)
{
    if (auto* w = qobject_cast<W*>(f->Control(name))) return w;
    throw Window_Contract_Error(
        (f->objectName() + QStringLiteral(": ") + name + QStringLiteral(" is no ") + QLatin1String(kind)).toStdString());
}
} // namespace

void TModuleForm::Set_Combo_Index(const QString& name, int index)
{
    auto* c = controlOf<QComboBox>(this, name, "combo box");
    // With three entries, 2 selects the last, 3 changes nothing, and -1 passes the test and clears
    // the selection.
    if (index < c->count()) c->setCurrentIndex(index);
}

void TModuleForm::Set_Checked(const QString& name, bool checked)
{
    controlOf<QAbstractButton>(this, name, "button")->setChecked(checked);
}

void TModuleForm::Set_Enabled(const QString& name, bool enabled) { Control(name)->setEnabled(enabled); }

void TModuleForm::Set_Visible(const QString& name, bool visible) { Control(name)->setVisible(visible); }

// The base call comes first: under a visible parent it delivers the show event at once, so
// Window_Shown has run before Run_Window_Opening.
void TModuleForm::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (visible) Run_Window_Opening(this);
}

bool TModuleForm::Click_Control(const QString& name)
{
    auto* b = controlOf<QAbstractButton>(this, name, "button");
    if (!b->isVisible() || !b->isEnabled()) return false;
    b->click();
    return true;
}

// --- registry --------------------------------------------------------------

bool Register_Module_Form(const QString& componentName, Module_Form_Factory factory,
                          std::function<void()> clearGlobal)
{
    // Registering a name again replaces its module factory and clearGlobal but keeps a dialog
    // factory already in the entry.
    Registration& r = registry()[key(componentName)];
    r.module = std::move(factory);
    r.clearGlobal = std::move(clearGlobal);
    return true;
}

bool Register_Dialog_Form(const QString& componentName, Dialog_Form_Factory factory,
                          std::function<void()> clearGlobal)
{
    Registration& r = registry()[key(componentName)];
    r.dialog = std::move(factory);
    r.clearGlobal = std::move(clearGlobal);
    return true;
}

void Unregister_Form(const QString& componentName) { registry().remove(key(componentName)); }

// Takes the entry out until the last copy of the returned handle goes; a shared_ptr runs its
// deleter even for a null pointer. The caller must hold the handle, as dropping it restores the
// entry at once. Whatever was registered meanwhile is overwritten, or removed if there was no
// entry before.
std::shared_ptr<void> Hide_Form_Registration(const QString& componentName)
{
    const QString k = key(componentName);
    const bool had = registry().contains(k);
    const Registration saved = registry().take(k);
    return std::shared_ptr<void>(nullptr, [k, had, saved](void*) {
        if (had) registry().insert(k, saved);
        else registry().remove(k);
    });
}

// Like Hide_Form_Registration, but the entry stays in force; only changes made while the handle
// lives are undone.
std::shared_ptr<void> Keep_Form_Registration(const QString& componentName)
{
    const QString k = key(componentName);
    const bool had = registry().contains(k);
    const Registration saved = registry().value(k);
    return std::shared_ptr<void>(nullptr, [k, had, saved](void*) {
        if (had) registry().insert(k, saved);
        else registry().remove(k);
    });
}

namespace {
// The registered names whose registration is of a kind, in order.
QStringList registeredNames(const std::function<bool(const Registration&)>& ofKind)
{
    QStringList names;
    for (auto it = registry().cbegin(); it != registry().cend(); ++it)
        if (ofKind(*it)) names << it.key();
    // A QHash has no fixed order, so the lower-cased names are sorted to give the same list each
    // time.
    names.sort();
    return names;
}
} // namespace

QStringList Registered_Module_Forms()
{
    return registeredNames([](const Registration& r) { return bool(r.module); });
}

QStringList Registered_Dialog_Forms()
{
    return registeredNames([](const Registration& r) { return bool(r.dialog); });
}

bool Module_Form_Registered(const QString& componentName)
{
    auto it = registry().constFind(key(componentName));
    // An entry that holds only a dialog factory does not count as a module window.
    return it != registry().constEnd() && it->module;
}


bool Dialog_Form_Registered(const QString& componentName)
{
    auto it = registry().constFind(key(componentName));
    return it != registry().constEnd() && it->dialog;
}

// Null when no module factory is registered. It does not look for a window already open;
// Find_Module_Form does that.
TModuleForm* Create_Module_Form(const QString& componentName)
{
    auto it = registry().constFind(key(componentName));
    if (it == registry().constEnd() || !it->module) return nullptr;
    return it->module();
}

QDialog* Create_Dialog_Form(const QString& componentName)
{
    auto it = registry().constFind(key(componentName));
    if (it == registry().constEnd() || !it->dialog) return nullptr;
    return it->dialog();
}

void Clear_Form_Global(const QString& componentName)
{
    auto it = registry().constFind(key(componentName));
    if (it != registry().constEnd() && it->clearGlobal) it->clearGlobal();
}

TModuleForm* Find_Module_Form(const QString& name)
{
    // When several open windows share a name, the one constructed first is returned.
    for (const QPointer<TModuleForm>& f : openForms())
        if (f && !f->Is_Closed() && f->objectName().compare(name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

// The list is a copy, so closing windows while walking it does not disturb the walk.
QList<TModuleForm*> Open_Module_Forms()
{
    QList<TModuleForm*> out;
    for (const QPointer<TModuleForm>& f : openForms())
        if (f && !f->Is_Closed()) out << f;
    return out;
}

QWidget* Find_Component(const QString& name)
{
    if (TModuleForm* f = Find_Module_Form(name)) return f;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName().compare(name, Qt::CaseInsensitive) != 0) continue;
        // A hidden window is skipped only if its "corvane_closed" property is set; one merely
        // hidden is still found.
        if (w->testAttribute(Qt::WA_WState_Hidden) && w->property("corvane_closed").toBool()) continue;
        return w;
    }
    return nullptr;
}
