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

// Every caption label under root whose text names a key with "&" ("供应商(&S)：")
// and that has no buddy yet gets the box beside it in its layout as its buddy
// (the next cell of its grid row, the next item of its box layout; a panel
// there stands for its first box): the "&" then shows as the underlined key
// and Alt with that key moves the focus into the box. Labels bound already,
// and labels with nothing to bind beside them, are left as they are.
void Bind_Caption_Buddies(QWidget* root);

// Tab and Shift+Tab leave every date and time box under root at once, as
// they leave every other box (the parts of a date are typed over or stepped
// with the arrows, not walked with Tab).
void Tab_Leaves_Date_Boxes(QWidget* root);

// A key press of Up or Down moves the focus as Move_Focus_On_Key does (Enter
// not); true when it did.
bool Up_Down_Moves_Focus(QWidget* form, const QEvent* event);
