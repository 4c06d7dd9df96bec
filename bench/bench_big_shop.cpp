// What staff wait for on a busy shop (made by make_bench_shop): each window
// opened the way a user opens it from the logged-in main window, timed until
// its rows are painted (and, where the totals follow the rows, until every
// box is filled), beside the plainest statements that do the same work (the
// rows, counts and totals the user sees), read as the engine gives them, in
// alternating rounds. Prints the database's size and the machine's load.
// Not a test; run by hand (offscreen is fine), on a copy of a made shop
// when the rename and fill measures are wanted (they write):
//   QT_QPA_PLATFORM=offscreen bench_big_shop <shop folder> [rounds] [measure ...]
// Measures: sales, employee_records, memory, item_search, picker_search,
// end_of_day, receipt_choice, day_search, statistics, fill, rename, order_save.
// None named: all but fill and rename.
#include "bench_shop.h"

#include "catalogue/unit_items.h"
#include "core/dataset.h"
#include "core/ini_file.h"
#include "core/lookup_sql.h"
#include "core/pinyin.h"
#include "core/session.h"
#include "inventory/stock_store.h"
#include "purchasing/order_store.h"
#include "purchasing/unit_orders.h"
#include "core/sql_prepared.h"
#include "picker/item_list_sql.h"
#include "picker/unit_select_item.h"
#include "reports/end_of_day_rules.h"
#include "reports/unit_end_of_day.h"
#include "reports/unit_reports.h"
#include "sales/unit_sales.h"
#include "shell/unit_employee_records.h"
#include "shell/unit_login.h"
#include "shell/unit_main.h"
#include "widgets/app_setup.h"
#include "widgets/dbgrid.h"
#include "widgets/progress_window.h"
#include "widgets/settings_cache.h"
#include "widgets/unit_search.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

namespace {

QTextStream out(stdout);

// Lets every window paint what is pending (the rows just opened).
void paint()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Waits (painting) until done() holds.
void waitFor(const std::function<bool()>& done, int ms = 600000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

int readRows(Connection& c, const QString& sql, const QVariantList& params = {}, int first = -1)
{
    return Bench_Read(c, sql, params, first);
}

double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return Bench_Ms(t);
}

Tform_main* login()
{
    QTimer::singleShot(0, [] {
        if (!form_login) return;
        form_login->ComboBox_Login_Name->setEditText(QStringLiteral("admin"));
        form_login->Edit_Login_Password->setText(QStringLiteral("907"));
        form_login->BitBtn_OK->click();
    });
    auto* main = new Tform_main;
    if (!main->FormCreate()) qFatal("the login failed");
    main->resize(1280, 900);
    main->show();
    paint();
    waitFor([main] { return main->First_Show_Done(); }, 30000);
    paint();
    return main;
}

// Rounds of a search whose rows are painted first and whose totals follow:
// the program side's times to the painted rows (returned) and to every box
// filled (into filled).
std::function<double()> searchThenTotals(const std::function<void()>& search, const std::function<bool()>& pending,
                                         QList<double>& filled)
{
    return [=, &filled] {
        QElapsedTimer t;
        t.start();
        search();
        paint();
        const double rows = Bench_Ms(t);
        waitFor([&] { return !pending(); });
        filled << Bench_Ms(t);
        return rows;
    };
}

// A row of the end of day's receipt list is a receipt number with its card,
// shop, cashier, salesman, date and time (the lines of a receipt scanned at
// different times are several rows), with its sums and its lines' average fee.
const QString Receipt_Row_Columns =
    QStringLiteral("LIU_SHUI_HAO, HUI_YUAN_KA_HAO, GONG_SI_MING_CHENG, SHOU_YIN_YUAN, XIAO_SHOU_YUAN, RI_QI, SHI_JIAN");
const QString Receipt_Sums = QStringLiteral(
    "count(*) L, sum(SHU_LIANG) Q, sum(SHI_SHOU_JIN_E) A, "
    "sum(coalesce(TAX_VALUE1,0)+coalesce(TAX_VALUE2,0)+coalesce(TAX_VALUE3,0)) T, avg(YUN_FEI) F, "
    "sum(CHENG_BEN_JIN_E) CB, sum(LI_RUN_JIN_E) LR, sum(TI_CHENG_JIN_E) TC");

// The plainest statement of the totals the end of day shows: the receipt
// list's row count and sums, and the lines' count and sums, in one grouping.
QString receiptRowsTotals(const QString& where)
{
    return QStringLiteral("select count(*), sum(L), sum(Q), sum(A), sum(T), sum(F), sum(CB), sum(LR), sum(TC) from "
                          "(select ") + Receipt_Sums + QStringLiteral(" from XIAO_SHOU_BIAO ") + where
         + QStringLiteral(" group by ") + Receipt_Row_Columns + QLatin1Char(')');
}

QString monthStart() { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).toString(Qt::ISODate); }

} // namespace

int main(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 2) {
        out << "usage: bench_big_shop <shop folder> [rounds] [measure ...]\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    QStringList wanted;
    for (int i = 3; i < argc; ++i) wanted << QString::fromLocal8Bit(argv[i]);
    auto want = [&](const char* m) {
        const QString name = QString::fromLatin1(m);
        if (wanted.isEmpty()) return name != QLatin1String("fill") && name != QLatin1String("rename");
        return wanted.contains(name);
    };

    Set_Program_Folder(folder);
    // The machine is the shop's till 1 (no question at the sales window).
    TIniFile tillFile(Program_Path(QStringLiteral("Privates/cashier_id.ini")));
    if (tillFile.ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString()).isEmpty())
        tillFile.WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), QStringLiteral("1"));
    Connection& c = Open_Bench_Shop(folder);
    out << Bench_Database_Size(c) << "\n" << "load before: " << Bench_Load() << "\n";
    out.flush();
    c.close();
    const long startKb = Bench_Resident_Kb();
    Tform_main* main = login();
    Connection& shared = Shared_Connection();
    // A second connection for the bare statements (the program's own is busy
    // with its windows' cursors).
    Connection bare(QStringLiteral("bench_bare"));
    if (!bare.open(shared.params())) qFatal("no bare connection");
    out << "after the login: " << Bench_Resident_Kb() / 1024 << " MB\n";
    out.flush();

    if (want("sales")) {
        QString till;
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                if (form_sales) {
                    form_sales->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    paint();
                }
                return timed([&] {
                    main->Open_Sales_Form();
                    paint();
                    till = form_sales ? form_sales->Edit_Cashier_ID->text() : QString();
                });
            },
            [&] {
                return timed([&] {
                    readRows(bare,
                             QStringLiteral("select first 1 LIU_SHUI_HAO from XIAO_SHOU_BIAO where SHOU_YIN_TAI=? "
                                            "order by LIU_SHUI_HAO desc"),
                             {till.isEmpty() ? QStringLiteral("1") : till});
                });
            });
        Bench_Report(out, QStringLiteral("sales window open (till %1, receipt %2)")
                              .arg(till, form_sales ? form_sales->Edit_Receipt_Id->text() : QString()),
                     p);
    }

    if (want("employee_records")) {
        long before = 0, after = 0;
        const QVariantList month{QDateTime(QDate::fromString(monthStart(), Qt::ISODate), QTime(0, 0)),
                                 QDateTime(QDate::currentDate(), QTime(23, 59, 59))};
        QList<double> totals;
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                if (form_employee_records) {
                    form_employee_records->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    paint();
                }
                before = Bench_Resident_Kb();
                QElapsedTimer t;
                t.start();
                main->Open_Employee_Records_Form(QString(), QString());
                paint();
                const double rows = Bench_Ms(t);
                waitFor([] { return form_employee_records && !form_employee_records->Totals_Pending(); });
                totals << Bench_Ms(t);
                after = Bench_Resident_Kb();
                return rows;
            },
            [&] {
                return timed([&] {
                    readRows(bare, QStringLiteral("select * from XIAO_SHOU_BIAO where SHI_JIAN>=? and SHI_JIAN<=?"), month,
                             Paged_First_Rows);
                });
            });
        Bench_Report(out, QStringLiteral("employee records open, rows painted"), p);
        Bench_Pair t = p;
        t.program = totals;
        t.bare.clear();
        for (int r = 0; r < rounds; ++r)
            t.bare << timed([&] {
                readRows(bare,
                         QStringLiteral("select count(*), sum(SHU_LIANG), sum(SHI_SHOU_JIN_E), sum(CHENG_BEN_JIN_E), "
                                        "sum(TI_CHENG_JIN_E), sum(LI_RUN_JIN_E) from XIAO_SHOU_BIAO where SHI_JIAN>=? and "
                                        "SHI_JIAN<=?"),
                         month);
            });
        Bench_Report(out, QStringLiteral("employee records open, totals filled (bare: the month's aggregate)"), t);
        out << "  resident " << before / 1024 << " MB before the last opening, " << after / 1024 << " MB after\n";
        out.flush();
    }

    if (want("item_search")) {
        main->Open_Items_List();
        paint();
        const QString text = QStringLiteral("4242号");
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                QTimer::singleShot(0, [&] {
                    if (!form_search) return;
                    form_search->Edit1->setText(text);
                    form_search->BitBtn_OK->click();
                });
                return timed([&] {
                    form_items->Search_Command();
                    paint();
                    (void)form_items->List_Row_Count();
                });
            },
            [&] {
                return timed([&] {
                    // The text columns the item window shows (the warehouse
                    // too: the shop has two).
                    readRows(bare,
                             QStringLiteral("select first 100 S.*, count(*) over () from SHANG_PIN_BIAO S where "
                                            "TIAO_MA containing ? or PIN_MING containing ? or HUO_HAO containing ? or "
                                            "DAN_WEI containing ? or GUI_GE containing ? or LEI_BIE containing ? or "
                                            "GONG_YING_SHANG containing ? or CANG_KU containing ? order by ID"),
                             QVariantList(8, text));
                });
            });
        Bench_Report(out, QStringLiteral("item list search \"4242号\", rows and count (%1 found)")
                              .arg(form_items->List_Row_Count()),
                     p);
        out << "  through the item search table: "
            << (form_items->List_Query->SQL().contains(QStringLiteral("SHANG_PIN_JIAN_SUO_BIAO")) ? "yes" : "no") << "\n";
    }

    if (want("picker_search")) {
        const QString text = QStringLiteral("4242号");
        auto* picker = new Tform_select_item;
        picker->Item_Picker_Caller_Key = QStringLiteral("memdataset_sales");
        picker->show();
        paint();
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                return timed([&] {
                    picker->Edit_Search_Text->setText(text);
                    picker->BitBtn_SearchClick();
                    paint();
                });
            },
            [&] {
                return timed([&] {
                    QString cols;
                    for (const char* f : Item_Search_Fields)
                        if (QByteArray(f) != "LING_SHOU_JIA" && QByteArray(f) != "HUI_YUAN_JIA"
                            && QByteArray(f) != "XIAO_SHOU_SHU_LIANG" && QByteArray(f) != "KU_CUN_SHU_LIANG")
                            cols += (cols.isEmpty() ? QString() : QStringLiteral(" or ")) + QLatin1String(f)
                                  + QStringLiteral(" containing ?");
                    readRows(bare,
                             QStringLiteral("select first 1000 S.*, count(*) over (), sum(KU_CUN_SHU_LIANG) over () "
                                            "from SHANG_PIN_BIAO S where ") + cols,
                             QVariantList(5, text));
                });
            });
        Bench_Report(out, QStringLiteral("item picker search \"4242号\", rows and count"), p);
        delete picker;
    }

    if (want("end_of_day") || want("receipt_choice") || want("day_search")) {
        main->Open_End_Of_Day_Form(QDateTime(QDate::currentDate(), QTime(0, 0)),
                                   QDateTime(QDate::currentDate(), QTime(0, 0)));
        paint();
        Tform_end_of_day* w = form_end_of_day;
        if (!w) qFatal("no end-of-day window");
        waitFor([w] { return !w->Totals_Pending(); });
        if (want("day_search")) {
            QList<double> filled;
            const Bench_Pair p = Bench_Alternate(
                rounds, searchThenTotals([w] { w->BitBtn_Search->click(); }, [w] { return w->Totals_Pending(); }, filled),
                [&] {
                    return timed([&] {
                        const QVariantList day{QDate::currentDate(), QDate::currentDate()};
                        readRows(bare,
                                 QStringLiteral("select LIU_SHUI_HAO, ") + Receipt_Sums
                                     + QStringLiteral(" from XIAO_SHOU_BIAO where RI_QI>=? and RI_QI<=? group by ")
                                     + Receipt_Row_Columns + QStringLiteral(" order by LIU_SHUI_HAO"),
                                 day, Paged_First_Rows);
                        readRows(bare, QStringLiteral("select * from XIAO_SHOU_BIAO where RI_QI>=? and RI_QI<=? order by ID"),
                                 day, Paged_First_Rows);
                        readRows(bare, receiptRowsTotals(QStringLiteral("where RI_QI>=? and RI_QI<=?")), day);
                        readRows(bare,
                                 QStringLiteral("select sum(XIAN_JIN_JIN_E), sum(XIN_YONG_KA_JIN_E), sum(CHU_ZHI_KA_JIN_E) "
                                                "from ZHI_FU_BIAO where RI_QI>=? and RI_QI<=?"),
                                 day);
                    });
                });
            Bench_Report(out, QStringLiteral("end of day, one day's search, rows painted (bare: rows and totals)"), p);
            Bench_Pair f = p;
            f.program = filled;
            Bench_Report(out, QStringLiteral("end of day, one day's search, every box filled"), f);
        }
        if (want("receipt_choice")) {
            // Choosing another receipt of the day list.
            TZQuery* group = w->ZQuery_XIAO_SHOU_BIAO_GROUP;
            int row = 0;
            QVariant number;
            const Bench_Pair p = Bench_Alternate(
                rounds * 3,
                [&] {
                    row = (row + 7) % std::max(1, group->RecordCount());
                    return timed([&] {
                        group->SetRecNo(row + 1);
                        number = group->FieldValue(QStringLiteral("LIU_SHUI_HAO"));
                        paint();
                    });
                },
                [&] {
                    return timed([&] {
                        readRows(bare, QStringLiteral("select * from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?"), {number});
                    });
                });
            Bench_Report(out, QStringLiteral("end of day, choosing a receipt of the day"), p);
        }
        if (want("end_of_day")) {
            const int all = w->ComboBox_Date->findText(QStringLiteral("所有"));
            w->ComboBox_Date->setCurrentIndex(all);
            w->ComboBox_DateSelect();
            QList<double> filled;
            const Bench_Pair p = Bench_Alternate(
                rounds, searchThenTotals([w] { w->BitBtn_Search->click(); }, [w] { return w->Totals_Pending(); }, filled),
                [&] {
                    return timed([&] {
                        readRows(bare, receiptRowsTotals(QString()));
                        readRows(bare,
                                 QStringLiteral("select sum(XIAN_JIN_JIN_E), sum(XIN_YONG_KA_JIN_E), sum(CHU_ZHI_KA_JIN_E) "
                                                "from ZHI_FU_BIAO"));
                    });
                });
            Bench_Pair rowsOnly = p;
            Bench_Report(out, QStringLiteral("end of day 所有, rows painted (bare: the receipt list's and the lines' totals)"), rowsOnly);
            Bench_Pair f = p;
            f.program = filled;
            Bench_Report(out, QStringLiteral("end of day 所有, every box filled (bare: the receipt list's and the lines' totals)"), f);
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paint();
    }

    if (want("statistics")) {
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                if (form_reports) {
                    form_reports->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    paint();
                }
                return timed([&] {
                    main->Open_Reports_Form(0);
                    paint();
                });
            },
            [&] {
                return timed([&] {
                    readRows(bare,
                             QStringLiteral("select TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, sum(SHU_LIANG) as Q, "
                                            "sum(SHI_SHOU_JIN_E), sum(CHENG_BEN_JIN_E), sum(LI_RUN_JIN_E) from XIAO_SHOU_BIAO "
                                            "where RI_QI>=? and RI_QI<=? group by TIAO_MA, PIN_MING, DAN_WEI, GUI_GE "
                                            "order by 5 desc"),
                             {QDate::fromString(monthStart(), Qt::ISODate), QDate::currentDate()}, Paged_First_Rows);
                });
            });
        Bench_Report(out, QStringLiteral("statistics opened on the item ranking (this month), rows painted"), p);
    }

    if (want("memory")) {
        main->Open_Sales_Form();
        paint();
        main->Open_Items_List();
        main->Open_Members_List();
        main->Open_Suppliers_List();
        main->Open_Orders_List();
        main->Open_Stock_Change_Form();
        main->Open_Employees_List();
        main->Open_Debts_Form();
        main->Open_Handovers_Form();
        main->Open_Employee_Records_Form(QString(), QString());
        main->Open_Item_Records_Form(QString(), QString(), QString());
        main->Open_Member_Records_Form(QString());
        main->Open_End_Of_Day_Form(QDateTime(QDate::currentDate(), QTime(0, 0)),
                                   QDateTime(QDate::currentDate(), QTime(0, 0)));
        for (int page = 0; page < 7; ++page) main->Open_Reports_Form(page);
        paint();
        waitFor([] { return (!form_end_of_day || !form_end_of_day->Totals_Pending()); }, 120000);
        out << "memory after every module window was opened once: " << Bench_Resident_Kb() / 1024 << " MB (at the start "
            << startKb / 1024 << " MB)\n";
        out.flush();
    }

    if (want("fill")) {
        // The item window's first opening with every search code missing,
        // beside one UPDATE writing the same codes from a table that holds
        // them. Each side starts from every code emptied and the old row
        // versions that emptying leaves collected (untimed): a shop whose
        // codes are missing (a database of an older version) has none.
        auto emptyCodes = [&] {
            Sql_Exec(bare, QStringLiteral("update SHANG_PIN_BIAO set JIAN_MA = null where JIAN_MA is not null"));
            Sql_Value(bare, QStringLiteral("select count(*) from SHANG_PIN_BIAO"));
        };
        auto missing = [&] {
            return Sql_Value(bare, QStringLiteral("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null")).toInt();
        };
        // The codes the bare side writes (made untimed).
        if (missing() > 0) Fill_Item_Search_Codes(bare);
        Sql_Exec(bare, QStringLiteral("recreate table BENCH_CODES (ID integer not null primary key, C varchar(100))"));
        Sql_Exec(bare, QStringLiteral("insert into BENCH_CODES select ID, JIAN_MA from SHANG_PIN_BIAO"));
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                emptyCodes();
                if (form_items) {
                    form_items->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    paint();
                }
                const double ms = timed([&] {
                    main->Open_Items_List();
                    paint();
                });
                out << "item window's first opening with the search codes filled: " << QString::number(ms / 1000, 'f', 1)
                    << " s; items left without a code: " << missing() << "\n";
                out.flush();
                return ms;
            },
            [&] {
                emptyCodes();
                const double ms = timed([&] {
                    Sql_Exec(bare, QStringLiteral("update SHANG_PIN_BIAO S set JIAN_MA = (select C from BENCH_CODES K where K.ID = S.ID) "
                                                  "where JIAN_MA is null"));
                });
                out << "bare: one UPDATE writing the same codes: " << QString::number(ms / 1000, 'f', 1)
                    << " s; items left without a code: " << missing() << "\n";
                out.flush();
                return ms;
            },
            false);
        Sql_Exec(bare, QStringLiteral("drop table BENCH_CODES"));
        Bench_Report(out, QStringLiteral("item window's first opening, every search code missing (goal 30 s)"), p);
    }

    if (want("rename")) {
        // Renames one warehouse back and forth, with the bar, beside the bare
        // UPDATE statements of the same copies.
        const QStringList copies{QStringLiteral("SHANG_PIN_BIAO.CANG_KU"),   QStringLiteral("XIAO_SHOU_BIAO.CANG_KU"),
                                 QStringLiteral("JIN_HUO_BIAO.CANG_KU"),     QStringLiteral("PAN_DIAN_BIAO.CANG_KU"),
                                 QStringLiteral("YI_DONG_BIAO.CANG_KU"),     QStringLiteral("DIAO_BO_BIAO.DIAO_CHU_CANG_KU"),
                                 QStringLiteral("DIAO_BO_BIAO.DIAO_RU_CANG_KU")};
        const int id = Sql_Value(shared, QStringLiteral("select ID from CANG_KU_BIAO where MING_CHENG=?"),
                                 {Bench_Shop_Warehouse(0)}).toInt();
        QString name = Bench_Shop_Warehouse(0);
        int flip = 0;
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                const QString to = name + QStringLiteral("X");
                const double ms = timed([&] {
                    Progress_Window progress(main, QStringLiteral("正在修改仓库名称，请稍候..."));
                    Rename_Warehouse(shared, id, name, to, QStringLiteral("admin"),
                                     [&progress](double done) { progress.Step(done); });
                });
                name = to;
                return ms;
            },
            [&] {
                // The same rows changed by the plain statements, in one
                // transaction, rolled back.
                return timed([&] {
                    bare.begin();
                    for (const QString& copy : copies) {
                        const QStringList tc = copy.split(QLatin1Char('.'));
                        Sql_Exec(bare, QStringLiteral("UPDATE %1 SET %2=? WHERE UPPER(%2)=UPPER(?)").arg(tc[0], tc[1]),
                                 {name + QStringLiteral("Y%1").arg(++flip), name});
                    }
                    bare.rollback();
                });
            },
            false);
        Bench_Report(out, QStringLiteral("warehouse rename (%1 sale lines in it)")
                              .arg(Sql_Value(bare, QStringLiteral("select count(*) from XIAO_SHOU_BIAO where CANG_KU=?"),
                                             {name}).toLongLong()),
                     p);
        Rename_Warehouse(shared, id, name, Bench_Shop_Warehouse(0), QStringLiteral("admin"));
    }

    if (want("order_save")) {
        // A purchase order of 200 lines of known items saved, then the list
        // of this month shown as the save shows it; the order is deleted
        // again (untimed) after each round.
        main->Open_Orders_List();
        paint();
        QList<Order_Line> lines;
        for (int i = 0; i < 200; ++i) {
            Order_Line l;
            const int item = 1 + (i * 4999) % 100000;
            l.id1 = item;
            l.tiaoMa = QStringLiteral("69") + QString::number(item).rightJustified(11, QLatin1Char('0'));
            l.pinMing = Sql_Value(bare, QStringLiteral("select PIN_MING from SHANG_PIN_BIAO where ID=?"), {item}).toString();
            l.danWei = QStringLiteral("个");
            l.jinJia = Currency::fromInt(5);
            l.shuLiang = Currency::fromInt(10);
            lines << l;
        }
        Order_Header h;
        h.supplier = QStringLiteral("供应商7");
        h.date = QDate::currentDate();
        h.person = QStringLiteral("admin");
        int saved = 0;
        const QVariantList month{QDate::fromString(monthStart(), Qt::ISODate), QDate::currentDate()};
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                const double ms = timed([&] {
                    saved = Save_Purchase_Order(shared, h, lines).orderId;
                    form_orders->Reopen_List_Queries();
                    form_orders->Show_List();
                    paint();
                });
                Delete_Purchase_Order(shared, saved);
                return ms;
            },
            [&] {
                return timed([&] {
                    // The same rows written and the stock moved, rolled back;
                    // then the month's orders.
                    bare.begin();
                    Sql_Prepared row(bare, QStringLiteral("insert into JIN_HUO_BIAO (ID, PI_CI_RI_QI, ID1, TIAO_MA, PIN_MING, "
                                                          "DAN_WEI, JIN_JIA, SHU_LIANG, JIN_E, GONG_YING_SHANG, RI_QI, SHI_JIAN) "
                                                          "values (GEN_ID(S_JIN_HUO_BIAO_ID, 1), -1, ?, ?, ?, ?, 5, 10, 50, ?, ?, "
                                                          "CURRENT_TIMESTAMP)"));
                    Sql_Prepared stock(bare, QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=KU_CUN_SHU_LIANG+10 "
                                                            "where ID=?"));
                    for (const Order_Line& l : lines) {
                        row.run({l.id1, l.tiaoMa, l.pinMing, l.danWei, h.supplier, h.date});
                        stock.run({l.id1});
                    }
                    bare.rollback();
                    readRows(bare,
                             QStringLiteral("select PI_CI_RI_QI, GONG_YING_SHANG, sum(SHU_LIANG), sum(JIN_E) from JIN_HUO_BIAO "
                                            "where RI_QI>=? and RI_QI<=? group by PI_CI_RI_QI, GONG_YING_SHANG"),
                             month);
                });
            });
        Bench_Report(out, QStringLiteral("purchase order of 200 lines saved and the order list shown"), p);
    }

    out << "load after: " << Bench_Load() << "\n";
    out.flush();
    bare.close();
    delete main;
    return 0;
}
