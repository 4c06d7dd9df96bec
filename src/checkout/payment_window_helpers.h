#pragma once
// What the files of the payment window share: the texts, colours and
// member look-ups its features use. Only the payment window's own files
// include this.
#include "checkout/open_sale.h"
#include "checkout/unit_payment.h"
#include "core/currency.h"
#include "core/dataset.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <optional>

namespace Payment_Window_Detail {

inline const QString kPaymentCrLf = QStringLiteral("\r\n");

inline Member_Sale_Sms_Sender& smsSender()
{
    static Member_Sale_Sms_Sender sender;
    return sender;
}

inline QColor clGreen() { return QColor(0, 128, 0); }

inline void setTextColour(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

inline void setBackground(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// A stored colour (0x00BBGGRR); system colours are left alone.
inline std::optional<QColor> storedColour(int v)
{
    if (v < 0 || v > 0xFFFFFF) return std::nullopt;
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// The sale's member row, while a card is typed for the sale.
inline TDataSet* saleMember(Open_Sale* s) { return s ? s->Sale_Member() : nullptr; }

inline QString memberText(const TDataSet& m, const char* field) { return m.FieldByName(QLatin1String(field))->AsString(); }
inline Currency memberMoney(const TDataSet& m, const char* field) { return m.FieldByName(QLatin1String(field))->AsCurrency(); }

} // namespace Payment_Window_Detail
