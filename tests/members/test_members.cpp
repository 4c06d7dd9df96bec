// The member window: the editor's save (checks, re-keys of the card's copies,
// balances kept from other tills, birthdays, the member price mode), the
// top-up through the payment window, the card change, and the rules behind
// them, driven offscreen by the components' names on a real database.
#include "shell/employee_window_fixture.h"
#include "support/search_wait.h"
#include "support/shop_and_till.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include "checkout/unit_payment.h"
#include "core/birthday.h"
#include "core/db_helpers.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "widgets/unit_properties.h"
#include "members/member_redemption.h"
#include "members/member_rules.h"
#include "members/unit_add_member.h"
#include "members/unit_members.h"
#include "picker/unit_select_item.h"
#include "platform/report/report_engine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QDesktopServices>
#include <QMenu>
#include <QScopeGuard>
#include <QtTest>

namespace {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

Currency M(const char* text) { return Text_To_Currency(QString::fromLatin1(text)); }

void leaveBox(QWidget* box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

} // namespace

class TestMembers : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    Tform_members* w = nullptr;

    int addMember(const QString& card, const QString& balance = QStringLiteral("0"),
                  const QString& points = QStringLiteral("0"), const QString& times = QStringLiteral("0"),
                  const QVariant& birthday = QVariant())
    {
        const int id = Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"));
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, JI_FEN, CI_SHU, SHENG_RI, "
                                "ZHUANG_TAI, MIAN_SHUI) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0)"),
                 {id, card, QStringLiteral("会员") + card, balance, points, times, birthday});
        return id;
    }
    QString memberValue(int id, const char* column)
    {
        const QVariant v = db->value(QStringLiteral("select %1 from HUI_YUAN_BIAO where ID=?").arg(QLatin1String(column)), {id});
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    Currency memberMoney(int id, const char* column) { return Text_To_Currency(memberValue(id, column)); }
    void openWindow()
    {
        w = new Tform_members;
        form_members = w;
        QVERIFY(Show_Active(w));
    }
    void editMember(int id)
    {
        // A save reads the list again off the window's thread: the row is
        // chosen once it is there.
        QVERIFY(Wait_For_Searches(w));
        QVERIFY(w->ZQuery_HUI_YUAN_BIAO->Locate(QStringLiteral("ID"), id));
        QVERIFY(w->SpeedButton_EditClick());
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY(db->start());
    }
    void cleanup()
    {
        Set_Background_Query_Delay({});
        delete w;
        w = nullptr;
        Flush_Closed_Windows();
        db.reset();
    }

    // --- the list ------------------------------------------------------------------------

    // A shop's members are counted for the list's status line off the
    // window's thread: the window opens with its first rows while the count
    // runs (a slow statement before it on the count's own connection), the
    // status line says so, the count shows once it arrives, and Esc stops a
    // count still running in the engine.
    void listOpensBeforeItsCount_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("counted") << false;
        QTest::newRow("stopped by Esc") << true;
    }
    void listOpensBeforeItsCount()
    {
        QFETCH(bool, stop);
        const int members = 1234;
        db->exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                                "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI) "
                                "VALUES (:i, 'C' || :i, 'M' || :i, 1); i = i + 1; END END")
                     .arg(members));
        Make_Searches_Slow();
        openWindow();
        // The window shows at once, its first rows read off the window's
        // thread (slowed alike); they arrive before the count, which runs
        // off the window's thread too.
        QVERIFY(w->List_Searching());
        QVERIFY(Wait_Beyond_Slowed([&] { return w->ZQuery_HUI_YUAN_BIAO->Active(); }, 30000));
        QCOMPARE(w->ZQuery_HUI_YUAN_BIAO->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
        QTRY_VERIFY(w->List_Counting());
        Set_Background_Query_Delay({});
        QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("正在查询..."));
        QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("正在查询，按Esc键停止。"));
        if (stop) {
            Window_Key_Into(w->DBGrid_HUI_YUAN_BIAO, Qt::Key_Escape);
            QVERIFY(!w->List_Counting());
            QCOMPARE(w->StatusBar1->PanelText(0), QStringLiteral("查询已停止"));
            QVERIFY(w->isVisible());
            QCOMPARE(w->Listed_Count(), qint64(-1));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(w->StatusBar1->PanelText(0), QStringLiteral("共 %1 项  ").arg(members), 120000);
        QCOMPARE(w->Listed_Count(), qint64(members));
        QVERIFY(w->StatusBar1->PanelText(1).contains(QStringLiteral("卡号：C1")));
    }

    // --- rules without widgets ----------------------------------------------------------

    void operatorDiscountLimit_data()
    {
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("limit");
        QTest::newRow("no employee") << false << "" << "100";
        QTest::newRow("zero") << true << "0" << "100";
        QTest::newRow("above 100") << true << "150" << "100";
        QTest::newRow("85") << true << "85" << "85";
        QTest::newRow("100") << true << "100" << "100";
    }
    void operatorDiscountLimit()
    {
        QFETCH(bool, found);
        QFETCH(QString, stored);
        QFETCH(QString, limit);
        const std::optional<Currency> rate = found ? std::optional<Currency>(Text_To_Currency(stored)) : std::nullopt;
        QCOMPARE(Operator_Discount_Limit(rate), Text_To_Currency(limit));
    }

    void operatorDiscountLimitFromTheEmployee()
    {
        db->addEmployee(2, QStringLiteral("Zhang"), QString(), QVariant(), 1);
        db->exec(QStringLiteral("UPDATE YUAN_GONG_BIAO SET ZHE_KOU_LV=85 WHERE ID=2"));
        QCOMPARE(Operator_Discount_Limit(Shared_Connection(), QStringLiteral("zhang")), M("85"));
        QCOMPARE(Operator_Discount_Limit(Shared_Connection(), QStringLiteral("nobody")), M("100"));
    }

    void topUpChecks_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("matches");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("clearCard");
        QTest::newRow("blank card") << "  " << 0 << "100" << "充值卡号不能为空，请重新输入。" << false;
        QTest::newRow("unknown card") << "Z9" << 0 << "100" << "会员卡号不存在，请重新输入。" << true;
        QTest::newRow("card twice") << "A1" << 2 << "100" << "会员卡号不存在，请重新输入。" << true;
        QTest::newRow("amount not a number") << "A1" << 1 << "abc" << "请输入充值金额。" << false;
        QTest::newRow("amount zero") << "A1" << 1 << "0.00" << "请输入充值金额。" << false;
        QTest::newRow("negative goes on") << "A1" << 1 << "-5" << "" << false;
        QTest::newRow("good") << "A1" << 1 << "100" << "" << false;
    }
    void topUpChecks()
    {
        QFETCH(QString, card);
        QFETCH(int, matches);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(bool, clearCard);
        const Top_Up_Check c = Check_Top_Up(card, matches, amount);
        QCOMPARE(c.message, message);
        QCOMPARE(c.clearCard, clearCard);
    }

    void birthdayText_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("lunar");
        QTest::addColumn<QString>("stored");
        QTest::newRow("solar") << "05" << "08" << false << "05-08";
        QTest::newRow("lunar") << "05" << "08" << true << "农历 05-08";
        QTest::newRow("no day") << "05" << "" << false << "";
    }
    // On a 1024-pixel screen the member window's long tool bar squeezes its
    // buttons' padding, never their captions, and no button runs into the next.
    void toolBarCaptionsFitANarrowScreen()
    {
        // The program's own font.
        const QFont kept = QApplication::font();
        const auto restore = qScopeGuard([kept] { QApplication::setFont(kept); });
        QFont font = kept;
        font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
        QApplication::setFont(font);
        openWindow();
        w->resize(1000, 600);   // in the main window of a 1024-pixel screen
        QCoreApplication::processEvents();
        QList<QPushButton*> buttons;
        for (QPushButton* b : w->Panel_Top->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (b->isVisible()) buttons << b;
        QVERIFY(buttons.size() >= 14);
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        for (int i = 0; i < buttons.size(); ++i) {
            QPushButton* b = buttons[i];
            // The caption inside the button's frame, where the style draws it.
            const int caption = b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&')))
                              + 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
            QVERIFY2(b->width() >= caption, qPrintable(b->objectName()));
            if (i > 0) QVERIFY2(b->x() >= buttons[i - 1]->geometry().right(), qPrintable(b->objectName()));
            QVERIFY2(b->geometry().right() < w->Panel_Top->width(), qPrintable(b->objectName()));
        }
    }

    void birthdayText()
    {
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(bool, lunar);
        QFETCH(QString, stored);
        QCOMPARE(Birthday_Text(month, day, lunar), stored);
        if (stored.isEmpty()) return;
        const Birthday_Parts p = Parse_Birthday(stored);
        QCOMPARE(p.month, month);
        QCOMPARE(p.day, day);
        QCOMPARE(p.lunar, lunar);
    }

    // --- the editor ------------------------------------------------------------------------

    // A member added to a list far longer than its first pages: the list
    // read again stands on the new member, the last in its order (by ID),
    // with the member before it just above.
    void newMemberFarDownTheListIsChosen()
    {
        const int members = 5100;
        db->exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                                "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI, MIAN_SHUI) "
                                "VALUES (GEN_ID(S_HUI_YUAN_BIAO_ID, 1), 'K' || :i, '会员' || :i, 1, 0); i = i + 1; END END")
                     .arg(members));
        QVERIFY(members > Paged_Keep_Place_Rows);
        openWindow();
        QVERIFY(Wait_For_Searches(w));
        w->SpeedButton_AddClick();
        w->Edit_KA_HAO->setText(QStringLiteral("NEW1"));
        w->Edit_XING_MING->setText(QStringLiteral("新会员"));
        QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        const QStringList order = db->column(QStringLiteral("select KA_HAO from HUI_YUAN_BIAO order by ID"));
        QCOMPARE(order.size(), members + 1);
        QCOMPARE(order.last(), QStringLiteral("NEW1"));
        // The first rows show at once; the list reads on to the new member.
        QVERIFY(Wait_For_Searches(w));
        QVERIFY(QTest::qWaitFor([this] { return !w->findChild<QObject*>(QStringLiteral("List_Row_Reach")); }, 60000));
        TZQuery* q = w->List_Query;
        QCOMPARE(q->FieldByName(QStringLiteral("KA_HAO"))->AsString(), QStringLiteral("NEW1"));
        QCOMPARE(q->RecNo(), members + 1);
        q->Prior();
        QCOMPARE(q->FieldByName(QStringLiteral("KA_HAO"))->AsString(), order.at(members - 1));
        QCOMPARE(db->dialogs->messages(), QStringList());
    }

    void addSavesTrimmedAndRefusesEmptyAndDuplicateCards()
    {
        openWindow();
        w->SpeedButton_AddClick();
        QCOMPARE(w->PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_TIAN_JIA_HUI_YUAN"));
        QCOMPARE(w->Edit_ZHE_KOU_LV->text(), Format_Quantity(Currency()));
        QCOMPARE(w->ComboBox_YUE->currentText(), QStringLiteral("01"));

        w->Edit_KA_HAO->setText(QStringLiteral("   "));
        QVERIFY(!w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("会员卡号不能为空。")});

        w->Edit_KA_HAO->setText(QStringLiteral("  A100 "));
        w->Edit_XING_MING->setText(QStringLiteral("张三"));
        w->ComboBox_LEI_XING->setEditText(QStringLiteral("金卡"));
        QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save_New")));
        QCOMPARE(db->column(QStringLiteral("select KA_HAO from HUI_YUAN_BIAO")), QStringList{QStringLiteral("A100")});
        QCOMPARE(db->value(QStringLiteral("select SHENG_RI from HUI_YUAN_BIAO")).toString(), QStringLiteral("01-01"));
        QVERIFY(!db->value(QStringLiteral("select JIAN_MA from HUI_YUAN_BIAO")).toString().isEmpty());
        QVERIFY(!db->value(QStringLiteral("select SHI_JIAN from HUI_YUAN_BIAO")).isNull());
        QVERIFY(Read_Pick_List(Shared_Connection(), QStringLiteral("LEI_XING")).contains(QStringLiteral("金卡")));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" - 1")));

        db->dialogs->clear();
        w->Edit_KA_HAO->setText(QStringLiteral("a100"));
        w->Edit_XING_MING->setText(QStringLiteral("李四"));
        QVERIFY(!w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("会员卡号重复，请重新输入。")});
        QCOMPARE(w->Edit_KA_HAO->text(), QString());
        QCOMPARE(w->Edit_XING_MING->text(), QStringLiteral("李四"));   // the page keeps what was typed
        QCOMPARE(db->value(QStringLiteral("select count(*) from HUI_YUAN_BIAO")).toInt(), 1);
    }

    void editCarriesTheCardAndKeepsWhatOtherTillsChanged()
    {
        const int id = addMember(QStringLiteral("A100"), QStringLiteral("50"), QStringLiteral("10"), QStringLiteral("3"));
        addMember(QStringLiteral("X1"));
        db->addSaleLine(1, QStringLiteral("s"), QStringLiteral("c"), QDateTime::currentDateTime());
        db->addSaleLine(2, QStringLiteral("s"), QStringLiteral("c"), QDateTime::currentDateTime());
        db->exec(QStringLiteral("UPDATE XIAO_SHOU_BIAO SET HUI_YUAN_KA_HAO='a100' WHERE ID=1"));
        db->exec(QStringLiteral("UPDATE XIAO_SHOU_BIAO SET HUI_YUAN_KA_HAO='X1' WHERE ID=2"));
        db->addPayment(1, QStringLiteral("c"));
        db->exec(QStringLiteral("UPDATE ZHI_FU_BIAO SET HUI_YUAN_KA_HAO='A100'"));
        db->exec(QStringLiteral("INSERT INTO JI_FEN_DUI_HUAN_BIAO (ID, KA_HAO, DUI_HUAN_JI_FEN) VALUES (1, 'A100', 5)"));

        openWindow();
        editMember(id);
        QCOMPARE(w->Edit_KA_HAO->text(), QStringLiteral("A100"));
        QCOMPARE(w->Edit_JIN_E->text(), QStringLiteral("50.00"));
        // Meanwhile another till settles a sale on the card.
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET JIN_E=JIN_E-20, JI_FEN=JI_FEN+7, CI_SHU=CI_SHU-1 WHERE ID=?"), {id});

        w->Edit_KA_HAO->setText(QStringLiteral("B200"));
        w->Edit_BEI_ZHU->setText(QStringLiteral("note"));
        QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        QCOMPARE(memberValue(id, "KA_HAO"), QStringLiteral("B200"));
        QCOMPARE(memberValue(id, "BEI_ZHU"), QStringLiteral("note"));
        QCOMPARE(memberMoney(id, "JIN_E"), M("30"));
        QCOMPARE(memberMoney(id, "JI_FEN"), M("17"));
        QCOMPARE(memberMoney(id, "CI_SHU"), M("2"));
        QCOMPARE(db->column(QStringLiteral("select HUI_YUAN_KA_HAO from XIAO_SHOU_BIAO order by ID")),
                 (QStringList{QStringLiteral("B200"), QStringLiteral("X1")}));
        QCOMPARE(db->value(QStringLiteral("select HUI_YUAN_KA_HAO from ZHI_FU_BIAO")).toString(), QStringLiteral("B200"));
        QCOMPARE(db->value(QStringLiteral("select KA_HAO from JI_FEN_DUI_HUAN_BIAO")).toString(), QStringLiteral("B200"));
        QCOMPARE(w->PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_HUI_YUAN_LIE_BIAO"));

        // Points typed in the editor are written.
        editMember(id);
        w->Edit_JI_FEN->setText(QStringLiteral("99"));
        QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        QCOMPARE(memberMoney(id, "JI_FEN"), M("99"));
    }

    void birthdaysLoadAndSave()
    {
        const int lunar = addMember(QStringLiteral("L1"), "0", "0", "0", QStringLiteral("农历 05-08"));
        const int none = addMember(QStringLiteral("N1"));
        openWindow();
        editMember(lunar);
        QVERIFY(w->CheckBox_NONG_LI->isChecked());
        QCOMPARE(w->ComboBox_YUE->currentText(), QStringLiteral("05"));
        QCOMPARE(w->ComboBox_RI->currentText(), QStringLiteral("08"));
        QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        QCOMPARE(memberValue(lunar, "SHENG_RI"), QStringLiteral("农历 05-08"));

        // A member without a birthday shows none and keeps none.
        editMember(none);
        QVERIFY(!w->CheckBox_NONG_LI->isChecked());
        QCOMPARE(w->ComboBox_YUE->currentText(), QString());
        QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        QCOMPARE(memberValue(none, "SHENG_RI"), QStringLiteral("<null>"));
    }

    void addResetsTheHiddenBoxes()
    {
        const int id = addMember(QStringLiteral("H1"));
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET ZHUANG_TAI=0, MIAN_SHUI=1 WHERE ID=?"), {id});
        openWindow();
        editMember(id);
        QVERIFY(!w->CheckBox_Zhuang_Tai->isChecked());
        QVERIFY(w->CheckBox_MIAN_SHUI->isChecked());
        w->SpeedButton_AddClick();
        QVERIFY(w->CheckBox_Zhuang_Tai->isChecked());
        QVERIFY(!w->CheckBox_MIAN_SHUI->isChecked());
        w->Edit_KA_HAO->setText(QStringLiteral("H2"));
        QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        QCOMPARE(db->value(QStringLiteral("select ZHUANG_TAI from HUI_YUAN_BIAO where KA_HAO='H2'")).toInt(), 1);
        QCOMPARE(db->value(QStringLiteral("select MIAN_SHUI from HUI_YUAN_BIAO where KA_HAO='H2'")).toInt(), 0);
    }

    void pictureChosenSavedAndRefused()
    {
        QTemporaryDir dir;
        const QString jpg = dir.filePath(QStringLiteral("face.jpg"));
        QImage face(40, 60, QImage::Format_RGB32);
        face.fill(Qt::red);
        QVERIFY(face.save(jpg, "JPG"));
        const QString text = dir.filePath(QStringLiteral("note.jpg"));
        QFile bad(text);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        openWindow();
        w->SpeedButton_AddClick();
        db->dialogs->answerFile(text);
        w->SpeedButton_Tian_Jia_Tu_PianClick();
        QVERIFY(w->Picture().isNull());
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("不是有效的图片文件：") + text});
        db->dialogs->answerFile(jpg);
        w->SpeedButton_Tian_Jia_Tu_PianClick();
        QCOMPARE(w->Picture().size(), w->Image1->size());
        w->Edit_KA_HAO->setText(QStringLiteral("F1"));
        QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        const QByteArray stored = db->value(QStringLiteral("select TU_PIAN from HUI_YUAN_BIAO")).toByteArray();
        QVERIFY(stored.startsWith("\xFF\xD8"));   // a JPEG
        // Loaded again with the member; removed after the question.
        QVERIFY(w->SpeedButton_EditClick());
        QVERIFY(!w->Picture().isNull());
        db->dialogs->answer(DialogAnswer::Yes);
        w->SpeedButton_Tian_Jia_Tu_Pian1Click();
        QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        QVERIFY(db->value(QStringLiteral("select TU_PIAN from HUI_YUAN_BIAO")).isNull());
    }

    void discountRateSwitchesTheMemberPriceMode_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("mode");
        QTest::newRow("no discount keeps the mode") << "0" << 1;
        QTest::newRow("a discount sets mode 0") << "90" << 0;
    }
    void discountRateSwitchesTheMemberPriceMode()
    {
        QFETCH(QString, rate);
        QFETCH(int, mode);
        db->exec(QStringLiteral("UPDATE SHOU_YIN_TAI_SHE_ZHI_BIAO SET HUI_YUAN_JIA_GE_LEI_XING=1"));
        Change_Settings().Member_Price_By_Price = true;
        Change_Settings().Member_Price_By_Discount = false;
        openWindow();
        w->SpeedButton_AddClick();
        w->Edit_KA_HAO->setText(QStringLiteral("D1"));
        w->Edit_ZHE_KOU_LV->setText(rate);
        QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        QCOMPARE(db->value(QStringLiteral("select HUI_YUAN_JIA_GE_LEI_XING from SHOU_YIN_TAI_SHE_ZHI_BIAO")).toInt(), mode);
        QCOMPARE(Settings().Member_Price_By_Discount, mode == 0);
    }

    void numberBoxesAndPhoneWarning()
    {
        const int id = addMember(QStringLiteral("P1"));
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET DIAN_HUA='13800' WHERE ID=?"), {id});
        openWindow();
        w->SpeedButton_AddClick();
        w->Edit_JI_FEN->setText(QStringLiteral("abc"));
        leaveBox(w->Edit_JI_FEN);
        QCOMPARE(w->Edit_JI_FEN->text(), QStringLiteral("0.00"));
        w->Edit_DIAN_HUA->setText(QStringLiteral("13800"));
        leaveBox(w->Edit_DIAN_HUA);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("此电话号码已存在!")});
    }


    // The member's number and date boxes typed at the keyboard and kept
    // with End, in the member window's editor page and in the quick dialog:
    // the discount rate 1 to 100 or 0 for none, points and the points ratio
    // within what money holds (the ratio never below 0), the opening date
    // typed as the program shows dates or as eight digits. A value beyond
    // is refused with the box's name and nothing is stored.
    void numberAndDateBoxesAtAndBeyondTheirBounds_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");   // empty: refused
        QTest::addColumn<QString>("said");
        const QString rateAbove = QStringLiteral("折扣率不能超过100。");
        const QString dateSaid = QStringLiteral("不是有效的日期，请输入日期，例如 2026-12-31。");
        for (const char* window : {"members", "add_member"}) {
            const QString pointsName = QLatin1String(window) == QLatin1String("members") ? QStringLiteral("当前积分")
                                                                                        : QStringLiteral("积分");
            auto row = [window](const char* tag, const char* box, const QString& typed, const char* column,
                                const QString& stored, const QString& said = QString()) {
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(window), QLatin1String(tag))))
                    << QString::fromLatin1(window) << QString::fromLatin1(box) << typed << QString::fromLatin1(column)
                    << stored << said;
            };
            row("rate 0, none", "Edit_ZHE_KOU_LV", "0", "ZHE_KOU_LV", "0");
            row("rate 1", "Edit_ZHE_KOU_LV", "1", "ZHE_KOU_LV", "1");
            row("rate 100", "Edit_ZHE_KOU_LV", "100", "ZHE_KOU_LV", "100");
            row("rate 100.01", "Edit_ZHE_KOU_LV", "100.01", "ZHE_KOU_LV", "", rateAbove);
            row("rate 150", "Edit_ZHE_KOU_LV", "150", "ZHE_KOU_LV", "", rateAbove);
            row("rate, a barcode", "Edit_ZHE_KOU_LV", "6923456789012", "ZHE_KOU_LV", "", rateAbove);
            row("rate -1", "Edit_ZHE_KOU_LV", "-1", "ZHE_KOU_LV", "", QStringLiteral("折扣率不能小于0。"));
            row("rate 0.5", "Edit_ZHE_KOU_LV", "0.5", "ZHE_KOU_LV", "", QStringLiteral("折扣率不能小于1(不打折请输入0)。"));
            row("points 99999999", "Edit_JI_FEN", "99999999", "JI_FEN", "99999999");
            row("points -5", "Edit_JI_FEN", "-5", "JI_FEN", "-5");
            row("points 100000000", "Edit_JI_FEN", "100000000", "JI_FEN", "", pointsName + QStringLiteral("不能大于99999999。"));
            row("points, a barcode", "Edit_JI_FEN", "6923456789012", "JI_FEN", "", pointsName + QStringLiteral("不能大于99999999。"));
            row("opening date with dashes", "DateEdit_KAI_KA_RI_QI", "2026-02-28", "KAI_KA_RI_QI", "2026-02-28");
            row("opening date, eight digits", "DateEdit_KAI_KA_RI_QI", "20240305", "KAI_KA_RI_QI", "2024-03-05");
            row("opening date 2025-11-20", "DateEdit_KAI_KA_RI_QI", "2025-11-20", "KAI_KA_RI_QI", "2025-11-20");
            row("opening date 30 February", "DateEdit_KAI_KA_RI_QI", "2026-02-30", "KAI_KA_RI_QI", "",
                QStringLiteral("“2026-02-30”") + dateSaid);
            row("opening date month 13", "DateEdit_KAI_KA_RI_QI", "2026-13-01", "KAI_KA_RI_QI", "",
                QStringLiteral("“2026-13-01”") + dateSaid);
            row("opening date 20260230", "DateEdit_KAI_KA_RI_QI", "20260230", "KAI_KA_RI_QI", "",
                QStringLiteral("“20260230”") + dateSaid);
        }
        auto ratio = [](const char* tag, const QString& typed, const QString& stored, const QString& said = QString()) {
            QTest::newRow(tag) << QStringLiteral("members") << QStringLiteral("Edit_JI_FEN_BI") << typed
                               << QStringLiteral("JI_FEN_BI") << stored << said;
        };
        ratio("members: points ratio 0", "0", "0");
        ratio("members: points ratio 2.5", "2.5", "2.5");
        ratio("members: points ratio -1", "-1", "", QStringLiteral("积分比不能小于0。"));
        ratio("members: points ratio, a barcode", "6923456789012", "", QStringLiteral("积分比不能大于99999999。"));
    }

    void numberAndDateBoxesAtAndBeyondTheirBounds()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, said);
        openWindow();
        QWidget* editor = w;
        if (window == QLatin1String("members")) {
            w->SpeedButton_AddClick();
        } else {
            auto* d = new Tform_add_member;
            d->Start_Add();
            d->show();
            editor = d;
        }
        QApplication::setActiveWindow(editor->window());
        QVERIFY(QTest::qWaitForWindowActive(editor->window()));
        auto* card = editor->findChild<QLineEdit*>(QStringLiteral("Edit_KA_HAO"));
        QVERIFY(card);
        card->setFocus(Qt::TabFocusReason);
        Type_Text(QStringLiteral("B1"));
        QWidget* typedInto = editor->findChild<QWidget*>(box);
        QVERIFY(typedInto && typedInto->isVisible());
        typedInto->setFocus(Qt::TabFocusReason);
        Press_Key(Qt::Key_A, Qt::ControlModifier);
        Type_Text(typed);   // and a person's pause before the key
        Press_Key(Qt::Key_End);
        Flush_Closed_Windows();
        if (stored.isEmpty()) {
            QCOMPARE(db->dialogs->messages(), QStringList{said});
            QCOMPARE(db->value(QStringLiteral("select count(*) from HUI_YUAN_BIAO")).toInt(), 0);
            QCOMPARE(QApplication::focusWidget(), typedInto);
            if (window != QLatin1String("members")) delete editor;
            return;
        }
        QCOMPARE(db->dialogs->messages(), QStringList());
        const QVariant v = db->value(QStringLiteral("select %1 from HUI_YUAN_BIAO where KA_HAO='B1'").arg(column));
        if (column == QLatin1String("KAI_KA_RI_QI")) QCOMPARE(v.toDate(), QDate::fromString(stored, Qt::ISODate));
        else QCOMPARE(Currency::fromVariant(v), Text_To_Currency(stored));
    }

    // A member's opening date emptied at the keyboard and saved is the day
    // of the save, in the member window and in the quick dialog alike (the
    // date shown before, 2025-01-02, is not kept).
    void blankOpeningDateIsToday_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("members") << "members";
        QTest::newRow("add_member") << "add_member";
    }
    void blankOpeningDateIsToday()
    {
        QFETCH(QString, window);
        const int id = addMember(QStringLiteral("D1"));
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET KAI_KA_RI_QI='2025-01-02' WHERE ID=?"), {id});
        QWidget* editor = nullptr;
        if (window == QLatin1String("members")) {
            openWindow();
            editMember(id);
            editor = w;
        } else {
            auto* d = new Tform_add_member;
            QVERIFY(d->Start_Edit(QStringLiteral("D1")));
            d->show();
            editor = d;
        }
        QApplication::setActiveWindow(editor->window());
        QVERIFY(QTest::qWaitForWindowActive(editor->window()));
        auto* opening = editor->findChild<QDateEdit*>(QStringLiteral("DateEdit_KAI_KA_RI_QI"));
        QVERIFY(opening && opening->isVisible());
        QCOMPARE(opening->date(), QDate(2025, 1, 2));
        opening->setFocus(Qt::TabFocusReason);
        Press_Key(Qt::Key_A, Qt::ControlModifier);
        Press_Key(Qt::Key_Backspace);
        QCOMPARE(opening->text(), QString());
        Press_Key(Qt::Key_End);
        Flush_Closed_Windows();
        QCOMPARE(db->dialogs->messages(), QStringList());
        QCOMPARE(db->value(QStringLiteral("select KAI_KA_RI_QI from HUI_YUAN_BIAO where ID=?"), {id}).toDate(),
                 QDate::currentDate());
    }

    // --- the quick add-member dialog of the sales screen -----------------------------------------

    void quickDialogAddsMembersAndLeavesThePriceMode()
    {
        db->exec(QStringLiteral("UPDATE SHOU_YIN_TAI_SHE_ZHI_BIAO SET HUI_YUAN_JIA_GE_LEI_XING=1"));
        openWindow();   // the member window behind the sales screen
        auto* d = new Tform_add_member;
        d->Start_Add();
        QVERIFY(d->CheckBox_Not_Close->isVisibleTo(d));
        d->show();
        d->Edit_KA_HAO->setText(QStringLiteral("Q1"));
        d->Edit_ZHE_KOU_LV->setText(QStringLiteral("10"));
        QVERIFY(d->BitBtn_SaveClick(QStringLiteral("BitBtn_Save_New")));
        QVERIFY(d->isVisible());
        QCOMPARE(d->Edit_ZHE_KOU_LV->text(), Format_Money(Currency()));
        d->Edit_KA_HAO->setText(QStringLiteral("q1"));
        QVERIFY(!d->BitBtn_SaveClick(QStringLiteral("BitBtn_Save_New")));
        d->Edit_KA_HAO->setText(QStringLiteral("Q2"));
        QVERIFY(d->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
        Flush_Closed_Windows();
        QVERIFY(!form_add_member);
        QCOMPARE(db->column(QStringLiteral("select KA_HAO from HUI_YUAN_BIAO order by ID")),
                 (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2")}));
        QCOMPARE(db->value(QStringLiteral("select HUI_YUAN_JIA_GE_LEI_XING from SHOU_YIN_TAI_SHE_ZHI_BIAO")).toInt(), 1);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("会员卡号重复，请重新输入。")});
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(w->ZQuery_HUI_YUAN_BIAO->RecordCount(), 2);
    }

    // The quick dialog at the keyboard: Tab leaves the discount box (2 Tab 3
    // is a 2 % discount and 3 points), End saves from a box that holds text.
    void quickDialogAtTheKeyboard()
    {
        openWindow();
        auto* d = new Tform_add_member;
        d->Start_Add();
        d->show();
        QApplication::setActiveWindow(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->Edit_KA_HAO->setFocus(Qt::TabFocusReason);
        Window_Type_Into(d->Edit_KA_HAO, QStringLiteral("T1"));
        d->Edit_ZHE_KOU_LV->setFocus(Qt::TabFocusReason);
        Window_Type_Into(QApplication::focusWidget(), QStringLiteral("2"));
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d->Edit_JI_FEN);
        Window_Type_Into(QApplication::focusWidget(), QStringLiteral("3"));
        QCOMPARE(d->Edit_ZHE_KOU_LV->text().toDouble(), 2.0);
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), d->Edit_ZHE_KOU_LV);
        d->Edit_XING_MING->setFocus(Qt::TabFocusReason);
        Window_Type_Into(d->Edit_XING_MING, QStringLiteral("Wang"));
        Window_Key_Into(d->Edit_XING_MING, Qt::Key_End);
        Flush_Closed_Windows();
        QCOMPARE(db->dialogs->messages(), QStringList());
        QCOMPARE(db->column(QStringLiteral("select KA_HAO||'/'||XING_MING||'/'||ZHE_KOU_LV||'/'||JI_FEN from HUI_YUAN_BIAO")),
                 QStringList{QStringLiteral("T1/Wang/2.0000/3.0000")});
    }

    void quickDialogEditCarriesTheCardAndKeepsBalances()
    {
        const int id = addMember(QStringLiteral("E1"), QStringLiteral("40"), QStringLiteral("8"), QStringLiteral("2"));
        db->addSaleLine(1, QStringLiteral("s"), QStringLiteral("c"), QDateTime::currentDateTime());
        db->exec(QStringLiteral("UPDATE XIAO_SHOU_BIAO SET HUI_YUAN_KA_HAO='E1'"));
        db->exec(QStringLiteral("INSERT INTO JI_FEN_DUI_HUAN_BIAO (ID, KA_HAO, DUI_HUAN_JI_FEN) VALUES (1, 'e1', 5)"));
        auto* d = new Tform_add_member;
        QVERIFY(!d->Start_Edit(QStringLiteral("NONE")));
        QVERIFY(d->Start_Edit(QStringLiteral(" E1 ")));
        d->show();
        QCOMPARE(d->Edit_JIN_E->text(), QStringLiteral("40.00"));
        // A sale at another till while the dialog is open.
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET JIN_E=JIN_E-15, JI_FEN=JI_FEN+3 WHERE ID=?"), {id});
        d->Edit_KA_HAO->setText(QStringLiteral("E2"));
        QVERIFY(d->BitBtn_SaveClick(QStringLiteral("BitBtn_Save_New")));
        Flush_Closed_Windows();
        QCOMPARE(memberValue(id, "KA_HAO"), QStringLiteral("E2"));
        QCOMPARE(memberMoney(id, "JIN_E"), M("25"));
        QCOMPARE(memberMoney(id, "JI_FEN"), M("11"));
        QCOMPARE(memberMoney(id, "CI_SHU"), M("2"));
        QCOMPARE(db->value(QStringLiteral("select HUI_YUAN_KA_HAO from XIAO_SHOU_BIAO")).toString(), QStringLiteral("E2"));
        QCOMPARE(db->value(QStringLiteral("select KA_HAO from JI_FEN_DUI_HUAN_BIAO")).toString(), QStringLiteral("E2"));
    }

    // --- top-up ------------------------------------------------------------------------------

    void topUpSettlesThroughThePaymentWindow()
    {
        Set_Shop_And_Till();
        const int id = addMember(QStringLiteral("A100"), QStringLiteral("50"));
        openWindow();
        w->SpeedButton_Member_ChargeClick();
        QCOMPARE(w->PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_CHONG_ZHI_JIAO_FEI"));
        QCOMPARE(w->Edit_Chong_Zhi_Ka_Hao->text(), QStringLiteral("A100"));
        QVERIFY(w->LabelInformation->text().contains(QStringLiteral("余额：50.00")));
        w->Edit_Jiao_Fei_Jin_E->setText(QStringLiteral("100"));
        w->Edit_Zeng_Song_Jin_E->setText(QStringLiteral("20"));

        QString caption, due;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(form_payment);
            caption = form_payment->windowTitle();
            due = form_payment->Edit_YING_SHOU_JIN_E->text();
            form_payment->Edit_XIAN_JIN_JIN_E->setText(QStringLiteral("100.00"));
            form_payment->BitBtn_OKClick();
        });
        QVERIFY(w->BitBtn_ChargeClick());
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(caption, QStringLiteral("会员充值 - ( 会员卡号：A100 )"));
        QCOMPARE(due, QStringLiteral("100.00"));
        QCOMPARE(memberMoney(id, "JIN_E"), M("170"));
        QCOMPARE(db->value(QStringLiteral("select count(*) from ZHI_FU_BIAO where YE_WU_LEI_XING=1")).toInt(), 1);
        QCOMPARE(w->PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_HUI_YUAN_LIE_BIAO"));
        QCOMPARE(w->ZQuery_HUI_YUAN_BIAO->FieldByName(QStringLiteral("JIN_E"))->AsCurrency(), M("170"));
    }

    void countCardTopUp()
    {
        Set_Shop_And_Till();
        const int id = addMember(QStringLiteral("C1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("3"));
        openWindow();
        w->SpeedButton_Member_ChargeClick();
        Window_Click(w->RadioButton_Ji_Ci_Ka);
        QVERIFY(w->Edit_Jiao_Fei_Jin_E1->isEnabled());
        QVERIFY(!w->Edit_Jiao_Fei_Jin_E->isEnabled());
        w->Edit_Jiao_Fei_Jin_E1->setText(QStringLiteral("100"));
        w->Edit_Ke_Yong_Ci_Shu->setText(QStringLiteral("10"));
        QTimer::singleShot(0, this, [&] {
            form_payment->Edit_XIAN_JIN_JIN_E->setText(QStringLiteral("100.00"));
            form_payment->BitBtn_OKClick();
        });
        QVERIFY(w->BitBtn_ChargeClick());
        QCOMPARE(memberMoney(id, "CI_SHU"), M("13"));
        QCOMPARE(memberMoney(id, "JIN_E"), M("100"));
    }

    void topUpRefusals()
    {
        addMember(QStringLiteral("A100"), QStringLiteral("50"));
        openWindow();
        w->SpeedButton_Member_ChargeClick();
        w->Edit_Chong_Zhi_Ka_Hao->clear();
        QVERIFY(!w->BitBtn_ChargeClick());
        w->Edit_Chong_Zhi_Ka_Hao->setText(QStringLiteral("NOPE"));
        QVERIFY(!w->BitBtn_ChargeClick());
        QCOMPARE(w->Edit_Chong_Zhi_Ka_Hao->text(), QString());
        w->Edit_Chong_Zhi_Ka_Hao->setText(QStringLiteral("a100"));
        w->Edit_Jiao_Fei_Jin_E->setText(QStringLiteral("abc"));
        leaveBox(w->Edit_Jiao_Fei_Jin_E);
        QCOMPARE(w->Edit_Jiao_Fei_Jin_E->text(), QStringLiteral("0.00"));
        w->Edit_Jiao_Fei_Jin_E->setFocus();
        // End in the amount box is the top-up key.
        Window_Key_Into(w->Edit_Jiao_Fei_Jin_E, Qt::Key_End);
        QCOMPARE(db->dialogs->messages(),
                 (QStringList{QStringLiteral("充值卡号不能为空，请重新输入。"), QStringLiteral("会员卡号不存在，请重新输入。"),
                              QStringLiteral("请输入充值金额。")}));
        QVERIFY(!form_payment);
        QCOMPARE(db->value(QStringLiteral("select count(*) from ZHI_FU_BIAO")).toInt(), 0);
    }


    // --- points redemption ------------------------------------------------------------------------

    void redemptionChecks_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("goods");
        QTest::addColumn<QString>("message");
        QTest::newRow("all points") << "500" << "500" << true << "";
        QTest::newRow("one too many") << "500" << "501" << true << "可用积分小于兑换积分，请重新计算兑换积分。";
        QTest::newRow("no goods, nothing typed") << "500" << "0" << false << "请输入要兑换的积分。";
        QTest::newRow("no goods, negative") << "500" << "-5" << false << "请输入要兑换的积分。";
        QTest::newRow("no goods, 100") << "500" << "100" << false << "";
    }
    void redemptionChecks()
    {
        QFETCH(QString, points);
        QFETCH(QString, total);
        QFETCH(bool, goods);
        QFETCH(QString, message);
        QCOMPARE(Check_Redemption(Text_To_Currency(points), Text_To_Currency(total), goods), message);
    }

    void redemptionSlip()
    {
        const QStringList lines = Redemption_Slip_Text(QStringLiteral(" R1 "), M("500"), M("300"), M("200"), QString(),
                                                       QStringLiteral("2026-12-12"))
                                      .split(QStringLiteral("\r\n"));
        QCOMPARE(lines.mid(0, 9),
                 (QStringList{QStringLiteral("积分兑换小票"), QStringLiteral("---------------------------"),
                              QStringLiteral("会员卡号：R1"), QStringLiteral("总 积 分：500.00"),
                              QStringLiteral("本次兑换：300.00"), QStringLiteral("可用积分：200.00"),
                              QStringLiteral("兑换商品："), QStringLiteral("---------------------------"),
                              QStringLiteral("兑换日期：2026-12-12")}));
    }

    void redemptionTakesPointsAndStockTogether()
    {
        const int id = addMember(QStringLiteral("R1"), QStringLiteral("0"), QStringLiteral("500"));
        db->exec(QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG) VALUES (11, '11', '杯子', 10)"));
        db->exec(QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG) VALUES (12, '12', '毛巾', 10)"));
        openWindow();
        QVERIFY(w->ZQuery_HUI_YUAN_BIAO->Locate(QStringLiteral("ID"), id));
        w->SpeedButton_Point_ChargeClick();
        QCOMPARE(w->PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_JI_FEN_DUI_HUAN"));
        QCOMPARE(w->Edit_KE_YONG_JI_FEN->text(), QStringLiteral("500.00"));
        w->CheckBox_Kou_Jian_Ku_Cun->setChecked(true);

        // Too many points: nothing changes.
        w->Add_Redemption_Item(QStringLiteral("11"), QStringLiteral("杯子"), M("1"), M("300"));
        w->Add_Redemption_Item(QStringLiteral("12"), QStringLiteral("毛巾"), M("2"), M("201"));
        QCOMPARE(w->Edit_Point->text(), QStringLiteral("501.00"));
        QVERIFY(w->Edit_Point->isReadOnly());
        QVERIFY(!w->BitBtn_Point_ChangeClick());
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("可用积分小于兑换积分，请重新计算兑换积分。")});
        QCOMPARE(memberMoney(id, "JI_FEN"), M("500"));
        QCOMPARE(db->value(QStringLiteral("select count(*) from JI_FEN_DUI_HUAN_BIAO")).toInt(), 0);

        w->BitBtn_Delete_SelectClick();
        w->Add_Redemption_Item(QStringLiteral("12"), QStringLiteral("毛巾"), M("2"), M("200"));
        QCOMPARE(w->Edit_Point->text(), QStringLiteral("500.00"));
        w->Edit_Dui_Huan_Ka_Hao->setText(QStringLiteral("r1"));   // typed in another case
        QVERIFY(w->BitBtn_Point_ChangeClick());
        QCOMPARE(memberMoney(id, "JI_FEN"), M("0"));
        QCOMPARE(db->column(QStringLiteral("select KA_HAO || '|' || DUI_HUAN_NEI_RONG || '|' || CAST(DUI_HUAN_SHU_LIANG AS INTEGER) "
                                           "|| '|' || CAST(DUI_HUAN_JI_FEN AS INTEGER) from JI_FEN_DUI_HUAN_BIAO order by ID")),
                 (QStringList{QStringLiteral("R1|杯子|1|300"), QStringLiteral("R1|毛巾|2|200")}));
        QCOMPARE(db->value(QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=11")).toInt(), 9);
        QCOMPARE(db->value(QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=12")).toInt(), 8);
        QVERIFY(w->MemDataset_DUI_HUAN_SHANG_PIN->IsEmpty());
        QCOMPARE(w->PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_HUI_YUAN_LIE_BIAO"));
    }

    // "选择商品" opens the item picker: the chosen item becomes a goods line
    // with the quantity and points typed for it.
    void redemptionGoodsFromTheItemPicker()
    {
        const int id = addMember(QStringLiteral("R3"), QStringLiteral("0"), QStringLiteral("500"));
        db->exec(QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, ZHUANG_TAI) "
                                "VALUES (21, '21', '水杯', 10, 1)"));
        openWindow();
        QVERIFY(w->ZQuery_HUI_YUAN_BIAO->Locate(QStringLiteral("ID"), id));
        w->SpeedButton_Point_ChargeClick();
        bool picked = false;
        QTimer::singleShot(0, [&] {
            QVERIFY(form_select_item);
            TZQuery* list = form_select_item->ZQuery_SHANG_PIN_BIAO;
            QTRY_VERIFY(list->Active() && list->RecordCount() >= 1);
            QVERIFY(list->Locate("TIAO_MA", "21"));
            db->dialogs->answerInput(QStringLiteral("2"));
            db->dialogs->answerInput(QStringLiteral("120"));
            form_select_item->Button1Click();
            picked = true;
            if (form_select_item) form_select_item->close();
        });
        w->BitBtn_Select_ItemsClick();
        QVERIFY(picked);
        TMemDataset* goods = w->MemDataset_DUI_HUAN_SHANG_PIN;
        QCOMPARE(goods->RecordCount(), 1);
        QCOMPARE(goods->FieldByName(QStringLiteral("PIN_MING"))->AsString(), QStringLiteral("水杯"));
        QCOMPARE(goods->FieldByName(QStringLiteral("SHU_LIANG"))->AsInteger(), 2);
        QCOMPARE(w->Edit_Point->text(), QStringLiteral("120.00"));
    }

    void redemptionRefusesWhatIsNotAWholeNumberAboveZero_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("points");   // empty: not asked
        QTest::addColumn<QString>("message");
        QTest::newRow("negative points") << "1" << "-100" << "扣减积分必须是大于0的整数。";
        QTest::newRow("zero points") << "1" << "0" << "扣减积分必须是大于0的整数。";
        QTest::newRow("fractional points") << "1" << "2.5" << "扣减积分必须是大于0的整数。";
        QTest::newRow("points not a number") << "1" << "abc" << "扣减积分必须是大于0的整数。";
        QTest::newRow("negative quantity") << "-2" << "" << "兑换数量必须是大于0的整数。";
        QTest::newRow("zero quantity") << "0" << "" << "兑换数量必须是大于0的整数。";
        QTest::newRow("fractional quantity") << "1.5" << "" << "兑换数量必须是大于0的整数。";
    }

    // The picker refuses a quantity or points that are not whole numbers
    // above 0: no goods line, and redeeming afterwards changes neither the
    // member's points nor the stock, and writes no redemption row.
    void redemptionRefusesWhatIsNotAWholeNumberAboveZero()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, points);
        QFETCH(QString, message);
        const int id = addMember(QStringLiteral("R5"), QStringLiteral("0"), QStringLiteral("10"));
        db->exec(QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, KU_CUN_SHU_LIANG, ZHUANG_TAI) "
                                "VALUES (31, '31', '水杯', 10, 1)"));
        openWindow();
        QVERIFY(w->ZQuery_HUI_YUAN_BIAO->Locate(QStringLiteral("ID"), id));
        w->SpeedButton_Point_ChargeClick();
        w->CheckBox_Kou_Jian_Ku_Cun->setChecked(true);
        QTimer::singleShot(0, [&] {
            QVERIFY(form_select_item);
            TZQuery* list = form_select_item->ZQuery_SHANG_PIN_BIAO;
            QTRY_VERIFY(list->Active() && list->RecordCount() >= 1);
            QVERIFY(list->Locate("TIAO_MA", "31"));
            db->dialogs->answerInput(quantity);
            if (!points.isEmpty()) db->dialogs->answerInput(points);
            form_select_item->Button1Click();
            if (form_select_item) form_select_item->close();
        });
        Window_Click(w->BitBtn_Select_Items);
        QCOMPARE(db->dialogs->messages(), QStringList{message});
        QVERIFY(w->MemDataset_DUI_HUAN_SHANG_PIN->IsEmpty());
        QCOMPARE(w->Edit_Point->text(), QStringLiteral("0.00"));
        Window_Click(w->BitBtn_Point_Change);
        QCOMPARE(memberMoney(id, "JI_FEN"), M("10"));
        QCOMPARE(db->value(QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=31")).toInt(), 10);
        QCOMPARE(db->value(QStringLiteral("select count(*) from JI_FEN_DUI_HUAN_BIAO")).toInt(), 0);
        // A goods line that would give points or stock back is refused at the
        // redemption too.
        db->dialogs->clear();
        w->Add_Redemption_Item(QStringLiteral("31"), QStringLiteral("水杯"), M("1"), M("-100"));
        Window_Click(w->BitBtn_Point_Change);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("扣减积分必须是大于0的整数。")});
        QCOMPARE(memberMoney(id, "JI_FEN"), M("10"));
        QCOMPARE(db->value(QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=31")).toInt(), 10);
        QCOMPARE(db->value(QStringLiteral("select count(*) from JI_FEN_DUI_HUAN_BIAO")).toInt(), 0);
    }

    void redemptionWithoutGoodsAndItsHistory()
    {
        const int id = addMember(QStringLiteral("R2"), QStringLiteral("0"), QStringLiteral("80"));
        openWindow();
        QVERIFY(w->ZQuery_HUI_YUAN_BIAO->Locate(QStringLiteral("ID"), id));
        w->SpeedButton_Point_ChargeClick();
        QVERIFY(!w->Edit_Point->isReadOnly());
        w->Edit_Point->setText(QStringLiteral("0"));
        QVERIFY(!w->BitBtn_Point_ChangeClick());
        w->Edit_Point->setText(QStringLiteral("30"));
        QVERIFY(w->BitBtn_Point_ChangeClick());
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(memberMoney(id, "JI_FEN"), M("50"));
        QCOMPARE(db->value(QStringLiteral("select DUI_HUAN_NEI_RONG from JI_FEN_DUI_HUAN_BIAO")).toString(), QString());
        w->SpeedButton_Point_ChargeClick();
        w->PageControl2->setCurrentWidget(w->TabSheet2);
        QCOMPARE(w->ZQuery_Dui_Huan_Li_Shi->RecordCount(), 1);
        QCOMPARE(w->Edit_Point1->text(), QStringLiteral("30.00"));
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("请输入要兑换的积分。")});
    }


    // --- batch operations ------------------------------------------------------------------------

    void mobileNumbersFile_data()
    {
        QTest::addColumn<QStringList>("phones");
        QTest::addColumn<QString>("text");
        QTest::newRow("trimmed, landlines skipped, repeats kept")
            << QStringList{" 13800 ", "0571-888", "", "13800", "+86139"} << "13800;13800\r\n";
        QTest::newRow("none") << QStringList{"0571", ""} << "";
    }
    void mobileNumbersFile()
    {
        QFETCH(QStringList, phones);
        QFETCH(QString, text);
        QCOMPARE(Mobile_Numbers_File_Text(phones), text);
        QCOMPARE(Mobile_Numbers_File_Name(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
                 QStringLiteral("会员手机号_20260304_050607.txt"));
    }

    void exportMobileNumbersToTheDesktop()
    {
        QTemporaryDir desktop;
        qputenv("XDG_DESKTOP_DIR", desktop.path().toUtf8());
        auto restoreEnv = qScopeGuard([] { qunsetenv("XDG_DESKTOP_DIR"); });
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
        const int a = addMember(QStringLiteral("M1"));
        const int b = addMember(QStringLiteral("M2"));
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET DIAN_HUA=' 13900 ' WHERE ID=?"), {a});
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET DIAN_HUA='0571' WHERE ID=?"), {b});
        openWindow();
        const QString path = w->MenuItem_Export_MobileClick();
        QVERIFY(path.startsWith(desktop.path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("13900\r\n"));
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("会员手机号已导出，保存在：") + path});
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    }

    void zeroingTouchesOnlyTheListedMembers()
    {
        const int gold = addMember(QStringLiteral("G1"), QStringLiteral("30"));
        const int other = addMember(QStringLiteral("O1"), QStringLiteral("40"));
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET LEI_XING='金卡' WHERE ID=?"), {gold});
        openWindow();
        // The admin password, typed masked: a wrong one changes nothing.
        if (db->value(QStringLiteral("select count(*) from YUAN_GONG_BIAO where DAI_MA='admin'")).toInt() == 0)
            db->addEmployee(900, QStringLiteral("admin"));
        db->exec(QStringLiteral("UPDATE YUAN_GONG_BIAO SET MI_MA='secret' WHERE DAI_MA='admin'"));
        db->dialogs->answerInput(QStringLiteral("wrong"));
        QVERIFY(!w->Zero_Listed_Members(QStringLiteral("JIN_E"), QStringLiteral("q")));
        QCOMPARE(db->dialogs->inputMasks(), QList<bool>{true});
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("admin密码错误。")});
        QCOMPARE(memberMoney(gold, "JIN_E"), M("30"));
        // The right one leads to the three questions (here the first is No).
        db->dialogs->clear();
        db->dialogs->answerInput(QStringLiteral("SECRET"));
        db->dialogs->answer(DialogAnswer::No);
        QVERIFY(!w->Zero_Listed_Members(QStringLiteral("JIN_E"), QStringLiteral("q")));
        QCOMPARE(db->dialogs->questions(), QStringList{QStringLiteral("q")});
        QCOMPARE(memberMoney(gold, "JIN_E"), M("30"));
        db->dialogs->clear();

        Member_Batch_Services services;
        services.checkAdminPassword = [] { return true; };
        Set_Member_Batch_Services(services);
        auto restore = qScopeGuard([] { Set_Member_Batch_Services({}); });
        w->Open_List_Now(QStringLiteral("select * from HUI_YUAN_BIAO where LEI_XING='金卡'"), QStringLiteral("ID"));
        QAction* entry = w->findChild<QAction*>(QStringLiteral("MenuItem_modify_zhanghuyue"));
        QVERIFY(entry);
        // A No to the second question changes nothing.
        db->dialogs->answer(DialogAnswer::Yes);
        entry->trigger();
        QCOMPARE(memberMoney(gold, "JIN_E"), M("30"));
        for (int i = 0; i < 3; ++i) db->dialogs->answer(DialogAnswer::Yes);
        entry->trigger();
        QCOMPARE(memberMoney(gold, "JIN_E"), M("0"));
        QCOMPARE(memberMoney(other, "JIN_E"), M("40"));
        QCOMPARE(db->value(QStringLiteral("select count(*) from ZHI_FU_BIAO")).toInt(), 0);
        QCOMPARE(db->dialogs->questions().size(), 5);
        QCOMPARE(db->dialogs->questions().first(),
                 QStringLiteral("要将当前列表中的会员可用金额全部设置为0(不可恢复，需三次确认) ？"));
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("批量操作完成。")});
    }

    // --- card change ------------------------------------------------------------------------

    void cardChangeCarriesEveryCopy()
    {
        const int id = addMember(QStringLiteral("A100"), QStringLiteral("12"));
        addMember(QStringLiteral("B1"));
        db->addSaleLine(1, QStringLiteral("s"), QStringLiteral("c"), QDateTime::currentDateTime());
        db->exec(QStringLiteral("UPDATE XIAO_SHOU_BIAO SET HUI_YUAN_KA_HAO='A100'"));
        db->addPayment(1, QStringLiteral("c"));
        db->exec(QStringLiteral("UPDATE ZHI_FU_BIAO SET HUI_YUAN_KA_HAO='a100'"));
        db->exec(QStringLiteral("INSERT INTO JI_FEN_DUI_HUAN_BIAO (ID, KA_HAO, DUI_HUAN_JI_FEN) VALUES (1, 'A100', 5)"));
        openWindow();
        QVERIFY(w->ZQuery_HUI_YUAN_BIAO->Locate(QStringLiteral("ID"), id));
        w->SpeedButton_Change_Card_IDClick();
        QCOMPARE(w->Edit_YUAN_KA_HAO->text(), QStringLiteral("A100"));
        QVERIFY(w->LabelInformation2->text().contains(QStringLiteral("卡内余额：12.00")));

        // Refusals first: nothing is written.
        w->Edit_XIN_KA_HAO->setText(QStringLiteral("a100"));
        QVERIFY(!w->BitBtn_Change_CardClick());
        w->Edit_XIN_KA_HAO->setText(QStringLiteral("b1"));
        QVERIFY(!w->BitBtn_Change_CardClick());
        w->Edit_YUAN_KA_HAO->setText(QStringLiteral("none"));
        w->Edit_XIN_KA_HAO->setText(QStringLiteral("C300"));
        QVERIFY(!w->BitBtn_Change_CardClick());
        QCOMPARE(db->dialogs->messages(),
                 (QStringList{QStringLiteral("新卡号已存在，请重新输入。"), QStringLiteral("新卡号已存在，请重新输入。"),
                              QStringLiteral("原卡号不存在，请重新输入。")}));
        QCOMPARE(memberValue(id, "KA_HAO"), QStringLiteral("A100"));

        w->Edit_YUAN_KA_HAO->setText(QStringLiteral("a100"));
        w->Edit_XIN_KA_HAO->setText(QStringLiteral(" C300 "));
        QVERIFY(w->BitBtn_Change_CardClick());
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(memberValue(id, "KA_HAO"), QStringLiteral("C300"));
        QCOMPARE(db->value(QStringLiteral("select HUI_YUAN_KA_HAO from XIAO_SHOU_BIAO")).toString(), QStringLiteral("C300"));
        QCOMPARE(db->value(QStringLiteral("select HUI_YUAN_KA_HAO from ZHI_FU_BIAO")).toString(), QStringLiteral("C300"));
        QCOMPARE(db->value(QStringLiteral("select KA_HAO from JI_FEN_DUI_HUAN_BIAO")).toString(), QStringLiteral("C300"));
        QCOMPARE(w->ZQuery_HUI_YUAN_BIAO->FieldByName(QStringLiteral("KA_HAO"))->AsString(), QStringLiteral("C300"));
        QCOMPARE(w->PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheet_HUI_YUAN_LIE_BIAO"));
    }

    // --- the list ------------------------------------------------------------------------------

    void printsTheListedMembers()
    {
        addMember(QStringLiteral("P1"));
        addMember(QStringLiteral("P2"));
        openWindow();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("members.pdf"));
        QString title, header;
        int rows = -1;
        Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
            title = report.text(QStringLiteral("MemoTitle1"));
            header = report.text(QStringLiteral("Memo_JI_BIE"));
            QVERIFY(report.exportPdf(pdf));
            rows = w->List_Report_Data.rowCount();
        });
        auto restore = qScopeGuard([] { Set_Report_Output_Hook({}); });
        w->Open_List_Now(QStringLiteral("select * from HUI_YUAN_BIAO where KA_HAO='P2'"), QStringLiteral("ID"));
        Window_Click(w->SpeedButton_Print);
        QCOMPARE(title, QStringLiteral("会员资料表"));
        QCOMPARE(header, QStringLiteral("级别"));
        QCOMPARE(rows, 1);
        QVERIFY(QFile(pdf).size() > 0);
        QVERIFY(QFile::remove(Program_Path(QStringLiteral("reports/customer.lrf"))));
        Window_Click(w->SpeedButton_Print);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("找不到报表文件customer.lrf。")});
    }

    // Card labels of the current member: as many rows as asked (a text that
    // is no number counts as 1), each with the name and the card.
    void printsMemberCardLabels()
    {
        addMember(QStringLiteral("L1"));
        openWindow();
        QList<QStringList> rows;
        Set_Report_Output_Hook([&](ReportEngine& report, ReportAction) {
            report.prepare();
            rows.clear();
            const ReportDataSource* source = report.dataSource(QStringLiteral("frDBDataSet_Customer_Label"));
            QVERIFY(source);
            for (int i = 0; i < source->rowCount(); ++i)
                rows << QStringList{source->value(i, source->columnOf(QStringLiteral("XING_MING"))).toString(),
                                    source->value(i, source->columnOf(QStringLiteral("KA_HAO"))).toString()};
        });
        auto restore = qScopeGuard([] { Set_Report_Output_Hook({}); });
        QVERIFY(w->SpeedButton_Print_Label->isHidden());
        db->dialogs->answerInput(QStringLiteral("3"));
        w->SpeedButton_Print_LabelClick();   // the button is hidden: its command
        QCOMPARE(rows, QList<QStringList>(3, QStringList{QStringLiteral("会员L1"), QStringLiteral("L1")}));
        db->dialogs->answerInput(QStringLiteral("abc"));
        w->SpeedButton_Print_LabelClick();   // the button is hidden: its command
        QCOMPARE(rows.size(), 1);
        w->Open_List_Now(QStringLiteral("select * from HUI_YUAN_BIAO where KA_HAO='none'"), QStringLiteral("ID"));
        w->SpeedButton_Print_LabelClick();   // the button is hidden: its command
        QCOMPARE(db->dialogs->messages().last(), QStringLiteral("请添加要打印的会员。"));
    }

    void listShowsTheCaptionedColumnsAndLocates()
    {
        addMember(QStringLiteral("A1"));
        addMember(QStringLiteral("A2"));
        openWindow();
        QStringList titles;
        for (int c = 0; c < w->DBGrid_HUI_YUAN_BIAO->ColumnCount(); ++c)
            if (w->DBGrid_HUI_YUAN_BIAO->ColumnVisible(c)) titles << w->DBGrid_HUI_YUAN_BIAO->ColumnTitle(c);
        QCOMPARE(titles.size(), 22);
        QCOMPARE(titles.first(), QStringLiteral("序号"));
        QVERIFY(titles.contains(QStringLiteral("开卡日期")));
        QVERIFY(!titles.contains(QStringLiteral("JIAN_MA")));
        db->dialogs->answerInput(QStringLiteral("a2"));
        w->MenuItem_LocateClick();
        QCOMPARE(w->ZQuery_HUI_YUAN_BIAO->FieldByName(QStringLiteral("KA_HAO"))->AsString(), QStringLiteral("A2"));
        db->dialogs->answerInput(QStringLiteral("zz"));
        w->MenuItem_LocateClick();
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("找不到此卡号。")});
    }
};

QTEST_MAIN(TestMembers)
#include "test_members.moc"
