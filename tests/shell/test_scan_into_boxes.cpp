// A scanner's burst into every box of every window: each window the fit test
// opens (tests/shell/fit_windows.h) is opened as a shop opens it, every
// editable box and every cell editor of its grids is found, and each gets a
// barcode and its Enter at once, as a scanner types them. A box that takes a
// code (declared so) takes it; every other box refuses it whole: its text is
// what it was, the message is the exact refusal, nothing else is said, and
// neither the database nor the program's settings files changed.
#include "shell/fit_windows.h"
#include "catalogue/unit_items.h"

#include "core/program_paths.h"
#include "core/sql.h"
#include "reports/unit_end_of_day.h"
#include "support/box_script.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "widgets/key_burst_guard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlRecord>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

const QString Code = QStringLiteral("6923456789012");
const QString Money_Refusal = QStringLiteral("金额框不能扫描条码，请用键盘输入金额。");
const QString Box_Refusal = QStringLiteral("此框不能扫描条码，请用键盘输入。");

// A box a user types into, as this test sees it: an editable line (the line
// of a combo or number box counts as that box), an editable combo box, a
// number or date box, a memo.
bool Is_Typing_Box(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        const QWidget* p = w->parentWidget();
        if (p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))) return false;
        return !e->isReadOnly();
    }
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return !m->isReadOnly();
    if (auto* m = qobject_cast<const QTextEdit*>(w)) return !m->isReadOnly();
    return false;
}

QString Name_Of(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty()) name = QStringLiteral("<%1>").arg(QLatin1String(w->metaObject()->className()));
    return name;
}

// What the database holds: every row of every table.
QByteArray Database_Print()
{
    Connection& c = Shared_Connection();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QSqlQuery tables = Sql_Exec(c, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                                  "where coalesce(RDB$SYSTEM_FLAG, 0)=0 and RDB$VIEW_BLR is null "
                                                  "order by 1"));
    QStringList names;
    while (tables.next()) names << tables.value(0).toString();
    for (const QString& table : names) {
        hash.addData(table.toUtf8());
        QSqlQuery rows = Sql_Exec(c, QStringLiteral("select * from %1 order by 1").arg(table));
        while (rows.next())
            for (int i = 0; i < rows.record().count(); ++i) {
                const QVariant v = rows.value(i);
                hash.addData(v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
                hash.addData(QByteArrayView("|"));
            }
    }
    return hash.result().toHex();
}

// What the program's own settings files hold: "file [section] key" and its
// value, an empty value as none (a till number file written back empty holds
// what a missing one does).
QMap<QString, QString> Program_Files()
{
    QMap<QString, QString> values;
    for (const char* folder : {"Privates", "settings"}) {
        QDirIterator it(Program_Path(QLatin1String(folder)), {QStringLiteral("*.ini")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            QString section;
            for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                const QString line = raw.trimmed();
                if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) section = line;
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq <= 0 || line.startsWith(QLatin1Char('['))) continue;
                const QString value = line.mid(eq + 1).trimmed();
                if (!value.isEmpty()) values.insert(path + QLatin1Char(' ') + section + QLatin1Char(' ') + line.left(eq).trimmed(), value);
            }
        }
    }
    return values;
}

// Closes a window that a code box's Enter opened in its own loop (a picker),
// and tells which.
class Modal_Closer {
public:
    Modal_Closer()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            closed << Name_Of(w);
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
        m_timer.start();
    }
    QStringList closed;

private:
    QTimer m_timer;
};

} // namespace

class TestScanIntoBoxes : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MainWindowFixture> f;
    std::unique_ptr<ScriptedDialogs> dialogs;

    // A scanner's burst into the box: the barcode and Enter at once, to the
    // control that has the focus (the box, or its line). What is wrong is
    // added to faults; codeBoxes collects the boxes that took it.
    void scanInto(QWidget* widget, const QString& where, QStringList& faults, QStringList& codeBoxes)
    {
        QPointer<QWidget> box = widget;
        if (!box || !box->isVisible() || !box->isEnabled()) {
            faults << where + QStringLiteral(": the box went away before its turn");
            return;
        }
        box->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QPointer<QWidget> target = QApplication::focusWidget();
        if (!target || (target != box && !box->isAncestorOf(target))) target = box.data();
        const QString before = Box_Text(box);
        const bool code = Takes_Codes(box);
        const bool amount = Is_Amount_Box(box);
        dialogs->clear();
        QTest::keyClicks(target, Code);
        if (!box || !target) return;
        if (code && !Box_Text(box).contains(Code))
            faults << where + QStringLiteral(": a code box that took no code (\"%1\")").arg(Box_Text(box));
        QTest::keyClick(target, Qt::Key_Return);
        const QStringList said = dialogs->messages();
        if (code) {
            codeBoxes << where;
            if (said.contains(Money_Refusal) || said.contains(Box_Refusal))
                faults << where + QStringLiteral(": a code box refused the scan");
        } else {
            const QString refusal = amount ? Money_Refusal : Box_Refusal;
            if (said != QStringList{refusal})
                faults << where + QStringLiteral(": said [%1], not \"%2\"").arg(said.join(QStringLiteral(" | ")), refusal);
            if (!box) faults << where + QStringLiteral(": the box is gone");
            else if (Box_Text(box) != before)
                faults << where + QStringLiteral(": \"%1\" became \"%2\"").arg(before, Box_Text(box));
        }
        // A person's pause before the next box.
        QCoreApplication::processEvents();
    }

    // The cell editors of the window's grids that edit: each editable cell
    // of the first row.
    int scanIntoCells(QWidget* window, const QString& name, QStringList& faults, QStringList& codeBoxes)
    {
        int cells = 0;
        for (QAbstractItemView* grid : window->findChildren<QAbstractItemView*>()) {
            if (!grid->isVisible() || !grid->isEnabled() || grid->editTriggers() == QAbstractItemView::NoEditTriggers)
                continue;
            QAbstractItemModel* model = grid->model();
            if (!model || model->rowCount() == 0) continue;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex cell = model->index(0, column);
                if (!(model->flags(cell) & Qt::ItemIsEditable)) continue;
                if (auto* table = qobject_cast<QTableView*>(grid); table && table->isColumnHidden(column)) continue;
                const QVariant value = cell.data(Qt::EditRole);
                grid->setCurrentIndex(cell);
                grid->edit(cell);
                QCoreApplication::processEvents();
                QPointer<QWidget> editor = QApplication::focusWidget();
                if (!editor || !grid->viewport()->isAncestorOf(editor)) continue;
                QWidget* box = editor.data();
                for (QWidget* p = editor->parentWidget(); p && p != grid->viewport(); p = p->parentWidget())
                    if (Is_Typing_Box(p)) box = p;
                const QString where = QStringLiteral("%1 %2 cell %3").arg(name, Name_Of(grid)).arg(column);
                const bool code = Takes_Codes(box);
                ++cells;
                scanInto(box, where, faults, codeBoxes);
                // The editor closed without storing what it shows (Esc would
                // reach the window's own keys first).
                if (editor) emit grid->itemDelegateForIndex(cell)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                QCoreApplication::processEvents();
                const QModelIndex after = model->index(0, column);
                if (!code && after.data(Qt::EditRole) != value)
                    faults << where + QStringLiteral(": the cell became \"%1\"").arg(after.data(Qt::EditRole).toString());
            }
        }
        return cells;
    }

private slots:
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        dialogs = std::make_unique<ScriptedDialogs>();
        QVERIFY(f->start());
        f->main->resize(1024, 728);
        QCoreApplication::processEvents();
        Fill_Fit_Shop(Shared_Connection());
    }
    void cleanup()
    {
        f.reset();
        dialogs.reset();
    }

    void everyBoxOfEveryWindow_data();
    void everyBoxOfEveryWindow();
};

void TestScanIntoBoxes::everyBoxOfEveryWindow_data()
{
    QTest::addColumn<int>("at");
    const QList<Window_Opening> windows = All_Fit_Windows();
    for (int i = 0; i < windows.size(); ++i) QTest::newRow(windows[i].name) << i;
}

void TestScanIntoBoxes::everyBoxOfEveryWindow()
{
    QFETCH(int, at);
    const Window_Opening opening = All_Fit_Windows().at(at);
    QApplication::setActiveWindow(f->main);
    opening.open(f->main);
    Wait_For_Openings();
    QPointer<TModuleForm> w = Find_Module_Form(QString::fromLatin1(opening.window));
    QVERIFY(w);
    QVERIFY(Wait_For_Searches(w));
    if (auto* day = qobject_cast<Tform_end_of_day*>(w.data()))
        QVERIFY(QTest::qWaitFor([day] { return !day->Totals_Pending(); }, 30000));
    // The item window's first opening gives the shop's rows their search
    // codes (written by SQL here) after a check off the window's thread: a
    // write of its own, done before the boxes are looked at.
    if (auto* items = qobject_cast<TForm_Items*>(w.data()))
        QVERIFY(QTest::qWaitFor([items] { return !items->Search_Codes_Checking(); }, 30000));
    QCoreApplication::processEvents();

    QList<QPointer<QWidget>> boxes;
    for (QWidget* b : w->findChildren<QWidget*>())
        if (Is_Typing_Box(b) && b->isVisibleTo(w) && b->isEnabled()) boxes << b;

    QStringList faults, codeBoxes;
    Modal_Closer modals;
    const QByteArray database = Database_Print();
    const QMap<QString, QString> files = Program_Files();
    // The boxes that refuse first: nothing may change.
    for (const QPointer<QWidget>& b : boxes)
        if (b && !Takes_Codes(b)) scanInto(b, QLatin1String(opening.name) + QLatin1Char(' ') + Name_Of(b), faults, codeBoxes);
    const int cells = w ? scanIntoCells(w, QLatin1String(opening.name), faults, codeBoxes) : 0;
    if (Database_Print() != database) faults << QStringLiteral("the database changed");
    const QMap<QString, QString> filesAfter = Program_Files();
    if (filesAfter != files) {
        QStringList changed;
        for (const QString& key : files.keys() + filesAfter.keys())
            if (files.value(key) != filesAfter.value(key))
                changed << QStringLiteral("%1: \"%2\" became \"%3\"").arg(key, files.value(key), filesAfter.value(key));
        changed.removeDuplicates();
        faults << changed;
    }
    // Then the boxes that take a code.
    for (const QPointer<QWidget>& b : boxes)
        if (b && Takes_Codes(b)) scanInto(b, QLatin1String(opening.name) + QLatin1Char(' ') + Name_Of(b), faults, codeBoxes);
    QStringList names;
    for (const QPointer<QWidget>& b : boxes)
        if (b) names << Name_Of(b);
    qInfo("%s: boxes %s", opening.name, qPrintable(names.join(QStringLiteral(", "))));
    qInfo("%s: %lld boxes, %d cell editors; took the scan: %s; windows closed: %s", opening.name, qlonglong(boxes.size()), cells,
          qPrintable(codeBoxes.join(QStringLiteral(", "))), qPrintable(modals.closed.join(QStringLiteral(", "))));

    for (TModuleForm* m : Open_Module_Forms())
        if (m->objectName() != QLatin1String("form_home")) m->Close_Form();
    Flush_Deleted_Windows();
    for (const QString& fault : faults) qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(faults.size())));
}

QTEST_MAIN(TestScanIntoBoxes)
#include "test_scan_into_boxes.moc"
