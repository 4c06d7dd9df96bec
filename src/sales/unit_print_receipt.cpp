#include "sales/unit_print_receipt.h"
#include "sales/unit_sales.h"

#include "checkout/receipt_rebuild.h"
#include "checkout/sales_slip.h"
#include "devices/receipt_printing.h"
#include "core/dataset.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/lookup_statements.h"
#include "widgets/lookups.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "window_base/key_preview.h"
#include "window_base/main_window_link.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include <QBoxLayout>
#include <memory>
#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

Tform_print_receipt* form_print_receipt = nullptr;

CORVANE_DIALOG_WINDOW(Tform_print_receipt, form_print_receipt, Print_Receipt_Entries)

namespace {

const QString Day_List_Sql =
    QStringLiteral("select LIU_SHUI_HAO,HUI_YUAN_KA_HAO,SUM(SHU_LIANG) AS SHU_LIANG,SUM(ZONG_JIN_E) AS ZONG_JIN_E, "
                   "SUM(ZHE_KOU_JIN_E) AS ZHE_KOU_JIN_E,SUM(SHI_SHOU_JIN_E) AS SHI_SHOU_JIN_E,SUM(TAX_VALUE1) AS TAX1,"
                   "SUM(TAX_VALUE2) AS TAX2,SUM(TAX_VALUE3) AS TAX3,AVG(JI_FEN) AS JI_FEN,AVG(YUN_FEI)AS YUN_FEI,"
                   "GONG_SI_MING_CHENG,SHOU_YIN_YUAN,RI_QI ,SHI_JIAN FROM XIAO_SHOU_BIAO ")
    + QStringLiteral("WHERE (RI_QI=:RI_QI)") + QStringLiteral(" GROUP BY LIU_SHUI_HAO ,HUI_YUAN_KA_HAO,")
    + QStringLiteral("GONG_SI_MING_CHENG,SHOU_YIN_YUAN,RI_QI,SHI_JIAN Order By LIU_SHUI_HAO DESC");

QString Last_Receipt_Path() { return Program_Path(QStringLiteral("receipts\\last_receipt.txt")); }

// The text cut into the blocks QTextDocument::setPlainText makes of it (CR LF,
// CR, LF, the paragraph separator and the frame marks each end one).
QStringList Plain_Text_Blocks(const QString& text)
{
    QStringList blocks;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator && c != 0xFDD0 && c != 0xFDD1) continue;
        blocks << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    blocks << text.mid(start);
    return blocks;
}

// Shows the text as setPlainText does (cursor at the start, no selection,
// scrolled to the top), but when the shown text has as many lines, only the
// lines that differ are changed: the others keep their layout and are not
// repainted. Receipts of one template differ in a few lines.
void Show_Receipt_Text(QPlainTextEdit* view, const QString& text)
{
    QTextDocument* doc = view->document();
    const QStringList lines = Plain_Text_Blocks(text);
    // A wider line than the view may have set the width the scroll bar
    // offers; setPlainText measures the new lines afresh.
    auto fits = [view] { return view->horizontalScrollBar()->maximum() == 0; };
    // Each line keeps its shaped glyphs from its layout to its painting (a
    // changed line is laid out, then painted, and was shaped for both).
    auto keepShapes = [doc] {
        for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next())
            if (QTextLayout* l = b.layout()) l->setCacheEnabled(true);
    };
    if (text.isEmpty() || doc->isUndoRedoEnabled() || doc->blockCount() != lines.size() || !fits()) {
        view->setPlainText(text);
        keepShapes();
        return;
    }
    QTextBlock block = doc->firstBlock();
    for (const QString& line : lines) {
        const QTextBlock at = block;
        block = block.next();
        const QString shown = at.text();
        if (shown == line) continue;
        // Only the differing middle of the line is replaced. The document's
        // layout lays out and repaints the line alone when the change ends
        // within it: in one change when the old middle is no longer than
        // the rest of the line, else the new middle put in after the old
        // one before the old one is taken out. Each change, with the moves
        // of its cursor, is an edit block of its own, so that the cursor
        // does not lay the line out to learn where it stands.
        qsizetype head = 0;
        const qsizetype common = qMin(shown.size(), line.size());
        while (head < common && shown.at(head) == line.at(head)) ++head;
        qsizetype tail = 0;
        while (tail < common - head && shown.at(shown.size() - 1 - tail) == line.at(line.size() - 1 - tail)) ++tail;
        const int from = at.position() + int(head);
        const int removed = int(shown.size() - head - tail);
        const QString added = line.mid(head, line.size() - head - tail);
        auto change = [doc](int start, int end, const QString& insert) {
            QTextCursor c(doc);
            c.beginEditBlock();
            c.setPosition(start);
            c.setPosition(end, QTextCursor::KeepAnchor);
            c.insertText(insert);
            c.endEditBlock();
        };
        if (removed <= tail + 1) {
            change(from, from + removed, added);
        } else {
            change(from + removed, from + removed, added);
            change(from, from + removed, QString());
        }
    }
    if (!fits()) {
        view->setPlainText(text);
        keepShapes();
        return;
    }
    view->setTextCursor(QTextCursor(doc));
    doc->setModified(false);
}

} // namespace

Tform_print_receipt::Tform_print_receipt(QWidget* parent) : TDialogForm(QStringLiteral("form_print_receipt"), parent)
{
    buildWindow();
    FormCreate();
}

Tform_print_receipt::~Tform_print_receipt()
{
    if (form_print_receipt == this) form_print_receipt = nullptr;
}

void Tform_print_receipt::buildWindow()
{
    setWindowTitle(QStringLiteral("当天小票浏览"));
    setFixedSize(485, 516);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto button = [this](QPushButton*& b, const char* name, const QString& caption) {
        b = Make<QPushButton>(this, name, caption);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("单号(F1)："));
    Edit1 = Make<QLineEdit>(this, "Edit1", Value_Kind::Code);
    button(BitBtn_Search, "BitBtn_Search", QStringLiteral("查询(Enter)"));
    top->addWidget(Label1);
    top->addWidget(Edit1, 1);
    top->addWidget(BitBtn_Search);
    root->addLayout(top);
    Label2 = Make<QLabel>(this, "Label2", QStringLiteral("小票内容(F2)："));
    root->addWidget(Label2);
    Memo1 = Make<QPlainTextEdit>(this, "Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setReadOnly(true);
    // Nothing is typed into it: replacing the shown receipt keeps no undo steps.
    Memo1->setUndoRedoEnabled(false);
    QFont mono = Memo1->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    Memo1->setFont(mono);
    root->addWidget(Memo1, 1);
    auto* steps = new QHBoxLayout;
    button(BitBtn_First, "BitBtn_First", QStringLiteral("最前(PageUp)"));
    button(BitBtn_Up, "BitBtn_Up", QStringLiteral("上一(↑)"));
    button(BitBtn_Down, "BitBtn_Down", QStringLiteral("下一(↓)"));
    button(BitBtn_Last, "BitBtn_Last", QStringLiteral("最后(PageDown)"));
    for (QPushButton* b : {BitBtn_First, BitBtn_Up, BitBtn_Down, BitBtn_Last}) steps->addWidget(b);
    root->addLayout(steps);
    auto* bottom = new QHBoxLayout;
    button(BitBtn_Print, "BitBtn_Print", QStringLiteral("打印小票(Insert)"));
    button(BitBtn_Print_Order, "BitBtn_Print_Order", QStringLiteral("打印销售单(&P)"));
    button(BitBtn_Close, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    Label_Sales_Amount1 = Make<QLabel>(this, "Label_Sales_Amount1", QStringLiteral("销售金额："));
    Edit_Sales_Amount1 = Make<QLineEdit>(this, "Edit_Sales_Amount1", Value_Kind::Money);
    Edit_Sales_Amount1->setReadOnly(true);
    Label_Sales_Amount1->hide();
    Edit_Sales_Amount1->hide();
    for (QPushButton* b : {BitBtn_Print, BitBtn_Print_Order, BitBtn_Close}) bottom->addWidget(b);
    root->addLayout(bottom);

    auto query = [this](TZQuery*& q, const char* name) {
        q = new TZQuery(this);
        q->setObjectName(QString::fromLatin1(name));
    };
    query(ZQuery_XIAO_SHOU_BIAO_GROUP, "ZQuery_XIAO_SHOU_BIAO_GROUP");
    ZQUERY_XIAO_SHOU_BIAO_DETIAL = Make<TLookupQuery>(this, "ZQUERY_XIAO_SHOU_BIAO_DETIAL");
    query(ZQuery1, "ZQuery1");
    Datasource_XIAO_SHOU_BIAO_DETIAL = Make<TDataSource>(this, "Datasource_XIAO_SHOU_BIAO_DETIAL");

    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn_First, &QPushButton::clicked, this, [this] { BitBtn_FirstClick(); });
    connect(BitBtn_Up, &QPushButton::clicked, this, [this] { BitBtn_UpClick(); });
    connect(BitBtn_Down, &QPushButton::clicked, this, [this] { BitBtn_DownClick(); });
    connect(BitBtn_Last, &QPushButton::clicked, this, [this] { BitBtn_LastClick(); });
    connect(BitBtn_Print, &QPushButton::clicked, this, [this] { BitBtn_PrintClick(); });
    connect(BitBtn_Print_Order, &QPushButton::clicked, this, [this] { BitBtn_Print_OrderClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { BitBtn_CloseClick(); });
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
    Edit1->installEventFilter(this);
    Use_Focus_Colors({Edit1, Memo1});
    Keep_Box_Frames({Edit1});
}

void Tform_print_receipt::FormCreate()
{
    ZQUERY_XIAO_SHOU_BIAO_DETIAL->AfterOpen = [this](TDataSet&) { ZQUERY_XIAO_SHOU_BIAO_DETIALAfterOpen(); };
    TZQuery* day = ZQuery_XIAO_SHOU_BIAO_GROUP;
    day->SetSQL(Day_List_Sql);
    day->ParamByName(QStringLiteral("RI_QI"))->SetValue(QDate::currentDate());
    // The day's receipts, read off the window's thread as it opens.
    Open_And_Fill(this, day);
    Edit_Sales_Amount1->setText(Format_Money(Settings().Money_Format, Currency()));
}

void Tform_print_receipt::Load_Last_Receipt()
{
    QFile f(Last_Receipt_Path());
    if (f.exists() && f.open(QIODevice::ReadOnly)) Memo1->setPlainText(QString::fromUtf8(f.readAll()));
}

bool Tform_print_receipt::Day_Has_Rows() const
{
    return ZQuery_XIAO_SHOU_BIAO_GROUP->Active() && !ZQuery_XIAO_SHOU_BIAO_GROUP->IsEmpty();
}

void Tform_print_receipt::Set_Receipt_Number(const QString& receiptNumber) { Edit1->setText(receiptNumber); }

void Tform_print_receipt::FormShow()
{
    Edit1->setFocus(Qt::OtherFocusReason);
    // Once the day's receipts are read (the window's opening).
    Read_And_Fill(this, {}, [this] {
        if (!Day_Has_Rows()) Load_Last_Receipt();
        // The newest receipt is shown first, whatever number the opener gave.
        BitBtn_Down->click();
        if (!Edit1->text().trimmed().isEmpty() && Day_Has_Rows()) BitBtn_Search->click();
        Edit1->setFocus(Qt::OtherFocusReason);
    });
}

// ============================================================================
// Showing a receipt
// ============================================================================

void Tform_print_receipt::BitBtn_SearchClick()
{
    const QString typed = Edit1->text().trimmed();
    if (typed.isEmpty()) {
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!Day_Has_Rows()) return;
    TZQuery* day = ZQuery_XIAO_SHOU_BIAO_GROUP;
    // A pasted text that is no number finds nothing.
    bool isNumber = false;
    const qlonglong number = typed.toLongLong(&isNumber);
    if (isNumber) day->Locate(QStringLiteral("LIU_SHUI_HAO"), number);
    const QString current = day->FieldByName(QStringLiteral("LIU_SHUI_HAO"))->AsString().trimmed().toLower();
    if (!isNumber || typed.toLower() != current) {
        Edit1->clear();
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The receipt's rows are read at once, off the window's thread: the list
    // shows its lines and the receipt is rebuilt from them. Given up, the
    // receipt shown stays.
    const QString shown = day->FieldByName(QStringLiteral("LIU_SHUI_HAO"))->AsString();
    const Receipt_Rebuild_Rules rules = Receipt_Rebuild_Rules::Receipt_Browser();
    auto rows = std::make_shared<Stored_Receipt_Rows>();
    if (!Read_Waiting(this, [rows, shown, rules](Connection& c) { *rows = Read_Stored_Receipt(c, shown, rules); }))
        return;
    TLookupQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL;
    lines->Close();
    lines->Open_Rows(rows->lines);
    Datasource_XIAO_SHOU_BIAO_DETIAL->SetDataSet(lines);
    frDBDataSet_XIAO_SHOU_BIAO_DETIAL.setDataSource(Datasource_XIAO_SHOU_BIAO_DETIAL);
    frDBDataSet_Sales.setDataSource(Datasource_XIAO_SHOU_BIAO_DETIAL);
    Show_Receipt_Text(Memo1, Rebuild_Receipt(*rows));
}

QString Tform_print_receipt::Rebuild_Receipt()
{
    TLookupQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL;
    if (!lines->Active() || lines->IsEmpty()) return QString();
    const QString number = lines->FieldByName(QStringLiteral("LIU_SHUI_HAO"))->AsString();
    const Receipt_Rebuild_Rules rules = Receipt_Rebuild_Rules::Receipt_Browser();
    auto rows = std::make_shared<Stored_Receipt_Rows>();
    if (!Read_Waiting(this, [rows, number, rules](Connection& c) { *rows = Read_Stored_Receipt(c, number, rules); }))
        return QString();
    return Rebuild_Receipt(*rows);
}

QString Tform_print_receipt::Rebuild_Receipt(const Stored_Receipt_Rows& rows)
{
    TLookupQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL;
    if (!lines->Active() || lines->IsEmpty()) return QString();
    const std::optional<QString> text = Rebuild_Stored_Receipt(
        rows, lines->FieldByName(QStringLiteral("LIU_SHUI_HAO"))->AsString(), Receipt_Rebuild_Rules::Receipt_Browser());
    return text.value_or(QString());
}

void Tform_print_receipt::ZQUERY_XIAO_SHOU_BIAO_DETIALAfterOpen()
{
    TLookupQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL;
    Currency sum;
    for (int r = 0; r < lines->ViewRowCount(); ++r)
        lines->WithViewRow(r, [&] { sum += lines->FieldByName(QStringLiteral("SHI_SHOU_JIN_E"))->AsCurrency(); });
    Edit_Sales_Amount1->setText(Format_Money(Settings().Money_Format, sum));
}

// ============================================================================
// Moving through the day
// ============================================================================

void Tform_print_receipt::Step_To(const std::function<void(TZQuery&)>& move)
{
    if (Day_Has_Rows()) {
        move(*ZQuery_XIAO_SHOU_BIAO_GROUP);
        Edit1->setText(ZQuery_XIAO_SHOU_BIAO_GROUP->FieldByName(QStringLiteral("LIU_SHUI_HAO"))->AsString());
    } else {
        Edit1->clear();
    }
    BitBtn_Search->click();
}

void Tform_print_receipt::BitBtn_FirstClick() { Step_To([](TZQuery& day) { day.First(); }); }
void Tform_print_receipt::BitBtn_LastClick() { Step_To([](TZQuery& day) { day.Last(); }); }
// Up: one receipt older (towards the end of the list, which stays on its last row).
void Tform_print_receipt::BitBtn_UpClick()
{
    Step_To([](TZQuery& day) {
        day.Next();
        if (day.Eof()) day.Last();
    });
}
// Down: one receipt newer (the first row stays).
void Tform_print_receipt::BitBtn_DownClick() { Step_To([](TZQuery& day) { day.Prior(); }); }

// ============================================================================
// Printing
// ============================================================================

void Tform_print_receipt::BitBtn_PrintClick()
{
    if (Memo1->toPlainText().trimmed().isEmpty()) {
        Show_Message(QStringLiteral("小票内容为空，不能打印。"));
        return;
    }
    Print_Receipt(Memo1->toPlainText(), 1);
}

void Tform_print_receipt::BitBtn_Print_OrderClick()
{
    BitBtn_Search->click();
    TLookupQuery* lines = ZQUERY_XIAO_SHOU_BIAO_DETIAL;
    if (!Day_Has_Rows() || !lines->Active() || lines->IsEmpty()) {
        Show_Message(QStringLiteral("找不到销售单!"));
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!frReport1.load(QStringLiteral("sales3.lrf"))) return;
    TZQuery* day = ZQuery_XIAO_SHOU_BIAO_GROUP;
    auto dayText = [day](const char* f) { return day->FieldByName(QLatin1String(f))->AsString(); };
    Sales_Slip_Texts slip;
    slip.shop = Settings().Shop_Name;
    slip.number = dayText("LIU_SHUI_HAO");
    auto customer = std::make_shared<QString>();
    if (!Read_Waiting(this, [customer, card = dayText("HUI_YUAN_KA_HAO")](Connection& c) {
            *customer = Member_Name_By_Card(c, card);
        }))
        return;
    slip.customer = *customer;
    slip.date = day->FieldByName(QStringLiteral("RI_QI"))->AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    slip.cashier = lines->FieldByName(QStringLiteral("SHOU_YIN_YUAN"))->AsString();
    slip.total = Edit_Sales_Amount1->text();
    Set_Sales_Slip_Texts(frReport1, slip, Settings().Money_Format, Settings().Quantity_Format);
    frReport1.setDataSource(QStringLiteral("frDBDataSet_XIAO_SHOU_BIAO_DETIAL"), &frDBDataSet_XIAO_SHOU_BIAO_DETIAL);
    frReport1.setDataSource(QStringLiteral("frDBDataSet_Sales"), &frDBDataSet_Sales);
    frReport1.preview(this);
}

void Tform_print_receipt::BitBtn_CloseClick() { close(); }

// ============================================================================
// Keys
// ============================================================================

bool Tform_print_receipt::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: BitBtn_Search->click(); break;
    case Qt::Key_Insert: BitBtn_Print->click(); break;
    case Qt::Key_Escape: BitBtn_Close->click(); break;
    case Qt::Key_PageUp: BitBtn_First->click(); break;
    case Qt::Key_PageDown: BitBtn_Last->click(); break;
    case Qt::Key_Left:
    case Qt::Key_Up: BitBtn_Up->click(); break;
    case Qt::Key_Right:
    case Qt::Key_Down: BitBtn_Down->click(); break;
    case Qt::Key_F1: Edit1->setFocus(Qt::ShortcutFocusReason); break;
    case Qt::Key_F2: Memo1->setFocus(Qt::ShortcutFocusReason); break;
    default: break;
    }
    // Esc has closed the window: the key goes no further.
    return event->key() == Qt::Key_Escape;
}

bool Tform_print_receipt::Edit1KeyPress(const QString& text)
{
    if (text.size() != 1) return true;
    const QChar c = text.at(0);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8) || c == QLatin1Char('\r');
}

bool Tform_print_receipt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Typing admits digits only (Page Up and Page Down acted in the key preview).
        if (Key_Types_Character(k) && k->key() != Qt::Key_Backspace && !Edit1KeyPress(k->text()))
            return true;
    }
    return TDialogForm::eventFilter(watched, event);
}
