// The shipped list templates, filled the way their windows fill them and
// written to PDF: the text a reader finds in the file (the characters drawn,
// never look-alike radicals), every row exactly once, page numbers on every
// page.
#include "core/currency.h"
#include "core/gbk.h"
#include "core/program_paths.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_template.h"
#include "platform/report/report_text_fit.h"
#include "support/report_pdf_text.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <list>

namespace {

QString Pdf_Text(const QString& pdf, int page = 0)
{
    QStringList args;
    if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << QStringLiteral("-layout") << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int Pdf_Pages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000)) return -1;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Texts of a list template's window as the windows set them, plus the rows.
struct Filled {
    QStringList expected;        // texts that must appear in the PDF
    QStringList rowKeys;         // one unique text per row
    QRegularExpression pageLine; // the footer of page 1 with %1 for the page count
};

Filled Fill_Employee(ReportEngine& r, ReportTable& rows, int count)
{
    rows.setFields({"ID", "DAI_MA", "MI_MA", "XING_MING", "XING_BIE", "ZHI_WU", "YONG_JIN_LV", "ZHE_KOU_LV",
                    "DIAN_HUA", "YOU_XIANG", "DI_ZHI", "SHI_JIAN"});
    Filled f;
    for (int i = 1; i <= count; ++i) {
        const QString code = QStringLiteral("E%1").arg(i, 4, 10, QLatin1Char('0'));
        rows.addRow({i * 3, code, "907", QStringLiteral("张晓%1").arg(i), i % 2 ? "男" : "女", "收银员",
                     Currency::fromInt(5).toVariant(), Currency::fromInt(90).toVariant(),
                     QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')), "shop@example.com",
                     "北京市朝阳区建国路88号", QDateTime(QDate(2024, 1, 2), QTime(8, 0))});
        f.rowKeys << code;
    }
    const QList<QPair<const char*, const char*>> texts = {
        {"Memo_DAI_MA", "员工编号"}, {"Memo_XING_MING", "姓名"}, {"Memo_XING_BIE", "性别"},
        {"Memo_ZHI_WU", "职务"}, {"Memo_DIAN_HUA", "电话"}, {"Memo_YOU_XIANG", "邮箱"},
        {"Memo_DI_ZHI", "地址"}, {"MemoTitle", "员工资料表"}, {"MemoDateTime", "时间: [Date] [Time]"},
        {"MemoPage", "第 [Page#] 页  共 [TOTALPAGES] 页"}};
    for (const auto& t : texts) {
        if (!r.setText(QString::fromUtf8(t.first), QString::fromUtf8(t.second))) qWarning("missing %s", t.first);
        if (QByteArray(t.first).startsWith("Memo_")) f.expected << QString::fromUtf8(t.second);
    }
    r.setDataSource(QStringLiteral("frDBDataSet_YUAN_GONG_BIAO"), &rows);
    f.expected << "员工资料表" << "时间: 2024-03-05 14:30:00";
    if (count > 0) f.expected << "张晓1" << "北京市朝阳区建国路88号";
    f.pageLine = QRegularExpression(QStringLiteral("第\\s*%1\\s*页\\s+共\\s*%2\\s*页"));
    return f;
}

Filled Fill_Employee_Records(ReportEngine& r, ReportTable& rows, int count)
{
    rows.setFields({"ID", "LIU_SHUI_HAO", "TIAO_MA", "PIN_MING", "SHOU_JIA", "SHU_LIANG", "SHI_SHOU_JIN_E",
                    "CHENG_BEN_JIN_E", "TI_CHENG_JIN_E", "LI_RUN_JIN_E", "XIAO_SHOU_YUAN", "SHOU_YIN_YUAN",
                    "SHI_JIAN"});
    Filled f;
    for (int i = 1; i <= count; ++i) {
        const QString receipt = QStringLiteral("R2024%1").arg(i, 6, 10, QLatin1Char('0'));
        // The first line is large enough to need the thousands separator.
        const Currency price = i == 1 ? Currency::fromString("12345.6") : Currency::fromString("3.5");
        const Currency qty = i == 2 ? Currency::fromInt(-1) : Currency::fromInt(1);
        rows.addRow({i, receipt, QStringLiteral("690123456%1").arg(i, 4, 10, QLatin1Char('0')),
                     QStringLiteral("矿泉水%1").arg(i), price.toVariant(), qty.toVariant(),
                     (price * qty).toVariant(), Currency::fromString("2.1").toVariant(),
                     Currency::fromString("0.15").toVariant(), Currency::fromString("1.25").toVariant(), "E0001",
                     "E0002", QDateTime(QDate(2024, 3, 1), QTime(9, 0))});
        f.rowKeys << receipt;
    }
    const QString money = QStringLiteral("#,##0.00");
    const QList<QPair<const char*, QString>> texts = {
        {"Memo_LIU_SHUI_HAO", "流水号"}, {"Memo_TIAO_MA", "条码"}, {"Memo_PIN_MING", "品名"},
        {"Memo_SHOU_JIA", "售价"}, {"Memo_SHU_LIANG", "数量"}, {"Memo_JIN_E", "金额"},
        {"Memo_CHENG_BEN", "成本"}, {"Memo_TI_CHENG", "提成"}, {"Memo_LI_RUN", "利润"},
        {"Memo_ZONG_SHU_LIANG", "总销售数量：12.00"}, {"Memo_ZONG_JIN_E", "总销售金额：12,380.60"},
        {"Memo_ZONG_CHENG_BEN", "总成本金额：25.20"}, {"Memo_ZONG_TI_CHENG", "单品提成额：1.80"},
        {"Memo_ZONG_LI_RUN", "总利润金额：15.00"}, {"Memo_Title", "员工销售记录表"},
        {"Memo_DAN_HAO", "销售员：E0001"}, {"Memo_RI_QI", "日期：2024-03-01 - 2024-03-31"},
        {"MemoPage", "第 [Page#] 页  共 [TOTALPAGES] 页"}};
    for (const auto& t : texts) {
        if (!r.setText(QString::fromUtf8(t.first), t.second)) qWarning("missing %s", t.first);
        if (QByteArray(t.first).startsWith("Memo_")) f.expected << t.second;
    }
    for (const char* name : {"Memo_SHU_LIANG_VALUE", "Memo_JIN_E_VALUE", "Memo_SHOU_JIA_VALUE",
                             "Memo_CHENG_BEN_VALUE", "Memo_TI_CHENG_VALUE", "Memo_LI_RUN_VALUE"})
        if (!r.setNumberFormat(QString::fromUtf8(name), money)) qWarning("missing %s", name);
    r.setDataSource(QStringLiteral("frDBDataSet_YUAN_GONG_JI_LU_BIAO"), &rows);
    // Money values through the money format: separators, negative quantity.
    if (count > 1) f.expected << "12,345.60" << "-1.00" << "-3.50" << "矿泉水1";
    f.pageLine = QRegularExpression(QStringLiteral("第\\s*%1\\s*页\\s+共\\s*%2\\s*页"));
    return f;
}

Filled Fill_Taxes(ReportEngine& r, ReportTable& rows, int count)
{
    rows.setFields({"ID", "MING_CHENG", "SHUI_LV", "SHI_JIAN", "BEI_ZHU", "ZHUANG_TAI"});
    Filled f;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("增值税%1").arg(i, 3, 10, QLatin1Char('0'));
        // A NULL rate (added with an empty box) prints empty, not 0.
        const QVariant rate = i == 3 ? QVariant() : Currency::fromString("13").toVariant();
        rows.addRow({i, name, rate, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QStringLiteral("备注%1").arg(i), 1});
        f.rowKeys << name;
    }
    const QList<QPair<const char*, const char*>> texts = {
        {"Memo_MING_CHENG", "名称"}, {"Memo_SHUI_LV", "税率"}, {"Memo_BEI_ZHU", "备注"},
        {"MemoTitle", "税率表"}, {"MemoDateTime", "时间: [Date] [Time]"}, {"MemoPage", "第 [Page#] 页"}};
    for (const auto& t : texts) {
        if (!r.setText(QString::fromUtf8(t.first), QString::fromUtf8(t.second))) qWarning("missing %s", t.first);
        f.expected << QString::fromUtf8(t.second).remove(QStringLiteral("[Date] [Time]")).remove(QStringLiteral("第 [Page#] 页")).trimmed();
    }
    f.expected.removeAll(QString());
    r.setNumberFormat(QStringLiteral("Memo_SHUI_LV_VALUE"), QStringLiteral("0.00"));
    r.setDataSource(QStringLiteral("frDBDataSet_SHUI_LV_BIAO"), &rows);
    f.expected << "时间: 2024-03-05 14:30:00";
    if (count > 0) f.expected << "13.00";
    f.pageLine = QRegularExpression(QStringLiteral("第\\s*%1\\s*页"));
    return f;
}

// The long texts a shop writes into a list's fields: names, units, specs,
// addresses and notes longer than any column (a list's row takes more
// lines for them), codes longer than a 13-digit barcode. Empty: the field's
// value is that of a label (Longest_Value).
QString Long_Text(const QString& f, int row)
{
    const bool second = row > 0;
    if (f == "TIAO_MA") return second ? QStringLiteral("AB-20240520-000123-XL") : QString();
    if (f == "KA_HAO" || f == "HUI_YUAN_KA_HAO") return second ? QStringLiteral("VIP-20240520-0001234") : QString();
    if (f == "DAI_MA" || f == "CAO_ZUO_YUAN" || f == "SHOU_YIN_YUAN" || f == "XIAO_SHOU_YUAN" || f == "JING_SHOU_REN")
        return second ? QStringLiteral("tianhe_shop01_night") : QString();
    if (f == "DIAN_HUA" || f == "LIAN_XI_DIAN_HUA") return second ? QStringLiteral("13912345678 / 020-38886666 转 801") : QString();
    if (f == "YOU_XIANG") return QStringLiteral("guangzhou.tianhe.shop8888@example.com.cn");
    if (f == "PIN_MING") return second ? QStringLiteral("农夫山泉天然饮用水550ml×24瓶整箱装（家庭量贩装）") : QStringLiteral("纯棉T恤男款短袖圆领红色");
    if (f == "DAN_WEI") return second ? QStringLiteral("箱（24瓶×550ml）") : QString();
    if (f == "GUI_GE") return second ? QStringLiteral("XXL加大码（185/100A）") : QString();
    if (f == "LEI_BIE") return second ? QStringLiteral("个人护理·洗发沐浴用品") : QString();
    if (f == "XING_MING" || f == "KE_HU_XING_MING" || f == "LIAN_XI_REN") return second ? QStringLiteral("阿卜杜热西提·买买提明") : QString();
    if (f == "ZHI_WU") return second ? QStringLiteral("门店值班经理兼收银主管") : QString();
    if (f == "LEI_XING") return second ? QStringLiteral("钻石会员（年费）") : QString();
    if (f == "GONG_YING_SHANG" || f == "GONG_SI_MING_CHENG") return QStringLiteral("广州天河食品贸易有限责任公司华南分公司");
    if (f == "DI_ZHI" || f == "LIAN_XI_DI_ZHI") return QStringLiteral("广东省广州市天河区天河路385号太古汇一座28楼2801室");
    if (f == "MING_CHENG") return second ? QStringLiteral("门店装修及货架更换费用") : QString();
    if (f == "BEI_ZHU" || f == "YUAN_YIN" || f == "DUI_HUAN_NEI_RONG") return QStringLiteral("顾客要求开具增值税专用发票，下周一前寄出");
    if (f == "DIAO_CHU_CANG_KU" || f == "DIAO_RU_CANG_KU" || f == "CANG_KU" || f == "ZHANG_HU") return QStringLiteral("第二门店仓库（天河北路店后仓）");
    if (f == "BIAO_TI") return second ? QStringLiteral("2024中秋节员工福利礼品卡（500元）") : QString();
    return QString();
}

// The longest value a shop's row holds in a field as it reaches a report:
// a 13-digit barcode or card number, 8-digit document numbers, codes of
// staff, dates and times, five-figure prices, six-figure amounts (negative
// on a return), and texts as long as shops write them (on a label: as long
// as a label prints them). A second row differs in every digit.
QVariant Longest_Value(const QString& field, int row, bool label = true)
{
    if (!label) {
        const QString text = Long_Text(field.toUpper(), row);
        if (!text.isEmpty()) return text;
    }
    const QString f = field.toUpper();
    const bool second = row > 0;
    auto money = [&](const char* v) { return Currency::fromString(QString::fromLatin1(v)).toVariant(); };
    if (f == "TIAO_MA") return second ? QStringLiteral("6954767410012") : QStringLiteral("6901234567892");
    if (f == "KA_HAO" || f == "HUI_YUAN_KA_HAO") return second ? QStringLiteral("2000000012351") : QStringLiteral("8800000012345");
    if (f == "LIU_SHUI_HAO" || f == "PI_CI_RI_QI" || f == "DAN_HAO") return second ? 87654321 : 12345678;
    if (f == "DAI_MA" || f == "CAO_ZUO_YUAN" || f == "SHOU_YIN_YUAN" || f == "XIAO_SHOU_YUAN" || f == "JING_SHOU_REN")
        return second ? QStringLiteral("E2000002") : QStringLiteral("E1000001");
    if (f == "DIAN_HUA" || f == "LIAN_XI_DIAN_HUA") return second ? QStringLiteral("13912345678") : QStringLiteral("0755-88886666");
    if (f == "YOU_XIANG") return QStringLiteral("shop8888@qq.com");
    if (f == "RI_QI" || f == "DUI_HUAN_RI_QI") return second ? QDate(2025, 1, 1) : QDate(2024, 12, 31);
    if (f.endsWith("SHI_JIAN")) return QDateTime(QDate(2024, 12, 31), second ? QTime(8, 5, 9) : QTime(23, 59, 58));
    if (f == "PIN_MING") return second ? QStringLiteral("康师傅红烧牛肉面") : QStringLiteral("农夫山泉天然饮用水");
    if (f == "DAN_WEI") return second ? QStringLiteral("千克") : QStringLiteral("藏青色");
    if (f == "GUI_GE") return second ? QStringLiteral("XXL") : QStringLiteral("500ml×24");
    if (f == "LEI_BIE") return second ? QStringLiteral("日用百货") : QStringLiteral("休闲食品");
    if (f == "XING_MING" || f == "KE_HU_XING_MING" || f == "LIAN_XI_REN") return second ? QStringLiteral("张三") : QStringLiteral("欧阳晓明");
    if (f == "XING_BIE") return QStringLiteral("男");
    if (f == "ZHI_WU") return QStringLiteral("收银员");
    if (f == "LEI_XING") return second ? QStringLiteral("退货") : QStringLiteral("金卡会员");
    if (f == "GONG_YING_SHANG" || f == "GONG_SI_MING_CHENG") return QStringLiteral("广州天河食品贸易公司");
    if (f == "DI_ZHI" || f == "LIAN_XI_DI_ZHI") return QStringLiteral("朝阳区建国路88号");
    if (f == "MING_CHENG") return second ? QStringLiteral("店租") : QStringLiteral("水电费");
    if (f == "BEI_ZHU" || f == "YUAN_YIN" || f == "DUI_HUAN_NEI_RONG") return QStringLiteral("备注文字");
    if (f == "DIAO_CHU_CANG_KU" || f == "DIAO_RU_CANG_KU" || f == "CANG_KU" || f == "ZHANG_HU") return QStringLiteral("第二门店仓库");
    if (f == "BIAO_TI") return QStringLiteral("礼品卡");
    if (f == "XIAO_FEI_CI_SHU" || f == "CI_SHU") return second ? 88888 : 99999;
    if (f == "ZHE_KOU_LV" || f == "SHUI_LV") return money("100");
    if (f == "SHU_LIANG" || f.endsWith("SHU_LIANG")) return second ? money("88888.88") : money("-99999.99");
    // A price is never negative.
    if (f == "LING_SHOU_JIA" || f == "JIN_JIA" || f == "SHOU_JIA" || f == "DAN_JIA") return second ? money("8888.88") : money("99999.99");
    // Every other field is an amount.
    return second ? money("888888.88") : money("-999999.99");
}

// The fields of a band's texts ([FIELD], [DATASET.FIELD]).
QStringList Band_Fields(const ReportBand& band)
{
    static const QRegularExpression ref(QStringLiteral("\\[(?:[A-Za-z_0-9]+\\.)?([A-Za-z_][A-Za-z_0-9]*)\\]"));
    static const QStringList special = {"DATE", "TIME", "LINE", "TOTALPAGES"};
    QStringList fields;
    for (const ReportObject& o : band.objects)
        for (auto it = ref.globalMatch(o.text); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (!special.contains(name.toUpper()) && !fields.contains(name, Qt::CaseInsensitive)) fields << name;
        }
    return fields;
}

// The texts of the pages that do not fit their box at the size the report
// draws them: a one-line text wider than its box (a number may shrink to
// 60 % first), a wrapped text or the lines of a broken one taller than its
// box or a line of them wider.
QStringList Texts_Cut(const QString& file, const PreparedReport& report, QPaintDevice& device)
{
    QStringList cut;
    const double k = device.logicalDpiX() / 25.4;
    const ReportTemplate& t = *report.layout;
    for (int page = 0; page < report.pageCount(); ++page) {
        for (const ReportPlacedItem& item : report.pages[page].items) {
            const ReportObject& o = *item.object;
            if (o.kind != ReportObject::Kind::Text) continue;
            const QString text = item.lines.isEmpty() ? report.itemText(page, item) : ReportTextMeasure::drawn(item.lines);
            if (text.trimmed().isEmpty()) continue;
            const QFontMetricsF fm(Report_Object_Font(t, o), &device);
            const QRectF inner(0, 0, (item.rect.width() - 2 * o.padding) * k, item.rect.height() * k);
            double need = 0, room = 0;
            if (!item.lines.isEmpty()) {
                need = fm.boundingRect(inner, int(o.hAlign), text).height();
                room = inner.height();
                for (const QString& line : text.split('\n'))
                    if (fm.horizontalAdvance(line) > inner.width() + 0.5)
                        cut << QStringLiteral("%1: %2 line \"%3\" wider than its box").arg(file, o.name, line);
            } else if (o.wrap || text.contains('\n')) {
                need = fm.boundingRect(inner, int(Qt::TextWordWrap | o.hAlign), text).height();
                room = inner.height();
            } else {
                need = fm.horizontalAdvance(text);
                if (o.format == ReportObject::Format::Number) need *= 0.6;
                room = inner.width();
            }
            if (need > room + 0.5)
                cut << QStringLiteral("%1: %2 \"%3\" needs %4 mm, has %5 mm")
                           .arg(file, o.name.isEmpty() ? QStringLiteral("line %1").arg(o.sourceLine) : o.name, text)
                           .arg(need / k, 0, 'f', 1)
                           .arg(room / k, 0, 'f', 1);
        }
    }
    return cut;
}

} // namespace

class TestReportTemplates : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listTemplateToPdf_data();
    void listTemplateToPdf();
    void slipToPdf_data();
    void slipToPdf();
    void everyShippedTemplateRenders();
    void everyColumnHoldsItsLongestValue_data();
    void everyColumnHoldsItsLongestValue();
    void pdfTextGivesTheCharactersDrawn_data();
    void pdfTextGivesTheCharactersDrawn();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestReportTemplates::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    Set_Program_Folder(m_folder->path());
    Install_Shipped_Files();
}

void TestReportTemplates::cleanup()
{
    Set_Program_Folder(QString());
    m_folder.reset();
}

void TestReportTemplates::listTemplateToPdf_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("severalPages");
    QTest::newRow("employee, short") << "employee.lrf" << 5 << false;
    QTest::newRow("employee, long") << "employee.lrf" << 120 << true;
    QTest::newRow("employee, empty") << "employee.lrf" << 0 << false;
    QTest::newRow("employee_records, short") << "employee_records.lrf" << 12 << false;
    QTest::newRow("employee_records, long") << "employee_records.lrf" << 150 << true;
    QTest::newRow("taxes, short") << "taxes.lrf" << 6 << false;
    QTest::newRow("taxes, long") << "taxes.lrf" << 90 << true;
}

void TestReportTemplates::listTemplateToPdf()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(bool, severalPages);

    ScriptedDialogs dialogs;
    ReportEngine report;
    QVERIFY(report.load(file));
    QVERIFY(dialogs.texts().isEmpty());
    report.setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)));
    ReportTable table;
    Filled f;
    if (file == QLatin1String("employee.lrf")) f = Fill_Employee(report, table, rows);
    else if (file == QLatin1String("employee_records.lrf")) f = Fill_Employee_Records(report, table, rows);
    else f = Fill_Taxes(report, table, rows);

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    QVERIFY(report.exportPdf(pdf));
    const int pages = Pdf_Pages(pdf);
    QCOMPARE(pages, report.pageCount());
    QCOMPARE(pages > 1, severalPages);

    const QString all = Pdf_Text(pdf);
    if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_REPORTS"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("CORVANE_KEEP_REPORTS"))
                             .filePath(QStringLiteral("%1-%2.pdf").arg(QFileInfo(file).completeBaseName()).arg(rows)));
    for (const QString& text : f.expected)
        QVERIFY2(all.contains(text), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(text, all.left(3000))));
    // Every row exactly once: nothing lost or repeated at the page breaks.
    for (const QString& key : f.rowKeys)
        QVERIFY2(all.count(key) == 1, qPrintable(QStringLiteral("%1 printed %2 times").arg(key).arg(all.count(key))));
    // Each page carries its own number (and the count where the footer asks for it).
    for (int page = 1; page <= pages; ++page) {
        const QString text = Pdf_Text(pdf, page);
        QString pattern = f.pageLine.pattern().arg(page);
        if (pattern.contains(QLatin1String("%2"))) pattern = pattern.arg(pages);
        QRegularExpression footer(pattern);
        QVERIFY2(footer.match(text).hasMatch(), qPrintable(QStringLiteral("page %1:\n%2").arg(page).arg(text)));
        if (pages > 1 && !f.rowKeys.isEmpty()) {
            // The headings repeat on every page of a long list.
            QVERIFY(text.contains(f.expected.first()));
        }
    }
    if (!f.rowKeys.isEmpty()) QVERIFY(Pdf_Text(pdf, pages).contains(f.rowKeys.last()));
}

void TestReportTemplates::slipToPdf_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("nameLines");   // the lines each name takes
    QTest::newRow("80 mm roll") << 80 << 1;
    // Names of 5 to 8 characters, wider than the 16 mm left for them.
    QTest::newRow("58 mm roll") << 58 << 2;
}

void TestReportTemplates::slipToPdf()
{
    // A sales slip on a receipt roll: one page as long as the sale, each
    // name whole (on a narrow roll in more lines, its row taller by them).
    QFETCH(int, width);
    QFETCH(int, nameLines);
    const double w = width - 6;
    const QString slip = QStringLiteral(
        "report page=%1xauto margins=3,4,3,4 size=8\n"
        "band title height=24\n"
        "text Memo_Title x=0 y=0 w=%2 h=7 size=12 bold align=center text=\"销售单\"\n"
        "text Memo_DAN_JU_BIAN_HAO x=0 y=8 w=%2 h=5 text=\" 单据编号：\"\n"
        "text Memo_GONG_HUO_RI_QI x=0 y=13 w=%2 h=5 text=\" 供货日期：\"\n"
        "line x=0 y=23 w=%2 h=0 width=0.2\n"
        "band column_header height=6\n"
        "text Memo_PIN_MING x=0 y=0 w=%3 h=6 bold text=\"品名\"\n"
        "text Memo_SHU_LIANG x=%3 y=0 w=%4 h=6 bold align=right text=\"数量\"\n"
        "text Memo_JIN_E x=%5 y=0 w=%4 h=6 bold align=right text=\"金额\"\n"
        "band data height=5 dataset=frDBDataSet_Sales\n"
        "text Memo_PIN_MING_VALUE x=0 y=0 w=%3 h=5 text=\"[PIN_MING]\"\n"
        "text Memo_SHU_LIANG_VALUE x=%3 y=0 w=%4 h=5 align=right format=number mask=0.00 text=\"[SHU_LIANG]\"\n"
        "text Memo_JIN_E_VALUE x=%5 y=0 w=%4 h=5 align=right format=number mask=0.00 text=\"[JIN_E]\"\n"
        "band summary height=20\n"
        "line x=0 y=1 w=%2 h=0 width=0.2\n"
        "text Memo_XIAO_XIE x=0 y=2 w=%2 h=5 text=\" 合计(小写)：\"\n"
        "text Memo_DA_XIE x=0 y=7 w=%2 h=10 wrap valign=top text=\" 合计(大写)：\"\n")
                             .arg(width).arg(w).arg(w - 36).arg(18).arg(w - 18);
    ReportEngine r;
    QString error;
    QVERIFY2(r.loadText(slip, &error), qPrintable(error));
    ReportTable lines({"PIN_MING", "SHU_LIANG", "JIN_E"});
    const QStringList names = {"可口可乐330ml", "康师傅红烧牛肉面", "农夫山泉550ml", "散装大米(kg)"};
    for (int i = 0; i < 8; ++i)
        lines.addRow({names[i % names.size()], Currency::fromInt(i + 1).toVariant(),
                      (Currency::fromString("3.5") * Currency::fromInt(i + 1)).toVariant()});
    r.setDataSource(QStringLiteral("frDBDataSet_Sales"), &lines);
    r.setText(QStringLiteral("Memo_Title"), QStringLiteral("星光便利店销售单"));
    r.setText(QStringLiteral("Memo_DAN_JU_BIAN_HAO"), QStringLiteral(" 单据编号：1024"));
    r.setText(QStringLiteral("Memo_GONG_HUO_RI_QI"), QStringLiteral(" 供货日期：2024-03-05"));
    r.setText(QStringLiteral("Memo_XIAO_XIE"), QStringLiteral(" 合计(小写)：126.00"));
    r.setText(QStringLiteral("Memo_DA_XIE"), QStringLiteral(" 合计(大写)：壹佰贰拾陆元整"));

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("slip.pdf"));
    QVERIFY(r.exportPdf(pdf));
    if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_REPORTS"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("CORVANE_KEEP_REPORTS")).filePath(QStringLiteral("slip-%1.pdf").arg(width)));
    QCOMPARE(Pdf_Pages(pdf), 1);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(60000));
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    QVERIFY(size.hasMatch());
    QCOMPARE(qRound(size.captured(1).toDouble() * 25.4 / 72), width);
    // Each further line of a name adds a line of 8 points to its row, as the
    // PDF sets lines (1200 dpi): one of Latin letters ("330ml") or a taller
    // one of Chinese.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    QFont font;
    font.setFamilies(Report_Font_Families(ReportTemplate().fontFamily));
    font.setPointSizeF(8);
    const QFontMetricsF fm(font, &device);
    auto line = [&](const QString& c) {
        const QRectF page(0, 0, 1e6, 1e6);
        return (fm.boundingRect(page, 0, c + QLatin1Char('\n') + c).height() - fm.boundingRect(page, 0, c).height()) * 25.4 / 1200;
    };
    const double height = size.captured(2).toDouble() * 25.4 / 72;
    const double rows = 4 + 24 + 6 + 8 * 5 + 20 + 4;
    QVERIFY2(height >= rows + 8 * (nameLines - 1) * line(QStringLiteral("m")) - 0.5
                 && height <= rows + 8 * (nameLines - 1) * line(QStringLiteral("牛")) + 0.5,
             qPrintable(QString::number(height)));
    const QString text = Pdf_Text(pdf);
    for (const QString& t : {QStringLiteral("星光便利店销售单"), QStringLiteral("单据编号：1024"),
                             QStringLiteral("28.00"), QStringLiteral("8.00"), QStringLiteral("合计(大写)：壹佰贰拾陆元整")})
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" in\n") + text));
    const QStringList cut = Report_Cells_Not_Whole(r.prepare(), pdf);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    for (const ReportPlacedItem& item : r.prepare().pages[0].items)
        if (item.object->name == QLatin1String("Memo_PIN_MING_VALUE"))
            QCOMPARE(qMax(1, int(item.lines.size())), nameLines);
}

void TestReportTemplates::pdfTextGivesTheCharactersDrawn_data()
{
    QTest::addColumn<QString>("font");
    QTest::newRow("shipped templates' fonts") << "DejaVu Sans,WenQuanYi Zen Hei,Noto Sans CJK SC";
    QTest::newRow("a template of an earlier version") << "DejaVu Sans,Noto Sans CJK SC";
    QTest::newRow("the engine's default") << "";
}

// Every Chinese character of GB2312, with the ones that came out of earlier
// PDFs as radical look-alikes (户欠金页一二八十) first, drawn by a template and
// read back from the PDF's text: the text equals what was drawn.
void TestReportTemplates::pdfTextGivesTheCharactersDrawn()
{
    QFETCH(QString, font);
    QString all;
    for (int hi = 0xB0; hi <= 0xF7; ++hi)
        for (int lo = 0xA1; lo <= 0xFE; ++lo) {
            QByteArray code;
            code.append(char(hi)).append(char(lo));
            const QString c = From_Ansi(code);
            if (c.size() == 1 && c.at(0).unicode() >= 0x4E00 && c.at(0).unicode() <= 0x9FFF) all += c;
        }
    QVERIFY(all.size() > 6000);
    const QString lead = QStringLiteral("欠款明细表 客户：户欠金页一二八十 第1页");
    QString tmpl = QStringLiteral("report page=A4 margins=10");
    if (!font.isEmpty()) tmpl += QStringLiteral(" font=\"%1\"").arg(font);
    tmpl += QStringLiteral("\nband title height=270\ntext Lead x=0 y=0 w=190 h=8 text=\"%1\"\n").arg(lead);
    // One line of 60 characters per text object, 3 mm apart, pages of 80 lines.
    const int perLine = 60;
    QStringList lines;
    for (int i = 0; i < all.size(); i += perLine) lines << all.mid(i, perLine);
    QTemporaryDir out;
    QString text;
    for (int start = 0; start < lines.size(); start += 80) {
        QString body = tmpl;
        for (int i = start; i < qMin(start + 80, int(lines.size())); ++i)
            body += QStringLiteral("text L%1 x=0 y=%2 w=190 h=3 size=7 text=\"%3\"\n").arg(i).arg(10 + (i - start) * 3).arg(lines[i]);
        ReportEngine report;
        QString error;
        QVERIFY2(report.loadText(body, &error), qPrintable(error));
        const QString pdf = out.filePath(QStringLiteral("chars%1.pdf").arg(start));
        QVERIFY(report.exportPdf(pdf));
        text += Pdf_Text(pdf);
    }
    QString drawn;
    for (const QChar c : text)
        if (!c.isSpace()) drawn += c;
    QString expected;
    for (int start = 0; start < lines.size(); start += 80) {
        expected += lead;
        for (int i = start; i < qMin(start + 80, int(lines.size())); ++i) expected += lines[i];
    }
    expected.remove(QLatin1Char(' '));
    for (int i = 0; i < qMin(drawn.size(), expected.size()); ++i)
        if (drawn.at(i) != expected.at(i))
            QFAIL(qPrintable(QStringLiteral("drawn %1 (U+%2), read %3 (U+%4)")
                                 .arg(expected.at(i))
                                 .arg(expected.at(i).unicode(), 4, 16, QLatin1Char('0'))
                                 .arg(drawn.at(i))
                                 .arg(drawn.at(i).unicode(), 4, 16, QLatin1Char('0'))));
    QCOMPARE(drawn.size(), expected.size());
}

void TestReportTemplates::everyColumnHoldsItsLongestValue_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(Shipped_Resources_Folder() + QStringLiteral("/reports"))
                                  .entryList({QStringLiteral("*.lrf")}, QDir::Files, QDir::Name);
    for (const QString& file : files) QTest::newRow(qPrintable(file)) << file;
}

// Every shipped template filled with the longest values of its fields (two
// rows; a list's row with texts longer than its columns): each text on the
// pages fits its box, and the PDF's text gives back every value whole in its
// own box (a name, a barcode, a receipt number, a date), as a reader copying
// it finds it. A list's column holds its longest value or takes more lines
// for it; a label holds what a label prints.
void TestReportTemplates::everyColumnHoldsItsLongestValue()
{
    QFETCH(QString, file);
    ScriptedDialogs dialogs;
    ReportEngine report;
    QVERIFY(report.load(file));
    report.setNow(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    const ReportTemplate& t = *report.reportTemplate();
    // The templates that print labels: the barcode sheets and rolls and the
    // member card, gift card and promotion code labels. Every other one is
    // a list or a slip, whose rows take long texts.
    const bool label = file.contains(QLatin1String("code128b"), Qt::CaseInsensitive)
                       || file.contains(QLatin1String("label"), Qt::CaseInsensitive);
    std::list<ReportTable> tables;
    QStringList faults;
    for (const ReportBand& band : t.bands) {
        if (band.kind != ReportBand::Kind::Data) continue;
        if (Report_Band_Stretches(t, band) == label)
            faults << QStringLiteral("%1: the rows of line %2 %3").arg(file).arg(band.sourceLine)
                          .arg(label ? QStringLiteral("grow on a label") : QStringLiteral("keep their height in a list"));
        const QStringList fields = Band_Fields(band);
        ReportTable& table = tables.emplace_back(fields);
        for (int row = 0; row < 2; ++row) {
            QVariantList line;
            for (const QString& f : fields) line << Longest_Value(f, row, label);
            table.addRow(line);
        }
        report.setDataSource(band.dataset, &table);
        // The windows print their figures in the money format.
        for (const ReportObject& o : band.objects)
            for (const QString& f : fields)
                if (o.kind == ReportObject::Kind::Text && !o.name.isEmpty() && o.format == ReportObject::Format::None
                    && o.text.compare(QLatin1Char('[') + f + QLatin1Char(']'), Qt::CaseInsensitive) == 0
                    && Longest_Value(f, 0).typeId() != QMetaType::QString && Longest_Value(f, 0).typeId() != QMetaType::QDate
                    && Longest_Value(f, 0).typeId() != QMetaType::QDateTime && f.toUpper() != "LIU_SHUI_HAO"
                    && f.toUpper() != "PI_CI_RI_QI" && f.toUpper() != "DAN_HAO")
                    report.setNumberFormat(o.name, QStringLiteral("0.00"));
    }
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("r.pdf"));
    QVERIFY2(report.exportPdf(pdf), qPrintable(file));
    if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_REPORTS"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("CORVANE_KEEP_REPORTS")).filePath(QStringLiteral("longest-") + file + ".pdf"));
    QPdfWriter device(out.filePath(QStringLiteral("metrics.pdf")));
    device.setResolution(600);
    const PreparedReport& prepared = report.prepare();
    faults << Texts_Cut(file, prepared, device);
    // Each value whole and on its own in its box: a value cut at its cell's
    // edge runs into the next cell's text or loses its end.
    for (const QString& f : Report_Cells_Not_Whole(prepared, pdf)) faults << file + QStringLiteral(": ") + f;
    // Every value of the rows printed, whatever the pages it takes.
    QString printed;
    for (int page = 0; page < prepared.pageCount(); ++page) printed += prepared.pageTexts(page).join(QString());
    for (const ReportTable& table : tables)
        for (int row = 0; row < table.rowCount(); ++row)
            for (int column = 0; column < table.fieldNames().size(); ++column)
                if (table.value(row, column).typeId() == QMetaType::QString && !printed.contains(table.value(row, column).toString()))
                    faults << QStringLiteral("%1: \"%2\" not printed").arg(file, table.value(row, column).toString());
    for (const QString& f : faults) qWarning("%s", qPrintable(f));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts cut (listed above)").arg(faults.size())));
    QVERIFY(dialogs.texts().isEmpty());
}

QTEST_MAIN(TestReportTemplates)
// Every template the program ships loads without a message and renders a
// page with no rows: a window that prints through it never meets a broken file.
void TestReportTemplates::everyShippedTemplateRenders()
{
    const QStringList files = QDir(Program_Path(QStringLiteral("reports"))).entryList({QStringLiteral("*.lrf")}, QDir::Files);
    QVERIFY(files.size() > 20);
    for (const QString& file : files) {
        ScriptedDialogs dialogs;
        ReportEngine report;
        QVERIFY2(report.load(file), qPrintable(file));
        QVERIFY2(dialogs.texts().isEmpty(), qPrintable(file + QLatin1Char(' ') + dialogs.texts().join(QLatin1Char('|'))));
        QTemporaryDir out;
        QVERIFY2(report.exportPdf(out.filePath(QStringLiteral("r.pdf"))), qPrintable(file));
        QVERIFY2(report.pageCount() >= 1, qPrintable(file));
    }
}

#include "test_report_templates.moc"
