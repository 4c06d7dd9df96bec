#pragma once
// One way to create a named control: the control, its parent and its object
// name (the name tests and readers find it by) in one call,
//
//     Edit_Barcode = Make<QLineEdit>(Panel_Barcode, "Edit_Barcode");
//     BitBtn_OK = Make<QPushButton>(this, "BitBtn_OK", QStringLiteral("确定"));
//
// Arguments after the name go to the constructor before the parent, the
// order Qt's classes take them in (QPushButton(text, parent)). A null
// parent makes a control that a layout or a tab adopts later.
//
// A box a value is typed into is given the kind of that value right after
// its name (widgets/box_kinds.h): its bounds, whether a scanner's burst goes
// in and the messages it refuses with come with the kind.
//
//     Edit_Shipping = Make<QLineEdit>(this, "Edit_Shipping", Value_Kind::Money);
#include "widgets/box_kinds.h"

#include <QObject>
#include <QString>
#include <utility>

template <class W, class P, class... Args>
W* Make(P* parent, const char* name, Args&&... args)
{
    W* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

template <class W, class... Args>
W* Make(std::nullptr_t, const char* name, Args&&... args)
{
    W* w = new W(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

template <class W, class P, class... Args>
W* Make(P* parent, const char* name, Value_Kind kind, Args&&... args)
{
    W* w = Make<W>(parent, name, std::forward<Args>(args)...);
    Set_Box_Kind(w, kind);
    return w;
}

template <class W, class... Args>
W* Make(std::nullptr_t, const char* name, Value_Kind kind, Args&&... args)
{
    W* w = Make<W>(nullptr, name, std::forward<Args>(args)...);
    Set_Box_Kind(w, kind);
    return w;
}
