#pragma once
// Report templates: a small text file per printed list, slip or label sheet.
//
// Each line is one statement: a keyword, then bare words and name=value
// attributes. Values with blanks go in double quotes (\" \\ and \n escape a
// quote, a backslash and a line break). A line whose first non-blank
// character is '#' is a comment. Lengths are millimetres, font sizes points.
//
//   report title="员工资料表" page=A4 orientation=portrait margins=15,12,15,12
//          font="DejaVu Sans,WenQuanYi Zen Hei,Noto Sans CJK SC" size=9
//   band title height=14
//   text MemoTitle x=0 y=2 w=180 h=10 size=16 bold align=center text="员工资料表"
//   band data height=6 dataset=frDBDataSet_YUAN_GONG_BIAO
//   text Memo_DAI_MA_VALUE x=0 y=0 w=20 h=6 frame=all text="[DAI_MA]"
//   band page_footer height=8
//   text MemoPage x=0 y=2 w=180 h=5 align=center text="第 [Page#] 页  共 [TOTALPAGES] 页"
//
// report   title, page (A4, A5, B5, Letter or WIDTHxHEIGHT in mm; the height
//          "auto" makes one page as tall as its contents, for slips),
//          orientation (portrait, landscape), margins (left,top,right,bottom
//          or one value for all), font, size (the defaults of every object).
//          A font is a list of families separated by commas, each character
//          taken from the first that has it. The default puts a Latin font
//          before the Chinese one: letters and digits drawn from the CJK font
//          after a Latin letter do not copy out of PDF files. Chinese comes
//          from the report face (Report_Cjk_Face): a saved PDF's text gives
//          back the characters drawn, where a face whose character map shares
//          one glyph between an ideograph and its radical look-alike (户 and
//          ⼾) would give the radical. A template naming only other CJK
//          families gets the report face before the first of them.
// band     kind: title (top of the first page), page_header (top of every
//          page), column_header (under the page header on pages with rows),
//          data (once per row of its dataset), summary (after the last row),
//          page_footer (bottom of every page). Attributes: height; for data:
//          dataset (the bound source's name; empty: the first bound source),
//          columns and gap (labels side by side, filled across then down),
//          fixed (rows keep their height: labels; see Report_Band_Stretches).
//          A list's row grows to hold a value longer than its cell.
// text     a named text object; rect, line and barcode are the others. All
//          take x, y, w, h (relative to the band; a line runs from (x,y) to
//          (x+w,y+h)) and an optional name (the first bare word).
//          text: text, font, size, bold, italic, underline, align (left,
//          center, right), valign (top, middle, bottom), wrap, frame (all,
//          none, or letters of l t r b), frame_width, frame_color, color,
//          fill, format (number or date) with mask, padding.
//          line: width, color.   barcode: text, type (code128, code128b),
//          hrt (human-readable text under the bars, yes/no), font, size.
//
// Texts hold references in square brackets: [FIELD] (a field of the band's
// dataset), [DATASET.FIELD], [Date], [Time], [Page#], [TOTALPAGES] and
// [Line#] (the row number within the data band). A bracketed name that is
// none of these stays as written. A number or date format applies to the
// values of field references.
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct ReportObject {
    enum class Kind { Text, Rect, Line, Barcode };
    enum class Format { None, Number, Date };
    enum Frame { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

    Kind kind = Kind::Text;
    QString name;
    QRectF rect;                 // mm, relative to the band's top left
    QString text;
    QString fontFamily;          // empty: the report's
    double fontSize = 0;         // 0: the report's
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment hAlign = Qt::AlignLeft;
    Qt::Alignment vAlign = Qt::AlignVCenter;
    bool wrap = false;
    int frames = 0;
    double frameWidth = 0.2;
    double lineWidth = 0.2;
    double padding = 0.6;
    QColor color = Qt::black;
    QColor frameColor = Qt::black;
    QColor fill;                 // invalid: no fill
    Format format = Format::None;
    QString mask;
    QString barcodeType = QStringLiteral("code128b");
    bool humanReadable = true;
    int sourceLine = 0;
};

struct ReportBand {
    enum class Kind { Title, PageHeader, ColumnHeader, Data, Summary, PageFooter };
    Kind kind = Kind::Data;
    double height = 0;
    QString dataset;
    int columns = 1;
    double columnGap = 0;
    bool fixed = false;          // rows never grow
    QList<ReportObject> objects;
    int sourceLine = 0;
};

// The Chinese face of printed reports, labels and slips (fonts-wqy-zenhei).
inline const QString Report_Cjk_Face = QStringLiteral("WenQuanYi Zen Hei");
// A template's font families as the reports draw them: the report face
// before the first CJK family named (or last when none is), unless named.
QStringList Report_Font_Families(const QString& fontList);

struct ReportTemplate {
    QString title;
    QSizeF pageSize{210, 297};   // mm, after orientation; height 0 = as tall as the contents
    QMarginsF margins{10, 10, 10, 10};
    QString fontFamily = QStringLiteral("DejaVu Sans,WenQuanYi Zen Hei,Noto Sans CJK SC");
    double fontSize = 9;
    QList<ReportBand> bands;

    bool autoHeight() const { return pageSize.height() <= 0; }
    const ReportBand* band(ReportBand::Kind kind) const;
    const ReportObject* object(const QString& name) const;   // letter case ignored
    QStringList objectNames() const;
};

// Parses a template; on failure returns false and sets error to
// "第 N 行：" + what is wrong.
bool Parse_Report_Template(const QString& text, ReportTemplate& out, QString* error = nullptr);
// Name of a band kind as written in templates ("page_header").
QString Report_Band_Kind_Name(ReportBand::Kind kind);
