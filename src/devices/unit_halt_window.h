#pragma once
// The drawer pause window TForm_Halt_Window (global Form_Halt_Window): while
// the cash drawer opens without a password, a see-through input blocker lies
// over the program's window for one second. It holds the keyboard focus
// (on its only focusable control, Button1) and swallows the mouse, so keys
// typed meanwhile do not reach the window below; then it closes and frees
// itself. Each opening creates a new one; the global refers to the newest.
#include <QWidget>

class QPushButton;
class QTimer;

class TForm_Halt_Window : public QWidget {
    Q_OBJECT
public:
    // Lies over `cover` (the main window, or the active window when null).
    explicit TForm_Halt_Window(QWidget* cover = nullptr);
    ~TForm_Halt_Window() override;

    QPushButton* Button1 = nullptr;
    QTimer* Timer1 = nullptr;   // 1000 ms, started by the show

    void FormShow();
    void Timer1Timer();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TForm_Halt_Window* Form_Halt_Window;

// Creates a new pause window over the main window (or the active window) and
// shows it without waiting; the caller opens the drawer right after.
TForm_Halt_Window* Show_Halt_Window();
