#pragma once
// The place of a label whose text changes often (a member's line, a status
// panel) in a layout: a holder without a layout of its own, which the label
// fills. A new text of the label then asks no layout to run again: without
// it, a window lays itself out again, measuring every label, for every text.
// The holder takes the label's size policy; its size hints are the label's
// as they are when a layout asks for them, its preferred width at least
// preferredWidth (a large total that keeps its width where there is room).
#include <QLabel>
#include <QResizeEvent>
#include <QWidget>

class Steady_Label_Holder : public QWidget {
public:
    Steady_Label_Holder(QLabel* label, QWidget* parent, int preferredWidth = 0)
        : QWidget(parent), m_label(label), m_preferredWidth(preferredWidth)
    {
        label->setParent(this);
        setSizePolicy(label->sizePolicy());
    }
    QSize sizeHint() const override
    {
        QSize size = m_label->sizeHint();
        size.setWidth(qMax(size.width(), m_preferredWidth));
        return size;
    }
    QSize minimumSizeHint() const override { return m_label->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_label->setGeometry(rect());
    }

private:
    QLabel* m_label;
    int m_preferredWidth = 0;
};
