/*
 * Runs a modal dialog that narrows an already open list window to one value of an attribute. The
 * key in the hidden Edit1 selects a row of kFilterModes, which decides the texts, the source of
 * the entries and the target window. Showing the dialog leads through showEvent to FormShow, which
 * fills the list; moving to an entry applies it at once through ListBox1Click. The key must
 * therefore be set before the dialog is shown, and m_programmatic keeps the dialog's own list
 * changes from counting as choices.
 */
#include "widgets/unit_filter.h"
#include "widgets/window_fill.h"
#include "core/lookup_statements.h"
#include "widgets/widget_factory.h"

#include "widgets/unit_search.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

Tform_filter* form_filter = nullptr;

namespace {

struct FilterMode {
    const char* key;
    const char* caption;
    const char* prompt;
    // Becomes row 0 of the list, which ListBox1Click treats as "no filter".
    const char* allEntry;
    const char* column;   // filter column, and the pick-list column unless suppliers
    const char* window;
    // True takes the entries from the distinct supplier names of the item table instead of a
    // stored pick list.
    bool suppliers;
};

// The column names are pasted into statements and filters as they stand, so they come from this
// table and not from the caller's key.
const FilterMode kFilterModes[] = {
    {"leibie", "按类别浏览", "点击选择要浏览的类别：", "所有类别", "LEI_BIE", "Form_Items", false},
    {"danwei", "按单位浏览", "点击选择要浏览的单位：", "所有单位", "DAN_WEI", "Form_Items", false},
    {"guige", "按规格浏览", "点击选择要浏览的规格：", "所有规格", "GUI_GE", "Form_Items", false},
    {"gongyingshang", "按供应商浏览", "点击选择要浏览的供应商：", "所有供应商", "GONG_YING_SHANG", "Form_Items", true},
    {"leixing", "按级别浏览", "点击选择要级别的类型：", "所有级别", "LEI_XING", "form_members", false},
    {"xingbie", "按性别浏览", "点击选择要浏览的性别：", "所有性别", "XING_BIE", "form_members", false},
};

// Surrounding blanks are ignored but letter case counts. The result points into the static table,
// and null means an unknown key.
const FilterMode* modeOf(const QString& key)
{
    const QString k = key.trimmed();
    for (const FilterMode& m : kFilterModes)
        if (k == QLatin1String(m.key)) return &m;
    return nullptr;
}

} // namespace

QStringList Pick_List_Lines(const QString& text)
{
    if (text.isEmpty()) return {};
    // The pair comes first in the pattern so that CR LF counts as one break. "A\r\nB\r\n" splits
    // into "A", "B" and an empty piece, which is then dropped; blank lines further up stay as
    // entries.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    return lines;
}

Tform_filter::Tform_filter(QWidget* parent) : QDialog(parent)
{
    form_filter = this;
    setObjectName(QStringLiteral("form_filter"));
    setWindowTitle(QStringLiteral("数据过滤"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(323, 334);

    Label1 = Make<QLabel>(this, "Label1");
    ListBox1 = Make<QListWidget>(this, "ListBox1");
    BitBtn_OK = Make<QPushButton>(this, "BitBtn_OK", QStringLiteral("确定"));
    BitBtn_OK->setAutoDefault(false);
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("取消"));
    BitBtn_Cancel->setAutoDefault(false);
    Edit1 = Make<QLineEdit>(this, "Edit1");
    Edit1->hide();
    ZQuery1 = Make<TZQuery>(this, "ZQuery1", &Shared_Connection());

    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(ListBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_OK);
    buttons->addWidget(BitBtn_Cancel);
    main->addLayout(buttons);

    // Listening to the current row rather than to clicks makes the arrow keys filter as well.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!m_programmatic) ListBox1Click();
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { BitBtn_OKClick(); });
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });

    // Keys go to the focused child first, so the filter sits on every child as well as on the
    // dialog. This has to follow the creation of the widgets.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

Tform_filter::~Tform_filter()
{
    // Clears the pointer only while it still means this dialog, so that another one's registration
    // survives.
    if (form_filter == this) form_filter = nullptr;
}

void Tform_filter::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance after minimising, and must not
    // refill the list and lose the chosen row.
    if (!event->spontaneous()) FormShow();
}

void Tform_filter::setVisible(bool visible)
{
    // The base call comes first because it triggers showEvent, and with it FormShow, which asks
    // for the entries that are waited for next.
    QDialog::setVisible(visible);
    // Shown with its entries: the opening's reads are waited for here.
    if (visible) Run_Window_Opening(this);
}

// Going through the buttons makes Escape undo the filter, where QDialog's own handling would
// merely close. Returning true keeps the focused widget from acting on the same key.
bool Tform_filter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn_OK->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            BitBtn_Cancel->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tform_filter::FormShow()
{
    const FilterMode* m = modeOf(Edit1->text());
    if (!m) return;
    setWindowTitle(QString::fromUtf8(m->caption));
    Label1->setText(QString::fromUtf8(m->prompt));
    // The entries are read off the window's thread as it opens.
    const bool suppliers = m->suppliers;
    // Copies are captured, so the reading function touches neither the dialog nor its widgets from
    // another thread.
    const QString column = QString::fromLatin1(m->column);
    const QString allEntry = QString::fromUtf8(m->allEntry);
    Read_Value_And_Fill<QStringList>(
        this,
        [suppliers, column](Connection& c) {
            QStringList values;
            if (!suppliers) {
                const Lookup_Rows r = Read_Small(c, QStringLiteral("SELECT * FROM SHU_XING_BIAO"), {}, 1);
                const int at = r.indexOf(column);
                if (!r.rows.isEmpty() && at >= 0) values = Pick_List_Lines(r.rows.constFirst().value(at).toString());
            } else {
                // The supplier names in use, in name order.
                const Lookup_Rows r =
                    Read_Small(c, QStringLiteral("SELECT DISTINCT GONG_YING_SHANG FROM SHANG_PIN_BIAO order by GONG_YING_SHANG"));
                for (const QVariantList& row : r.rows) {
                    const QString v = row.value(0).toString();
                    // Blank names are skipped, but others keep their spacing because they are
                    // later compared with the column for equality.
                    if (!v.trimmed().isEmpty()) values << v;
                }
            }
            return values;
        },
        [this, allEntry](const QStringList& values) {
            QStringList entries{allEntry};
            entries += values;
            // The closing blank entry selects the rows whose column holds an empty text.
            entries << QString();
            // Clearing and filling can move the current row, which would otherwise run
            // ListBox1Click.
            m_programmatic = true;
            ListBox1->clear();
            ListBox1->addItems(entries);
            m_programmatic = false;
        });
}

void Tform_filter::ListBox1Click()
{
    const int i = ListBox1->currentRow();
    const FilterMode* m = modeOf(Edit1->text());
    if (i < 0 || !m) return;
    const ListTarget target = Find_List_Target(QString::fromLatin1(m->window));
    if (!target.query) return; // the list window is not open
    // The list is reset before each choice, so a new value replaces the previous filter instead of
    // adding to it. For row 0 the reset is all that is needed.
    if (target.showAllButton) target.showAllButton->click();
    if (i == 0) return;
    if (target.query->Paged()) {
        // A paged list is narrowed by its statement, the value bound.
        TZQuery* q = target.query;
        q->Narrow_Statement(QStringLiteral("L.") + QString::fromLatin1(m->column) + QStringLiteral(" = :FILTER_VALUE"));
        q->ParamByName(QStringLiteral("FILTER_VALUE"))->SetValue(ListBox1->item(i)->text());
        if (target.openSearch) target.openSearch();
        else q->Open();
        return;
    }
    QString value = ListBox1->item(i)->text();
    // The value becomes a quoted literal here, so its quotes are doubled: O'Neil turns into
    // GONG_YING_SHANG ='O''Neil'.
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    target.query->SetFiltered(false);
    target.query->SetFilter(QString::fromLatin1(m->column) + QStringLiteral(" ='") + value + QStringLiteral("'"));
    target.query->SetFiltered(true);
}

void Tform_filter::BitBtn_OKClick()
{
    // The filter was applied when the row was chosen, so closing is enough.
    accept();
}

void Tform_filter::BitBtn_CancelClick()
{
    if (ListBox1->count() > 0) {
        // The signal is silenced and the handler called directly, so the reset runs exactly once,
        // even when row 0 was current already and no signal would come.
        m_programmatic = true;
        ListBox1->setCurrentRow(0);
        m_programmatic = false;
        ListBox1Click();
    }
    reject();
}

void Show_Filter_Form(const QString& key)
{
    if (form_filter) return;
    Tform_filter dlg;
    // Must precede exec, since FormShow reads the key as the dialog appears.
    dlg.Edit1->setText(key);
    dlg.exec();
}
