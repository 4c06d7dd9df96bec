/*
 * Builds the byte message for the customer display and sends it through the display library.
 * Customer_Display_Show takes port and speed from the settings, prepares the port, then sends what
 * Customer_Display_Message returns.
 */
#include "devices/customer_display.h"

#include "core/shop_settings.h"
#include "platform/pole_display_lib.h"

namespace {
constexpr char ESC = 27;
constexpr char CR = 13;
}

// Text "12.50" with mode 2 becomes ESC "s2" ESC "QA12.50" CR; mode 0 leaves out the lamp part.
QByteArray Customer_Display_Message(const QString& text, int lampMode)
{
    QByteArray m;
    if (lampMode == -1) {
        m.append(ESC).append("QA").append(CR);
        return m;
    }
    if (lampMode < 0 || lampMode > 4) return m;
    // Adding to '0' gives the digit's character, which works for one-digit modes.
    if (lampMode > 0) m.append(ESC).append('s').append(char('0' + lampMode));
    m.append(ESC).append("QA").append(text.toUtf8()).append(CR);
    return m;
}

int Customer_Display_Port_Number(const QString& portName)
{
    QString s = portName.trimmed();
    for (QChar c : {QLatin1Char('C'), QLatin1Char('O'), QLatin1Char('M'), QLatin1Char('L'), QLatin1Char('P'),
                    QLatin1Char('T')})
        s.remove(c, Qt::CaseInsensitive);
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 1;
}

int Customer_Display_Speed(const QString& baudText)
{
    bool ok = false;
    const int n = baudText.trimmed().toInt(&ok);
    return ok ? n : 2400;
}

bool Customer_Display_Show(const QString& port, const QString& text, int lampMode, const QString& speed)
{
    Q_UNUSED(port);
    Q_UNUSED(speed);
    if (!Settings().Display_Enabled) return false;
    // Runs before each send, so changed port or speed settings apply from the next amount shown.
    com_init(Customer_Display_Port_Number(Settings().Display_Port), Customer_Display_Speed(Settings().Display_Baud));
    const QByteArray message = Customer_Display_Message(text, lampMode);
    return com_send(message.constData(), std::int32_t(message.size())) != 0;
}
