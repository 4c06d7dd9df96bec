/*
 * Holds the label rules as functions without database or window access: text cutting, count
 * parsing, printer detection, the format tables and the CSV header check. The two format tables
 * are built once by labelFormat, and the menus, the roll check and the preview are all driven by
 * their entries. Find_Label_Format leads from a clicked entry's name back to its format. Results
 * depend on the arguments alone, apart from those constant tables.
 */
#include "catalogue/label_rules.h"

#include <QSet>
#include <QTextBoundaryFinder>

// Walks the text one visible character at a time and stops before the first one that would exceed
// the limit. If even the first character is too long, the result is empty.
QString Cut_Label_Text(const QString& text, int maxBytes)
{
    if (maxBytes <= 0) return QString();
    // The limit counts UTF-8 bytes, while QString::size counts UTF-16 units, so the text has to be
    // encoded to be measured.
    if (text.toUtf8().size() <= maxBytes) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype bytes = 0;
    // toNextBoundary gives -1 past the end, which stops the loop. With 14 Chinese characters and a
    // limit of 40, bytes reaches 39 after 13 of them; the next would make 42, so end stays at 13.
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        const qsizetype more = text.mid(end, next - end).toUtf8().size();
        if (bytes + more > maxBytes) break;
        bytes += more;
        end = next;
    }
    return text.left(end);
}

// toInt also fails on an empty text, on "2.5" and on numbers too large for an int, so all of these
// give 1. Base 10 is fixed: "010" is ten, and "0x10" is not a number and gives 1.
int Label_Count(const QString& typed)
{
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok, 10);
    return ok ? n : 1;
}

bool Roll_Printer_Installed(const QStringList& printerNames)
{
    // The line break between names keeps a match from arising across two printers, one ending in
    // "ts" and the next starting with "c".
    return printerNames.join(QLatin1Char('\n')).toLower().contains(QLatin1String("tsc"));
}

QString Roll_Printer_Install_Message()
{
    return QStringLiteral("请先安装TSC TDP 245打印驱动程序，然后配合TSC条码打印机或佳博3120TN，即可打印条码。");
}

// Any size other than R3020 and R4030 gets the measures of R5030, 50 by 30, so a new roll size
// needs its own branch.
QString Roll_Printer_Note(const QString& size, bool blankAfterModel)
{
    QString length, width;
    if (size == QLatin1String("R3020")) {
        length = QStringLiteral("30");
        width = QStringLiteral("20");
    } else if (size == QLatin1String("R4030")) {
        length = QStringLiteral("40");
        width = QStringLiteral("30");
    } else {
        length = QStringLiteral("50");
        width = QStringLiteral("30");
    }
    // All values are filled in by one arg call, so a "%" inside one of them is not taken for a
    // place marker. %1 occurs twice and both places get the size name.
    return QStringLiteral("首次使用，需要在打印机设置---打印机首选项---页面设置中新建一个名为%1,长%2MM,宽%3MM的,左1.3MM,右1.3MM的卷才行。"
                          "并且在卷页面中设置，设置方式：热敏；类型：有间距的标签；间距高度：2.0MM. 打印机型号：GP-3120TN。%4"
                          "驱动名称:TSC TDP-245 纸张型号：%1 热敏 不干胶。")
        .arg(size, length, width, blankAfterModel ? QStringLiteral(" ") : QString());
}

namespace {
// A roll size switches on both the printer check and the note; without one, the format prints with
// neither. That is how R5070 and R2010 skip the check although they are roll formats.
Label_Format labelFormat(const char* entry, const QString& caption, const char* menuEntry, const QString& menuCaption,
                         const char* templateFile, const QString& rollSize = QString(), bool blankAfterModel = true,
                         bool priceObjects = true)
{
    Label_Format f;
    f.entry = QString::fromLatin1(entry);
    f.caption = caption;
    f.menuEntry = QString::fromLatin1(menuEntry);
    f.menuCaption = menuCaption;
    f.templateFile = QString::fromLatin1(templateFile);
    f.rollCheck = !rollSize.isEmpty();
    if (f.rollCheck) f.note = Roll_Printer_Note(rollSize, blankAfterModel);
    f.priceObjects = priceObjects;
    return f;
}
} // namespace

// Built at the first call and kept until the program ends, so pointers from Find_Label_Format stay
// valid. The order matters: buildLabelMenus puts its separator before the fourth format. R2010 has
// priceObjects off, so its template is not searched for the price objects.
const QList<Label_Format>& Item_Label_Formats()
{
    static const QList<Label_Format> formats{
        labelFormat("MenuItem_Barcode_3_8", QStringLiteral("A4-3列*8行=24个 (最长可打印13位条码)"), "MenuItem_Barcodes_3_8",
                    QStringLiteral("A4尺寸-3列*8行=24个 (最长可打印13位条码)"), "barcode_code128b.lrf"),
        labelFormat("MenuItem_Barcode_5_13", QStringLiteral("A4-5列*13行=65个 (最长可打印9位条码)"), "MenuItem_Barcodes_5_13",
                    QStringLiteral("A4尺寸-5列*13行=65个 (最长可打印9位条码)"), "barcode_code128b_5_13.lrf"),
        labelFormat("MenuItem_Barcode_5_9", QStringLiteral("A4-5列*9行=45个(最长可打印9位条码)"), "MenuItem_Barcodes_5_9",
                    QStringLiteral("A4尺寸-5列*9行=45个(最长可打印9位条码)"), "barcode_code128b_5_9.lrf"),
        labelFormat("MenuItem_R5070", QStringLiteral("50MM*70MM 单排不干胶 R5070"), "MenuItem_R5070A",
                    QStringLiteral("50MM*70MM 单排不干胶 R5070"), "barcode_code128b_r5070.lrf"),
        labelFormat("MenuItem_R5030", QStringLiteral("50MM*30MM 单排不干胶 R5030"), "MenuItem_R5030A",
                    QStringLiteral("50MM*30MM 单排不干胶 R5030(最长可打印10位条码)"), "barcode_code128b_r5030.lrf",
                    QStringLiteral("R5030")),
        labelFormat("MenuItem_R4030", QStringLiteral("40MM*30MM 单排不干胶 R4030"), "MenuItem_R4030A",
                    QStringLiteral("40MM*30MM 单排不干胶 R4030 (最长可打印8位条码 推荐)"), "barcode_code128b_r4030.lrf",
                    QStringLiteral("R4030"), false),
        labelFormat("MenuItem_R3020", QStringLiteral("30MM*20MM 单排不干胶 R3020"), "MenuItem_R3020A",
                    QStringLiteral("30MM*20MM 单排不干胶 R3020 (最长可打印6位)"), "barcode_code128b_r3020.lrf",
                    QStringLiteral("R3020")),
        labelFormat("MenuItem_R2010", QStringLiteral("20MM*10MM 单排不干胶 R2010"), "MenuItem_R2010A",
                    QStringLiteral("20MM*10MM 单排不干胶 R2010"), "barcode_code128b_r2010.lrf", QString(), true, false),
    };
    return formats;
}

// The entry names repeat those of the item list but lead to other templates, so a lookup must be
// given the list that belongs to its menu. The twin names are empty because this window has one
// menu only.
const QList<Label_Format>& Label_Window_Formats()
{
    static const QList<Label_Format> formats{
        labelFormat("MenuItem_Barcode_3_8", QStringLiteral("A4长宽-3列*8行=24个 (最长可打印13位条码)"), "", QString(),
                    "code128b.lrf"),
        labelFormat("MenuItem_Barcode_5_13", QStringLiteral("A4长宽-5列*13行=65个 (最长可打印9位条码)"), "", QString(),
                    "code128b_5_13.lrf"),
        labelFormat("MenuItem_Barcode_5_9", QStringLiteral("A4长宽-5列*9行=45个(最长可打印9位条码)"), "", QString(),
                    "code128b_5_9.lrf"),
        labelFormat("MenuItem_R5030", QStringLiteral("50MM*30MM 单排不干胶 R5030(最长可打印10位条码)"), "", QString(),
                    "code128b_R5030.lrf", QStringLiteral("R5030")),
        labelFormat("MenuItem_R4030", QStringLiteral("40MM*30MM 单排不干胶 R4030 (最长可打印8位条码 推荐)"), "", QString(),
                    "code128b_R4030.lrf", QStringLiteral("R4030")),
        labelFormat("MenuItem_R3020", QStringLiteral("30MM*20MM 单排不干胶 R3020 (最长可打印6位)"), "", QString(),
                    "code128b_R3020.lrf", QStringLiteral("R3020")),
    };
    return formats;
}

// Accepts either name of a format. The empty twin names of the label window are left out,
// otherwise an empty entry would find its first format. The pointer leads into the list passed in,
// so that list must outlive it.
const Label_Format* Find_Label_Format(const QList<Label_Format>& formats, const QString& entry)
{
    for (const Label_Format& f : formats)
        if (f.entry == entry || (!f.menuEntry.isEmpty() && f.menuEntry == entry)) return &f;
    return nullptr;
}

QString Item_Label_Default_Caption() { return QStringLiteral(" 售价 :"); }
QString Label_Window_Default_Caption() { return QStringLiteral("  售价 :"); }
QString Label_Window_Edit_Default_Caption() { return QStringLiteral("零售价"); }

// Maps each heading to 0 for barcode, 1 for name or 2 for price and collects the numbers seen. The
// columns may come in any order.
bool Label_Csv_Header_Fits(const QStringList& header)
{
    const QList<QStringList> names{
        {QStringLiteral("条码"), QStringLiteral("TIAO_MA")},
        {QStringLiteral("品名"), QStringLiteral("PIN_MING")},
        {QStringLiteral("零售价"), QStringLiteral("LING_SHOU_JIA")},
    };
    QSet<int> seen;
    for (int k = 0; k < header.size(); ++k) {
        const QString h = header.at(k).trimmed();
        // The number column is accepted only in first place; further along it counts as an unknown
        // heading and the file is refused.
        if (k == 0 && (h == QStringLiteral("序号") || h.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)) continue;
        int found = -1;
        for (int i = 0; i < names.size() && found < 0; ++i)
            if (h == names[i][0] || h.compare(names[i][1], Qt::CaseInsensitive) == 0) found = i;
        // Caption and field name map to the same number, so a header with both 条码 and TIAO_MA is
        // refused as a duplicate.
        if (found < 0 || seen.contains(found)) return false;
        seen.insert(found);
    }
    // Only the barcode is required: "序号,条码" fits, while "品名,零售价" and an empty header do not.
    return seen.contains(0);
}
