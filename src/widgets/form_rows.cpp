#include "widgets/form_rows.h"

#include "widgets/form_helpers.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

void Add_Captioned_Rows(QWidget* parent, QGridLayout* grid, const QList<QPair<QString, QWidget*>>& rows, int firstRow)
{
    for (const auto& [caption, box] : rows) {
        grid->addWidget(new QLabel(caption, parent), firstRow, 0);
        grid->addWidget(box, firstRow++, 1);
    }
}

bool Up_Down_Moves_Focus(QWidget* form, const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    Move_Focus_On_Key(form, key, false);
    return true;
}
