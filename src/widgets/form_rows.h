#pragma once
// Small pieces of a form shared by its windows: the caption-and-box rows of a
// form grid, and Up or Down moving on between the boxes.
#include <QList>
#include <QPair>
#include <QString>

class QEvent;
class QGridLayout;
class QWidget;

// Rows of a form grid from firstRow on: each a caption label (created on
// parent) in column 0 and its box in column 1.
void Add_Captioned_Rows(QWidget* parent, QGridLayout* grid, const QList<QPair<QString, QWidget*>>& rows, int firstRow = 0);

// A key press of Up or Down moves the focus as Move_Focus_On_Key does (Enter
// not); true when it did.
bool Up_Down_Moves_Focus(QWidget* form, const QEvent* event);
