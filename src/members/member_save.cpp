#include "members/member_save.h"
#include "members/member_rules.h"

#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "foundation/db_helpers.h"
#include "foundation/pinyin.h"
#include "foundation/settings_cache.h"
#include "foundation/sql.h"
#include "foundation/unit_properties.h"

#include <QBuffer>
#include <QImage>
#include <QSqlQuery>
#include <exception>

QString Check_Member_Card(Connection& c, const QString& card, bool adding, int editId)
{
    if (card.trimmed().isEmpty()) return QStringLiteral("会员卡号不能为空。");
    QSqlQuery duplicate =
        adding ? Sql_Exec(c, QStringLiteral("Select ID from HUI_YUAN_BIAO Where UPPER(KA_HAO)=UPPER(:KA_HAO)"), {card.trimmed()})
               : Sql_Exec(c, QStringLiteral("Select ID from HUI_YUAN_BIAO Where UPPER(KA_HAO)=UPPER(:KA_HAO) AND ID<>:ID"),
                          {card.trimmed(), editId});
    return duplicate.next() ? QStringLiteral("会员卡号重复，请重新输入。") : QString();
}

QByteArray Member_Picture_Bytes(const QImage& picture)
{
    if (picture.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 80);
    return bytes;
}

namespace {

void writeRow(Connection& c, TZQuery* q, const Member_Values_Typed& v, bool adding)
{
    if (adding) {
        q->Append();
        q->FieldByName(QStringLiteral("ID"))->SetAsInteger(Next_Generator_Id(c, QStringLiteral("HUI_YUAN_BIAO")));
        q->FieldByName(QStringLiteral("SHI_JIAN"))->SetAsDateTime(Server_Now(c));
    } else {
        q->Edit();
    }
    auto set = [q](const char* field, const QString& text) { q->FieldByName(QString::fromLatin1(field))->SetAsString(text); };
    auto money = [q](const char* field, Currency value) { q->FieldByName(QString::fromLatin1(field))->SetAsCurrency(value); };
    set("KA_HAO", v.card);
    set("MI_MA", v.password);
    set("XING_MING", v.name);
    set("JIAN_MA", Pinyin_Search_Code(v.name));
    set("XING_BIE", v.sex);
    set("LEI_XING", v.level);
    if (!v.birthday.isEmpty()) set("SHENG_RI", v.birthday);
    money("ZHE_KOU_LV", v.discount);
    if (v.pointsRatio) money("JI_FEN_BI", *v.pointsRatio);
    if (v.points) money("JI_FEN", *v.points);
    // The balance and the uses belong to checkout and the top-up once the
    // member exists: an edit never writes them.
    if (adding) {
        money("JIN_E", v.balance);
        money("CI_SHU", v.times);
    }
    set("DIAN_HUA", v.phone);
    set("DI_ZHI", v.address);
    set("IM_HAO", v.imNumber);
    set("YOU_XIANG", v.email);
    set("YOU_BIAN", v.postcode);
    set("CHENG_SHI", v.city);
    set("SHENG_FEN", v.province);
    set("GUO_JIA", v.country);
    q->FieldByName(QStringLiteral("MIAN_SHUI"))->SetAsInteger(v.taxExempt ? 1 : 0);
    set("BEI_ZHU", v.note);
    if (v.openingDate)
        if (TField* f = q->FindField(QStringLiteral("KAI_KA_RI_QI"))) f->SetValue(*v.openingDate);
    q->FieldByName(QStringLiteral("ZHUANG_TAI"))->SetAsInteger(v.active ? 1 : 0);
    TField* picture = q->FieldByName(QStringLiteral("TU_PIAN"));
    if (v.picture.isEmpty()) picture->Clear();
    else picture->SetValue(v.picture);
    q->Post();
}

} // namespace

void Save_Member(Connection& c, TZQuery* q, const Member_Save_Request& r)
{
    if (!q->Active()) q->Open();
    QString oldCard;
    if (!r.adding) {
        const bool onRow = !q->IsEmpty()
                           && (q->FieldByName(QStringLiteral("ID"))->AsInteger() == r.editId
                               || q->Locate(QStringLiteral("ID"), r.editId));
        if (!onRow) throw DbError(QStringLiteral("要保存的记录已不存在。"));
        oldCard = q->FieldByName(QStringLiteral("KA_HAO"))->AsString();
    }
    std::exception_ptr failure;
    {
        Transaction t(c);
        try {
            if (!r.adding) Rekey_Member_Card(c, oldCard, r.values.card);
            writeRow(c, q, r.values, r.adding);
            for (auto it = r.pickLists.cbegin(); it != r.pickLists.cend(); ++it) Write_Pick_List(c, it.key(), it.value());
            if (r.setDiscountPriceMode)
                Sql_Exec(c, QStringLiteral("UPDATE SHOU_YIN_TAI_SHE_ZHI_BIAO SET HUI_YUAN_JIA_GE_LEI_XING=0"));
            t.commit();
        } catch (...) {
            failure = std::current_exception();
            if (q->State() == dsEdit || q->State() == dsInsert) q->Cancel();
        }
    }
    if (failure) {
        try {
            q->Refresh();
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
    if (r.setDiscountPriceMode) {
        Member_Price_By_Price = false;
        Member_Price_By_Discount = true;
    }
}
