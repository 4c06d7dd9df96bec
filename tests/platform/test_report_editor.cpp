// The design command's template editor and the preview window, driven the
// way a user drives them.
#include "core/program_paths.h"
#include "platform/report/report_editor.h"
#include "platform/report/report_engine.h"
#include "support/file_size_limit.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

const char* Template_Text =
    "report title=\"测试\" page=A5 margins=10\n"
    "band title height=12\n"
    "text MemoTitle x=0 y=0 w=100 h=10 size=14 text=\"标题\"\n"
    "band data height=6 dataset=frDBDataSet_Test\n"
    "text Memo_NAME_VALUE x=0 y=0 w=60 h=6 text=\"[NAME]\"\n";

QString Read_File(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Each test works on its own copy of reports/test.lrf in a temporary program folder. The rows are
// a member because the engine is handed their address and reads them later, so they have to
// outlive the engine each test creates.
class TestReportEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editorPreviewsWithTheWindowsTextsAndData();
    void textWithAnErrorIsShownAndNotSaved();
    void savingWritesTheTemplateFile();
    void saveThatFailsKeepsTheTemplateAndTheChanges();
    void closingAModifiedTemplateAsks_data();
    void closingAModifiedTemplateAsks();
    void designCommandReloadsTheEditedTemplate();
    void previewShowsEveryPageAndOffersPdf();

private:
    void loadTemplate(ReportEngine& r);
    std::unique_ptr<QTemporaryDir> m_folder;
    ReportTable m_rows{QStringList{"NAME"}};
    QString m_path;
};

void TestReportEditor::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // The program folder has to be set before Program_Path is called, or m_path would not lie in
    // the temporary folder.
    Set_Program_Folder(m_folder->path());
    QDir(m_folder->path()).mkpath(QStringLiteral("reports"));
    m_path = Program_Path(QStringLiteral("reports/test.lrf"));
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Template_Text);
    f.close();
    // QtTest runs the tests on one object, so without this the 60 rows of the previous test would
    // still be there.
    m_rows.clear();
    for (int i = 1; i <= 60; ++i) m_rows.addRow({QStringLiteral("名字%1").arg(i)});
}

void TestReportEditor::cleanup()
{
    // The hook and the program folder are shared by the whole program. They are reset before the
    // temporary folder is deleted, so the folder setting does not outlast the folder.
    Set_Report_Output_Hook({});
    Set_Program_Folder(QString());
    m_folder.reset();
}

// Loads the template as a report window would and then changes the title in the engine only. The
// file keeps "标题", so a test can tell from the title whether a page shows the window's text or the
// template's.
void TestReportEditor::loadTemplate(ReportEngine& r)
{
    QVERIFY(r.load(QStringLiteral("test.lrf")));
    r.setDataSource(QStringLiteral("frDBDataSet_Test"), &m_rows);
    QVERIFY(r.setText(QStringLiteral("MemoTitle"), QStringLiteral("窗口的标题")));
}

void TestReportEditor::editorPreviewsWithTheWindowsTextsAndData()
{
    ReportEngine r;
    loadTemplate(r);
    ReportTemplateEditor editor(r);
    // The editor shows the template as it is in the file, with the title "标题" and not the text the
    // window has set.
    QCOMPARE(editor.Memo_Template->toPlainText(), QString::fromUtf8(Template_Text));
    QCOMPARE(editor.previewEngine().pageCount(), r.pageCount());
    // 60 rows of 6 mm take 360 mm, more than the longer side of an A5 page, so a preview of one
    // page would be wrong.
    QVERIFY(r.pageCount() > 1);
    QCOMPARE(editor.PrintPreview->pageCount(), r.pageCount());
    QCOMPARE(editor.Label_Status->text(), QStringLiteral("共 %1 页").arg(r.pageCount()));

    // The user adds an object and makes the rows taller: the preview follows
    // and still shows the window's title and rows.
    editor.Memo_Template->setPlainText(QString::fromUtf8(Template_Text).replace("height=6", "height=20")
                                       + QStringLiteral("text Memo_NEW x=60 y=0 w=40 h=6 text=\"新对象\"\n"));
    QVERIFY(editor.isModified());
    QVERIFY(editor.refreshPreview());
    // The new object was appended after the data band's own text, so it prints with each row,
    // right after the name: title, 名字1, 新对象.
    const QStringList page1 = editor.previewEngine().prepare().pageTexts(0);
    QCOMPARE(page1.value(0), QStringLiteral("窗口的标题"));
    QCOMPARE(page1.value(1), QStringLiteral("名字1"));
    QCOMPARE(page1.value(2), QStringLiteral("新对象"));
    // Rows of 20 mm take 1,200 mm in place of 360 mm, so the preview needs more pages than the
    // window's engine, which still has the old layout.
    QVERIFY(editor.previewEngine().pageCount() > r.pageCount());
    QCOMPARE(editor.PrintPreview->pageCount(), editor.previewEngine().pageCount());
    if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_REPORTS")) {
        editor.show();
        editor.grab().save(QDir(qEnvironmentVariable("CORVANE_KEEP_REPORTS")).filePath(QStringLiteral("editor.png")));
    }
    // Nothing is written until the user saves.
    QCOMPARE(Read_File(m_path), QString::fromUtf8(Template_Text));
}

void TestReportEditor::textWithAnErrorIsShownAndNotSaved()
{
    ScriptedDialogs dialogs;
    ReportEngine r;
    loadTemplate(r);
    ReportTemplateEditor editor(r);
    editor.Memo_Template->setPlainText(QString::fromUtf8(Template_Text) + QStringLiteral("text X x=0 y=0 w=1\n"));
    QVERIFY(!editor.refreshPreview());
    // The added line is the sixth of the text and has a width but no height. Refreshing reports
    // this in the status label, and the message box comes with the attempt to save.
    QCOMPARE(editor.Label_Status->text(), QStringLiteral("第 6 行：对象缺少 w 或 h"));
    QVERIFY(!editor.save());
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("模板有错误，不能保存：\n第 6 行：对象缺少 w 或 h")});
    QCOMPARE(Read_File(m_path), QString::fromUtf8(Template_Text));
    // A null savedText means that this editor has saved nothing, which differs from having saved
    // an empty text.
    QVERIFY(editor.savedText().isNull());
}

void TestReportEditor::savingWritesTheTemplateFile()
{
    ScriptedDialogs dialogs;
    ReportEngine r;
    loadTemplate(r);
    ReportTemplateEditor editor(r);
    editor.show();
    const QString edited = QString::fromUtf8(Template_Text).replace("size=14", "size=18 bold");
    editor.Memo_Template->setPlainText(edited);
    Window_Mouse_Click(editor.BitBtn_Save, Qt::LeftButton);
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(Read_File(m_path), edited);
    QCOMPARE(editor.savedText(), edited);
    QVERIFY(!editor.isModified());
}

void TestReportEditor::saveThatFailsKeepsTheTemplateAndTheChanges()
{
    // The disk takes 1,000 bytes of a file; the edited template needs more.
    // The save fails as on a full disk: the user is told, the file keeps the
    // old template, and the changes still wait to be saved.
    ScriptedDialogs dialogs;
    ReportEngine r;
    loadTemplate(r);
    ReportTemplateEditor editor(r);
    editor.show();
    // The added line is a comment, so the template stays valid and the save gets as far as
    // writing. Each of the 1,200 characters takes 3 bytes in UTF-8, about 3,600 bytes in all.
    const QString edited = QString::fromUtf8(Template_Text) + QStringLiteral("# ") + QString(1200, QChar(u'注'))
                         + QStringLiteral("\n");
    editor.Memo_Template->setPlainText(edited);
    QVERIFY(editor.refreshPreview());   // drawn before the disk fills
    bool limited = false;
    {
        // The block confines the limit to the click on Save. Everything checked afterwards happens
        // outside it.
        File_Size_Limit full(1000);
        limited = full.active();
        Window_Mouse_Click(editor.BitBtn_Save, Qt::LeftButton);
    }
    QVERIFY(limited);
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("保存报表模板失败：%1").arg(m_path)});
    QCOMPARE(Read_File(m_path), QString::fromUtf8(Template_Text));
    // Hidden files are listed as well, so a temporary file left over from the failed save would be
    // found.
    QCOMPARE(QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"test.lrf"});
    QVERIFY(editor.isModified());
    QVERIFY(editor.savedText().isNull());
    // Closing still asks; No leaves the old template.
    dialogs.answer(DialogAnswer::No);
    // The answer is queued before the click because the question appears while the click is still
    // being handled.
    Window_Mouse_Click(editor.BitBtn_Close, Qt::LeftButton);
    QCOMPARE(dialogs.questions(), QStringList{QStringLiteral("报表模板已修改，是否保存？")});
    QVERIFY(!editor.isVisible());
    QCOMPARE(Read_File(m_path), QString::fromUtf8(Template_Text));
}

// The three answers differ in two results: whether the window closes and whether the file is
// written. Cancel does neither, so the user can go on editing.
void TestReportEditor::closingAModifiedTemplateAsks_data()
{
    QTest::addColumn<int>("answer");          // DialogAnswer
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");
    QTest::newRow("yes saves and closes") << int(DialogAnswer::Yes) << true << true;
    QTest::newRow("no closes without saving") << int(DialogAnswer::No) << true << false;
    QTest::newRow("cancel stays") << int(DialogAnswer::Cancel) << false << false;
}

void TestReportEditor::closingAModifiedTemplateAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, written);
    ScriptedDialogs dialogs;
    dialogs.answer(DialogAnswer(answer));
    ReportEngine r;
    loadTemplate(r);
    ReportTemplateEditor editor(r);
    editor.show();
    // A comment line changes the text without changing the layout, which is enough to count as a
    // modification.
    const QString edited = QString::fromUtf8(Template_Text) + QStringLiteral("# 注释\n");
    editor.Memo_Template->setPlainText(edited);
    Window_Mouse_Click(editor.BitBtn_Close, Qt::LeftButton);
    QCOMPARE(dialogs.questions(), QStringList{QStringLiteral("报表模板已修改，是否保存？")});
    QCOMPARE(!editor.isVisible(), closes);
    QCOMPARE(Read_File(m_path), written ? edited : QString::fromUtf8(Template_Text));
}

void TestReportEditor::designCommandReloadsTheEditedTemplate()
{
    ScriptedDialogs dialogs;
    ReportEngine r;
    loadTemplate(r);
    const QString edited = QString::fromUtf8(Template_Text) + QStringLiteral("band summary height=8\n"
                                                                             "text Memo_END x=0 y=0 w=50 h=6 text=\"完\"\n");
    bool sawEditor = false;
    // design() returns only after the editor is closed, so the steps inside it are queued first
    // and run from the dialog's own event loop. sawEditor shows that they really ran, since the
    // lambda does nothing when no editor is active.
    QTimer::singleShot(0, this, [&] {
        auto* editor = qobject_cast<ReportTemplateEditor*>(QApplication::activeModalWidget());
        if (!editor) return;
        sawEditor = true;
        editor->Memo_Template->setPlainText(edited);
        editor->save();
        // The text was saved just before, so closing asks no question.
        Window_Click(editor->BitBtn_Close);
    });
    r.design();
    QVERIFY(sawEditor);
    QCOMPARE(Read_File(m_path), edited);
    // The window's engine prints the edited layout with the texts it had set.
    QVERIFY(r.hasObject(QStringLiteral("Memo_END")));
    // Reloading after design() keeps the texts the window has set, while the layout comes from the
    // edited file.
    QCOMPARE(r.text(QStringLiteral("MemoTitle")), QStringLiteral("窗口的标题"));
    const PreparedReport& p = r.prepare();
    // The summary band is printed after the last row, so its text comes last on the last page.
    QCOMPARE(p.pageTexts(p.pageCount() - 1).last(), QStringLiteral("完"));
    QCOMPARE(r.filePath(), QFileInfo(m_path).absoluteFilePath());
}

void TestReportEditor::previewShowsEveryPageAndOffersPdf()
{
    ReportEngine r;
    loadTemplate(r);
    // -1 is no possible page count, so the comparison after preview() fails if the dialog was
    // never reached.
    int shownPages = -1;
    bool hasPdfAction = false;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* widget = dialog->findChild<QPrintPreviewWidget*>()) shownPages = widget->pageCount();
        if (auto* bar = dialog->findChild<QToolBar*>())
            for (QAction* a : bar->actions()) hasPdfAction |= a->text() == QStringLiteral("保存为PDF");
        // Ends the dialog's event loop; without it r.preview() would not return.
        dialog->reject();
    });
    r.preview();
    QCOMPARE(shownPages, r.pageCount());
    QVERIFY(hasPdfAction);
}

QTEST_MAIN(TestReportEditor)
#include "test_report_editor.moc"
