#include "widgets/form_helpers.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QAbstractSpinBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

FormHelperEnvironment g_env;

bool layoutRemembered()
{
    return g_env.gridLayoutRemembered ? g_env.gridLayoutRemembered() : Settings().Grid_Layout_Remembered;
}

int mainWindowWidth(const QWidget* grid)
{
    if (g_env.mainWindowWidth) return g_env.mainWindowWidth();
    return grid && grid->window() ? grid->window()->width() : 0;
}

int screenWidth(const QWidget* grid)
{
    if (g_env.screenWidth) return g_env.screenWidth();
    QScreen* s = grid && grid->screen() ? grid->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

QString moneyFormat()
{
    if (g_env.moneyFormat) return g_env.moneyFormat();
    return Current_Money_Format();
}

// The main window spans the screen: layouts are saved and loaded only then.
bool mainWindowSpansScreen(const QWidget* grid)
{
    return mainWindowWidth(grid) >= screenWidth(grid) - 5;
}

QString sectionPrefix(const TDBGrid* grid)
{
    return Grid_Owner_Name(grid) + QLatin1Char('.') + grid->objectName() + QLatin1Char('.');
}

// Rounds to the nearest integer, a half to the even neighbour.
int roundEven(double v) { return int(std::nearbyint(v)); }

QStringList splitLines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

bool sameItem(const QString& a, const QString& b)
{
    return a.trimmed().toLower() == b.trimmed().toLower();
}

// Next or previous control in tab order within the form that can take the focus.
QWidget* nextControl(QWidget* form, QWidget* from, bool forward)
{
    QWidget* w = from;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return nullptr;
        if (w != form && !form->isAncestorOf(w)) continue;
        if (!w->isVisible() || !w->isEnabled()) continue;
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        if (w->focusProxy()) continue;
        // The inner line edit of an editable combo box belongs to the combo.
        if (from->isAncestorOf(w)) continue;
        return w;
    }
    return nullptr;
}

// A control the Enter road stops at: a box that takes a value (text, number,
// date, pick list, tick), never a button, a grid or a box that only shows.
// A memo is left out: Enter there starts a new line, Tab reaches and leaves it.
bool isInput(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
    if (qobject_cast<const QComboBox*>(w)) return true;
    return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

// The next box of the Enter road after from, in tab order within the form,
// from the first box again after the last one.
QWidget* nextInput(QWidget* form, QWidget* from)
{
    QWidget* w = from;
    for (int guard = 0; guard < 100000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == from) return nullptr;
        if (w != form && !form->isAncestorOf(w)) continue;
        // The line edit of the combo box being left belongs to it.
        if (from->isAncestorOf(w)) continue;
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
        if (isInput(w) && w->width() > 0 && w->height() > 0) return w;
    }
    return nullptr;
}

// A text whose value is zero ("0.00", "0", "-0.0").
bool zeroText(const QString& text)
{
    static const QRegularExpression zero(QStringLiteral("^\\s*-?0*(\\.0*)?\\s*$"));
    return text.contains(QLatin1Char('0')) && zero.match(text).hasMatch();
}

// What a money box takes from the clipboard: a plain number, else nothing.
QString pastedNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d*\\.?\\d*$"));
    const QString t = text.trimmed();
    return number.match(t).hasMatch() ? t : QString();
}

// Amount and quantity boxes: the typed keys pass Numeric_Key_Filter, and the
// box takes what the user types and nothing else:
// - it selects its whole text whenever it gets the focus (click, Tab, Enter,
//   the program's own focus), so typing replaces the shown value;
// - a zero the program put there (not typed since) is replaced by the typing
//   wherever the caret stands at either end of it;
// - the keypad's decimal separator types the point;
// - Ctrl and Alt combinations (Ctrl+A, copy, undo ...) and the keys that type
//   nothing (arrows, Delete, Home, End) keep their editing meaning; Tab and
//   Shift+Tab move on to the next or previous box;
// - a paste takes a plain number only; dropped text is refused.
class NumericKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit) return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::PopupFocusReason || edit->isReadOnly()) return false;
            // A click places the caret after the focus arrives: select once the click is through.
            if (reason == Qt::MouseFocusReason)
                QTimer::singleShot(0, edit, [edit] {
                    if (edit->hasFocus()) edit->selectAll();
                });
            else
                edit->selectAll();
            return false;
        }
        case QEvent::KeyPress:
            return keyPress(edit, static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

private:
    static bool keyPress(QLineEdit* edit, QKeyEvent* ke)
    {
        if (ke->matches(QKeySequence::Paste)) {
            if (edit->isReadOnly()) return false;
            const QClipboard* clip = QGuiApplication::clipboard();
            const QString number = clip ? pastedNumber(clip->text()) : QString();
            if (!number.isEmpty()) edit->insert(number);
            return true;
        }
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (mods != Qt::NoModifier) return false;   // Ctrl+A, Ctrl+C, Ctrl+Z ...
        // Tab and Shift+Tab move on; Esc and the other keys that carry a
        // control character type nothing here and go on to the window.
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (!enter && !Key_Types_Character(ke)) return false;
        QChar key;
        if (ke->key() == Qt::Key_Backspace) key = QLatin1Char('\b');
        else if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) key = QLatin1Char('\r');
        else if (!ke->text().isEmpty()) key = ke->text().at(0);
        else return false; // keys that type nothing (arrows, Delete, F keys)
        const bool keypadPoint = (ke->modifiers() & Qt::KeypadModifier)
                                 && (ke->key() == Qt::Key_Period || ke->key() == Qt::Key_Comma);
        if (keypadPoint) key = QLatin1Char('.');
        if (edit->isReadOnly() || key == QLatin1Char('\b') || key == QLatin1Char('\r')) {
            Numeric_Key_Filter(edit, key);
            return key.isNull();
        }
        const QString text = edit->text();
        const int caret = edit->cursorPosition();
        if (!edit->isModified() && !edit->hasSelectedText() && (caret == 0 || caret == text.size()) && zeroText(text))
            edit->selectAll();
        Numeric_Key_Filter(edit, key);
        if (key.isNull()) return true;
        if (keypadPoint) {
            edit->insert(QStringLiteral("."));
            return true;
        }
        return false;
    }
};

} // namespace

void Set_Form_Helper_Environment(const FormHelperEnvironment& env) { g_env = env; }
const FormHelperEnvironment& Form_Helper_Environment() { return g_env; }

// ---------------------------------------------------------------- layouts

QString Grid_Owner_Name(const QWidget* grid)
{
    if (!grid) return QString();
    for (const QWidget* w = grid->parentWidget(); w; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("form"), Qt::CaseInsensitive)) return w->objectName();
    return grid->window() ? grid->window()->objectName() : QString();
}

QString Grid_Layout_File(const TDBGrid* grid)
{
    return Program_Path(QStringLiteral("Privates/") + Grid_Owner_Name(grid) + QLatin1Char('.') + grid->objectName()
                        + QStringLiteral(".ini"));
}

void Save_Grid_Layout(TDBGrid* grid)
{
    try {
        if (!grid || !layoutRemembered()) return;
        if (!mainWindowSpansScreen(grid)) return;
        TDataSet* ds = grid->DataSet();
        if (grid->ColumnCount() < 1 || !ds || !ds->Active()) return;
        // Only widths the user set are kept: a grid the program laid out
        // (or one never shown, whose columns have no real width yet) keeps
        // its own widths and writes none.
        const QHash<QString, int>& userWidths = grid->User_Column_Widths();
        if (userWidths.isEmpty()) return;
        TIniFile ini(Grid_Layout_File(grid));
        const QString prefix = sectionPrefix(grid);
        ini.BeginUpdate();
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            TField* f = ds->Fields(i);
            if (!f) return;
            const QString key = QString::number(i);
            ini.WriteString(prefix + QStringLiteral("DisplayLabel"), key, f->DisplayLabel());
            ini.WriteBool(prefix + QStringLiteral("Visible"), key, grid->ColumnVisible(i));
            const auto width = userWidths.constFind(f->FieldName());
            if (width != userWidths.constEnd()) ini.WriteInteger(prefix + QStringLiteral("Width"), key, width.value());
        }
        ini.EndUpdate();
    } catch (...) {
        // A layout that cannot be written is not worth disturbing the user.
    }
}

void Load_Grid_Layout(TDBGrid* grid)
{
    if (!grid || !mainWindowSpansScreen(grid)) return;
    const QString file = Grid_Layout_File(grid);
    if (!QFileInfo::exists(file)) return;
    TDataSet* ds = grid->DataSet();
    const int count = grid->ColumnCount();
    if (count < 1 || !ds || !ds->Active()) return;
    TIniFile ini(file);
    const QString prefix = sectionPrefix(grid);
    const QString visibleSection = prefix + QStringLiteral("Visible");
    int visibleCount = 0;
    for (int i = 0; i < count; ++i)
        if (ini.ReadBool(visibleSection, QString::number(i), grid->ColumnVisible(i))) ++visibleCount;
    if (visibleCount == 0) visibleCount = 10;
    const double share = double(mainWindowWidth(grid)) / visibleCount;
    ds->DisableControls();
    try {
        for (int i = 0; i < count; ++i) {
            const QString key = QString::number(i);
            TField* f = ds->Fields(i);
            if (!f) throw DataSetError(QStringLiteral("表格的列多于数据集的字段。"));
            grid->SetColumnVisible(i, ini.ReadBool(visibleSection, key, grid->ColumnVisible(i)));
            // A stored title that is only the column's name never replaces the window's caption.
            const QString label = ini.ReadString(prefix + QStringLiteral("DisplayLabel"), key, f->DisplayLabel());
            if (!label.trimmed().isEmpty() && label.compare(f->FieldName(), Qt::CaseInsensitive) != 0)
                f->SetDisplayLabel(label);
            int def = roundEven(share);
            if (f->FieldName().toLower() == QLatin1String("id")) {
                def = roundEven(share / 1.5);
                grid->SetColumnAlignment(i, Qt::AlignHCenter | Qt::AlignVCenter, true);
            } else if (Is_Float_Or_Bcd(f->DataType())) {
                def = roundEven(share / 1.1);
                grid->SetColumnAlignment(i, Qt::AlignRight | Qt::AlignVCenter, true);
            }
            // The file holds only the widths the user set: a column without
            // one keeps the width the window gave it (the share when it has none).
            if (f->DisplayWidth() > 0 && !ini.ValueExists(prefix + QStringLiteral("Width"), key)) continue;
            grid->SetColumnWidth(i, ini.ReadInteger(prefix + QStringLiteral("Width"), key, def));
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

QList<GridColumnSetup> Item_Text_Columns(double barcode, double name, double rest)
{
    return {{QStringLiteral("TIAO_MA"), QStringLiteral("条码"), barcode, {}, {}},
            {QStringLiteral("PIN_MING"), QStringLiteral("品名"), name, {}, {}},
            {QStringLiteral("DAN_WEI"), QStringLiteral("单位"), rest, {}, {}},
            {QStringLiteral("GUI_GE"), QStringLiteral("规格"), rest, {}, {}},
            {QStringLiteral("LEI_BIE"), QStringLiteral("类别"), rest, {}, {}}};
}

int Grid_Column_Width(const TDBGrid* grid, const QString& title, const QString& widest)
{
    // A cell's own margin (3 pixels each side and the grid line) and some air.
    // A section is never narrower than the header's least.
    const int margin = 10;
    const QHeaderView* header = grid->horizontalHeader();
    return std::max(std::max(header->fontMetrics().horizontalAdvance(title), grid->fontMetrics().horizontalAdvance(widest))
                        + margin,
                    header->minimumSectionSize());
}

void Setup_Grid_Columns(TDBGrid* grid, const QList<GridColumnSetup>& columns, bool loadLayout)
{
    if (!grid || grid->ColumnCount() < 1) return;
    TDataSet* ds = grid->DataSet();
    if (!ds || !ds->Active()) return;
    ds->DisableControls();
    try {
        // Each field's visibility is set once: a set-up that changes nothing
        // leaves the grid as it is (no reset of its rows).
        QList<bool> shown(ds->FieldCount(), false);
        for (const GridColumnSetup& c : columns)
            if (TField* f = ds->FindField(c.field)) shown[f->Index()] = true;
        for (int i = 0; i < ds->FieldCount(); ++i) ds->Fields(i)->SetVisible(shown[i]);
        const int viewWidth = grid->viewport()->width();
        // The widths first (Setup_Grid_Columns' rule for small grids): a barcode column's share never cuts a 13-digit
        // barcode on a small screen, and when shares that fit the grid (at
        // most the whole) then no longer do, the other share columns give
        // up the room, so the last column stays inside the grid.
        auto isBarcode = [](const GridColumnSetup& c) {
            return c.field.compare(QLatin1String("TIAO_MA"), Qt::CaseInsensitive) == 0;
        };
        QList<int> widths;
        double shares = 0;
        int total = 0, yielding = 0;
        for (const GridColumnSetup& c : columns) {
            int width = 0;
            if (c.width > 1) width = int(std::lround(c.width));
            else if (c.width > 0) {
                shares += c.width;
                width = int(std::lround(c.width * viewWidth));
                if (isBarcode(c))
                    width = std::max(width, grid->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 10);
                else if (ds->FindField(c.field)) yielding += width;
            }
            if (ds->FindField(c.field)) total += width;
            widths << width;
        }
        if (shares <= 1.0 + 1e-9 && total > viewWidth && yielding > 0) {
            const double keep = std::max(0.0, 1.0 - double(total - viewWidth) / yielding);
            for (int i = 0; i < columns.size(); ++i)
                if (columns[i].width > 0 && columns[i].width <= 1 && !isBarcode(columns[i]))
                    // Never narrower than two characters: a grid too narrow for
                    // its columns scrolls sideways rather than hide one.
                    widths[i] = std::max(int(std::floor(widths[i] * keep)), std::min(widths[i], 24));
        }
        for (int i = 0; i < columns.size(); ++i) {
            const GridColumnSetup& c = columns[i];
            TField* f = ds->FindField(c.field);
            if (!f) continue;
            if (!c.caption.isEmpty()) f->SetDisplayLabel(c.caption);
            if (c.width > 0) grid->SetColumnWidth(f->Index(), widths[i]);
            if (c.alignment) grid->SetColumnAlignment(f->Index(), c.alignment, true);
            if (!c.displayFormat.isEmpty()) f->SetDisplayFormat(c.displayFormat);
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    if (loadLayout && layoutRemembered()) Load_Grid_Layout(grid);
}

// ---------------------------------------------------------------- entry fields

void Numeric_Key_Filter(const QLineEdit* edit, QChar& key)
{
    Numeric_Key_Filter(edit, key, moneyFormat());
}

void Numeric_Key_Filter(const QLineEdit* edit, QChar& key, const QString& format)
{
    if (!edit) return;
    const ushort k = key.unicode();
    const bool digit = k >= '0' && k <= '9';
    if (!(k == '\b' || k == '\r' || k == '-' || k == '.' || digit)) {
        key = QChar();
        return;
    }
    const QString text = edit->text();
    const QString sel = edit->selectedText();
    const int selStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int selLen = int(sel.size());
    // Decimals of the money format: its length minus the (1-based) position of its point.
    const int fmtDecimals = int(format.size()) - int(format.indexOf(QLatin1Char('.')) + 1);
    const int dot = int(text.indexOf(QLatin1Char('.')));   // 0-based, -1 when none
    if (k == '-') {
        if (text.startsWith(QLatin1Char('-')) && sel != text) key = QChar();
        else if (selStart != 0) key = QChar();
        return;
    }
    if (k == '.') {
        if (dot >= 0) {
            if (!sel.contains(QLatin1Char('.'))) key = QChar();
        } else if (int(text.size()) - selStart - selLen > fmtDecimals) {
            key = QChar();
        }
        return;
    }
    if (digit && dot >= 0 && selLen == 0 && selStart > dot + 1 && int(text.size()) - (dot + 1) >= fmtDecimals)
        key = QChar();
}

void Install_Numeric_Key_Filter(QLineEdit* edit)
{
    if (!edit) return;
    edit->installEventFilter(new NumericKeyFilter(edit));
    edit->setAcceptDrops(false);
}

void Focus_Next_Control(QWidget* form, QWidget* from, bool forward)
{
    if (!form || !from) return;
    if (QWidget* w = nextControl(form, from, forward)) w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void Move_Focus_On_Key(QWidget* form, int key, bool enterMoves)
{
    if (!form) return;
    QWidget* active = QApplication::focusWidget();
    if (!active || (active != form && !form->isAncestorOf(active))) active = form->focusWidget();
    if (!active || !active->isVisible() || !active->isEnabled() || active->focusPolicy() == Qt::NoFocus) return;
    // The line edit inside an editable combo box stands for the combo.
    QWidget* control = active;
    if (auto* combo = qobject_cast<QComboBox*>(active->parentWidget()); combo && combo->lineEdit() == active)
        control = combo;
    const bool isEnter = key == Qt::Key_Return || key == Qt::Key_Enter;
    auto moveTo = [&](bool forward) {
        if (QWidget* w = nextControl(form, control, forward)) w->setFocus(Qt::TabFocusReason);
    };
    // Enter walks the boxes only: it never lands on a button, so a save is
    // always a key or button the user chose, never the end of an Enter chain.
    if (enterMoves && isEnter && !qobject_cast<QPushButton*>(control)) {
        if (QWidget* w = nextInput(form, control)) w->setFocus(Qt::TabFocusReason);
    }
    if (qobject_cast<QComboBox*>(control)) return;
    if (key == Qt::Key_Up) moveTo(false);
    else if (key == Qt::Key_Down) moveTo(true);
}

namespace {

class EnterMoves : public QObject {
public:
    EnterMoves(QWidget* form, QObject* parent) : QObject(parent), m_form(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !m_form) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        const int key = ke->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!enter && key != Qt::Key_Up && key != Qt::Key_Down) return false;
        QWidget* before = QApplication::focusWidget();
        if (!before || (before != watched && !static_cast<QWidget*>(watched)->isAncestorOf(before)
                        && before->focusProxy() != watched))
            return false;
        Move_Focus_On_Key(m_form, key, true);
        return enter || QApplication::focusWidget() != before;
    }

private:
    QPointer<QWidget> m_form;
};

} // namespace

void Install_Enter_Moves(QWidget* form, const QList<QWidget*>& controls)
{
    for (QWidget* c : controls) {
        if (!c) continue;
        c->installEventFilter(new EnterMoves(form, c));
        if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(new EnterMoves(form, combo->lineEdit()));
    }
}

bool Key_Types_Character(const QKeyEvent* event)
{
    if (!event) return false;
    if (event->key() == Qt::Key_Backspace) return true;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7f;
}

bool Text_Box_Keeps_Key(const QKeyEvent* event, bool endIsCaret)
{
    if (!event) return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    bool editing = false;
    switch (key) {
    case Qt::Key_End:
        // End alone saves wherever a window binds it; Shift+End and Ctrl+End still edit.
        if (mods == Qt::NoModifier && !endIsCaret) return false;
        [[fallthrough]];
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        editing = mods == Qt::NoModifier || mods == Qt::ShiftModifier || mods == Qt::ControlModifier
                  || mods == (Qt::ControlModifier | Qt::ShiftModifier);
        break;
    case Qt::Key_Insert:   // Shift+Insert pastes, Ctrl+Insert copies
        editing = mods == Qt::ShiftModifier || mods == Qt::ControlModifier;
        break;
    default:
        break;
    }
    if (!editing) return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit()) focus = combo->lineEdit();
    if (auto* e = qobject_cast<QLineEdit*>(focus)) return !e->isReadOnly() && !e->text().isEmpty();
    if (auto* d = qobject_cast<QAbstractSpinBox*>(focus)) return !d->isReadOnly() && !d->text().isEmpty();
    if (auto* t = qobject_cast<QPlainTextEdit*>(focus)) return !t->isReadOnly() && !t->document()->isEmpty();
    if (auto* t = qobject_cast<QTextEdit*>(focus)) return !t->isReadOnly() && !t->document()->isEmpty();
    return false;
}

void Color_On_Enter(QWidget* control, const QColor& color)
{
    if (!control) return;
    if (auto* e = qobject_cast<QLineEdit*>(control); e && e->isReadOnly()) return;
    if (auto* m = qobject_cast<QPlainTextEdit*>(control); m && m->isReadOnly()) return;
    if (auto* m = qobject_cast<QTextEdit*>(control); m && m->isReadOnly()) return;
    if (auto* c = qobject_cast<QComboBox*>(control); c && c->property("readOnly").toBool()) return;
    QPalette p = control->palette();
    p.setColor(QPalette::Base, color);
    if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QAbstractScrollArea*>(control)) {
        p.setColor(QPalette::Window, color);
        p.setColor(QPalette::Button, color);
        control->setAutoFillBackground(true);
    }
    control->setPalette(p);
}

void Color_On_Exit(QWidget* control, const QColor& color) { Color_On_Enter(control, color); }

void Show_Only(QLineEdit* edit)
{
    const QColor buttonFace = edit->palette().color(QPalette::Button);
    edit->setReadOnly(true);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, buttonFace);
    edit->setPalette(p);
}

void Clear_Inputs(QWidget* container)
{
    if (!container) return;
    const auto children = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->isEditable()) c->setEditText(QString());
            else c->setCurrentIndex(-1);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->clear();
        else if (auto* t = qobject_cast<QTextEdit*>(w)) t->clear();
        else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
            // A date box shows its blank text at its minimum.
            if (!d->specialValueText().isEmpty()) d->setDateTime(d->minimumDateTime());
            else d->clear();
        }
    }
}

void Enable_Children(QWidget* container, bool enabled)
{
    if (!container) return;
    const auto children = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) w->setEnabled(enabled);
}

// ---------------------------------------------------------------- lists

bool Text_In_List(const QString& item, const QString& listText)
{
    if (listText.trimmed().isEmpty()) return false;
    const QStringList lines = splitLines(listText);
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return sameItem(l, item); });
}

bool Line_In_Strings(const QString& item, const QStringList& list)
{
    if (list.join(QStringLiteral("\r\n")).trimmed().isEmpty()) return false;
    return std::any_of(list.begin(), list.end(), [&](const QString& l) { return sameItem(l, item); });
}

QString Unique_Lines(const QStringList& list)
{
    QStringList kept;
    for (const QString& line : list) {
        if (line.trimmed().isEmpty()) continue;
        bool seen = std::any_of(kept.begin(), kept.end(), [&](const QString& k) { return sameItem(k, line); });
        if (!seen) kept << line;
    }
    return kept.join(QStringLiteral("\r\n")).trimmed();
}

QString Combo_Items_Text(const QComboBox* combo)
{
    if (!combo) return QString();
    QStringList items;
    for (int i = 0; i < combo->count() - 1; ++i) {
        QString t = combo->itemText(i);
        if (!t.trimmed().isEmpty()) items << t;
    }
    if (!combo->currentText().trimmed().isEmpty()) items << combo->currentText();
    return Unique_Lines(items);
}

void Sort_Strings(QListWidget* list)
{
    if (!list || list->count() < 2) return;
    QList<QListWidgetItem*> items;
    while (list->count() > 0) items << list->takeItem(0);
    std::stable_sort(items.begin(), items.end(), [](QListWidgetItem* a, QListWidgetItem* b) {
        return a->text().toUtf8() > b->text().toUtf8();
    });
    for (QListWidgetItem* it : items) list->addItem(it);
}

// ---------------------------------------------------------------- datasets

void Confirm_Delete(TDataSet* ds)
{
    if (!ds) return;
    if (!ds->Active()) ds->Open();
    if (ds->IsEmpty()) return;
    if (Ask(QStringLiteral("删除记录 ？"), QStringLiteral("确认"), DialogButtons::OkCancel, DialogDefault::No,
            DialogIcon::Question)
        == DialogAnswer::Ok)
        ds->Delete();
}

void Delete_Record(TDataSet* ds)
{
    if (!ds) return;
    if (!ds->Active()) ds->Open();
    if (!ds->IsEmpty()) ds->Delete();
}

void Go_First(TDataSet* ds)
{
    if (ds && ds->Active() && !ds->IsEmpty()) ds->First();
}

void Go_Last(TDataSet* ds)
{
    if (ds && ds->Active() && !ds->IsEmpty()) ds->Last();
}

void Go_Prior(TDataSet* ds)
{
    if (ds && ds->Active() && !ds->IsEmpty()) ds->Prior();
}

void Go_Next(TDataSet* ds)
{
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    if (ds->Eof()) ds->First();
    else ds->Next();
}

void Reopen_Query(TZQuery* query)
{
    if (!query || !query->SQL().toLower().contains(QLatin1String("select"))) return;
    if (!query->Active()) {
        query->Open();
        return;
    }
    TBookmark mark = query->GetBookmark();
    query->SetFiltered(false);
    query->Close();
    query->Open();
    query->GotoBookmark(mark); // the row may be gone: stay on the first row
    query->FreeBookmark(mark);
}

void Empty_Mem_Dataset(TMemDataset* ds)
{
    if (!ds) return;
    QList<TFieldDef> defs;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        defs.append(TFieldDef{f->FieldName(), f->DataType(), f->Size(), f->Required()});
    }
    if (defs.isEmpty()) defs = ds->FieldDefs.list();
    ds->Clear(false);
    ds->FieldDefs.setList(defs);
    ds->CreateTable();
    ds->Open();
}

bool Locate_By_Fields(TDataSet* ds, const QString& fieldNames, const QString& values)
{
    if (!ds) return false;
    const QString sep = QStringLiteral(";");
    const int n = Field_Count(fieldNames, sep);
    QList<TField*> fields;
    QStringList wanted;
    for (int k = 1; k <= n; ++k) {
        fields << ds->FieldByName(Split_Field(fieldNames, sep, k));
        wanted << Split_Field(values, sep, k);
    }
    ds->First();
    while (!ds->Eof()) {
        bool match = true;
        for (int k = 0; k < fields.size() && match; ++k) match = fields[k]->AsString() == wanted[k];
        if (match) return true;
        ds->Next();
    }
    return false;
}

QString Split_Field(const QString& text, const QString& separator, int index)
{
    if (text.isEmpty() || index < 1) return QString();
    const QStringList parts = text.split(separator.isEmpty() ? QStringLiteral(",") : separator);
    if (index > parts.size()) return QString();
    return parts[index - 1];
}

int Field_Count(const QString& text, const QString& separator)
{
    if (text.isEmpty()) return 0;
    return int(text.count(separator.isEmpty() ? QStringLiteral(",") : separator)) + 1;
}

// ---------------------------------------------------------------- layout

void Hide_All_Tabs(QTabWidget* pages)
{
    if (!pages) return;
    pages->tabBar()->hide();
}

int Caption_Width_Of(const QPushButton* b)
{
    return b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))) + 6;
}

void Create_OK_Cancel_Buttons(QWidget* owner, QPushButton*& ok, QPushButton*& cancel, const QString& okName,
                              const QString& cancelName)
{
    ok = new QPushButton(QStringLiteral("确定(Enter)"), owner);
    ok->setObjectName(okName);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("取消(Esc)"), owner);
    cancel->setObjectName(cancelName);
    cancel->setAutoDefault(false);
}

void Center_In_Parent(QWidget* control)
{
    if (!control || !control->parentWidget()) return;
    const QWidget* p = control->parentWidget();
    const int left = p->width() > control->width() ? (p->width() - control->width()) / 2 : 0;
    const int top = p->height() > control->height() ? (p->height() - control->height()) / 2 : 0;
    control->move(left, top);
}
