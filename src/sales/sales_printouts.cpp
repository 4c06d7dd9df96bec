// Printouts of the open sale: the shipping note of its delivery details and
// the sales slip.
#include "sales/unit_sales.h"

#include "checkout/sales_slip.h"
#include "checkout/shipping_details.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "platform/report/report_engine.h"
#include "sales/sales_window_helpers.h"

#include <QAction>
#include <QFile>
#include <QMenu>

using namespace Sales_Window_Detail;

// "打印预览": the sales slip of the open sale, by the payment window's slip
// filler; the sale stays as it is.
void Tform_sales::MenuItem13Click() { Print_Sales_Slip(*this); }

// Checked each time the menu opens, so the entry follows the shipping file as it appears or goes
// away.
void Tform_sales::PopupMenu_ShippingPopup()
{
    MenuItem_Print_Shipping_Information->setEnabled(QFile::exists(Shipping_File_Path()));
}

// Fills the shipping.lrf template from the shipping file and shows it. Nothing here reads m_sale:
// the note shows what the file holds at the moment of the click.
void Tform_sales::MenuItem_Print_Shipping_InformationClick()
{
    // The file may have gone since the menu was opened, so it is checked again.
    if (!QFile::exists(Shipping_File_Path())) return;
    ReportEngine report;
    if (!report.load(QStringLiteral("shipping.lrf"), QStringLiteral("shipping.lrf。"))) return;
    TIniFile ini(Shipping_File_Path());
    const QString section = QStringLiteral("Shipping");
    // A key missing from the section gives an empty string, which leaves its place on the note
    // blank.
    auto value = [&](const char* key) { return ini.ReadString(section, QString::fromLatin1(key), QString()); };
    // Each pair is a template object and its text: first the fixed captions, then the values from
    // the file, so Memo_City gets the caption and Memo_City_Value the City key. A new detail needs
    // both its objects in the template and its key in the file. The bracketed [Date] and [Time]
    // are handed to the report as they stand; no time is put in here.
    const QList<QPair<const char*, QString>> texts{
        {"Memo_Title", QStringLiteral("送货单")},
        {"Memo_Consignee", QStringLiteral("收货人：")},
        {"Memo_Address", QStringLiteral("地址：")},
        {"Memo_Country", QStringLiteral("国家：")},
        {"Memo_State", QStringLiteral("省份：")},
        {"Memo_City", QStringLiteral("城市：")},
        {"Memo_Zip", QStringLiteral("邮编：")},
        {"Memo_Phone", QStringLiteral("电话：")},
        {"Memo_Email", QStringLiteral("邮箱：")},
        {"Memo_IM", QStringLiteral("QQ号：")},
        {"Memo_Send_Company", QStringLiteral("运送公司：")},
        {"Memo_Send_Po", QStringLiteral("运送单号：")},
        {"Memo_Send_Date", QStringLiteral("运送日期：")},
        {"Memo_Send_Amount", QStringLiteral("运    费：")},
        {"Memo_Consignee_Value", value("Name")},
        {"Memo_Address_Value", value("Address")},
        {"Memo_Country_Value", value("Country")},
        {"Memo_State_Value", value("State")},
        {"Memo_City_Value", value("City")},
        {"Memo_Zip_Value", value("Zip")},
        {"Memo_Phone_Value", value("Phone")},
        {"Memo_Email_Value", value("Email")},
        {"Memo_IM_Value", value("IM")},
        {"Memo_Send_Company_Value", value("SendCompany")},
        {"Memo_Send_Po_Value", value("SendPo")},
        {"Memo_Send_Date_Value", value("SendDate")},
        {"Memo_Send_Amount_Value", value("SendAmount")},
        {"Memo_Print_Date", QStringLiteral("打印时间: [Date] [Time]")},
    };
    // An object the template lacks is skipped.
    for (const auto& t : texts) report.setText(QString::fromLatin1(t.first), t.second);
    // Comes last, because the preview has to find the texts already set.
    report.preview(this);
}
