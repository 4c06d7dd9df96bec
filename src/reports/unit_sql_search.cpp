#include "reports/unit_sql_search.h"

#include "core/background_read.h"
#include "core/background_session.h"
#include "core/document.h"
#include "widgets/database_wait.h"
#include "reports/unit_sql_value.h"
#include "core/csv.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "core/lookup_statements.h"
#include "core/os_helpers.h"
#include "core/reader_user.h"
#include "widgets/lookups.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "window_base/employee_rights.h"
#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"
#include "widgets/progress_window.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include <deque>
#include <mutex>

Tform_sql_search* form_sql_search = nullptr;

struct Tform_sql_search::Arriving_Rows {
    // Shared with the reading thread.
    std::mutex mutex;
    QList<TFieldDef> fields;
    std::deque<QVariantList> rows;
    bool told = false;   // the window has been told of rows and takes them still
    // The window's own.
    bool reader = false;   // read as the reader (not the administrator's own)
    bool readEnded = false;
    Held_Cut cut = Held_Cut::None;
    QList<TFieldDef> resultFields;
};

CORVANE_MODULE_WINDOW(Tform_sql_search, form_sql_search, Sql_Search_Entries)

namespace {

const QString Only_Queries_Message = QStringLiteral("只能执行一条查询语句（SELECT），此语句不能执行。");
const QString Changes_Data_Message = QStringLiteral("此查询会修改数据，只读查询不能执行。");
const QString Statement_Stopped_Message = QStringLiteral("查询已停止。");
const QString Statement_Running_Text = QStringLiteral("正在执行查询，按Esc键停止……");
const QString Reader_Setup_Message = QStringLiteral("只读查询用户无法连接数据库，请系统管理员按说明设置。");

std::mutex g_stepHookMutex;
std::function<void(Sql_Search_Step)> g_stepHook;

// Where an employee's statement is, told to the tests' hook (on the
// statement's thread).
void At_Sql_Search_Step(Sql_Search_Step step)
{
    std::function<void(Sql_Search_Step)> hook;
    {
        std::lock_guard<std::mutex> lock(g_stepHookMutex);
        hook = g_stepHook;
    }
    if (hook) hook(step);
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The text with every comment, quoted text and quoted name made a blank
// (a quoted text or name an 'x'), as the engine's reader of statements
// splits it; what is left open runs to the end.
QString withoutCommentsAndQuotes(const QString& sql)
{
    QString out;
    Sql_Walk(sql, [&out](Sql_Part part, QStringView text) {
        switch (part) {
        case Sql_Part::Comment:
            out += QLatin1Char(' ');
            break;
        case Sql_Part::Text:
        case Sql_Part::Quoted_Name:
            out += QStringLiteral(" x ");
            break;
        case Sql_Part::Named_Place:
        case Sql_Part::Statement:
            for (const QChar c : text) out += c.isSpace() ? QChar(QLatin1Char(' ')) : c;
            break;
        }
    });
    return out;
}

class Sql_Cell_Without_Editor : public TGridCellDelegate {
public:
    using TGridCellDelegate::TGridCellDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};
} // namespace

QString Sql_Search_Refusal(Connection& c, const QString& engineText)
{
    static const QRegularExpression noPermission(
        QStringLiteral("no permission for (\\w+) access to (\\w+) \"?([^\\s\"]+)\"?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = noPermission.match(engineText);
    if (m.hasMatch()) {
        const QString right = m.captured(1).toUpper();
        const QString kind = m.captured(2).toUpper();
        const QString name = m.captured(3);
        if (right == QLatin1String("SELECT") && (kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW"))) {
            // The engine calls a view a table too: the catalogue tells.
            const QString view = Reader_View_Of(name);
            bool isView = kind == QLatin1String("VIEW");
            bool hasView = false;
            try {
                isView = isView
                         || Sql_Value(c, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME=? "
                                                        "and RDB$VIEW_BLR is not null"),
                                      {name})
                                    .toInt()
                                > 0;
                hasView = !isView && name.compare(view, Qt::CaseInsensitive) != 0 && Table_Exists(c, view);
            } catch (const DbError&) {
            }
            if (isView) return QStringLiteral("没有读取视图 %1 的权限。本系统以外的视图须由管理员授权后才能查询。").arg(name);
            if (hasView) return QStringLiteral("没有读取表 %1 的权限。不含密码的内容请查询 %2。").arg(name, view);
            return QStringLiteral("没有读取表 %1 的权限。").arg(name);
        }
        if (kind == QLatin1String("PROCEDURE") || kind == QLatin1String("PACKAGE"))
            return QStringLiteral("此查询调用存储过程 %1，只读查询不能调用存储过程。").arg(name);
        if (kind == QLatin1String("FUNCTION"))
            return QStringLiteral("此查询调用函数 %1，只读查询不能调用数据库中定义的函数。").arg(name);
        if (kind == QLatin1String("GENERATOR") || kind == QLatin1String("SEQUENCE"))
            return QStringLiteral("此查询会改变序号生成器 %1 的值，只读查询不能执行。").arg(name);
        // Writing (a procedure's body is checked before the procedure is
        // run: one that writes is refused its table), locking, defining:
        // more than reading.
        if ((right == QLatin1String("INSERT") || right == QLatin1String("UPDATE") || right == QLatin1String("DELETE"))
            && (kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW")))
            return QStringLiteral("此查询会修改表 %1 的数据，只读查询不能执行。").arg(name);
        return Changes_Data_Message;
    }
    if (engineText.contains(QLatin1String("read-only transaction"), Qt::CaseInsensitive)) return Changes_Data_Message;
    if (engineText.contains(QLatin1String("operation was cancelled"), Qt::CaseInsensitive))
        return Statement_Stopped_Message;
    // The link to the database lost on the way: no fault of the statement.
    if (Is_Connection_Lost_Text(engineText)) return Engine_Error_Message(engineText, QString());
    return QStringLiteral("SQL语句错误。");
}

namespace {
// A statement of the window that failed: the link to the database lost
// says so (where it was tried and why, when it could not be made again);
// anything else is the statement's fault.
QString Sql_Search_Error_Text(const DbError& e)
{
    return e.connectionLost() ? e.message() : QStringLiteral("SQL语句错误。");
}
} // namespace

void Set_Sql_Search_Step_Hook(std::function<void(Sql_Search_Step)> hook)
{
    std::lock_guard<std::mutex> lock(g_stepHookMutex);
    g_stepHook = std::move(hook);
}

QString Sql_Search_Cut_Text(Held_Cut cut, int rows)
{
    switch (cut) {
    case Held_Cut::Rows: return QStringLiteral("结果超过 %1 行，只显示前 %1 行。").arg(rows);
    case Held_Cut::Bytes:
        return QStringLiteral("结果超过 %1 MB，只显示前 %2 行。").arg(Sql_Search_Held_Bytes / (1024 * 1024)).arg(rows);
    case Held_Cut::None: break;
    }
    return QString();
}

QStringList Sql_Primary_Key(Connection& c, const QString& table)
{
    QStringList key;
    QSqlQuery q = Sql_Exec(c,
                           QStringLiteral("select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS rc "
                                          "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME=rc.RDB$INDEX_NAME "
                                          "where rc.RDB$RELATION_NAME=? and rc.RDB$CONSTRAINT_TYPE='PRIMARY KEY' "
                                          "order by s.RDB$FIELD_POSITION"),
                           {table.trimmed().toUpper()});
    while (q.next()) key << q.value(0).toString().trimmed();
    return key;
}

bool Row_Shows_Text(const TDataSet& ds, const QString& text)
{
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField* f = ds.Fields(i);
        if (f->IsNull()) continue;
        if (f->AsString() == text || f->DisplayText() == text) return true;
    }
    return false;
}

Typed_Statement Typed_Statement_Kind(const QString& sql)
{
    const QString bare = withoutCommentsAndQuotes(sql).trimmed();
    // A ';' with anything after it but blanks: a second statement.
    const int semicolon = int(bare.indexOf(QLatin1Char(';')));
    if (semicolon >= 0 && !bare.mid(semicolon + 1).trimmed().isEmpty()) return Typed_Statement::Block;
    int end = 0;
    while (end < bare.size() && isWordChar(bare[end])) ++end;
    const QString first = bare.left(end).toUpper();
    if (first == QLatin1String("SELECT") || first == QLatin1String("WITH")) return Typed_Statement::Query;
    if (first == QLatin1String("EXECUTE")) return Typed_Statement::Block;
    return Typed_Statement::Other;
}

Tform_sql_search::Tform_sql_search() : TModuleForm(QStringLiteral("form_sql_search"))
{
    setWindowTitle(QStringLiteral("SQL数据查询"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(new QLabel(QStringLiteral("输入SQL语句："), this));
    Edit_SQL = Make<QLineEdit>(this, "Edit_SQL");
    QFont f = Edit_SQL->font();
    f.setPointSizeF(f.pointSizeF() * 2);
    Edit_SQL->setFont(f);
    top->addWidget(Edit_SQL, 1);
    BitBtn_Search = Make<QPushButton>(this, "BitBtn_Search", QStringLiteral("查询(&F1)"));
    top->addWidget(BitBtn_Search);
    SpeedButton_Menu_Item = Make<QPushButton>(this, "SpeedButton_Menu_Item", QStringLiteral("菜单事件"));
    SpeedButton_Menu_Item->hide();
    root->addLayout(top);
    DBGrid1 = Make<TDBGrid>(this, "DBGrid1");
    root->addWidget(DBGrid1, 1);
    StatusBar1 = Make<TStatusBar>(this, "StatusBar1");
    root->addWidget(StatusBar1);
    StatusBar1->Show_Default_Texts();

    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    // Rows are read as the grid scrolls; a sort or a find reads the rest first.
    ZQuery1->SetPaged(true);
    ZQuery1->SetPagedInTransaction(true);
    ZQuery1->SetSortInMemory(true);
    ZQuery1->SetReadOnly(true);
    ZQuery1->SetHeldLimit(Sql_Search_Held_Rows, Sql_Search_Held_Bytes);
    // Rows read as the grid scrolls may reach the bound.
    connect(ZQuery1, &TDataSet::viewRowsAppended, this, [this] { showCut(); });
    Datasource1 = Make<TDataSource>(this, "Datasource1");
    Datasource1->SetDataSet(ZQuery1);
    DBGrid1->SetDataSource(Datasource1);
    DBGrid1->SetRowSelect(true);

    PopupMenu1 = Make<QMenu>(this, "PopupMenu1");
    MenuItem_Find = PopupMenu1->addAction(QStringLiteral("查找内容"), this, [this] { MenuItem_FindClick(); });
    MenuItem_Find->setObjectName(QStringLiteral("MenuItem_Find"));
    MenuItem1 = PopupMenu1->addAction(QStringLiteral("复制条码"), this, [this] {
        if (resultOpen()) Copy_Barcode_Column(*ZQuery1);
    });
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    PopupMenu1->addSeparator();
    MenuItem_Export = PopupMenu1->addAction(QStringLiteral("导出数据"), this, [this] { MenuItem_ExportClick(); });
    MenuItem_Export->setObjectName(QStringLiteral("MenuItem_Export"));
    PopupMenu1->addSeparator();
    MenuItem_Edit_Mode = PopupMenu1->addAction(QStringLiteral("编辑模式"), this, [this] { MenuItem_Edit_ModeClick(); });
    MenuItem_Edit_Mode->setObjectName(QStringLiteral("MenuItem_Edit_Mode"));
    MenuItem_Edit_Mode->setCheckable(true);
    PopupMenu1->addSeparator();
    MenuItem_Sort = PopupMenu1->addMenu(QStringLiteral("数据排序"));
    MenuItem_Sort->setObjectName(QStringLiteral("MenuItem_Sort"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // No menu while the result has no rows, nor while they arrive.
        if (resultComplete() && !ZQuery1->IsEmpty()) PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos));
    });
    // Enter or a double click on a cell (one the grid does not edit).
    connect(DBGrid1, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { Show_Value(index.row(), index.column()); });

    m_read = new Background_Read(this);

    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(Edit_SQL, &QLineEdit::returnPressed, this, [this] {
        if (!Edit_SQL->text().trimmed().isEmpty()) BitBtn_Search->click();
    });
}

Tform_sql_search::~Tform_sql_search()
{
    Stop_Statement();
    endResult();
    if (form_sql_search == this) form_sql_search = nullptr;
}

bool Tform_sql_search::resultOpen() const { return ZQuery1->Active(); }

bool Tform_sql_search::resultComplete() const { return resultOpen() && !m_arriving; }

bool Tform_sql_search::Result_Is_Guarded() const
{
    return m_readerResult && ZQuery1->Active() && ZQuery1->Rows_Read_Elsewhere();
}

bool Tform_sql_search::Statement_Running() const { return m_read->running() || m_arriving; }

void Tform_sql_search::Stop_Statement()
{
    if (!Statement_Running()) return;
    m_read->cancel();
    // The rows shown stay; those not shown yet go.
    m_arriving.reset();
    StatusBar1->SetPanelText(1, Statement_Stopped_Message);
}

int Tform_sql_search::Result_Rows() const { return resultOpen() ? ZQuery1->HeldRows() : 0; }

void Tform_sql_search::showCut()
{
    if (!resultOpen()) return;
    const QString text =
        Sql_Search_Cut_Text(ZQuery1->Rows_Read_Elsewhere() ? m_elsewhereCut : ZQuery1->Cut(), ZQuery1->HeldRows());
    if (!text.isEmpty()) StatusBar1->SetPanelText(1, text);
}

void Tform_sql_search::endResult()
{
    const bool held = resultOpen() || m_arriving;
    m_arriving.reset();
    ZQuery1->SetFiltered(false);
    ZQuery1->SetOnFilterRecord({});
    ZQuery1->Close();
    ZQuery1->SetSortedFields(QString());
    // A big result's memory goes back to the system, not only to the heap.
    if (held) Give_Back_Free_Memory();
    m_readerResult = false;
    m_elsewhereCut = Held_Cut::None;
    ZQuery1->SetConnection(&Shared_Connection());
    MenuItem_Edit_Mode->setChecked(false);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetReadOnly(true);
    ZQuery1->SetReadOnly(true);
}

void Tform_sql_search::BitBtn_SearchClick()
{
    const QString text = Edit_SQL->text().trimmed();
    if (text.isEmpty()) {
        Show_Message(QStringLiteral("请输入SQL语句。"));
        Edit_SQL->setFocus();
        return;
    }
    Stop_Statement();
    endResult();
    ZQuery1->SetSQL(text);
    // Who runs it is asked of the database on a connection of the program's
    // own off the window's thread (the server may be slow to answer, or not
    // answer at all): the administrator's statement then runs here, anyone
    // else's as the reader, whose name and password come with the answer.
    // Until then the statement counts as running: Esc stops it.
    struct Who {
        bool administrator = false;
        bool query = false;   // the administrator's statement, by the server's type
        ConnectionParams reader;
        QString failure;
    };
    auto who = std::make_shared<Who>();
    auto arriving = std::make_shared<Arriving_Rows>();
    m_arriving = arriving;
    StatusBar1->SetPanelText(1, Statement_Running_Text);
    const QString employee = Session().Employee_Code;
    m_read->start(
        Shared_Connection().params(), std::function<void(Background_Job&)>([who, employee, text](Background_Job& job) {
            At_Sql_Search_Step(Sql_Search_Step::Employee_Read);
            try {
                Connection& c = job.connection();
                who->administrator = Employee_Is_Administrator(c, employee);
                // The server's type of the prepared statement decides what
                // the administrator's statement is, not its text.
                if (who->administrator) who->query = Statement_Type_Is_Query(Statement_Type(c, text));
            } catch (const DbError& e) {
                who->failure = Sql_Search_Error_Text(e);
                return;
            }
            if (who->administrator) return;
            try {
                who->reader = Reader_Params(job.connection());
            } catch (const DbError& e) {
                who->failure = e.connectionLost() ? e.message() : Reader_Setup_Message;
            }
        }),
        [this, who, arriving, text](const QString& error) {
            if (arriving != m_arriving) return;
            if (!who->failure.isEmpty() || !error.isEmpty()) {
                endResult();
                StatusBar1->Show_Default_Texts();
                Show_Message(!who->failure.isEmpty() ? who->failure : error);
                return;
            }
            if (who->administrator && !who->query) {
                m_arriving.reset();
                StatusBar1->Show_Default_Texts();
                runAdministratorsChange(text);
                return;
            }
            arriving->reader = !who->administrator;
            if (who->administrator) runQuery(text, Shared_Connection().params(), arriving);
            else runAsReader(text, who->reader, arriving);
        });
}

void Tform_sql_search::runAdministratorsChange(const QString& text)
{
    // In its own transaction, on a connection of its own off the window's
    // thread, waited for as a settled sale is (the notice after a moment;
    // nothing given up): it commits whole or not at all.
    int rows = 0;
    try {
        Write_Waiting_In_Background(Shared_Connection(), Waiting_For_Server_Text(), [&rows, text](Connection& c) {
            At_Sql_Search_Step(Sql_Search_Step::Writing);
            Transaction t(c);
            QSqlQuery q = Sql_Exec(c, text);
            rows = q.numRowsAffected();
            q.finish();
            t.commit();
        });
    } catch (const DbError& e) {
        endResult();
        Show_Message(Sql_Search_Error_Text(e));
        return;
    }
    StatusBar1->SetPanelText(1, QStringLiteral("语句已执行，影响 %1 行。").arg(qMax(0, rows)));
}

namespace {
// Thrown on the reader's thread when the look at the grants refuses the
// statement: nothing of it is fetched.
struct Look_Refused {};
} // namespace

void Tform_sql_search::runAsReader(const QString& text, const ConnectionParams& params,
                                   const std::shared_ptr<Arriving_Rows>& arriving)
{
    // Judged by its text before anything reaches the engine.
    const Typed_Statement kind = Typed_Statement_Kind(text);
    if (kind != Typed_Statement::Query) {
        endResult();
        StatusBar1->Show_Default_Texts();
        Show_Message(kind == Typed_Statement::Block ? Only_Queries_Message : QStringLiteral("请以管理员admin登陆执行。"));
        return;
    }
    runQuery(text, params, arriving);
}

void Tform_sql_search::runQuery(const QString& text, const ConnectionParams& params,
                                const std::shared_ptr<Arriving_Rows>& arriving)
{
    const bool reader = arriving->reader;
    struct Outcome {
        bool connected = false;
        QString unreachable;   // the server or file cannot be reached: where and why
        QStringList held;      // what the look found the reader must not hold
        QString lookFailure;   // the look could not be made: why, for the user
        Held_Cut cut = Held_Cut::None;
        QList<TFieldDef> fields;
        bool failed = false;
        QString refusal;       // why the engine refused the statement, for the user
    };
    auto outcome = std::make_shared<Outcome>();
    m_read->start(
        params,
        std::function<void(Background_Job&)>([this, outcome, arriving, text, reader](Background_Job& job) {
            At_Sql_Search_Step(Sql_Search_Step::Before_Attach);
            Connection* own = nullptr;
            try {
                own = &job.connection();
            } catch (const DbError& e) {
                if (e.connectionLost()) outcome->unreachable = e.message();
                throw;
            }
            Connection& c = *own;
            outcome->connected = true;
            At_Sql_Search_Step(Sql_Search_Step::Attached);
            // Each row goes to the window as it is read; the window is told
            // when rows wait for it and it was not taking them already.
            const Row_Arrived arrived = [this, &job, arriving](const QList<TFieldDef>& fields, QVariantList&& row) {
                if (job.stopped()) {
                    job.leaving();
                    throw DbError(Statement_Stopped_Message);
                }
                bool tell = false;
                {
                    std::lock_guard<std::mutex> lock(arriving->mutex);
                    if (arriving->fields.isEmpty()) arriving->fields = fields;
                    arriving->rows.push_back(std::move(row));
                    tell = !arriving->told;
                    arriving->told = true;
                }
                if (tell) job.post([this, arriving] { takeArrivedRows(arriving); });
            };
            // The look at the grants, on this connection once the statement
            // is prepared and before it runs (reader_user.h says why there):
            // the engine has checked the statement's rights then, against
            // the grants as last committed; the look reads them as last
            // committed after that, so it sees every grant the statement got
            // (and a later one at worst, which then refuses it).
            // The administrator's own statement is looked at by nobody.
            const Read_Only_Steps at = [&c, outcome, reader](Read_Only_Step step) {
                if (step == Read_Only_Step::Opened) {
                    At_Sql_Search_Step(Sql_Search_Step::Before_First_Fetch);
                    return;
                }
                At_Sql_Search_Step(Sql_Search_Step::Prepared);
                if (!reader) return;
                try {
                    outcome->held = Reader_Grants_Held(c);
                } catch (const DbError& e) {
                    outcome->lookFailure = e.connectionLost() ? e.message() : Reader_Setup_Message;
                    throw Look_Refused{};
                }
                if (!outcome->held.isEmpty()) throw Look_Refused{};
                At_Sql_Search_Step(Sql_Search_Step::Looked);
            };
            try {
                outcome->fields = Run_Read_Only_Statement(c, text, {}, Sql_Search_Lock_Timeout, Sql_Search_Held_Rows,
                                                          Sql_Search_Held_Bytes, &outcome->cut, arrived, at)
                                      .fields;
            } catch (const Look_Refused&) {
            } catch (const DbError& e) {
                outcome->failed = true;
                // Why, in the user's words, asked of the catalogue here too.
                outcome->refusal = Sql_Search_Refusal(c, e.detail());
            }
        }),
        [this, outcome, arriving, reader](const QString& error) {
            if (arriving != m_arriving) return;
            if (!outcome->held.isEmpty() && error.isEmpty()) {
                // Nothing of the statement was read: the grants are taken
                // back, then the user is told.
                takeBackAndRefuse(outcome->held, arriving);
                return;
            }
            if (!outcome->connected || !outcome->lookFailure.isEmpty() || outcome->failed || !error.isEmpty()) {
                // Nothing of a statement that failed stays shown.
                endResult();
                StatusBar1->Show_Default_Texts();
                if (!outcome->connected) {
                    Show_Message(!outcome->unreachable.isEmpty() ? outcome->unreachable
                                 : reader                        ? Reader_Setup_Message
                                                                 : QStringLiteral("SQL语句错误。"));
                    return;
                }
                if (!outcome->lookFailure.isEmpty()) {
                    Show_Message(outcome->lookFailure);
                    return;
                }
                if (!outcome->failed) {
                    Show_Message(QStringLiteral("SQL语句错误。"));
                    return;
                }
                if (outcome->refusal == Statement_Stopped_Message) StatusBar1->SetPanelText(1, outcome->refusal);
                Show_Message(outcome->refusal);
                return;
            }
            arriving->readEnded = true;
            arriving->cut = outcome->cut;
            arriving->resultFields = outcome->fields;
            bool taking = false;
            {
                std::lock_guard<std::mutex> lock(arriving->mutex);
                taking = arriving->told;
            }
            // Rows still waiting: the last turn that takes them ends it.
            if (!taking) endArriving();
        });
}

void Tform_sql_search::takeBackAndRefuse(const QStringList& held, const std::shared_ptr<Arriving_Rows>& arriving)
{
    // On a connection of the program's user, off the window's thread, in
    // one transaction that is never cancelled in the engine: Esc gives it
    // up at once, and it commits whole or not at all on its own thread (a
    // revoke cancelled halfway would stay the engine's until the
    // transaction ends).
    struct Taken {
        Reader_Grants grants;
        bool failed = false;
        QString failure;   // the server cannot be reached: where and why
    };
    auto taken = std::make_shared<Taken>();
    m_read->start(
        Shared_Connection().params(), std::function<void(Background_Job&)>([taken](Background_Job& job) {
            At_Sql_Search_Step(Sql_Search_Step::Taking_Back);
            job.leaving();
            try {
                taken->grants = Take_Back_Reader_Grants(job.connection());
            } catch (const DbError& e) {
                taken->failed = true;
                if (e.connectionLost()) taken->failure = e.message();
            }
        }),
        [this, taken, held, arriving](const QString& error) {
            if (arriving != m_arriving) return;
            endResult();
            StatusBar1->Show_Default_Texts();
            if (taken->failed || !error.isEmpty()) {
                // Still held: nothing of the take-back stayed.
                Show_Message(!taken->failure.isEmpty() ? taken->failure : Reader_Grants_Not_Taken_Text(held));
                return;
            }
            if (!taken->grants.kept.isEmpty()) {
                Show_Message(Reader_Grants_Kept_Text(taken->grants.kept));
                return;
            }
            // Gone by now, whoever took them back.
            Show_Message(Reader_Grants_Taken_Text(taken->grants.taken.isEmpty() ? held : taken->grants.taken));
        });
}

void Tform_sql_search::takeArrivedRows(const std::shared_ptr<Arriving_Rows>& arriving)
{
    if (arriving != m_arriving) return;
    QList<QVariantList> rows;
    QList<TFieldDef> fields;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(arriving->mutex);
        const int n = int(qMin<size_t>(arriving->rows.size(), size_t(Sql_Search_Rows_At_Once)));
        rows.reserve(n);
        for (int i = 0; i < n; ++i) {
            rows << std::move(arriving->rows.front());
            arriving->rows.pop_front();
        }
        more = !arriving->rows.empty();
        if (!more) arriving->told = false;
        if (!resultOpen()) fields = arriving->fields;
    }
    if (!rows.isEmpty()) {
        if (!resultOpen()) {
            ZQuery1->Open_Rows_Read_Elsewhere(fields, std::move(rows), false);
            m_readerResult = arriving->reader;
            afterOpen();
            StatusBar1->SetPanelText(1, Statement_Running_Text);
        } else {
            ZQuery1->Append_Rows_Read_Elsewhere(std::move(rows), false);
        }
    }
    // The next rows at the next turn of the loop, after what waits there.
    if (more) QTimer::singleShot(0, this, [this, arriving] { takeArrivedRows(arriving); });
    else if (arriving->readEnded) endArriving();
}

void Tform_sql_search::endArriving()
{
    const std::shared_ptr<Arriving_Rows> arriving = std::move(m_arriving);
    if (!arriving) return;
    const bool cut = arriving->cut != Held_Cut::None;
    m_elsewhereCut = arriving->cut;
    if (resultOpen()) {
        ZQuery1->Append_Rows_Read_Elsewhere({}, cut);
        StatusBar1->Show_Default_Texts();
        showCut();
        return;
    }
    // No rows: the result's columns alone.
    ZQuery1->Open_Rows_Read_Elsewhere(arriving->resultFields, {}, cut);
    m_readerResult = arriving->reader;
    afterOpen();
}

void Tform_sql_search::Show_Value(int row, int column)
{
    if (!resultOpen() || row < 0 || row >= ZQuery1->ViewRowCount() || column < 0 || column >= ZQuery1->FieldCount())
        return;
    auto* viewer = new Tform_sql_value(DBGrid1->ColumnTitle(column), ZQuery1->ViewDisplayText(row, column), this);
    viewer->show();
}

void Tform_sql_search::afterOpen()
{
    if (!resultOpen()) return;
    const int limit = (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().width() : 1024) / 10;
    for (int i = 0; i < ZQuery1->FieldCount(); ++i) {
        TField* f = ZQuery1->Fields(i);
        if (Is_Float_Or_Bcd(f->DataType())) {
            f->SetDisplayFormat(Settings().Money_Format);
            f->SetTitleAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (i < DBGrid1->ColumnCount() && DBGrid1->ColumnWidth(i) > limit) DBGrid1->SetColumnWidth(i, limit);
    }
    Build_Sort_Menus(ZQuery1, nullptr, MenuItem_Sort, [this](QAction* entry) { Sort_Click(entry); });
    StatusBar1->Show_Default_Texts();
    showCut();
}

void Tform_sql_search::Sort_Click(QObject* sender)
{
    if (!resultComplete() || ZQuery1->IsEmpty()) return;
    ZQuery1->FetchAll();
    Sort_By_Menu_Entry(ZQuery1, sender);
    showCut();
}

void Tform_sql_search::MenuItem_FindClick()
{
    if (!resultComplete()) return;
    QString text;
    if (!Input_Box(QStringLiteral("输入"), QStringLiteral("请输入查找的文字："), text, InputKind::Code)) return;
    if (text.trimmed().toLower().isEmpty()) {
        Show_Message(QStringLiteral("输入不能为空。"));
        return;
    }
    // The value as typed is compared with every field's value: a predicate,
    // never a filter text built from it.
    ZQuery1->FetchAll();
    ZQuery1->SetFiltered(false);
    ZQuery1->SetOnFilterRecord([text](TDataSet& ds) { return Row_Shows_Text(ds, text); });
    ZQuery1->SetFiltered(true);
}

void Tform_sql_search::MenuItem_ExportClick()
{
    if (!resultComplete()) return;
    ZQuery1->FetchAll();
    Export_Csv(*ZQuery1, 0, windowTitle());
}

void Tform_sql_search::MenuItem_Edit_ModeClick()
{
    // The entry ticked itself when chosen: what it shows now is what is wanted.
    const bool wanted = MenuItem_Edit_Mode->isChecked();
    MenuItem_Edit_Mode->setChecked(!wanted);
    if (!resultComplete() || ZQuery1->IsEmpty()) return;
    if (!wanted) {
        MenuItem_Edit_Mode->setChecked(false);
        DBGrid1->SetRowSelect(true);
        DBGrid1->SetReadOnly(true);
        ZQuery1->SetReadOnly(true);
        return;
    }
    Connection& shared = Shared_Connection();
    if (Session().Employee_Code.trimmed().toLower() != QLatin1String("admin") && !Confirm_Admin_Password(shared)) return;
    // Rows are written back by key: one table, its whole primary key shown.
    // The key, and the statement read again as the program's user (rows read
    // off the window's thread, the reader's or the administrator's, are a
    // copy that the edits must not start from), are read off the window's
    // thread: Esc gives it up and the window stays as it was.
    struct Reread {
        QStringList key;
        Lookup_Rows rows;
        Held_Cut cut = Held_Cut::None;
        QString failure;
    };
    const QString table = ZQuery1->UpdateTable();
    const QString sql = ZQuery1->SQL();
    QStringList shown;
    for (int i = 0; i < ZQuery1->FieldCount(); ++i) shown << ZQuery1->Fields(i)->FieldName().toUpper();
    auto reread = std::make_shared<Reread>();
    if (!m_editRead) {
        m_editRead = new Background_Session(this);
        m_editRead->Releasable();
    }
    try {
        if (!Run_Command_Waiting(*m_editRead, Waiting_Window(), Command_Waiting_Text(), shared.params(),
                                 [reread, table, sql, shown](Background_Job& job) {
                                     Connection& c = job.connection();
                                     try {
                                         if (!table.isEmpty()) reread->key = Sql_Primary_Key(c, table);
                                     } catch (const DbError& e) {
                                         if (e.connectionLost()) throw;
                                         reread->key.clear();
                                     }
                                     for (const QString& k : std::as_const(reread->key))
                                         if (!shown.contains(k.toUpper())) reread->key.clear();
                                     if (reread->key.isEmpty()) return;
                                     try {
                                         reread->rows = Run_Read_Only_Statement(c, sql, {}, Sql_Search_Lock_Timeout, Sql_Search_Held_Rows,
                                                                                Sql_Search_Held_Bytes, &reread->cut);
                                     } catch (const DbError& e) {
                                         if (e.connectionLost()) throw;
                                         reread->failure = Sql_Search_Error_Text(e);
                                     }
                                 }))
            return;
    } catch (const DbError& e) {
        Show_Message(Sql_Search_Error_Text(e));
        return;
    }
    const QStringList key = reread->key;
    if (key.isEmpty()) {
        Show_Message(QStringLiteral("只有包含主键的单表查询结果可以编辑。"));
        return;
    }
    if (!reread->failure.isEmpty()) {
        endResult();
        Show_Message(reread->failure);
        return;
    }
    const QVariant at = ZQuery1->FieldByName(key.first())->Value();
    endResult();
    ZQuery1->SetSQL(sql);
    ZQuery1->Open_Rows_Read_Elsewhere(reread->rows.fields, std::move(reread->rows.rows), reread->cut != Held_Cut::None);
    m_elsewhereCut = reread->cut;
    afterOpen();
    ZQuery1->Locate(key.first(), at);
    ZQuery1->SetKeyFields(key.join(QLatin1Char(';')));
    ZQuery1->SetReadOnly(false);
    MenuItem_Edit_Mode->setChecked(true);
    DBGrid1->SetRowSelect(false);
    DBGrid1->SetReadOnly(false);
    DBGrid1->setItemDelegateForColumn(0, new Sql_Cell_Without_Editor(DBGrid1));
}

bool Tform_sql_search::FormKeyDown(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F1) {
        BitBtn_Search->click();
        return true;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        // A statement running is stopped first; the next Esc closes.
        if (Statement_Running()) Stop_Statement();
        else Close_Form();
        return true;
    }
    return TModuleForm::FormKeyDown(event);
}

void Tform_sql_search::FormClose()
{
    Stop_Statement();
    endResult();
}
