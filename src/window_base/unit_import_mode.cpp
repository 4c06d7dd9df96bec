/*
 * Writes one pasted column into one field of a caller's grid. The confirm button splits the memo
 * into lines, turns the keys into a field and hands both to Write_Column, which returns an empty
 * text when done or a refusal that keeps the dialog open. The first column has to come before the
 * others, because the bookmarks it leaves in m_pasted decide which rows they fill.
 */
#include "window_base/unit_import_mode.h"

#include "widgets/widget_factory.h"
#include "widgets/work_progress.h"

#include "core/dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

Tform_import_mode* form_import_mode = nullptr;

// --- the target grid ---------------------------------------------------------------

QList<TBookmark> Paste_Target::Rows_To_Fill() const
{
    QList<TBookmark> rows;
    if (!Grid || !Grid->Active()) return rows;
    for (const TBookmark& b : m_pasted)
        if (Grid->BookmarkValid(b)) rows << b;
    return rows;
}

namespace {

// Controls off while the grid is written, back on (and the grid on its row)
// however the writing ends; the grid's after-post work runs once, after the
// batch.
class Paste_Grid_Writing {
public:
    explicit Paste_Grid_Writing(TMemDataset* grid) : m_batch(grid), m_grid(grid)
    {
        m_wasEmpty = grid->IsEmpty();
        if (!m_wasEmpty) m_place = grid->GetBookmark();
        grid->DisableControls();
    }
    ~Paste_Grid_Writing()
    {
        // Leaving early, by an exception for instance, can leave a row in insert or edit state; it
        // is dropped before the cursor moves back.
        if (m_grid->State() != dsBrowse) m_grid->Cancel();
        if (!m_wasEmpty && m_grid->BookmarkValid(m_place)) m_grid->GotoBookmark(m_place);
        m_grid->EnableControls();
    }
private:
    // Declared first, so destroyed last: the batch ends only after the destructor body has
    // restored the row and enabled the controls.
    Batch_Of_Rows m_batch;
    TMemDataset* m_grid;
    TBookmark m_place;
    bool m_wasEmpty = true;
};

} // namespace

QString Paste_Target::Write_Column(const Paste_Field& field, const QStringList& lines)
{
    if (!Grid || !Grid->Active()) return QString();
    const QList<TBookmark> rows = Rows_To_Fill();
    // The check comes before Paste_Grid_Writing is built, so a refusal leaves the grid and its
    // cursor untouched.
    const QString refusal = Check_Paste(field.kind, lines, int(rows.size()), No_Rows_Text);
    if (!refusal.isEmpty()) return refusal;
    TField* target = Grid->FieldByName(field.field);
    Paste_Grid_Writing writing(Grid);
    Work_Progress progress(QApplication::activeWindow(), QStringLiteral("正在粘贴数据，请稍候……"),
                           int(field.kind == Paste_Kind::First ? lines.size() : rows.size()));
    int done = 0;
    if (field.kind == Paste_Kind::First) {
        QList<TBookmark> appended;
        appended.reserve(lines.size());
        for (const QString& line : lines) {
            progress.Step(++done);
            Grid->Append();
            target->SetValue(line);
            if (On_First_Column_Row) On_First_Column_Row(*Grid);
            if (!Grid->Post()) {
                // A row that fails to post gets no bookmark. With lines A, B, C and B failing,
                // m_pasted holds A and C, and a later column has two rows to fill.
                Grid->Cancel();
                continue;
            }
            appended << Grid->GetBookmark();
        }
        // Replaces the earlier list: after a second first-column paste, later columns fill only
        // the new rows, while the older ones stay in the grid.
        m_pasted = appended;
        return QString();
    }
    for (int i = 0; i < rows.size(); ++i) {
        progress.Step(++done);
        // Skipping a row still advances i, so the remaining lines keep their own rows.
        if (!Grid->GotoBookmark(rows[i])) continue;
        Grid->Edit();
        target->SetValue(Paste_Cell_Value(field.kind, lines[i]).value);
        if (!Grid->Post()) Grid->Cancel();
    }
    return QString();
}

// --- the dialog ----------------------------------------------------------------------

Tform_import_mode::Tform_import_mode(QWidget* parent) : TDialogForm(QStringLiteral("form_import_mode"), parent)
{
    setWindowTitle(QStringLiteral("添加数据"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(384, 333);
    auto* v = new QVBoxLayout(this);
    Panel1 = Make<QLabel>(this, "Panel1");
    Panel1->setMinimumHeight(40);
    Panel1->setAlignment(Qt::AlignCenter);
    v->addWidget(Panel1);
    Memo1 = Make<QPlainTextEdit>(this, "Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(Memo1, 1);
    auto* panel2 = Make<QWidget>(this, "Panel2");
    panel2->setMinimumHeight(50);
    auto* h = new QHBoxLayout(panel2);
    Edit1 = Make<QLineEdit>(panel2, "Edit1");
    Edit2 = Make<QLineEdit>(panel2, "Edit2");
    // The hidden boxes are the only store of the keys: Set_Call writes them and Keys reads them
    // back.
    Edit1->hide();
    Edit2->hide();
    BitBtn1 = Make<QPushButton>(panel2, "BitBtn1", QStringLiteral("确定"));
    BitBtn2 = Make<QPushButton>(panel2, "BitBtn2", QStringLiteral("取消"));
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    h->addStretch();
    h->addWidget(BitBtn1);
    h->addWidget(BitBtn2);
    v->addWidget(panel2);
    Keep_Button(BitBtn1, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    form_import_mode = this;
}

Tform_import_mode::~Tform_import_mode()
{
    if (form_import_mode == this) form_import_mode = nullptr;
}

void Tform_import_mode::Set_Call(const QString& prompt, const Import_Mode_Keys& keys, Paste_Target* target)
{
    Panel1->setText(prompt);
    Edit1->setText(keys.target);
    Edit2->setText(keys.column);
    m_target = target;
}

Import_Mode_Keys Tform_import_mode::Keys() const { return {Edit1->text(), Edit2->text()}; }

void Tform_import_mode::BitBtn1Click()
{
    QStringList lines = Paste_Lines(Memo1->toPlainText());
    if (lines.isEmpty()) {
        Show_Message(Paste_Empty_Text);
        Memo1->setFocus();
        return;
    }
    // A target the dialog does not know: nothing happens.
    if (!Is_Paste_Target(Keys().target) || !m_target) return;
    const std::optional<Paste_Field> field = Paste_Field_Of(Keys());
    if (field) {
        // A later column: its empty last cells count as far as they reach
        // the rows it fills.
        if (field->kind != Paste_Kind::First)
            lines = Paste_Lines(Memo1->toPlainText(), int(m_target->Rows_To_Fill().size()));
        const QString refusal = m_target->Write_Column(*field, lines);
        if (!refusal.isEmpty()) {
            Show_Message(refusal);
            Memo1->setFocus();
            return;
        }
    }
    accept();
}

void Open_Import_Mode(QWidget* parent, const QString& prompt, const Import_Mode_Keys& keys, Paste_Target& target)
{
    if (form_import_mode) return;
    QPointer<Tform_import_mode> d = new Tform_import_mode(parent);
    // The dialog keeps only the address of target, which is enough because exec blocks until the
    // dialog closes.
    d->Set_Call(prompt, keys, &target);
    d->Memo1->setFocus();
    // WA_DeleteOnClose deletes the dialog as exec returns, and its destructor clears
    // form_import_mode so that the next call can open one; d is null afterwards.
    d->exec();
}
