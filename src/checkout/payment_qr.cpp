// The payment window's QR pictures: the shop's WeChat and Alipay collection
// codes (TabSheet2, TabSheet3), how to get them (TabSheet4), and replacing
// them under the administrator's password. The pictures live in the one
// keyless row of ER_WEI_MA_BIAO, so every till shows the same ones.
#include "checkout/unit_payment.h"
#include "widgets/window_fill.h"

#include "core/lookup_statements.h"
#include "core/user_texts.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "core/document.h"
#include "core/session.h"
#include "core/sql.h"
#include "widgets/database_wait.h"
#include "widgets/widget_factory.h"
#include "window_base/employee_rights.h"

#include <QBuffer>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The bool passed here is the same one that picks the label, the stored bytes and the tab page
// elsewhere in this file: true for WeChat, false for Alipay. The result is pasted into SQL text as
// a column name, so it must stay one of these fixed literals.
const char* qrColumn(bool weChat) { return weChat ? "WEI_XIN" : "ZHI_FU_BAO"; }

// A click (and, for the Alipay picture, a double click) runs the handler;
// the second press of a double click comes as the double click.
class Click_Filter : public QObject {
public:
    // The filter becomes a child of the given parent, which deletes it; installEventFilter itself
    // takes no ownership. The handlers passed in capture the window, so the window is the parent
    // as well.
    Click_Filter(QObject* parent, std::function<void()> onClick, bool doubleClickToo)
        : QObject(parent), m_onClick(std::move(onClick)), m_double(doubleClickToo) {}
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A double click arrives as a press followed by a MouseButtonDblClick. With m_double false
        // only the press runs the handler; with it true both events do, if both reach the filter.
        if (event->type() == QEvent::MouseButtonPress
            || (m_double && event->type() == QEvent::MouseButtonDblClick)) {
            m_onClick();
            // Returning true ends the event here, so the label never sees the press. Everything
            // else goes on to the base class.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
private:
    std::function<void()> m_onClick;
    bool m_double;
};

// The parent widget owns the label, and the layout only positions it, so callers may drop the
// returned pointer.
QLabel* textLine(QWidget* parent, QVBoxLayout* box, const QString& text)
{
    auto* l = new QLabel(text, parent);
    box->addWidget(l);
    return l;
}

} // namespace

void Tform_payment::Build_QR_Pages()
{
    // The group and image parameters are references to pointers: each call sets the window's own
    // members, which Show_QR_Picture and the filters below use later.
    auto picturePage = [this](QWidget* page, QGroupBox*& group, const char* groupName, const QString& caption,
                              QLabel*& image, const char* imageName) {
        auto* layout = new QVBoxLayout(page);
        group = Make<QGroupBox>(page, groupName);
        group->setTitle(caption);
        layout->addWidget(group);
        auto* inner = new QVBoxLayout(group);
        image = Make<QLabel>(group, imageName);
        image->setAlignment(Qt::AlignCenter);
        // Keeps room for a code while the label is empty, since a cleared QLabel has next to no
        // size of its own.
        image->setMinimumSize(240, 240);
        inner->addWidget(image);
    };
    picturePage(TabSheet2, GroupBox_WEI_XIN, "GroupBox_WEI_XIN",
                QStringLiteral("请用手机微信扫描下面的二维码付款( 设置编辑微信收款二维码请点 付款说明 )"), Image_WEI_XIN,
                "Image_WEI_XIN");
    picturePage(TabSheet3, GroupBox_ZHI_FU_BAO, "GroupBox_ZHI_FU_BAO",
                QStringLiteral("请用手机支付宝扫描下面的二维码付款( 设置编辑支付宝收款二维码请点 付款说明 )"),
                Image_ZHI_FU_BAO, "Image_ZHI_FU_BAO");

    auto* help = new QVBoxLayout(TabSheet4);
    auto* setup = new QGroupBox(QStringLiteral("微信 支付宝 扫码付款设置："), TabSheet4);
    help->addWidget(setup);
    auto* s = new QVBoxLayout(setup);
    textLine(setup, s, QStringLiteral("打开手机微信或支付宝，点击主界面右上角的+号，在弹出的菜单中找到名中含有"));
    textLine(setup, s, QStringLiteral("收款相关的菜单项，点击打开显示二维码图片后，点击保存按钮，保存到手机中"));
    textLine(setup, s, QStringLiteral("然后把这个二维码图片复制发送到电脑中，用美图等图片处理软件裁切处理下保存"));
    textLine(setup, s, QStringLiteral("保存到电脑中后，请点击下面的链接设置微信或支付宝扫码二维码图片即可："));
    auto* links = new QHBoxLayout;
    s->addLayout(links);
    // A copy of the window's font, so bold and underline touch only the two labels that act as
    // links.
    QFont linkFont = font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    Label_WEI_XIN = Make<QLabel>(setup, "Label_WEI_XIN", QStringLiteral("  点击这里设置微信收款二维码  "));
    Label_ZHI_FU_BAO = Make<QLabel>(setup, "Label_ZHI_FU_BAO", QStringLiteral("  点击这里设置支付宝收款二维码  "));
    for (QLabel* l : {Label_WEI_XIN, Label_ZHI_FU_BAO}) {
        l->setFont(linkFont);
        l->setCursor(Qt::PointingHandCursor);
        links->addWidget(l);
    }
    textLine(setup, s, QStringLiteral("提示：这些二维码图片也可在广告公司打印成牌子，放在收银台上让客户付款时扫描。"));
    auto* member = new QGroupBox(QStringLiteral("会员 卡余额 支付说明："), TabSheet4);
    help->addWidget(member);
    auto* m = new QVBoxLayout(member);
    textLine(member, m, QStringLiteral("先在销售开单左下角的会员卡框中，输入或扫描会员卡号，然后确认显示会员信息后"));
    textLine(member, m, QStringLiteral("再点结账按钮或按回车结账，当你当前选择的会员余额大于0时，然后可以在结账窗口"));
    textLine(member, m, QStringLiteral("把现金修改为0，再按F4转到会员卡余额中，使用会员余额结账。结账后会员余额减少"));
    textLine(member, m, QStringLiteral("当系统设置-收银台设置中允许会员透支时，则会员余额不足时也可以用卡余额结账。"));
    help->addWidget(new QLabel(
        QStringLiteral("快捷键：支付方式 Alt+P   微信付款：Alt+C  支付宝付款：Alt+A  说明：Alt+H"), TabSheet4));

    // QLabel has no clicked signal, hence the filters. They can be installed only now, after
    // picturePage and the Make calls have set all four pointers.
    Label_WEI_XIN->installEventFilter(new Click_Filter(this, [this] { Label_WEI_XINClick(); }, false));
    Image_WEI_XIN->installEventFilter(new Click_Filter(this, [this] { Label_WEI_XINClick(); }, false));
    Label_ZHI_FU_BAO->installEventFilter(new Click_Filter(this, [this] { Label_ZHI_FU_BAOClick(); }, false));
    Image_ZHI_FU_BAO->installEventFilter(new Click_Filter(this, [this] { Label_ZHI_FU_BAOClick(); }, true));
    // Compares page widgets rather than the index, so reordering the tabs does not break it. The
    // picture is decoded again at each switch, which picks up bytes loaded or replaced since the
    // last one.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl1->currentWidget() == TabSheet2) TabSheet2Show();
        else if (PageControl1->currentWidget() == TabSheet3) TabSheet3Show();
    });
}

void Tform_payment::Load_QR_Pictures()
{
    // Emptied before anything can fail, so a missing connection or a failed read leaves no picture
    // from an earlier load.
    QR_WEI_XIN.clear();
    QR_ZHI_FU_BAO.clear();
    // The pictures are a convenience: a database without the table (or a
    // failed read) shows none.
    // Read with the window's opening, off its thread.
    if (!Shared_Connection().isConnected()) return;
    // Both lambdas hold this pair, so it outlives the return of this function. The read fills only
    // the pair; the window's members are set in the second lambda.
    auto pictures = std::make_shared<std::pair<QByteArray, QByteArray>>();
    Read_And_Fill(
        this,
        [pictures](Connection& c) {
            try {
                const Lookup_Rows found = Read_Small(c, QStringLiteral("Select WEI_XIN, ZHI_FU_BAO from ER_WEI_MA_BIAO"), {}, 1);
                // With no row the pair keeps its two empty arrays, which show as no picture. The
                // value order follows the Select: 0 is WEI_XIN, 1 is ZHI_FU_BAO.
                if (!found.rows.isEmpty())
                    *pictures = {found.rows.constFirst().value(0).toByteArray(), found.rows.constFirst().value(1).toByteArray()};
            } catch (const DbError&) {
            }
        },
        [this, pictures] {
            QR_WEI_XIN = pictures->first;
            QR_ZHI_FU_BAO = pictures->second;
        });
}

void Tform_payment::Show_QR_Picture(bool weChat)
{
    QLabel* image = weChat ? Image_WEI_XIN : Image_ZHI_FU_BAO;
    const QByteArray& stored = weChat ? QR_WEI_XIN : QR_ZHI_FU_BAO;
    QImage picture;
    // The format is fixed to JPEG, matching what Replace_QR_Picture stores. Bytes that do not
    // decode give a null image, and the label is cleared just as for an empty field.
    if (!stored.isEmpty()) picture = QImage::fromData(stored, "JPEG");
    if (picture.isNull()) image->clear();
    else image->setPixmap(QPixmap::fromImage(picture));
}

void Tform_payment::TabSheet2Show() { Show_QR_Picture(true); }
void Tform_payment::TabSheet3Show() { Show_QR_Picture(false); }
// The result tells whether a new picture was stored; the click handlers ignore it.
bool Tform_payment::Label_WEI_XINClick() { return Replace_QR_Picture(true); }
bool Tform_payment::Label_ZHI_FU_BAOClick() { return Replace_QR_Picture(false); }

// Works in steps that can each give up: rights, file, decoding, encoding, database. The picture in
// memory changes only after the write has succeeded, so every false return leaves the window
// showing what it had.
bool Tform_payment::Replace_QR_Picture(bool weChat)
{
    Connection& c = Shared_Connection();
    // Only the administrator replaces the pictures.
    if (Session().Employee_Code.trimmed() != QLatin1String("admin") && !Confirm_Admin_Password(c)) return false;
    FileRequest request;
    request.kind = FileChoice::Open;
    request.filter = QStringLiteral("所有图片类型(*.bmp *.jpg *.jpeg)");
    const QString file = Choose_File(request);
    // No file chosen: the stored picture stays.
    if (file.isEmpty()) return false;
    QImageReader reader(file);
    const QImage read = reader.read();
    if (read.isNull()) {
        Show_Message(QStringLiteral("不能读取图片文件：") + file + QStringLiteral("\r\n") + reader.errorString());
        return false;
    }
    // Drawn onto a plain bitmap of its own size and stored as JPEG.
    QImage bitmap(read.size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, and JPEG has no transparency: see-through parts of
    // the chosen picture come out white.
    bitmap.fill(Qt::white);
    {
        // The inner block ends the painter before the writer reads the bitmap.
        QPainter p(&bitmap);
        p.drawImage(0, 0, read);
    }
    QByteArray jpeg;
    {
        // The buffer writes straight into jpeg and is closed at the end of this block, before the
        // bytes are used.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(80);
        if (!writer.write(bitmap)) {
            Show_Message(QStringLiteral("不能保存图片：") + writer.errorString());
            return false;
        }
    }
    // A column name cannot be a bound value, so it goes in through arg(); the picture, employee
    // and time are bound.
    const QString column = QString::fromLatin1(qrColumn(weChat));
    const QString employee = Session().Employee_Code.trimmed();
    try {
        // The outer lambda takes copies and not the window, so the write touches no widget or
        // member. A false result returns without a message here, while a DbError is shown below.
        if (!Run_Write_Waiting([column, jpeg, employee](Connection& w) {
                Write_Document(w, [&] {
                    const QDateTime now = Server_Now(w);
                    // No WHERE is needed for the single row, and the other picture's column is
                    // left alone.
                    QSqlQuery u = Sql_Exec(w, QStringLiteral("UPDATE ER_WEI_MA_BIAO SET %1 = ?, CAO_ZUO_YUAN = ?, SHI_JIAN = ?").arg(column),
                                           {jpeg, employee, now});
                    // On an empty table the first WeChat picture updates 0 rows and is inserted; a
                    // later Alipay picture then updates that 1 row instead of adding a second.
                    if (u.numRowsAffected() <= 0)
                        Sql_Exec(w, QStringLiteral("INSERT INTO ER_WEI_MA_BIAO (%1, CAO_ZUO_YUAN, SHI_JIAN) VALUES (?, ?, ?)").arg(column),
                                 {jpeg, employee, now});
                });
            }))
            return false;
    } catch (const DbError& e) {
        Show_Message(User_Error_Text(e), QStringLiteral("错误"), DialogIcon::Error);
        return false;
    }
    (weChat ? QR_WEI_XIN : QR_ZHI_FU_BAO) = jpeg;
    QWidget* page = weChat ? TabSheet2 : TabSheet3;
    // setCurrentWidget on the page already in front emits no currentChanged, so that page is
    // redrawn directly. Otherwise the switch itself triggers the drawing, which needs the new
    // bytes to be in place by now.
    if (PageControl1->currentWidget() == page) Show_QR_Picture(weChat);
    else PageControl1->setCurrentWidget(page);
    return true;
}
