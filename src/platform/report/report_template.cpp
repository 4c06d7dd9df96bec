/*
 * Reads a report template from a line-based text and answers lookups on the result. Each line is
 * trimmed, split into tokens and sent by its first word to one of three branches: the report line,
 * a band, or an object that joins the band opened last. Values go through small converters that
 * return false on bad input, and the first such failure ends the parse with a message carrying the
 * line number. The report line has to come before the bands, and a band before its objects. The
 * lookups by band kind and object name also serve the parser itself, to refuse duplicates.
 */
#include "platform/report/report_template.h"

#include <QPageSize>

namespace {

// Keys are stored in lower case, so later comparisons are exact; values keep their case, and each
// reader lowers them where case does not matter.
struct LrfToken {
    QString key;      // empty for a bare word
    QString value;
};

// Splits one statement into bare words and key=value pairs.
bool Lrf_Tokenize(const QString& line, QList<LrfToken>& out, QString& error)
{
    int i = 0;
    const int n = int(line.size());
    while (i < n) {
        while (i < n && line[i].isSpace()) ++i;
        if (i >= n) break;
        LrfToken t;
        QString word;
        while (i < n && !line[i].isSpace() && line[i] != QLatin1Char('=')) {
            // A quote inside a key or bare word is refused, so a name with spaces has to be
            // written as name="...".
            if (line[i] == QLatin1Char('"')) { error = QStringLiteral("引号只能用在值里"); return false; }
            word += line[i++];
        }
        if (i < n && line[i] == QLatin1Char('=')) {
            ++i;
            t.key = word.toLower();
            // Spaces around the equals sign end up here too: in "x = 5" the x is taken as a bare
            // word, and the equals sign then starts a token without a key.
            if (t.key.isEmpty()) { error = QStringLiteral("等号前缺少属性名"); return false; }
            if (i < n && line[i] == QLatin1Char('"')) {
                ++i;
                bool closed = false;
                while (i < n) {
                    QChar c = line[i++];
                    if (c == QLatin1Char('"')) { closed = true; break; }
                    if (c == QLatin1Char('\\') && i < n) {
                        QChar e = line[i++];
                        if (e == QLatin1Char('n')) t.value += QLatin1Char('\n');
                        else t.value += e;
                    } else {
                        t.value += c;
                    }
                }
                if (!closed) { error = QStringLiteral("引号没有结束"); return false; }
                // Without this check w="5"h=3 would pass as two attributes run together.
                if (i < n && !line[i].isSpace()) { error = QStringLiteral("引号后缺少空格"); return false; }
            } else {
                while (i < n && !line[i].isSpace()) t.value += line[i++];
            }
        } else {
            t.value = word;
        }
        out << t;
    }
    return true;
}

// Reads with a decimal point whatever the user's locale, so a template means the same on every
// machine. On failure out keeps its old value.
bool Lrf_Number(const QString& text, double& out)
{
    bool ok = false;
    double v = text.toDouble(&ok);
    if (!ok) return false;
    out = v;
    return true;
}

// Leaves out untouched when the word is none of the eight, so a default survives a failed read.
bool Lrf_Bool(const QString& text, bool& out)
{
    const QString t = text.toLower();
    if (t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("on")) {
        out = true; return true;
    }
    if (t == QLatin1String("no") || t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("off")) {
        out = false; return true;
    }
    return false;
}

bool Lrf_Color(const QString& text, QColor& out)
{
    QColor c = QColor::fromString(text);
    if (!c.isValid()) return false;
    out = c;
    return true;
}

// Takes a known paper name or a size in millimetres written as width x height, in either letter
// case. "100x150" gives 100 by 150, and "80xauto" gives 80 by 0. A height of 0 stands for auto and
// cannot be entered as a number, because a typed height must be above 0.
bool Lrf_Parse_Page(const QString& text, ReportTemplate& t)
{
    const QString v = text.toLower();
    struct Named { const char* name; QPageSize::PageSizeId id; };
    static const Named named[] = {{"a4", QPageSize::A4}, {"a5", QPageSize::A5}, {"a3", QPageSize::A3},
                                  {"b5", QPageSize::B5}, {"letter", QPageSize::Letter}};
    for (const Named& n : named) {
        if (v == QLatin1String(n.name)) {
            t.pageSize = QPageSize::size(n.id, QPageSize::Millimeter);
            return true;
        }
    }
    const QStringList parts = v.split(QLatin1Char('x'));
    if (parts.size() != 2) return false;
    double w = 0, h = 0;
    if (!Lrf_Number(parts[0], w) || w <= 0) return false;
    if (parts[1] == QLatin1String("auto")) h = 0;
    else if (!Lrf_Number(parts[1], h) || h <= 0) return false;
    t.pageSize = QSizeF(w, h);
    return true;
}

// Compares against the names Report_Band_Kind_Name gives, so the spelling lives in one place. A
// new kind must be added to this list as well, or templates cannot use it.
bool Parse_Band_Kind(const QString& word, ReportBand::Kind& kind)
{
    static const ReportBand::Kind kinds[] = {ReportBand::Kind::Title, ReportBand::Kind::PageHeader,
                                             ReportBand::Kind::ColumnHeader, ReportBand::Kind::Data,
                                             ReportBand::Kind::Summary, ReportBand::Kind::PageFooter};
    for (ReportBand::Kind k : kinds) {
        if (word.compare(Report_Band_Kind_Name(k), Qt::CaseInsensitive) == 0) { kind = k; return true; }
    }
    return false;
}

// Combines side letters in any order, "lt" giving left and top; a repeated letter changes nothing
// and an empty value means no sides. The result is written only when each letter is known.
bool Lrf_Parse_Frame(const QString& text, int& frames)
{
    const QString v = text.toLower();
    if (v == QLatin1String("all")) { frames = ReportObject::FrameAll; return true; }
    if (v == QLatin1String("none")) { frames = 0; return true; }
    int f = 0;
    for (QChar c : v) {
        switch (c.unicode()) {
        case 'l': f |= ReportObject::FrameLeft; break;
        case 't': f |= ReportObject::FrameTop; break;
        case 'r': f |= ReportObject::FrameRight; break;
        case 'b': f |= ReportObject::FrameBottom; break;
        default: return false;
        }
    }
    frames = f;
    return true;
}

// Only these four switches may stand as bare words. Others, such as hrt, need key=value, since a
// bare word outside this list is taken for the object's name.
bool Lrf_Is_Flag(const QString& word)
{
    static const QStringList flags = {QStringLiteral("bold"), QStringLiteral("italic"),
                                      QStringLiteral("underline"), QStringLiteral("wrap")};
    return flags.contains(word.toLower());
}

// Applies one attribute to an object; false with error set when it does not fit.
bool Apply_Object_Attribute(ReportObject& o, const QString& key, const QString& value, QString& error)
{
    // Despite its name, positive still admits 0 and refuses only values below it.
    auto number = [&](double& target, bool positive) {
        double v = 0;
        if (!Lrf_Number(value, v) || (positive && v < 0)) {
            error = QStringLiteral("%1 的值不是有效数字：%2").arg(key, value);
            return false;
        }
        target = v;
        return true;
    };
    auto flag = [&](bool& target) {
        if (!Lrf_Bool(value, target)) { error = QStringLiteral("%1 的值应为 yes 或 no：%2").arg(key, value); return false; }
        return true;
    };
    auto color = [&](QColor& target) {
        if (!Lrf_Color(value, target)) { error = QStringLiteral("%1 的值不是颜色：%2").arg(key, value); return false; }
        return true;
    };
    double d = 0;
    if (key == QLatin1String("name")) { o.name = value; return true; }
    // moveLeft and moveTop keep the size, while setWidth and setHeight keep the top left corner,
    // so x, y, w and h may come in any order.
    if (key == QLatin1String("x")) { if (!number(d, false)) return false; o.rect.moveLeft(d); return true; }
    if (key == QLatin1String("y")) { if (!number(d, false)) return false; o.rect.moveTop(d); return true; }
    if (key == QLatin1String("w")) {
        // Boxes refuse a negative extent, but a line may have one: its w and h are the offset to
        // its end point.
        if (!number(d, o.kind != ReportObject::Kind::Line)) return false;
        o.rect.setWidth(d); return true;
    }
    if (key == QLatin1String("h")) {
        if (!number(d, o.kind != ReportObject::Kind::Line)) return false;
        o.rect.setHeight(d); return true;
    }
    if (key == QLatin1String("text")) { o.text = value; return true; }
    if (key == QLatin1String("font")) { o.fontFamily = value; return true; }
    if (key == QLatin1String("size")) {
        if (!number(o.fontSize, true)) return false;
        // The number check lets 0 through, which is no usable font size, so it is refused here.
        if (o.fontSize <= 0) { error = QStringLiteral("字号必须大于 0"); return false; }
        return true;
    }
    if (key == QLatin1String("bold")) return flag(o.bold);
    if (key == QLatin1String("italic")) return flag(o.italic);
    if (key == QLatin1String("underline")) return flag(o.underline);
    if (key == QLatin1String("wrap")) return flag(o.wrap);
    if (key == QLatin1String("hrt")) return flag(o.humanReadable);
    if (key == QLatin1String("align")) {
        const QString v = value.toLower();
        if (v == QLatin1String("left")) o.hAlign = Qt::AlignLeft;
        else if (v == QLatin1String("center")) o.hAlign = Qt::AlignHCenter;
        else if (v == QLatin1String("right")) o.hAlign = Qt::AlignRight;
        else { error = QStringLiteral("align 应为 left、center 或 right：%1").arg(value); return false; }
        return true;
    }
    if (key == QLatin1String("valign")) {
        const QString v = value.toLower();
        if (v == QLatin1String("top")) o.vAlign = Qt::AlignTop;
        else if (v == QLatin1String("middle")) o.vAlign = Qt::AlignVCenter;
        else if (v == QLatin1String("bottom")) o.vAlign = Qt::AlignBottom;
        else { error = QStringLiteral("valign 应为 top、middle 或 bottom：%1").arg(value); return false; }
        return true;
    }
    if (key == QLatin1String("frame")) {
        if (!Lrf_Parse_Frame(value, o.frames)) { error = QStringLiteral("frame 应为 all、none 或 l t r b 的组合：%1").arg(value); return false; }
        return true;
    }
    if (key == QLatin1String("frame_width")) return number(o.frameWidth, true);
    // This is the stroke thickness of a line; its extent is given by w and h.
    if (key == QLatin1String("width")) return number(o.lineWidth, true);
    if (key == QLatin1String("padding")) return number(o.padding, true);
    if (key == QLatin1String("frame_color")) return color(o.frameColor);
    if (key == QLatin1String("color")) return color(o.color);
    if (key == QLatin1String("fill")) return color(o.fill);
    if (key == QLatin1String("format")) {
        const QString v = value.toLower();
        if (v == QLatin1String("number")) o.format = ReportObject::Format::Number;
        else if (v == QLatin1String("date")) o.format = ReportObject::Format::Date;
        else if (v == QLatin1String("none")) o.format = ReportObject::Format::None;
        else { error = QStringLiteral("format 应为 number 或 date：%1").arg(value); return false; }
        return true;
    }
    if (key == QLatin1String("mask")) { o.mask = value; return true; }
    // The caller sets the kind before it applies attributes, so type on any other object drops to
    // the unknown attribute error below.
    if (key == QLatin1String("type") && o.kind == ReportObject::Kind::Barcode) {
        const QString v = value.toLower();
        if (v != QLatin1String("code128") && v != QLatin1String("code128b")) {
            error = QStringLiteral("条码类型应为 code128 或 code128b：%1").arg(value);
            return false;
        }
        o.barcodeType = v;
        return true;
    }
    error = QStringLiteral("未知的属性：%1").arg(key);
    return false;
}

} // namespace

// Splits a comma-separated font list into a fallback order that is sure to hold Report_Cjk_Face.
// When the list lacks it, the face goes in front of the first family with CJK in its name, or at
// the end if there is none: "A, B CJK, C" becomes A, the face, B CJK, C. An empty list yields the
// face alone.
QStringList Report_Font_Families(const QString& fontList)
{
    QStringList families;
    int firstCjk = -1;
    bool hasFace = false;
    for (const QString& name : fontList.split(QLatin1Char(','))) {
        const QString family = name.trimmed();
        if (family.isEmpty()) continue;
        if (family.compare(Report_Cjk_Face, Qt::CaseInsensitive) == 0) hasFace = true;
        // The index counts the families kept so far, not the raw parts, so empty entries do not
        // shift the insert position.
        if (firstCjk < 0 && family.contains(QLatin1String("CJK"), Qt::CaseInsensitive)) firstCjk = int(families.size());
        families << family;
    }
    if (!hasFace) families.insert(firstCjk < 0 ? families.size() : firstCjk, Report_Cjk_Face);
    return families;
}

// These words are both what the parser accepts after "band" and what its duplicate message prints,
// so changing one changes the template syntax.
QString Report_Band_Kind_Name(ReportBand::Kind kind)
{
    switch (kind) {
    case ReportBand::Kind::Title: return QStringLiteral("title");
    case ReportBand::Kind::PageHeader: return QStringLiteral("page_header");
    case ReportBand::Kind::ColumnHeader: return QStringLiteral("column_header");
    case ReportBand::Kind::Data: return QStringLiteral("data");
    case ReportBand::Kind::Summary: return QStringLiteral("summary");
    case ReportBand::Kind::PageFooter: return QStringLiteral("page_footer");
    }
    return QString();
}

// Parsed templates hold at most one band of a kind, so the first match is the only one. The
// pointer leads into bands and goes stale when that list changes; null means the template has no
// such band.
const ReportBand* ReportTemplate::band(ReportBand::Kind kind) const
{
    for (const ReportBand& b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

// Searches all bands, ignoring letter case. An empty name returns null at once, as it would
// otherwise match the first unnamed object. The pointer is good only while the template's lists
// stay unchanged.
const ReportObject* ReportTemplate::object(const QString& name) const
{
    if (name.isEmpty()) return nullptr;
    for (const ReportBand& b : bands)
        for (const ReportObject& o : b.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

// Names come in template order, band by band; unnamed objects are left out.
QStringList ReportTemplate::objectNames() const
{
    QStringList out;
    for (const ReportBand& b : bands)
        for (const ReportObject& o : b.objects)
            if (!o.name.isEmpty()) out << o.name;
    return out;
}

// Returns true with out replaced and the error cleared, or false with out as it was and the error
// naming the line. The error pointer may be null.
bool Parse_Report_Template(const QString& text, ReportTemplate& out, QString* errorOut)
{
    // Everything is built in this local copy, so a template that fails halfway never reaches the
    // caller.
    ReportTemplate t;
    QString error;
    int lineNo = 0;
    bool seenReport = false;
    // Returns false in every case, so a caller can report and leave in one statement.
    auto fail = [&](const QString& what) {
        if (errorOut) *errorOut = QStringLiteral("第 %1 行：%2").arg(lineNo).arg(what);
        return false;
    };

    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        // Counted before blank and comment lines are skipped, so messages match the line numbers
        // an editor shows, starting at 1.
        ++lineNo;
        const QString line = raw.trimmed();
        // The hash sign opens a comment only at the start of a line; further on it is data, as in
        // color=#ff0000.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        QList<LrfToken> tokens;
        if (!Lrf_Tokenize(line, tokens, error)) return fail(error);
        if (tokens.isEmpty()) continue;
        // A line such as x=5 has no keyword to choose a branch by.
        if (!tokens[0].key.isEmpty()) return fail(QStringLiteral("行首应为关键字"));
        const QString keyword = tokens[0].value.toLower();
        tokens.removeFirst();

        if (keyword == QLatin1String("report")) {
            if (seenReport) return fail(QStringLiteral("report 只能出现一次"));
            // The page setup has to be known before the first band.
            if (!t.bands.isEmpty()) return fail(QStringLiteral("report 必须写在第一个 band 之前"));
            seenReport = true;
            QString orientation;
            for (const LrfToken& tk : tokens) {
                if (tk.key.isEmpty()) return fail(QStringLiteral("多余的词：%1").arg(tk.value));
                if (tk.key == QLatin1String("title")) t.title = tk.value;
                else if (tk.key == QLatin1String("page")) {
                    if (!Lrf_Parse_Page(tk.value, t)) return fail(QStringLiteral("无效的纸张：%1").arg(tk.value));
                } else if (tk.key == QLatin1String("orientation")) {
                    orientation = tk.value.toLower();
                    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
                        return fail(QStringLiteral("orientation 应为 portrait 或 landscape：%1").arg(tk.value));
                } else if (tk.key == QLatin1String("margins")) {
                    const QStringList parts = tk.value.split(QLatin1Char(','));
                    QList<double> v;
                    for (const QString& p : parts) {
                        double d = 0;
                        if (!Lrf_Number(p.trimmed(), d) || d < 0) return fail(QStringLiteral("无效的页边距：%1").arg(tk.value));
                        v << d;
                    }
                    // One number serves all four sides; four are read as left, top, right, bottom,
                    // and two or three are refused. A list with spaces after its commas needs
                    // quotes, or the tokenizer would cut it.
                    if (v.size() == 1) t.margins = QMarginsF(v[0], v[0], v[0], v[0]);
                    else if (v.size() == 4) t.margins = QMarginsF(v[0], v[1], v[2], v[3]);
                    else return fail(QStringLiteral("页边距应为一个或四个数：%1").arg(tk.value));
                } else if (tk.key == QLatin1String("font")) t.fontFamily = tk.value;
                else if (tk.key == QLatin1String("size")) {
                    if (!Lrf_Number(tk.value, t.fontSize) || t.fontSize <= 0)
                        return fail(QStringLiteral("无效的字号：%1").arg(tk.value));
                } else return fail(QStringLiteral("未知的属性：%1").arg(tk.key));
            }
            // Applied after the loop, so orientation and page may come in either order. Only a
            // page taller than wide is turned: 210 x 297 becomes 297 x 210, while 150 x 100 stays.
            // With an automatic height there is nothing to swap, and portrait never turns a page.
            if (orientation == QLatin1String("landscape") && !t.autoHeight()
                && t.pageSize.width() < t.pageSize.height())
                t.pageSize.transpose();
            continue;
        }

        if (keyword == QLatin1String("band")) {
            ReportBand b;
            b.sourceLine = lineNo;
            bool kindSeen = false;
            bool heightSeen = false;
            for (const LrfToken& tk : tokens) {
                // The word counts as this switch only after the kind; "band fixed data" fails,
                // because the first bare word is read as the kind.
                if (tk.key.isEmpty() && kindSeen && tk.value.compare(QLatin1String("fixed"), Qt::CaseInsensitive) == 0) {
                    b.fixed = true;
                } else if (tk.key.isEmpty()) {
                    if (kindSeen) return fail(QStringLiteral("多余的词：%1").arg(tk.value));
                    if (!Parse_Band_Kind(tk.value, b.kind)) return fail(QStringLiteral("未知的区域：%1").arg(tk.value));
                    kindSeen = true;
                } else if (tk.key == QLatin1String("height")) {
                    if (!Lrf_Number(tk.value, b.height) || b.height < 0)
                        return fail(QStringLiteral("无效的高度：%1").arg(tk.value));
                    heightSeen = true;
                } else if (tk.key == QLatin1String("dataset")) {
                    b.dataset = tk.value;
                } else if (tk.key == QLatin1String("columns")) {
                    bool ok = false;
                    b.columns = tk.value.toInt(&ok);
                    if (!ok || b.columns < 1 || b.columns > 50) return fail(QStringLiteral("无效的列数：%1").arg(tk.value));
                } else if (tk.key == QLatin1String("gap")) {
                    if (!Lrf_Number(tk.value, b.columnGap) || b.columnGap < 0)
                        return fail(QStringLiteral("无效的列间距：%1").arg(tk.value));
                } else {
                    return fail(QStringLiteral("未知的属性：%1").arg(tk.key));
                }
            }
            if (!kindSeen) return fail(QStringLiteral("band 缺少区域类型"));
            if (!heightSeen) return fail(QStringLiteral("band 缺少 height"));
            // Each kind may appear once, which lets band() return a single answer.
            if (t.band(b.kind)) return fail(QStringLiteral("区域 %1 重复").arg(Report_Band_Kind_Name(b.kind)));
            // Judged after the loop, since attributes may stand before the kind. Writing columns=1
            // on another band passes, as it is no different from leaving it out.
            if (b.kind != ReportBand::Kind::Data && (b.columns != 1 || !b.dataset.isEmpty()))
                return fail(QStringLiteral("只有 data 区域可以有 dataset 和 columns"));
            t.bands << b;
            continue;
        }

        ReportObject o;
        // Kind-specific defaults go in before the attributes are read, so frame=none on a rect or
        // align=left on a barcode still wins.
        if (keyword == QLatin1String("text")) o.kind = ReportObject::Kind::Text;
        else if (keyword == QLatin1String("rect")) { o.kind = ReportObject::Kind::Rect; o.frames = ReportObject::FrameAll; }
        else if (keyword == QLatin1String("line")) o.kind = ReportObject::Kind::Line;
        else if (keyword == QLatin1String("barcode")) { o.kind = ReportObject::Kind::Barcode; o.hAlign = Qt::AlignHCenter; }
        else return fail(QStringLiteral("未知的关键字：%1").arg(keyword));
        // Checked after the keyword, so a misspelt word is reported as unknown rather than as
        // misplaced.
        if (t.bands.isEmpty()) return fail(QStringLiteral("对象必须写在 band 之后"));
        o.sourceLine = lineNo;
        bool hasW = false, hasH = false;
        for (const LrfToken& tk : tokens) {
            if (tk.key.isEmpty()) {
                // Flags are tested before the name, so a bare "bold" is never a name; name=bold
                // still is one. The first other bare word names the object, and a further one is
                // an error.
                if (Lrf_Is_Flag(tk.value)) {
                    if (!Apply_Object_Attribute(o, tk.value.toLower(), QStringLiteral("yes"), error)) return fail(error);
                } else if (o.name.isEmpty()) {
                    o.name = tk.value;
                } else {
                    return fail(QStringLiteral("多余的词：%1").arg(tk.value));
                }
                continue;
            }
            if (!Apply_Object_Attribute(o, tk.key, tk.value, error)) return fail(error);
            if (tk.key == QLatin1String("w")) hasW = true;
            if (tk.key == QLatin1String("h")) hasH = true;
        }
        // A box needs both sides stated, even when one is 0. A line needs only one of them, the
        // other keeping the object's default.
        if (o.kind != ReportObject::Kind::Line && (!hasW || !hasH)) return fail(QStringLiteral("对象缺少 w 或 h"));
        if (o.kind == ReportObject::Kind::Line && !hasW && !hasH) return fail(QStringLiteral("线条缺少 w 或 h"));
        // Names are unique across all bands and regardless of case, because object() searches that
        // way: "Total" and "total" clash.
        if (!o.name.isEmpty() && t.object(o.name)) return fail(QStringLiteral("对象名重复：%1").arg(o.name));
        // The object is added only once it is complete, to the band opened last, and keeps its
        // place in the order of the text.
        t.bands.last().objects << o;
    }
    // Known only at the end, when the counter stands on the last line; it is set back so the
    // message points to the top.
    if (!seenReport) { lineNo = 1; return fail(QStringLiteral("缺少 report 行")); }
    out = t;
    if (errorOut) errorOut->clear();
    return true;
}
