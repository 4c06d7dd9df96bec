/*
 * Carries one member between a table row and the widgets of an editor, and does the card lookups
 * that belong to a save. Load_Member_Boxes and Read_Member_Boxes are a pair: the caller keeps the
 * points text shown after loading and hands it back on reading, so that an untouched box can be
 * told from an edited one. Both lookups run through Read_Waiting and touch widgets or the caller's
 * list only after it has returned. A new text column needs a line in the load, in the read and in
 * Bind_Member_Text_Columns.
 */
#include "members/member_boxes.h"
#include "members/member_rules.h"

#include "widgets/widget_factory.h"
#include "widgets/date_box.h"

#include "core/birthday.h"
#include "core/dataset.h"
#include "core/dialogs.h"
#include "core/unit_money.h"
#include "widgets/text_limits.h"
#include "widgets/window_reads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <memory>

QImage Load_Member_Boxes(const Member_Boxes& b, TDataSet& row)
{
    auto text = [&row](const char* f) { return row.FieldByName(QString::fromLatin1(f))->AsString(); };
    auto money = [&row](const char* f) { return row.FieldByName(QString::fromLatin1(f))->AsCurrency(); };
    b.card->setText(text("KA_HAO"));
    b.password->setText(text("MI_MA"));
    b.name->setText(text("XING_MING"));
    // setEditText has an effect only on an editable combo box; there it also shows a stored value
    // that the pick list lacks.
    b.sex->setEditText(text("XING_BIE"));
    b.level->setEditText(text("LEI_XING"));
    b.discount->setText(Format_Quantity(money("ZHE_KOU_LV")));
    if (b.pointsRatio) b.pointsRatio->setText(Format_Money(money("JI_FEN_BI")));
    b.points->setText(Format_Money(money("JI_FEN")));
    b.balance->setText(Format_Money(money("JIN_E")));
    b.times->setText(Format_Money(money("CI_SHU")));
    b.phone->setText(text("DIAN_HUA"));
    b.email->setText(text("YOU_XIANG"));
    b.address->setText(text("DI_ZHI"));
    b.imNumber->setText(text("IM_HAO"));
    b.postcode->setText(text("YOU_BIAN"));
    b.city->setEditText(text("CHENG_SHI"));
    b.province->setEditText(text("SHENG_FEN"));
    b.country->setEditText(text("GUO_JIA"));
    b.note->setText(text("BEI_ZHU"));
    // Only 1 ticks the box; any other number shows as unticked.
    b.taxExempt->setChecked(row.FieldByName(QStringLiteral("MIAN_SHUI"))->AsInteger() == 1);
    b.active->setChecked(row.FieldByName(QStringLiteral("ZHUANG_TAI"))->AsInteger() == 1);
    // A member without a birthday shows none (and the save keeps it so).
    const QString stored = text("SHENG_RI").trimmed();
    const Birthday_Parts p = Parse_Birthday(stored);
    b.lunar->setChecked(p.lunar);
    // Index -1 leaves the box blank. findText wants the exact item text, so the month must come as
    // "03", not "3"; a part that is not in the list gives -1 and a blank box as well.
    b.month->setCurrentIndex(stored.isEmpty() ? -1 : b.month->findText(p.month));
    b.day->setCurrentIndex(stored.isEmpty() ? -1 : b.day->findText(p.day));
    // This column may be missing from the row or be null, and the date box is then not set.
    if (TField* f = row.FindField(QStringLiteral("KAI_KA_RI_QI")); f && !f->IsNull())
        b.openingDate->setDate(f->AsDateTime().date());
    const QByteArray picture = row.FieldByName(QStringLiteral("TU_PIAN"))->AsBytes();
    // Bytes that Qt cannot read as a picture also give a null image.
    return picture.isEmpty() ? QImage() : QImage::fromData(picture);
}

Member_Values_Typed Read_Member_Boxes(const Member_Boxes& b, bool adding, const QString& loadedPoints,
                                      const QImage& picture)
{
    // Fields that are skipped below keep the state they have here. This concerns the points ratio,
    // the points and the opening date, each under its own condition. The points are compared as
    // text, so loadedPoints has to be in the format the box shows: "120" against a box showing
    // "120.00" would count as an edit.
    Member_Values_Typed v;
    v.card = b.card->text().trimmed();
    v.password = b.password->text().trimmed();
    v.name = b.name->text().trimmed();
    v.sex = b.sex->currentText().trimmed();
    v.level = b.level->currentText().trimmed();
    // isVisibleTo asks whether the box would show if its window did, so the answer does not depend
    // on the window being open at that moment. A ticked but hidden lunar box counts as Gregorian.
    v.birthday = Birthday_Text(b.month->currentText(), b.day->currentText(),
                               b.lunar->isChecked() && b.lunar->isVisibleTo(b.lunar->window()));
    v.discount = Text_To_Currency(b.discount->text());
    if (b.pointsRatio) v.pointsRatio = Text_To_Currency(b.pointsRatio->text());
    // An edit writes the points only when their box was changed, so points
    // that a sale at another till gave meanwhile are kept.
    if (adding || b.points->text().trimmed() != loadedPoints.trimmed()) v.points = Text_To_Currency(b.points->text());
    v.balance = Text_To_Currency(b.balance->text());
    v.times = Text_To_Currency(b.times->text());
    v.phone = b.phone->text().trimmed();
    v.address = b.address->text().trimmed();
    v.imNumber = b.imNumber->text().trimmed();
    v.email = b.email->text().trimmed();
    v.postcode = b.postcode->text().trimmed();
    v.city = b.city->currentText().trimmed();
    v.province = b.province->currentText().trimmed();
    v.country = b.country->currentText().trimmed();
    v.taxExempt = b.taxExempt->isChecked();
    v.active = b.active->isChecked();
    v.note = b.note->text().trimmed();
    // A blank opening date is today's.
    if (b.openingDate->isVisibleTo(b.openingDate->window())) {
        const QDate typed = Date_Box_Day(b.openingDate);
        // Today comes from this computer's clock, not from the database server.
        v.openingDate = typed.isValid() ? typed : QDate::currentDate();
    }
    v.picture = Member_Picture_Bytes(picture);
    return v;
}

void Reset_Member_Number_Boxes(const Member_Boxes& b)
{
    b.discount->setText(Format_Quantity(Currency()));
    // pointsRatio may be null, so the loop tests each pointer.
    for (QLineEdit* e : {b.pointsRatio, b.points, b.balance, b.times})
        if (e) e->setText(Format_Money(Currency()));
    // Index 0 is the first item, "01", unlike the -1 with which Load_Member_Boxes shows a member
    // without a birthday.
    b.month->setCurrentIndex(0);
    b.day->setCurrentIndex(0);
}

QHBoxLayout* Make_Member_Head_Boxes(QWidget* parent, QLineEdit*& card, QLineEdit*& password, QLineEdit*& name,
                                    QComboBox*& sex, QComboBox*& month, QComboBox*& day, QCheckBox*& lunar,
                                    QComboBox*& level)
{
    // Qt's default tab order follows the order of creation, so moving one of these lines moves the
    // box in the tab order.
    card = Make<QLineEdit>(parent, "Edit_KA_HAO", Value_Kind::Code);
    password = Make<QLineEdit>(parent, "Edit_MI_MA");
    name = Make<QLineEdit>(parent, "Edit_XING_MING");
    sex = Make<QComboBox>(parent, "ComboBox_XING_BIE");
    month = Make<QComboBox>(parent, "ComboBox_YUE");
    day = Make<QComboBox>(parent, "ComboBox_RI");
    lunar = Make<QCheckBox>(parent, "CheckBox_NONG_LI", QStringLiteral("农历"));
    level = Make<QComboBox>(parent, "ComboBox_LEI_XING");
    // The two-digit texts matter: Load_Member_Boxes finds a stored month or day by them, and
    // Read_Member_Boxes passes them on to Birthday_Text.
    for (int m = 1; m <= 12; ++m) month->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    // The list runs to 31 whatever month is chosen.
    for (int d = 1; d <= 31; ++d) day->addItem(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
    // The layout has no parent yet, so the caller must add it to another layout or set it on a
    // widget. It holds only the birthday boxes; the card, password, name, sex and level boxes are
    // left for the caller to place.
    auto* row = new QHBoxLayout;
    row->addWidget(month);
    row->addWidget(new QLabel(QStringLiteral("月"), parent));
    row->addWidget(day);
    row->addWidget(new QLabel(QStringLiteral("日"), parent));
    row->addWidget(lunar);
    return row;
}

bool Member_Card_Refused(QWidget* window, QLineEdit* cardBox, bool adding, int editId)
{
    // Shared with the lambda, so the text stays valid for the read even if that ends after this
    // function has returned.
    auto refusal = std::make_shared<QString>();
    // Copied here because widgets may be used only on the window's thread, while the lambda runs
    // on another.
    const QString card = cardBox->text();
    if (!Read_Waiting(window, [refusal, card, adding, editId](Connection& c) { *refusal = Check_Member_Card(c, card, adding, editId); }))
        return true;
    // An empty text means that the card is accepted.
    if (refusal->isEmpty()) return false;
    Show_Message(*refusal);
    if (!cardBox->text().trimmed().isEmpty()) cardBox->clear();
    cardBox->setFocus();
    return true;
}

void Bind_Member_Text_Columns(const Member_Boxes& b)
{
    // Each column must be the one that Load_Member_Boxes reads into the same box, or a limit would
    // apply to the wrong text. The number boxes and the birthday combos are not bound.
    Bind_Text_Columns(QStringLiteral("HUI_YUAN_BIAO"),
                      {{b.card, "KA_HAO", QStringLiteral("卡号")},
                       {b.password, "MI_MA", QStringLiteral("密码")},
                       {b.name, "XING_MING", QStringLiteral("姓名")},
                       {b.sex, "XING_BIE", QStringLiteral("性别")},
                       {b.level, "LEI_XING", QStringLiteral("级别")},
                       {b.phone, "DIAN_HUA", QStringLiteral("电话")},
                       {b.email, "YOU_XIANG", QStringLiteral("邮箱")},
                       {b.address, "DI_ZHI", QStringLiteral("地址")},
                       {b.imNumber, "IM_HAO", QStringLiteral("IM号")},
                       {b.postcode, "YOU_BIAN", QStringLiteral("邮编")},
                       {b.city, "CHENG_SHI", QStringLiteral("城市")},
                       {b.province, "SHENG_FEN", QStringLiteral("省份")},
                       {b.country, "GUO_JIA", QStringLiteral("国家")},
                       {b.note, "BEI_ZHU", QStringLiteral("备注")}});
}

bool Read_Members_With_Card(QWidget* window, const QString& card, QList<Member_Card_Row>& found)
{
    auto rows = std::make_shared<QList<Member_Card_Row>>();
    if (!Read_Waiting(window, [rows, card](Connection& c) { *rows = Members_With_Card(c, card); })) return false;
    // The caller's list is filled only here, after a completed read.
    found = *rows;
    return true;
}
