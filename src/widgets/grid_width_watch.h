#pragma once
// Runs a grid's column set-up whenever its viewport changes size: columns
// given as shares of the grid's width follow the width the layout finally
// gives the grid, not the one it had while its window was being sized (a
// window sized before it is shown lays its children out only when shown).
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

class Grid_Width_Watch : public QObject {
public:
    // Lives as long as the viewport.
    Grid_Width_Watch(QWidget* viewport, std::function<void()> setUp) : QObject(viewport), m_setUp(std::move(setUp))
    {
        viewport->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_setUp) m_setUp();
        return false;
    }

private:
    std::function<void()> m_setUp;
};
