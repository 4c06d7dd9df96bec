#pragma once
// Module windows and the component registry.
//
// A module window is one of the large windows that live inside the main
// window (items, members, sales, employees, reports ...). It derives from
// TModuleForm, takes its component name as its object name ("form_items")
// and names its controls as its design names them (PageControl1, TabSheet_Add,
// RadioButton_Tian_Jia, Edit_Tiao_Ma ...). It implements the entry points its
// openers need (window_base/module_entries.h) and registers itself once, in its own
// .cpp, with one line:
//
//     CORVANE_MODULE_WINDOW(Tform_items, form_items, Items_Entries)
//
// where form_items is the window's global pointer (declared by the window's
// unit). From then on the main window's opener (form_main->Open_Items_List()
// and its siblings) applies its gate, creates the window on first use, hosts
// it inside Panel1, calls the entry point (Items_Entries::Show_List) and
// brings the window forward on later calls. The global is set when the
// launcher creates the window and set back to null when it closes.
// A window overrides Reopen_List_Queries (the main window's refresh after
// shared data changed), FormKeyDown (its key preview), FormCloseQuery and
// FormClose where it needs them; closing it (close(), Esc, the title bar)
// frees it.
//
// Focus: whenever the window opens, comes forward or its frame would keep the
// focus (a page with the focused control was hidden), the base puts the focus
// into the window: on Focus_Target, by default the grid of the current page,
// else the first control that takes the focus. So the window's keys (its key
// preview) reach the window, never the main window behind it.
//
// Dialogs that the openers show modally register the same way:
//
//     CORVANE_DIALOG_WINDOW(Tform_sms, form_sms, Sms_Entries)
//
// The opener creates the dialog, calls its entry point, shows it modally and
// frees it when it closes.
//
// An opener whose window is not registered says "此功能尚未提供。".
// Static registrations only work when the window's object file is linked into
// the program (the module libraries are static: a unit that nothing else
// references must be linked whole).
//
// The helpers that act on a control by its name (Control, Set_Control_Text,
// Show_Page ...) throw Window_Contract_Error for a name the window lacks: a
// wrong name is a fault of the program, not something to skip quietly.
#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

class QAbstractButton;
class QKeyEvent;
class QMdiSubWindow;
class QVBoxLayout;
class QTabWidget;
class Status_Hints;
class TStatusBar;

// A control name, page name or entry point that a window does not have.
class Window_Contract_Error : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// What let an open module window in: re-checked after a relogin.
struct Module_Gate {
    enum Kind { None, Right, Admin_Password, Server, Administrator };
    Kind kind = None;
    QString right;   // the right column for Kind::Right
    bool operator==(const Module_Gate& o) const { return kind == o.kind && right == o.right; }
};

class TModuleForm : public QWidget {
    Q_OBJECT
public:
    explicit TModuleForm(const QString& componentName, QWidget* parent = nullptr);
    ~TModuleForm() override;

    QString Component_Name() const { return objectName(); }
    // The frame that hosts the window inside the main window (null until hosted).
    QMdiSubWindow* Frame() const { return m_frame; }
    // The widget that is placed over Panel1: the frame when hosted, else the window.
    QWidget* Placed_Widget() const;
    // True once a close was accepted: the window is on its way out and is no
    // longer found by name.
    bool Is_Closed() const { return m_closed; }

    // --- what the main window calls; override where your window needs it ---
    // Refresh_Module_Forms: reopen the window's list queries, keeping the row.
    virtual void Reopen_List_Queries() {}
    // Key preview: every key typed anywhere in this window comes here before
    // the control with the focus. Return true to consume the key.
    virtual bool FormKeyDown(QKeyEvent* event);
    // Asked before the window closes; false keeps it open.
    virtual bool FormCloseQuery() { return true; }
    // Runs once the close is accepted, before the window is freed.
    virtual void FormClose() {}
    // A per-machine option of the main menu changed ("MenuItem_YOU_XIAO_QI").
    virtual void Main_Option_Changed(const QString& option, bool value);

    // --- the launcher's settings, acting on the children the window's design
    // names (PageControl1, TabSheet_..., RadioButton_Tian_Jia, Edit_...) ---
    // Hide all tabs of PageControl1, then show and select the page.
    bool Show_Page(const QString& tabSheet);
    bool Show_Page(QWidget* tabSheet);
    // Select the page without hiding the others.
    bool Select_Page(const QString& tabSheet);
    bool Select_Page(QWidget* tabSheet);
    // Hide every tab of PageControl1.
    void Hide_All_Pages();
    // Check the hidden RadioButton_Tian_Jia (add mode).
    void Set_Add_Mode();
    // Focus the control when it is visible and enabled.
    bool Focus_Control(const QString& name);
    void Set_Control_Text(const QString& name, const QString& text);
    QString Control_Text(const QString& name) const;
    void Set_Combo_Index(const QString& name, int index);
    void Set_Checked(const QString& name, bool checked);
    void Set_Enabled(const QString& name, bool enabled);
    void Set_Visible(const QString& name, bool visible);
    // Click a button when it is visible and enabled; false otherwise.
    bool Click_Control(const QString& name);
    QWidget* Control(const QString& name) const;

    // Show, restore when minimised, bring to the front, focus into the window.
    void Bring_Forward();
    // Puts the focus on Focus_Target unless a visible control of the window
    // has it already.
    void Focus_Into_Window();
    // A window just opened: the focus goes to the control its entry point
    // chose (when shown and enabled), else to Focus_Target, whatever control
    // showing the window gave it to (a first button of a tool bar).
    void Focus_New_Window(QWidget* chosen);
    // The control that takes the focus when the window opens, comes forward
    // or returns from a page: by default the first visible grid of the
    // current page of PageControl1 (else of the window), else the first
    // control that takes the focus.
    virtual QWidget* Focus_Target() const;
    // True until the launcher has shown the window for the first time (entry
    // points that set start values only on a new window ask this).
    bool Module_Is_New() const { return !m_opened; }
    void Set_Opened() { m_opened = true; }
    // Close the window (as the user would).
    bool Close_Form();

    // --- status-line hints and focus colours ---
    // While the mouse is over a control, its hint stands in the window's
    // status line; leaving the control puts the window's own texts back.
    // The status line is the second panel of bar (its default texts come
    // back), or one the window writes itself (show / reset). Set it before
    // the first hint.
    void Use_Status_Line(TStatusBar* bar);
    void Use_Status_Line(std::function<void(const QString&)> show, std::function<void()> reset);
    void Set_Hint(QWidget* control, const QString& hint);
    void Set_Hints(std::initializer_list<std::pair<QWidget*, QString>> hints);
    QString Hint_Of(const QWidget* control) const;
    // The controls take Look().Edit_Enter_Color while they have the focus and
    // Look().Edit_Exit_Color when they lose it.
    void Use_Focus_Colors(const QList<QWidget*>& controls);
    // The hints of the window's controls (null until Use_Status_Line).
    Status_Hints* Hints = nullptr;

    // A keep of the window (a save, OK or End that stores what its boxes
    // hold): a click on the button checks every box under scope (the page
    // being kept; null: the page of a page control the button stands on,
    // else the whole window) by its kind first, and keep runs only when each holds what
    // its kind takes (Bind_Keep, widgets/box_kinds.h).
    void Keep_Button(QAbstractButton* button, std::function<void()> keep, QWidget* scope = nullptr);

    // Gates that let the window in (the launcher records them).
    const QList<Module_Gate>& Admitted_By() const { return m_gates; }
    void Add_Gate(const Module_Gate& gate);

    // Used by the main window when it hosts the window.
    void Set_Frame(QMdiSubWindow* frame);

    // Shown for the first time, the window's opening reads run
    // (widgets/window_fill.h) before show() returns.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // True on the window's first show only: a showEvent does its first-show
    // work under it.
    bool First_Show()
    {
        if (m_wasShown) return false;
        m_wasShown = true;
        return true;
    }
    // True once the window has been shown.
    bool Was_Shown() const { return m_wasShown || m_shownOnce; }
    // Every show of the window (first: its first show), from the base's
    // showEvent: a window does its first-show work and lays out its grids
    // here instead of overriding showEvent. Default: nothing.
    virtual void Window_Shown(bool first) { Q_UNUSED(first); }
    // Every change of the window's size (grids whose columns are shares of
    // the width lay them out again). Default: nothing.
    virtual void Window_Resized() {}
    // The frame of a window built in code: its caption and first size, the
    // program's translations, and the window's layout (no margins, no
    // spacing) that its parts stack in.
    QVBoxLayout* Module_Frame(const QString& caption, int width, int height);

private:
    QTabWidget* pageControl() const;
    QTabWidget* requirePageControl() const;
    void markClosed();

    QMdiSubWindow* m_frame = nullptr;
    bool m_closed = false;
    bool m_inClose = false;
    bool m_opened = false;
    bool m_wasShown = false;
    bool m_shownOnce = false;   // Window_Shown ran
    QList<Module_Gate> m_gates;
};

// --- registry -----------------------------------------------------------------
using Module_Form_Factory = std::function<TModuleForm*()>;
using Dialog_Form_Factory = std::function<QDialog*()>;

bool Register_Module_Form(const QString& componentName, Module_Form_Factory factory,
                          std::function<void()> clearGlobal = {});
bool Register_Dialog_Form(const QString& componentName, Dialog_Form_Factory factory,
                          std::function<void()> clearGlobal = {});
void Unregister_Form(const QString& componentName);   // tests
// Takes a registration out until the returned object is dropped (tests that
// need a command whose window is missing).
std::shared_ptr<void> Hide_Form_Registration(const QString& componentName);
// Tests: the registration as it stands now comes back when the returned
// handle is released, whatever was registered in between.
std::shared_ptr<void> Keep_Form_Registration(const QString& componentName);
bool Module_Form_Registered(const QString& componentName);
// The component names (lower case, sorted) of every registered module
// window: what a walk over every window (a benchmark, the table's checks) opens.
QStringList Registered_Module_Forms();
bool Dialog_Form_Registered(const QString& componentName);
// The component names (lower case, sorted) of every registered dialog.
QStringList Registered_Dialog_Forms();
// Creates the window through its factory (null when none is registered).
TModuleForm* Create_Module_Form(const QString& componentName);
QDialog* Create_Dialog_Form(const QString& componentName);
// Sets the window's global back to null (called when it closes or is freed).
void Clear_Form_Global(const QString& componentName);

// The application's component lookup: the open window whose component name
// equals the name without regard to letter case ("form_items" finds
// Form_Items); null when there is none. Closed module windows do not count.
QWidget* Find_Component(const QString& name);
TModuleForm* Find_Module_Form(const QString& name);
// Every open module window, oldest first.
QList<TModuleForm*> Open_Module_Forms();

#define CORVANE_MODULE_FORM(Class, global)                                                  \
    static const bool corvane_registered_##global = Register_Module_Form(                  \
        QStringLiteral(#global), []() -> TModuleForm* { auto* f = new Class; global = f; return f; }, \
        [] { global = nullptr; });

#define CORVANE_DIALOG_FORM(Class, global)                                                  \
    static const bool corvane_registered_##global = Register_Dialog_Form(                  \
        QStringLiteral(#global), []() -> QDialog* { auto* f = new Class; global = f; return f; }, \
        [] { global = nullptr; });

// Registration with the window's entry points: the class must implement the
// interface, and its global must carry the interface's component name.
#define CORVANE_MODULE_WINDOW(Class, global, Entries)                                       \
    static_assert(std::is_base_of_v<TModuleForm, Class>, #Class " is not a module window"); \
    static_assert(std::is_base_of_v<Entries, Class>, #Class " does not implement " #Entries); \
    static_assert(Entries::Component == std::string_view(#global), #global " is not the component of " #Entries); \
    CORVANE_MODULE_FORM(Class, global)

#define CORVANE_DIALOG_WINDOW(Class, global, Entries)                                       \
    static_assert(std::is_base_of_v<QDialog, Class>, #Class " is not a dialog");            \
    static_assert(std::is_base_of_v<Entries, Class>, #Class " does not implement " #Entries); \
    static_assert(Entries::Component == std::string_view(#global), #global " is not the component of " #Entries); \
    CORVANE_DIALOG_FORM(Class, global)
