/*
 * Covers the program's window with a transparent child widget for about a second and then removes
 * it. Showing it moves the focus to Button1 and starts Timer1; the timer clicks the button, whose
 * handler closes the window, and WA_DeleteOnClose frees it. Callers must therefore not keep the
 * returned pointer past that close.
 */
#include "devices/unit_halt_window.h"
#include "widgets/widget_factory.h"

#include "window_base/main_window_link.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

TForm_Halt_Window* Form_Halt_Window = nullptr;

TForm_Halt_Window::TForm_Halt_Window(QWidget* cover) : QWidget(cover)
{
    setObjectName(QStringLiteral("Form_Halt_Window"));
    setWindowTitle(QStringLiteral("Form_Halt_Window"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Nothing is painted: the window below stays visible through it.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // Without a cover there is nothing to measure, so a fixed size is used.
    if (cover) setGeometry(cover->rect());
    else resize(320, 240);

    Button1 = Make<QPushButton>(this, "Button1", QStringLiteral("Button1"));
    // Has no area to see or click, yet can still hold the keyboard focus.
    Button1->setGeometry(0, 0, 0, 0);
    Button1->setFlat(true);
    Button1->setFocusPolicy(Qt::StrongFocus);
    Button1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    Timer1 = Make<QTimer>(this, "Timer1");
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Lets eventFilter follow the cover when it is resized.
    if (cover) cover->installEventFilter(this);
}

TForm_Halt_Window::~TForm_Halt_Window()
{
    // When a newer pause has already taken the global, the end of an older one must not clear it.
    if (Form_Halt_Window == this) Form_Halt_Window = nullptr;
}

void TForm_Halt_Window::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TForm_Halt_Window::FormShow()
{
    raise();
    Button1->setFocus(Qt::OtherFocusReason);
    Timer1->start();
}

void TForm_Halt_Window::Timer1Timer()
{
    // Takes the focus back in case it moved during the pause; click() then closes through the same
    // path as a key press.
    Button1->setFocus(Qt::OtherFocusReason);
    Button1->click();
}

void TForm_Halt_Window::Button1Click() { close(); }

bool TForm_Halt_Window::eventFilter(QObject* watched, QEvent* event)
{
    // Keys typed during the pause end here; the button's own Space/Enter
    // would close the pause early, which the design allows.
    if (watched == Button1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return true;
    }
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

TForm_Halt_Window* Show_Halt_Window()
{
    QWidget* cover = Main_Window() ? Main_Window()->Link_Widget() : QApplication::activeWindow();
    auto* w = new TForm_Halt_Window(cover);
    Form_Halt_Window = w;
    w->show();
    return w;
}
