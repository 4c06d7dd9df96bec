/*
 * Checks a member's card and stores the member as an insert or an update. Save_Member builds the
 * column names and values side by side, makes the statement from them and runs it in
 * Write_Document, together with the card's copies in other tables, the pick lists and the price
 * mode. It does not call Check_Member_Card, so the caller has to do that first.
 * Member_Saved_Settings belongs after a save that succeeded and brings the cached settings in
 * line.
 */
#include "members/member_save.h"
#include "members/member_rules.h"

#include "core/connection.h"
#include "core/db_helpers.h"
#include "core/document_send.h"
#include "core/lookup_statements.h"
#include "core/pinyin.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "widgets/unit_properties.h"

#include <QBuffer>
#include <QImage>
#include <QSqlQuery>

// One other member with the card is enough to refuse it. An edit leaves its own row out by ID, so
// that a member can keep the card unchanged.
QString Check_Member_Card(Connection& c, const QString& card, bool adding, int editId)
{
    if (card.trimmed().isEmpty()) return QStringLiteral("会员卡号不能为空。");
    // A small read: no transaction of its own.
    const Lookup_Rows duplicate =
        adding ? Read_Small(c, QStringLiteral("Select ID from HUI_YUAN_BIAO Where UPPER(KA_HAO)=UPPER(?)"), {card.trimmed()}, 1)
               : Read_Small(c, QStringLiteral("Select ID from HUI_YUAN_BIAO Where UPPER(KA_HAO)=UPPER(?) AND ID<>?"),
                            {card.trimmed(), editId}, 1);
    return duplicate.rows.isEmpty() ? QString() : QStringLiteral("会员卡号重复，请重新输入。");
}

QByteArray Member_Picture_Bytes(const QImage& picture)
{
    // Empty bytes are stored as NULL by the save, so an edit without a picture clears the stored
    // one.
    if (picture.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG holds no transparency, so the picture is first brought to a format without an alpha
    // channel.
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 80);
    return bytes;
}

namespace {

QVariant money(Currency v) { return Sql_Bind_Value(QVariant::fromValue(v)); }

// The columns a save writes, with their values.
void columns(const Member_Values_Typed& v, bool adding, bool openingDateColumn, QStringList& names, QVariantList& values)
{
    // Names and values grow together. The statement's marks are matched to the values by position,
    // so a name without its value would shift every later column.
    auto add = [&](const char* name, const QVariant& value) {
        names << QString::fromLatin1(name);
        values << value;
    };
    add("KA_HAO", v.card);
    add("MI_MA", v.password);
    add("XING_MING", v.name);
    // Derived from the name at each save, so the search code follows a rename.
    add("JIAN_MA", Pinyin_Search_Code(v.name));
    add("XING_BIE", v.sex);
    add("LEI_XING", v.level);
    // An empty birthday leaves the column out of the statement: an edit then keeps the stored one.
    // The points ratio and the points work the same way when they are not set.
    if (!v.birthday.isEmpty()) add("SHENG_RI", v.birthday);
    add("ZHE_KOU_LV", money(v.discount));
    if (v.pointsRatio) add("JI_FEN_BI", money(*v.pointsRatio));
    if (v.points) add("JI_FEN", money(*v.points));
    // The balance and the uses belong to checkout and the top-up once the
    // member exists: an edit never writes them.
    if (adding) {
        add("JIN_E", money(v.balance));
        add("CI_SHU", money(v.times));
    }
    add("DIAN_HUA", v.phone);
    add("DI_ZHI", v.address);
    add("IM_HAO", v.imNumber);
    add("YOU_XIANG", v.email);
    add("YOU_BIAN", v.postcode);
    add("CHENG_SHI", v.city);
    add("SHENG_FEN", v.province);
    add("GUO_JIA", v.country);
    add("MIAN_SHUI", v.taxExempt ? 1 : 0);
    add("BEI_ZHU", v.note);
    // Naming a column the table does not have would make the whole statement fail, hence the look
    // at the table beforehand.
    if (v.openingDate && openingDateColumn) add("KAI_KA_RI_QI", *v.openingDate);
    add("ZHUANG_TAI", v.active ? 1 : 0);
    // The null is typed as a byte array, so the parameter keeps its binary type even without a
    // picture.
    add("TU_PIAN", v.picture.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(v.picture));
}

} // namespace

int Save_Member(Connection& c, const Member_Save_Request& r)
{
    Document_Send send;
    return Save_Member(c, send, r);
}

int Save_Member(Connection& c, Document_Send& send, const Member_Save_Request& r)
{
    const bool openingDateColumn = Column_Exists(c, QStringLiteral("KAI_KA_RI_QI"), QStringLiteral("HUI_YUAN_BIAO"));
    QStringList names;
    QVariantList values;
    columns(r.values, r.adding, openingDateColumn, names, values);
    // What a rerun must not take again: the new row's id (kept in the send
    // for the member sent again too) and time.
    int id = r.editId;
    if (r.adding) {
        names.prepend(QStringLiteral("SHI_JIAN"));
        values.prepend(Server_Now(c));
        // The id, drawn in the write (below).
        names.prepend(QStringLiteral("ID"));
        // ID is prepended last and so holds place 0, where the write puts the drawn number.
        // Anything prepended after it would be overwritten instead.
        values.prepend(QVariant());
    }
    QString statement;
    if (r.adding) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        statement = QStringLiteral("INSERT INTO HUI_YUAN_BIAO (%1) VALUES (%2)")
                        .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        QStringList sets;
        for (const QString& n : std::as_const(names)) sets << n + QStringLiteral("=?");
        statement = QStringLiteral("UPDATE HUI_YUAN_BIAO SET %1 WHERE ID=?").arg(sets.join(QLatin1Char(',')));
        // The id goes to the end because the WHERE mark is the last one: KA_HAO=?,MI_MA=? WHERE
        // ID=? needs card, password, id.
        values << id;
    }
    const Document_Write written = Write_Document(c, send, [&]() -> qint64 {
        if (r.adding) {
            id = int(send.Number(0, c, Document_Numbers::Id_Of(QStringLiteral("HUI_YUAN_BIAO"))));
            values[0] = id;
        }
        if (!r.adding) {
            // The old card has to be read before the update below replaces it, or its copies could
            // no longer be found.
            const QVariant stored = Sql_Value(c, QStringLiteral("select KA_HAO from HUI_YUAN_BIAO where ID=?"), {id});
            // An UPDATE on a row that is gone would change nothing and raise no error, so its
            // absence is tested here.
            if (!stored.isValid()) throw DbError(QStringLiteral("要保存的记录已不存在。"));
            Rekey_Member_Card(c, stored.toString(), r.values.card);
        }
        Sql_Exec(c, statement, values);
        for (auto it = r.pickLists.cbegin(); it != r.pickLists.cend(); ++it) Write_Pick_List(c, it.key(), it.value());
        // Without a WHERE, every row of the settings table gets the value.
        if (r.setDiscountPriceMode)
            Sql_Exec(c, QStringLiteral("UPDATE SHOU_YIN_TAI_SHE_ZHI_BIAO SET HUI_YUAN_JIA_GE_LEI_XING=0"));
        return id;
    });
    // Taken from what the write reports and not from the local id, which for a new member is set
    // only when the lambda runs.
    return int(written.reference);
}

// Call it only once Save_Member has returned; after a throw the cache would differ from the stored
// options.
void Member_Saved_Settings(const Member_Save_Request& r)
{
    // The settings cache follows the stored options only after the commit.
    if (r.setDiscountPriceMode) {
        // The two flags are opposites and have to change together.
        Change_Settings().Member_Price_By_Price = false;
        Change_Settings().Member_Price_By_Discount = true;
    }
}
