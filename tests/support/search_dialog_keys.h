#pragma once
// A list's search command run as a user runs it: the modal search dialog
// typed into and Enter pressed once it shows.
#include "support/typed_characters.h"
#include "support/window_input.h"
#include "widgets/unit_search.h"

#include <QAbstractButton>
#include <QTest>
#include <QTimer>

// Clicks command, types text into the search dialog it opens and presses
// Enter; returns what the dialog's box held (empty when no dialog showed).
inline QString Search_With_Dialog(QAbstractButton* command, const QString& text)
{
    QString typed;
    QTimer::singleShot(0, [&typed, text] {
        if (!form_search) return;
        Type_Characters(form_search->Edit1, text);
        typed = form_search->Edit1->text();
        Window_Key_Into(form_search->Edit1, Qt::Key_Return);
    });
    Window_Click(command);
    return typed;
}
