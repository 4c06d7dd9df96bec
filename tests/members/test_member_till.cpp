// The member windows at the till: the real member picker opened by the sales
// window's member find, its choose button and the space key hands the chosen
// card to the open sale, the member editor opens for a new or the shown
// member, and the photo window shows the sale member's picture.
#include "sales/sales_window_fixture.h"

#include "checkout/unit_payment.h"
#include "members/unit_add_member.h"
#include "members/unit_member_photo.h"
#include "members/unit_members.h"
#include "members/unit_select_member.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

class TestMemberTill : public QObject {
    Q_OBJECT
private:
    Sales_Window_Fixture f;

    void addMember(const QString& card, const QString& name, const QString& phone)
    {
        Sql_Exec(Shared_Connection(),
                 "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, XING_BIE, LEI_XING, DIAN_HUA, MI_MA, ZHE_KOU_LV, JI_FEN, "
                 "JIN_E, CI_SHU, XIAO_FEI_CI_SHU, XIAO_FEI_SHU_LIANG, XIAO_FEI_JIN_E, ZHUANG_TAI, MIAN_SHUI) "
                 "values (?,?,?,'男','金卡',?,'',0,88,50,2,3,7,120.5,1,0)",
                 {Next_Generator_Id("HUI_YUAN_BIAO"), card, name, phone});
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(f.start(&error), qPrintable(error));
    }
    void init()
    {
        f.reset();
        Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set HUI_YUAN_JIA_GE_LEI_XING=0");
    }
    void cleanupTestCase() { f.finish(); }

    void pickerOkFindsTheMember()
    {
        addMember("2002", "张三", "13800000001");
        addMember("3003", "2002", "13800000002");
        f.addItem({"A", "甲", "100"});
        f.open();
        f.scan("A");
        QStringList listed;
        QString key;
        QTimer::singleShot(0, [&] {
            Tform_select_member* p = form_select_member;
            if (!p) return;
            key = p->Member_Picker_Caller_Key;
            QVERIFY(Wait_For_Searches(p));
            TZQuery* q = p->ZQuery_HUI_YUAN_BIAO;
            for (q->First(); !q->Eof(); q->Next()) listed << q->FieldByName("KA_HAO")->AsString();
            QVERIFY(q->Locate("KA_HAO", QStringLiteral("3003")));
            Window_Click(p->BitBtn_OK);
        });
        // The text is one member's card and another's name: the picker opens on both.
        f.form->Edit_Card_Id->setText("2002");
        Window_Click(f.form->BitBtn_Find_Member);
        QCOMPARE(key, QStringLiteral("sale"));
        QCOMPARE(listed, (QStringList{"2002", "3003"}));
        QVERIFY(!form_select_member);
        QVERIFY(f.dialogs->messages().isEmpty());
        // The chosen member is the sale's, on every line.
        QCOMPARE(f.form->Edit_Card_Id->text(), QStringLiteral("3003"));
        QCOMPARE(f.text("HUI_YUAN_KA_HAO"), QStringLiteral("3003"));
        QVERIFY(f.form->Label_Member_Information->text().contains(QStringLiteral("2002")));
    }

    void closingThePickerLeavesTheSale()
    {
        addMember("2002", "张三", "13800000001");
        addMember("3003", "2002", "13800000002");
        f.addItem({"A", "甲", "100"});
        f.open();
        f.scan("A");
        QTimer::singleShot(0, [&] {
            if (form_select_member) Window_Click(form_select_member->BitBtn_Close);
        });
        f.form->Edit_Card_Id->setText("2002");
        Window_Click(f.form->BitBtn_Find_Member);
        QVERIFY(!form_select_member);
        QCOMPARE(f.text("HUI_YUAN_KA_HAO"), QString());
    }

    // The "选择" button and a space in the empty card box run the picker on
    // every active member; the chosen member's rate reaches the open sale.
    void chooseButtonAndSpaceRunThePicker_data()
    {
        QTest::addColumn<bool>("bySpace");
        QTest::newRow("选择") << false;
        QTest::newRow("space") << true;
    }
    void chooseButtonAndSpaceRunThePicker()
    {
        QFETCH(bool, bySpace);
        addMember("2002", "张三", "13800000001");
        addMember("3003", "李四", "13800000002");
        addMember("4004", "赵六", "13800000004");
        Sql_Exec(Shared_Connection(), "update HUI_YUAN_BIAO set ZHE_KOU_LV=10 where KA_HAO='3003'");
        Sql_Exec(Shared_Connection(), "update HUI_YUAN_BIAO set ZHUANG_TAI=0 where KA_HAO='4004'");
        f.addItem({"A", "甲", "100"});
        f.open();
        f.scan("A");
        f.dialogs->answer(DialogAnswer::Ok);
        QStringList listed;
        QString key;
        bool selectAllEnabled = true;
        QTimer::singleShot(0, [&] {
            Tform_select_member* p = form_select_member;
            if (!p) return;
            key = p->Member_Picker_Caller_Key;
            selectAllEnabled = p->BitBtn_Select_All->isEnabled();
            QVERIFY(Wait_For_Searches(p));
            TZQuery* q = p->ZQuery_HUI_YUAN_BIAO;
            for (q->First(); !q->Eof(); q->Next()) listed << q->FieldByName("KA_HAO")->AsString();
            QVERIFY(q->Locate("KA_HAO", QStringLiteral("3003")));
            Window_Click(p->BitBtn_OK);
        });
        if (bySpace) {
            f.form->Edit_Card_Id->setFocus(Qt::OtherFocusReason);
            Window_Key_Into(f.form->Edit_Card_Id, Qt::Key_Space);
        } else {
            Window_Click(f.form->BitBtn_Select_Member);
        }
        QCOMPARE(key, QStringLiteral("sale"));
        listed.sort();
        QCOMPARE(listed, (QStringList{"2002", "3003"}));
        QCOMPARE(selectAllEnabled, bySpace);   // the button's picker picks one member
        QVERIFY(!form_select_member);
        QCOMPARE(f.dialogs->questions(), QStringList{"对当前会员应用 10 折扣？"});
        QVERIFY(f.dialogs->messages().isEmpty());
        QCOMPARE(f.form->Edit_Card_Id->text(), QStringLiteral("3003"));
        QCOMPARE(f.text("HUI_YUAN_KA_HAO"), QStringLiteral("3003"));
        QCOMPARE(f.form->Edit_Discount_Rate->text(), QStringLiteral("10.00"));
        QCOMPARE(f.money("SHOU_JIA"), Money_Of("90"));
    }

    // F5 opens the real editor for a new member; "编辑" opens it on the
    // member shown, and on nothing once the card box holds another text.
    void editorFromTheTill()
    {
        addMember("2002", "张三", "13800000001");
        f.open();
        struct Seen {
            bool opened = false;
            QString caption, card, name;
            bool addMode = false;
        };
        auto watch = [](Seen* seen) {
            QTimer::singleShot(0, [seen] {
                Tform_add_member* d = form_add_member;
                if (!d) return;
                seen->opened = true;
                seen->caption = d->windowTitle();
                seen->card = d->Edit_KA_HAO->text();
                seen->name = d->Edit_XING_MING->text();
                seen->addMode = d->RadioButton_Tian_Jia->isChecked();
                Window_Click(d->BitBtn_Close);
            });
        };
        Seen added;
        QApplication::setActiveWindow(f.form);
        f.form->Focus_Barcode();
        watch(&added);
        Window_Key_Into(f.form->Edit_Barcode, Qt::Key_F5);
        QCoreApplication::processEvents();
        QVERIFY(added.opened);
        QCOMPARE(added.caption, QStringLiteral("新增会员"));
        QVERIFY(added.addMode);
        QCOMPARE(added.card, QString());
        QVERIFY(!form_add_member);

        f.form->Edit_Card_Id->setText("2002");
        Window_Click(f.form->BitBtn_Find_Member);
        Seen edited;
        watch(&edited);
        Window_Click(f.form->BitBtn_Edit_Member);
        QCoreApplication::processEvents();
        QVERIFY(edited.opened);
        QCOMPARE(edited.caption, QStringLiteral("编辑会员"));
        QVERIFY(!edited.addMode);
        QCOMPARE(edited.card, QStringLiteral("2002"));
        QCOMPARE(edited.name, QStringLiteral("张三"));

        f.form->Edit_Card_Id->setText("9999");
        Seen other;
        watch(&other);
        Window_Click(f.form->BitBtn_Edit_Member);
        QCoreApplication::processEvents();
        QVERIFY(!other.opened);
        QVERIFY(f.dialogs->messages().isEmpty());
    }

    // A top-up for the member of the open sale goes back to the sale: the
    // member window closes once the payment is settled.
    void topUpForTheSaleMemberReturnsToTheSale()
    {
        addMember("4004", "赵六", "13800000004");
        f.open();
        f.form->Edit_Card_Id->setText("4004");
        Window_Click(f.form->BitBtn_Find_Member);
        QCOMPARE(f.form->Edit_Card_Id->text(), QStringLiteral("4004"));
        auto* members = new Tform_members;
        form_members = members;
        members->show();
        members->SpeedButton_Member_ChargeClick();
        members->Edit_Chong_Zhi_Ka_Hao->setText("4004");
        members->Edit_Jiao_Fei_Jin_E->setText("100");
        bool settled = false;
        QTimer::singleShot(0, [&] {
            if (!form_payment) return;
            form_payment->Edit_XIAN_JIN_JIN_E->setText("100.00");
            form_payment->BitBtn_OKClick();
            settled = true;
        });
        QVERIFY(members->BitBtn_ChargeClick());
        QVERIFY(settled);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(!form_members);
        QCOMPARE(Currency::fromVariant(Sql_Value(Shared_Connection(), "select JIN_E from HUI_YUAN_BIAO where KA_HAO='4004'")),
                 Currency::fromInt(150));
        QVERIFY(f.dialogs->messages().isEmpty());
    }

    void photoShowsTheMembersPicture()
    {
        addMember("5005", "王五", "13800000005");
        f.open();
        // No photo: the message, and no window.
        f.loadMember("5005");
        f.form->MenuItem_Member_PhotoClick();
        QCOMPARE(f.dialogs->messages(), QStringList{"会员照片为空，不能查看。"});
        QVERIFY(!form_member_photo);
        f.dialogs->clear();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const QByteArray format = QImageWriter::supportedImageFormats().contains("jpeg") ? "JPEG" : "PNG";
        QVERIFY(picture.save(&buffer, format.constData()));
        Sql_Exec(Shared_Connection(), "update HUI_YUAN_BIAO set TU_PIAN=? where KA_HAO='5005'", {bytes});
        f.open();
        f.loadMember("5005");
        QSize shown;
        QString caption;
        QTimer::singleShot(0, [&] {
            Tform_member_photo* p = form_member_photo;
            if (!p) return;
            caption = p->windowTitle();
            shown = p->Image1->pixmap().size();
            Window_Click(p->Button_Close);
        });
        f.form->MenuItem_Member_PhotoClick();
        QCOMPARE(caption, QStringLiteral("会员照片"));
        QCOMPARE(shown, QSize(40, 30));
        QVERIFY(f.dialogs->messages().isEmpty());
        QVERIFY(!form_member_photo);
    }
};

QTEST_MAIN(TestMemberTill)
#include "test_member_till.moc"
