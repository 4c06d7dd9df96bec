// The supplier window offscreen: unique names, the rename carried into items,
// purchase and sale lines, and the name column locked in grid edit mode.
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "purchasing/unit_suppliers.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <memory>

class TestSuppliers : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFolderFixture> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    Tform_suppliers* form = nullptr;
    Connection& c() { return Shared_Connection(); }

private slots:
    void initTestCase()
    {
        folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY2(folder->ok(), qPrintable(folder->error()));
        QVERIFY(folder->openShared());
        Upgrade_Schema(c());
    }
    void init()
    {
        for (const char* t : {"SHANG_PIN_BIAO", "JIN_HUO_BIAO", "XIAO_SHOU_BIAO", "GONG_YING_SHANG_BIAO"})
            Sql_Exec(c(), QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        Sql_Exec(c(), "insert into GONG_YING_SHANG_BIAO (ID, MING_CHENG, DI_ZHI, BEI_ZHU) values (100, 'ABC', '老地址', '留着')");
        Load_Global_Settings();
        dialogs.reset();
        dialogs = std::make_unique<ScriptedDialogs>();
        form = new Tform_suppliers;
        form_suppliers = form;
        form->show();
        QVERIFY(Wait_For_Lists(form));
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
    }
    void cleanupTestCase()
    {
        dialogs.reset();
        Shared_Connection().close();
    }

    void addRefusesDuplicateAndBlankNames()
    {
        Window_Click(form->SpeedButton_Add);
        Window_Click(form->BitBtn_Save);
        QCOMPARE(dialogs->messages().last(), QString("供应商名称不能为空。"));
        form->Edit_MING_CHENG->setText(" abc ");
        Window_Click(form->BitBtn_Save);
        QCOMPARE(dialogs->messages().last(), QString("供应商已存在，请重新输入。"));
        QVERIFY(form->Edit_MING_CHENG->text().isEmpty());
        form->Edit_MING_CHENG->setText("新供应商");
        form->Edit_DIAN_HUA->setText("123");
        Window_Click(form->BitBtn_Copy_One);
        QCOMPARE(Sql_Value(c(), "select count(*) from GONG_YING_SHANG_BIAO").toInt(), 2);
        QVERIFY(form->Edit_MING_CHENG->text().isEmpty());
        QCOMPARE(form->Edit_DIAN_HUA->text(), QString("123"));
        QVERIFY(form->windowTitle().endsWith(" - 2"));
    }

    // A supplier saved with only its name has empty text, not NULL, in every
    // other column the editor writes (the hidden ones included).
    void blankBoxesStoreEmptyText()
    {
        Window_Click(form->SpeedButton_Add);
        Window_Type_Into(form->Edit_MING_CHENG, "Blank Co");
        Window_Click(form->BitBtn_Save);
        QCOMPARE(dialogs->messages(), QStringList());
        for (const char* column : {"XING_MING", "XING_BIE", "DIAN_HUA", "CHUAN_ZHEN", "YOU_XIANG", "ZHANG_HU", "DI_ZHI",
                                   "CHENG_SHI", "SHENG_FEN", "GUO_JIA", "YOU_BIAN", "IM_HAO", "WANG_ZHI", "BEI_ZHU"})
            QCOMPARE(Sql_Value(c(), QStringLiteral("select coalesce(%1, 'NULL') from GONG_YING_SHANG_BIAO where MING_CHENG='Blank Co'")
                                        .arg(QString::fromLatin1(column)))
                         .toString(),
                     QString());
    }

    void editRenamesEveryCopy()
    {
        Sql_Exec(c(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, GONG_YING_SHANG) values (1, '1', 'Abc')");
        Sql_Exec(c(), "insert into JIN_HUO_BIAO (ID, TIAO_MA, GONG_YING_SHANG) values (1, '1', 'abc')");
        Sql_Exec(c(), "insert into XIAO_SHOU_BIAO (ID, TIAO_MA, GONG_YING_SHANG) values (1, '1', 'ABC')");
        Sql_Exec(c(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, GONG_YING_SHANG) values (2, '2', 'ABCD')");
        form->Reopen_List_Queries();
        Window_Click(form->SpeedButton_Edit);
        QCOMPARE(form->Edit_MING_CHENG->text(), QString("ABC"));
        form->Edit_MING_CHENG->setText("abc");
        Window_Click(form->BitBtn_Save);
        for (const char* t : {"SHANG_PIN_BIAO", "JIN_HUO_BIAO", "XIAO_SHOU_BIAO"})
            QCOMPARE(Sql_Value(c(), QStringLiteral("select GONG_YING_SHANG from %1 where ID=1").arg(QString::fromLatin1(t))).toString(),
                     QString("abc"));
        QCOMPARE(Sql_Value(c(), "select GONG_YING_SHANG from SHANG_PIN_BIAO where ID=2").toString(), QString("ABCD"));
        // Columns the editor does not show keep their values.
        QCOMPARE(Sql_Value(c(), "select BEI_ZHU from GONG_YING_SHANG_BIAO where ID=100").toString(), QString("留着"));
        QCOMPARE(Sql_Value(c(), "select MING_CHENG from GONG_YING_SHANG_BIAO where ID=100").toString(), QString("abc"));
    }

    void gridEditModeLocksTheName()
    {
        QAction* editMode = form->PopupMenu_DBGrid->findChild<QAction*>("MenuItem_Edit_Mode");
        QVERIFY(editMode);
        editMode->trigger();
        QVERIFY(editMode->isChecked());
        QVERIFY(!form->List_Grid->ReadOnly());
        const int col = form->List_Query->FindField("MING_CHENG")->Index();
        QVERIFY(form->List_Grid->itemDelegateForColumn(col));
        QVERIFY(!form->List_Grid->itemDelegateForColumn(col)->createEditor(form->List_Grid, {},
                                                                           form->List_Grid->model()->index(0, col)));
    }
};

QTEST_MAIN(TestSuppliers)
#include "test_suppliers.moc"
