// The member windows at the till: the real member picker opened by the sales
// window's member find hands the chosen card to the open sale, and the photo
// window shows the sale member's picture.
#include "sales/sales_window_fixture.h"

#include "checkout/unit_payment.h"
#include "members/unit_member_photo.h"
#include "members/unit_members.h"
#include "members/unit_select_member.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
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
            TZQuery* q = p->ZQuery_HUI_YUAN_BIAO;
            for (q->First(); !q->Eof(); q->Next()) listed << q->FieldByName("KA_HAO")->AsString();
            QVERIFY(q->Locate("KA_HAO", QStringLiteral("3003")));
            p->BitBtn_OK->click();
        });
        // The text is one member's card and another's name: the picker opens on both.
        f.form->Edit_Card_Id->setText("2002");
        f.form->BitBtn_Find_Member->click();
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
            if (form_select_member) form_select_member->BitBtn_Close->click();
        });
        f.form->Edit_Card_Id->setText("2002");
        f.form->BitBtn_Find_Member->click();
        QVERIFY(!form_select_member);
        QCOMPARE(f.text("HUI_YUAN_KA_HAO"), QString());
    }

    // A top-up for the member of the open sale goes back to the sale: the
    // member window closes once the payment is settled.
    void topUpForTheSaleMemberReturnsToTheSale()
    {
        addMember("4004", "赵六", "13800000004");
        f.open();
        f.form->Edit_Card_Id->setText("4004");
        f.form->BitBtn_Find_Member->click();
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
            p->Button_Close->click();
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
