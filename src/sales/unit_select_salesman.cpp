/*
 * Lets the user pick one salesman code from a modal list and applies it to a whole document.
 * Open_Salesman_Picker copies a request into a new dialog, whose constructor fills the list from
 * the database; the request's fields are not used until OK. BitBtn_OK1Click then hands the code to
 * the apply callback or writes it on the rows of the line table, calls the chosen callback and
 * accepts. Cancelling calls neither callback and leaves the lines as they were.
 */
#include "sales/unit_select_salesman.h"

#include "core/dataset.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "window_base/key_preview.h"
#include "window_base/main_window_link.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"
#include "widgets/window_fill.h"
#include "core/lookup_statements.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

Tform_select_salesman* form_select_salesman = nullptr;

namespace {

const QString Salesman_Component = QStringLiteral("form_select_salesman");

// The key is folded to lower case first, so "MemDataset_Return" matches too. For a key outside
// these four BitBtn_OK1Click applies nothing.
bool Known_Key(const QString& key)
{
    const QString k = key.toLower();
    return k == QLatin1String("memdataset_sales") || k == QLatin1String("memdataset_return")
        || k == QLatin1String("memdataset_exchange") || k == QLatin1String("memdataset_unhold_order");
}

} // namespace

// Trimming serves the tests only; the code is added as it came. {"A01 ", "", "admin"} gives {"",
// "A01 ", "admin"}, and an empty input still gives the empty entry and "admin".
QStringList Salesman_Picker_Codes(const QStringList& activeCodes)
{
    QStringList list{QString()};
    for (const QString& code : activeCodes) {
        const QString t = code.trimmed();
        if (t.isEmpty() || t == QLatin1String("admin")) continue;
        list << code;
    }
    list << QStringLiteral("admin");
    return list;
}

void Show_Salesman_In_Box(QComboBox* box, const QString& code)
{
    if (!box) return;
    // An empty code skips the lookup, as findText could match an empty entry of the box.
    const int at = code.isEmpty() ? -1 : box->findText(code);
    if (at >= 0) {
        box->setCurrentIndex(at);
    } else {
        // The index goes first: changing it resets the edit text, so the other order could lose
        // the code.
        box->setCurrentIndex(-1);
        box->setEditText(code);
    }
}

bool Open_Salesman_Picker(const Salesman_Picker_Request& request)
{
    if (Find_Component(Salesman_Component)) return false;
    // The dialog has WA_DeleteOnClose set and may be gone when exec returns. The QPointer is null
    // then, which keeps the code below from deleting it twice.
    QPointer<Tform_select_salesman> f = new Tform_select_salesman;
    f->Salesman_Picker_Caller_Key = request.callerKey;
    f->Salesman_Picker_Lines = request.lines;
    f->Salesman_Picker_Apply = request.apply;
    f->Salesman_Picker_Chosen = request.chosen;
    f->exec();
    // Gone at once: the next command may open a new one straight away.
    if (f) {
        f->setProperty("corvane_closed", true);
        delete f.data();
    }
    // True means the picker was shown, even if the user cancelled; the choice itself travels
    // through the callbacks.
    return true;
}

Tform_select_salesman::Tform_select_salesman(QWidget* parent) : TDialogForm(Salesman_Component, parent)
{
    form_select_salesman = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("选择整单销售员"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    Label5 = Make<QLabel>(this, "Label5", QStringLiteral("请用上下方向键选择整单销售员(F1)："));
    ListBox1 = Make<QListWidget>(this, "ListBox1");
    Use_Focus_Colors({ListBox1});
    root->addWidget(Label5);
    root->addWidget(ListBox1, 1);
    auto* buttons = new QHBoxLayout;
    BitBtn_OK1 = Make<QPushButton>(this, "BitBtn_OK1", QStringLiteral("确认(Enter)"));
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {BitBtn_OK1, BitBtn_Cancel}) {
        // Buttons in a QDialog are auto-default unless told otherwise. With that off, Enter has
        // one route, through FormKeyPress.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    ZQuery1 = new TZQuery(this);
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyPress(e); });
    Keep_Button(BitBtn_OK1, [this] { BitBtn_OK1Click(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });

    // The active employees' codes, read off the window's thread as it opens.
    ListBox1->setFocus(Qt::OtherFocusReason);
    // The first function gets only the connection and returns plain strings. Widgets are touched
    // in the second alone, as Qt allows that only on the GUI thread.
    Read_Value_And_Fill<QStringList>(
        this,
        [](Connection& c) {
            QStringList codes;
            for (const QVariantList& row :
                 Read_Small(c, QStringLiteral("SELECT DAI_MA FROM YUAN_GONG_BIAO WHERE ZHUANG_TAI=1 ORDER BY ID")).rows)
                codes << row.value(0).toString();
            return codes;
        },
        [this](const QStringList& codes) {
            ListBox1->addItems(Salesman_Picker_Codes(codes));
            ListBox1->setCurrentRow(0);
            ListBox1->setFocus(Qt::OtherFocusReason);
        });
}

Tform_select_salesman::~Tform_select_salesman()
{
    if (form_select_salesman == this) form_select_salesman = nullptr;
}

void Tform_select_salesman::BitBtn_OK1Click()
{
    QListWidgetItem* item = ListBox1->currentItem();
    // In a Qt list the current item need not be selected, so both are checked before its text
    // counts as a choice.
    if (!item || !item->isSelected()) {
        Show_Message(QStringLiteral("请用上下方向键选择销售员"));
        ListBox1->setCurrentRow(0);
        ListBox1->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString code = item->text();
    TDataSet* ds = Salesman_Picker_Lines;
    // Tested before the route is chosen, so a request with an apply callback also needs a known
    // key and an active line table. Otherwise the dialog stays open and nothing is applied.
    if (!Known_Key(Salesman_Picker_Caller_Key) || !ds || !ds->Active()) return;

    if (Salesman_Picker_Apply) {
        Salesman_Picker_Apply(code);
    } else {
        // The loop moves the table's cursor, so the caller's row is remembered here and restored
        // if its bookmark is still valid.
        const TBookmark back = ds->GetBookmark();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            Edit_Guard guard(ds);
            ds->Edit();
            ds->FieldByName(QStringLiteral("XIAO_SHOU_YUAN"))->SetAsString(code);
            // A failed Post can leave the row in an edit state; Cancel drops that row's change
            // before the loop moves on.
            if (!ds->Post() && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Cancel();
        }
        if (ds->BookmarkValid(back)) ds->GotoBookmark(back);
    }
    if (Salesman_Picker_Chosen) Salesman_Picker_Chosen(code);
    accept();
}

void Tform_select_salesman::BitBtn_CancelClick() { reject(); }

bool Tform_select_salesman::FormKeyPress(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        ListBox1->setCurrentRow(0);
        ListBox1->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key counts as used even when the button is hidden, so it does not reach the base
        // class.
        if (BitBtn_OK1->isVisible()) BitBtn_OK1->click();
        return true;
    case Qt::Key_Escape:
        if (BitBtn_Cancel->isVisible()) BitBtn_Cancel->click();
        return true;
    default:
        return false;
    }
}

void Tform_select_salesman::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyPress(event)) TDialogForm::keyPressEvent(event);
}

