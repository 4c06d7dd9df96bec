/*
 * Looks up one item by its id or barcode and shows its picture beside a short text of its details.
 * Edit1 and Edit2 are the only input of a search: Set_Texts and the stepping buttons fill them,
 * BitBtn_SearchClick reads them and fills Memo1, m_picture and Image1. The first show runs a
 * search by itself when either box holds text, so texts set before showing are looked up at once.
 * Key presses in the child controls go through eventFilter, which turns some of them into button
 * clicks or closes the window.
 */
#include "catalogue/unit_show_picture.h"
#include "widgets/window_reads.h"

#include "window_base/sales_window_link.h"

#include "core/dataset.h"

#include "core/lookup_sql.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

Tform_show_picture* form_show_picture = nullptr;

CORVANE_DIALOG_WINDOW(Tform_show_picture, form_show_picture, Show_Picture_Entries)

Tform_show_picture::Tform_show_picture(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("form_show_picture"));
    setWindowTitle(QStringLiteral("显示图片"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Edit1 = Make<QLineEdit>(this, "Edit1", Value_Kind::Code);
    // The id wins over the barcode in a search, and only code fills this box: Set_Texts or a step
    // through the sale lines.
    Edit1->setEnabled(false);
    Edit2 = Make<QLineEdit>(this, "Edit2", Value_Kind::Code);
    BitBtn_Search = Make<QPushButton>(this, "BitBtn_Search", QStringLiteral("查询(F1)"));
    top->addWidget(Make<QLabel>(this, "Label1", QStringLiteral("商品编号：")));
    top->addWidget(Edit1);
    top->addWidget(Make<QLabel>(this, "Label2", QStringLiteral("条码：")));
    top->addWidget(Edit2, 1);
    top->addWidget(BitBtn_Search);
    root->addLayout(top);

    GroupBox1 = Make<QGroupBox>(this, "GroupBox1", QStringLiteral("商品图片："));
    auto* box = new QVBoxLayout(GroupBox1);
    Image1 = Make<QLabel>(GroupBox1, "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    // The label is still empty when the window's size is fixed below, so this minimum is what
    // reserves room for a picture.
    Image1->setMinimumSize(360, 270);
    box->addWidget(Image1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(GroupBox1, 1);
    Memo1 = Make<QPlainTextEdit>(this, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFixedWidth(220);
    middle->addWidget(Memo1);
    root->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    BitBtn_Up = Make<QPushButton>(this, "BitBtn_Up", QStringLiteral("上一条↑"));
    BitBtn_Down = Make<QPushButton>(this, "BitBtn_Down", QStringLiteral("下一条↓"));
    BitBtn_Close = Make<QPushButton>(this, "BitBtn_Close", QStringLiteral("关闭(&Enter)"));
    BitBtn_Close->setDefault(true);
    // Push buttons in a QDialog are auto-default, so a focused one would take over the role of
    // default button from BitBtn_Close.
    for (QPushButton* b : {BitBtn_Search, BitBtn_Up, BitBtn_Down}) b->setAutoDefault(false);
    bottom->addWidget(BitBtn_Up);
    bottom->addWidget(BitBtn_Down);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn_Close);
    root->addLayout(bottom);

    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { reject(); });
    connect(BitBtn_Up, &QPushButton::clicked, this, [this] { BitBtn_UpClick(); });
    connect(BitBtn_Down, &QPushButton::clicked, this, [this] { BitBtn_DownClick(); });
    // A barcode box emptied forgets the id and the details.
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The id has to go along with the barcode, otherwise the next search would still run by
        // the old id.
        if (!text.trimmed().isEmpty()) return;
        Edit1->clear();
        Memo1->clear();
    });
    // The window previews the keys of its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    adjustSize();
    setFixedSize(sizeHint());
    Edit2->setFocus();
}

Tform_show_picture::~Tform_show_picture()
{
    // The global is reset only while it points to this window, so the end of one window does not
    // wipe the pointer to another.
    if (form_show_picture == this) form_show_picture = nullptr;
}

QSize Tform_show_picture::Picture_Room()
{
    // The box's size as shown, also before the window first shows.
    if (layout()) layout()->activate();
    return Image1->contentsRect().size();
}

namespace {

// A picture as the box shows it: centred at its own size; one larger than
// the box made smaller, its proportions kept, so that the whole of it shows.
QPixmap Fitted_Picture(const QImage& picture, QSize room)
{
    // With a room of 360 by 270, a 200 by 100 picture stays as it is and a 1200 by 600 one becomes
    // 360 by 180.
    if (picture.width() <= room.width() && picture.height() <= room.height()) return QPixmap::fromImage(picture);
    return QPixmap::fromImage(picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

// Fills the boxes without searching. The first show searches; once the window has been shown, the
// new texts wait for the search button or F1.
void Tform_show_picture::Set_Texts(const QString& text1, const QString& text2)
{
    Edit1->setText(text1.trimmed());
    Edit2->setText(text2.trimmed());
}

void Tform_show_picture::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window is shown again, but the automatic search belongs
    // to the first one only.
    if (m_shown) return;
    m_shown = true;
    Edit2->setFocus();
    if (!(Edit1->text() + Edit2->text()).trimmed().isEmpty()) BitBtn_SearchClick();
}

void Tform_show_picture::BitBtn_SearchClick()
{
    // The old result goes first, so each early return below leaves an empty view and not the
    // details of another item.
    Memo1->clear();
    m_picture = QImage();
    Image1->clear();
    const QString id = Edit1->text().trimmed();
    const QString barcode = Edit2->text().trimmed();
    QString sql;
    QVariant value;
    if (!id.isEmpty()) {
        sql = QStringLiteral("select * from SHANG_PIN_BIAO where ID=?");
        value = Lookup_Sql::Number(id);
    } else if (!barcode.isEmpty()) {
        // Two rows are enough to tell a unique barcode from a shared one, which matters for the
        // picture below.
        sql = QStringLiteral("select first 2 * from SHANG_PIN_BIAO where UPPER(TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))");
        value = Lookup_Sql::Text(barcode);
    } else {
        Edit2->setFocus();
        return;
    }
    // Off the window's thread; given up, the window shows nothing.
    auto found = std::make_shared<Lookup_Rows>();
    if (!Read_Waiting(this, [found, sql, value](Connection& c) { *found = Read_Small(c, sql, {value}, 2); })) return;
    QVariantMap first;
    // With no row the map stays empty; with two rows the details come from the first and no
    // picture is shown.
    const int rows = int(found->rows.size());
    if (rows > 0)
        for (int i = 0; i < found->fields.size(); ++i) first.insert(found->fields[i].Name, found->rows.constFirst().value(i));
    // A picture only for exactly one item row.
    if (rows == 1 && !first.value(QStringLiteral("TU_PIAN")).isNull()) {
        // The image format is recognised from the bytes. Data that cannot be read gives a null
        // image and leaves Image1 empty. m_picture keeps the full size, while the label gets the
        // fitted copy.
        m_picture = QImage::fromData(first.value(QStringLiteral("TU_PIAN")).toByteArray());
        if (!m_picture.isNull()) Image1->setPixmap(Fitted_Picture(m_picture, Picture_Room()));
    }
    auto text = [&first](const char* field) {
        return first.isEmpty() ? QString() : first.value(QString::fromLatin1(field)).toString();
    };
    auto money = [&first](const char* field) {
        // Without a row the price lines show a formatted default Currency, whereas the text lines
        // end after their label.
        return Format_Money(first.isEmpty() ? Currency() : Currency::fromVariant(first.value(QString::fromLatin1(field))));
    };
    Memo1->setPlainText(QStringList{QStringLiteral("条码：") + text("TIAO_MA"), QStringLiteral("品名：") + text("PIN_MING"),
                                    QStringLiteral("类别：") + text("LEI_BIE"), QStringLiteral("单位：") + text("DAN_WEI"),
                                    QStringLiteral("规格：") + text("GUI_GE"),
                                    QStringLiteral("零售价：") + money("LING_SHOU_JIA"),
                                    QStringLiteral("会员价：") + money("HUI_YUAN_JIA")}
                            .join(QLatin1Char('\n')));
}

// Moves the cursor of the sales window's own dataset, so the current line changes there too.
// Without a sales window, or with its lines closed or empty, nothing happens. The search runs
// after the move whether or not the cursor could go further.
void Tform_show_picture::stepSaleLine(bool forward)
{
    Sales_Window_Link* sales = Sales_Window();
    TMemDataset* lines = sales ? sales->Link_MemDataset_Sales() : nullptr;
    if (!lines || !lines->Active() || lines->IsEmpty()) return;
    if (forward)
        lines->Next();
    else
        lines->Prior();
    const TField* id = lines->FindField(QStringLiteral("ID1"));
    const TField* barcode = lines->FindField(QStringLiteral("TIAO_MA"));
    Edit1->setText(id ? id->AsString() : QString());
    Edit2->setText(barcode ? barcode->AsString() : QString());
    BitBtn_SearchClick();
}

void Tform_show_picture::BitBtn_UpClick() { stepSaleLine(false); }
void Tform_show_picture::BitBtn_DownClick() { stepSaleLine(true); }

bool Tform_show_picture::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys of the numeric pad carry KeypadModifier, so it is masked out; with Shift, Ctrl or
        // Alt held the key goes on to the control.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Up:
                // The arrows are taken before the focused control sees them, so they step through
                // the sale even while Memo1 or Edit2 has the focus.
                BitBtn_Up->click();
                return true;
            case Qt::Key_Down:
                BitBtn_Down->click();
                return true;
            case Qt::Key_F1:
                BitBtn_Search->click();
                return true;
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter closes the window also from the barcode box; a typed barcode is searched
                // with F1 or the button.
                reject();
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
