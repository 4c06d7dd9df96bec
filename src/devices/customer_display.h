#pragma once
// The customer pole display: one amount at a time, with a row of lamps that
// label it. Every window that changes an amount the customer should see
// calls Customer_Display_Show.
#include <QByteArray>
#include <QString>

// Lamp modes: -1 blank, 0 the text without a lamp, 1..4 the text with that
// lamp lit (2 total, 3 cash received, 4 change).
enum Display_Lamp { Lamp_Blank = -1, Lamp_None = 0, Lamp_Total = 2, Lamp_Cash = 3, Lamp_Change = 4 };

// Shows the text with the lamp mode on the display of the settings cache
// (Display_Port at Display_Baud; the port and speed arguments are not used).
// Does nothing and returns false while Display_Enabled is off; otherwise the
// library's answer: true when the message was sent.
bool Customer_Display_Show(const QString& port, const QString& text, int lampMode, const QString& speed = QString());

// The display's message for a lamp mode: ESC "Q" "A" CR to blank, otherwise
// [ESC "s" lamp] ESC "Q" "A" text CR; the empty message for an unknown mode.
QByteArray Customer_Display_Message(const QString& text, int lampMode);
// "COM3", "com3", "LPT2" -> 3, 3, 2; 1 when no number is left.
int Customer_Display_Port_Number(const QString& portName);
// The speed text as a number; 2400 when it is none.
int Customer_Display_Speed(const QString& baudText);
