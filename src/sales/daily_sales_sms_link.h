#pragma once
// The sales window's "发送销售短信": today's sales message of this till and
// cashier to the owner, sent by the members unit, which installs it here so
// that the sales folder need not include it. Host and port are those the
// sales window read from "sms.ini" when it was created. (Defined beside
// the sales window's command, in sales_function_keys.cpp.)
#include <QString>
#include <functional>

using Daily_Sales_Sms_Sender = std::function<void(const QString& host, int port)>;
void Set_Daily_Sales_Sms_Sender(Daily_Sales_Sms_Sender sender);
// False (nothing done) while no sender is installed.
bool Send_Daily_Sales_Sms_From_Sales(const QString& host, int port);
