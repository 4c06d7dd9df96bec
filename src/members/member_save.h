#pragma once
// One member saved, the same way by the member window's editor and by the
// quick add-member dialog of the sales screen: the checks, then in one
// transaction the card's copies carried to an edited member's new number,
// the member row, the sex and level pick lists and, on request, the member
// price mode.
#include "core/currency.h"
#include "core/document_send.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class Connection;

// What the boxes of an editor hold (texts trimmed).
struct Member_Values_Typed {
    QString card, password, name, sex, level, phone, address, imNumber, email, postcode, city, province, country, note;
    QString birthday;                     // SHENG_RI; empty: the column keeps its value
    Currency discount;                    // ZHE_KOU_LV
    std::optional<Currency> pointsRatio;  // JI_FEN_BI; none: not written
    std::optional<Currency> points;       // JI_FEN; none: not written
    Currency balance, times;              // JIN_E, CI_SHU: written only for a new member
    bool taxExempt = false;               // MIAN_SHUI
    bool active = true;                   // ZHUANG_TAI
    std::optional<QDate> openingDate;     // KAI_KA_RI_QI; none: not written
    QByteArray picture;                   // TU_PIAN as JPEG; empty: NULL
    bool operator==(const Member_Values_Typed&) const = default;
};

struct Member_Save_Request {
    Member_Values_Typed values;
    bool adding = true;
    int editId = 0;                       // the row being edited
    QHash<QString, QStringList> pickLists;   // XING_BIE / LEI_XING entries to store
    bool setDiscountPriceMode = false;    // HUI_YUAN_JIA_GE_LEI_XING := 0 (a discount rate other than 0)
    bool operator==(const Member_Save_Request&) const = default;
};

// The refusals before anything is written, "" when the save may go on:
// "会员卡号不能为空。" or "会员卡号重复，请重新输入。".
QString Check_Member_Card(Connection& c, const QString& card, bool adding, int editId);

// Writes the member (a new row, or the edited one with the card's copies
// carried to its number) in one document transaction with the send's mark
// (core/document_send.h; a new row's ID drawn once, kept in the send);
// returns the row's ID (the stored row's when it was stored before). On
// failure nothing is stored and the error is thrown on. Runs on any thread
// (a window's write road): the settings cache follows the price mode only
// by Member_Saved_Settings.
int Save_Member(Connection& c, Document_Send& send, const Member_Save_Request& r);
// The same as a new document.
int Save_Member(Connection& c, const Member_Save_Request& r);
// The settings cache after r was stored (on the program's thread): the price
// mode it set.
void Member_Saved_Settings(const Member_Save_Request& r);

// The picture as the member row stores it (JPEG, quality 80); empty for none.
QByteArray Member_Picture_Bytes(const class QImage& picture);
