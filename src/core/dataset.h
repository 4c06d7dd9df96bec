#pragma once
// Datasets: one cursor-style API over rows of named fields, used by every
// window of the program.
//
//   TDataSet      the cursor: fields by name, First/Next/Eof, Locate,
//                 Append/Insert/Edit/Post/Cancel/Delete, events, filters,
//                 bookmarks, in-memory sort, DisableControls/EnableControls.
//   TMemDataset   in-memory line container (MemDataset_Sales and friends),
//                 fields from FieldDefs.
//   TZQuery       SQL query on a Connection; Open reads every row, Post and
//                 Delete write the row back by its key with bound parameters.
//                 In paged mode (SetPaged) it reads the rows on demand.
//   TDataSource   minimal link with a data-change callback (status lines).
//
// The Qt model (TDataSetModel) and the grid (TDBGrid) live in dbgrid.h.
//
// Conventions
// - Field names are compared without regard to letter case.
// - Values are QVariant; a null value is an invalid QVariant. Each field
//   stores one canonical type: String/Memo QString, Integer int, LargeInt
//   qlonglong, Float double, Currency Currency, Date QDate, Time QTime,
//   DateTime QDateTime, Boolean bool, Blob QByteArray.
// - Errors (unknown field, a write outside edit/insert state, a value that
//   does not suit its field) raise DataSetError; database failures raise
//   DbError (DataSetError is a DbError, so one catch takes both).
// - BeforePost / BeforeDelete refuse by returning false or by throwing EAbort
//   (see Abort()). Post()/Delete() then return false and leave the dataset
//   exactly as it was before the call (still in edit/insert state for Post).
//   A handler may also call Cancel() itself before refusing. An implicit post
//   (Append, Edit of another row, navigation, Locate while editing) that is
//   refused throws EAbort instead, so the caller's code stops there.
// - While controls are disabled (DisableControls, counted), neither views nor
//   AfterScroll hear anything; EnableControls refreshes the views once (and
//   the data sources' OnDataChange), but does not fire AfterScroll. When only
//   one row was inserted or changed meanwhile, the views hear of that row
//   and of the current row, not of a reset (a grid repaints one row).
// - TZQuery writes: an appended row INSERTs its non-null updatable fields
//   (columns left out take their defaults in the table, the row in memory
//   keeps null until Refresh); an edited row UPDATEs the fields set during the
//   edit, WHERE the key fields hold their old values (no row found: the post
//   fails with DataSetError and the row stays in edit state). A rolled-back
//   transaction does not undo rows in memory: Refresh after a rollback.
//
// - Fetching on demand: a paged query (TZQuery::SetPaged) reads
//   Paged_First_Rows rows when it opens and Paged_Fetch_Rows more whenever
//   the cursor moves past the last row read (Next, MoveBy, SetRecNo), a view
//   asks (FetchMore, the grid as it scrolls), Locate has not found its row
//   yet, or Last is called (which reads the rest). RecordCount and the view
//   hold the rows read so far; CanFetchMore tells whether more follow.
//   A paged query sorts in its statement (ORDER BY), never in memory.
//
// Example:
//   TZQuery q;                                 // the shared connection
//   q.SetSQL("select * from HUI_YUAN_BIAO where LEI_XING = :LX");
//   q.ParamByName("LX")->SetAsString(level);
//   q.Open();
//   if (q.Locate("KA_HAO", card, loCaseInsensitive)) {
//       q.Edit();
//       q.FieldByName("JI_FEN")->SetAsCurrency(points);
//       q.Post();                              // UPDATE HUI_YUAN_BIAO ... WHERE ID = ?
//   }
//   for (q.First(); !q.Eof(); q.Next()) total += q.FieldByName("XIAO_FEI_JIN_E")->AsCurrency();
#include "core/connection.h"
#include "core/currency.h"

#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TDataSet;
class TDataSource;
struct FilterNode;

// Fetching on demand (paged queries): rows read when the query opens, rows
// read by each further fetch, and how close to the last row read a grid
// may scroll before it asks for the next page.
constexpr int Paged_First_Rows = 100;
constexpr int Paged_Fetch_Rows = 500;
constexpr int Paged_Prefetch_Rows = 50;
// How far a list looks for the row it stood on after it was read again
// (Locate_Within): further down, it starts at its first row instead of
// reading every row up to the old one.
constexpr int Paged_Keep_Place_Rows = 5000;

// A dataset error (unknown field, wrong state, bad value, database failure).
class DataSetError : public DbError {
public:
    explicit DataSetError(const QString& message) : DbError(message) {}
};

// The silent exception: a handler throws it to stop the operation without a
// message. The application's exception handler ignores it.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] void Abort();

enum class TFieldType {
    Unknown,
    String,
    Integer,
    LargeInt,
    Float,     // double
    Currency,  // fixed point, four decimals (D_MONEY)
    Date,
    Time,
    DateTime,
    Boolean,
    Memo,      // long text (BLOB SUB_TYPE 1)
    Blob       // bytes (BLOB SUB_TYPE 0)
};
// Short names in the style the windows are written in.
constexpr TFieldType ftUnknown = TFieldType::Unknown;
constexpr TFieldType ftString = TFieldType::String;
constexpr TFieldType ftInteger = TFieldType::Integer;
constexpr TFieldType ftLargeint = TFieldType::LargeInt;
constexpr TFieldType ftFloat = TFieldType::Float;
constexpr TFieldType ftCurrency = TFieldType::Currency;
constexpr TFieldType ftDate = TFieldType::Date;
constexpr TFieldType ftTime = TFieldType::Time;
constexpr TFieldType ftDateTime = TFieldType::DateTime;
constexpr TFieldType ftBoolean = TFieldType::Boolean;
constexpr TFieldType ftMemo = TFieldType::Memo;
constexpr TFieldType ftBlob = TFieldType::Blob;

// True for Float and Currency (the grid-layout rules right-align them).
bool Is_Float_Or_Bcd(TFieldType type);
bool Is_Numeric_Type(TFieldType type);

enum class TDataSetState { Inactive, Browse, Edit, Insert };
constexpr TDataSetState dsInactive = TDataSetState::Inactive;
constexpr TDataSetState dsBrowse = TDataSetState::Browse;
constexpr TDataSetState dsEdit = TDataSetState::Edit;
constexpr TDataSetState dsInsert = TDataSetState::Insert;

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum class TSortType { Ascending, Descending };
constexpr TSortType stAscending = TSortType::Ascending;
constexpr TSortType stDescending = TSortType::Descending;

// A field definition (TMemDataset builds its fields from these).
struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::String;
    int Size = 0;            // characters for strings, 0 otherwise
    bool Required = false;
};

// About how many bytes of memory a row's values take where a dataset keeps
// them (the values and what their texts and byte arrays hold): what a window
// showing whatever a statement gives counts against its bound.
qint64 Held_Bytes(const QVariantList& values);
// The parts of it: a row of `fields` values before what they hold, and what
// a value holds beyond its place in the row (a text's characters, a byte
// array's bytes).
qint64 Held_Row_Bytes(int fields);
qint64 Held_Value_Bytes(const QVariant& value);
// Why a read stopped before the statement's last row: not at all, at its
// bound of rows, at its bound of bytes.
enum class Held_Cut { None, Rows, Bytes };

class TFieldDefs {
public:
    void Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    void Clear() { m_defs.clear(); }
    int Count() const { return int(m_defs.size()); }
    const TFieldDef& operator[](int i) const { return m_defs.at(i); }
    TFieldDef& operator[](int i) { return m_defs[i]; }
    int IndexOf(const QString& name) const; // -1 when missing (case-insensitive)
    const QList<TFieldDef>& list() const { return m_defs; }
    void setList(const QList<TFieldDef>& defs) { m_defs = defs; }
private:
    QList<TFieldDef> m_defs;
};

// Formatter for DisplayFormat masks of number fields ("0.00", "#,##0.00",
// literal text): the money mask formatter. A program-wide formatter may be
// installed instead of the built-in one.
using TDisplayFormatter = std::function<QString(const QVariant& value, const QString& mask)>;
void Set_Display_Formatter(TDisplayFormatter formatter); // empty: built-in
QString Format_Display_Value(const QVariant& value, const QString& mask);

// A date or date-time typed as text, as a date-time field (and a filter
// comparing with one) reads it: the program's fixed formats first, then the
// locale's short formats; a date alone stands for its start. ok tells whether
// the text was read.
QDateTime Parse_Date_Time_Text(const QString& text, bool* ok);
// A time of day typed as text ("H:mm:ss" or "H:mm", blanks around allowed),
// as a time field and a filter comparing with one read it; invalid when
// it is neither.
QTime Parse_Time_Text(const QString& text);

// One field of a dataset; owned by the dataset, valid while the dataset
// lives and keeps a field of that name (reopening keeps field objects whose
// names stay).
class TField {
public:
    TDataSet* DataSet() const { return m_dataSet; }
    QString FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    bool Required() const { return m_required; }
    int Index() const { return m_index; }   // position in the dataset's field list

    // Display properties used by grids, layouts and CSV.
    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void SetDisplayLabel(const QString& label);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    int DisplayWidth() const { return m_width; }        // pixels; -1 = grid default
    void SetDisplayWidth(int pixels);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment a);
    Qt::Alignment TitleAlignment() const { return m_titleAlignment; }
    void SetTitleAlignment(Qt::Alignment a);
    // Number mask ("0.00") or date/time pattern ("yyyy-mm-dd hh:nn:ss").
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& format);
    // Whether TZQuery writes this field back (true by default; set false for
    // computed or joined columns).
    bool Updatable() const { return m_updatable; }
    void SetUpdatable(bool on) { m_updatable = on; }
    // Replaces DisplayText when set.
    std::function<QString(const TField&)> OnGetText;

    // The value of the current row (or of the edit buffer while editing).
    QVariant Value() const;
    QVariant OldValue() const;  // the value before the current edit
    bool IsNull() const;
    QString AsString() const;   // null gives ""
    int AsInteger() const;      // null gives 0
    qint64 AsLargeInt() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;     // numbers: non-zero; text: "1"/"true"/"True"
    QByteArray AsBytes() const;
    // The text grids show: OnGetText, else DisplayFormat, else AsString.
    QString DisplayText() const;
    // Its first maxChars characters at most, taken from the value without
    // making the whole text first (a text or a byte array of megabytes);
    // no bound when negative.
    QString DisplayText(int maxChars) const;

    // Setters need edit or insert state (DataSetError otherwise); values are
    // converted to the field's type (DataSetError when they cannot be).
    void SetValue(const QVariant& v);
    void SetAsString(const QString& v);
    void SetAsInteger(int v);
    void SetAsLargeInt(qint64 v);
    void SetAsFloat(double v);       // into a Currency field: half to even
    void SetAsCurrency(Currency v);
    void SetAsDateTime(const QDateTime& v);
    void SetAsBoolean(bool v);       // into a number field: 1 / 0
    void Clear();                    // sets null

    // Converts a value to this field's canonical type; throws DataSetError.
    QVariant Convert(const QVariant& v) const;

private:
    friend class TDataSet;
    TField(TDataSet* ds, const QString& name, TFieldType type, int size, bool required);
    void displayChanged();

    TDataSet* m_dataSet;
    QString m_name;
    TFieldType m_type;
    int m_size;
    bool m_required;
    int m_index = -1;
    QString m_label;
    bool m_visible = true;
    int m_width = -1;
    Qt::Alignment m_alignment;
    Qt::Alignment m_titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString m_displayFormat;
    bool m_updatable = true;
};

// A position that can be returned to; survives Refresh and reopen of a
// query when the row has a key.
struct TBookmark {
    quint64 rowId = 0;
    QVariantList key;
    bool isValid() const { return rowId != 0 || !key.isEmpty(); }
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(TDataSet&)>;
    using Guard = std::function<bool(TDataSet&)>;   // false refuses

    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    // ---- open / close
    void Open();
    void Close();
    bool Active() const { return m_state != TDataSetState::Inactive; }
    void SetActive(bool on) { on ? Open() : Close(); }
    TDataSetState State() const { return m_state; }

    // ---- fields
    int FieldCount() const { return int(m_fields.size()); }
    TField* Fields(int i) const;                  // nullptr when out of range
    TField* FindField(const QString& name) const; // nullptr when missing
    TField* FieldByName(const QString& name) const; // DataSetError when missing
    TField& operator[](const QString& name) const { return *FieldByName(name); }
    QStringList FieldNames() const;
    // Shortcuts on the current row.
    QVariant FieldValue(const QString& name) const { return FieldByName(name)->Value(); }
    void SetFieldValue(const QString& name, const QVariant& v) { FieldByName(name)->SetValue(v); }

    // ---- navigation (a row being edited is posted first, or cancelled when
    // unmodified; a refused post throws EAbort and nothing moves)
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    int RecordCount() const;   // rows passing the filter (a pending new row not counted)
    int RecNo() const;         // 1-based position of the current row, 0 when none
    void SetRecNo(int recNo);

    // ---- finding
    // Fields separated by ';'. values: one QVariant, or a QVariantList with
    // one value per field. Moves to the first matching row and returns true.
    bool Locate(const QString& keyFields, const QVariant& values, TLocateOptions options = {});
    // Locate among the first maxRows rows only: a paged query reads no
    // further than that for it.
    bool Locate_Within(const QString& keyFields, const QVariant& values, int maxRows, TLocateOptions options = {});
    // The result field of the first matching row without moving; null when none.
    QVariant Lookup(const QString& keyFields, const QVariant& values, const QString& resultFields);

    // ---- editing
    void Append();   // new row at the end
    void Insert();   // new row before the current one
    void Edit();
    bool Post();     // false when BeforePost refused
    void Cancel();
    bool Delete();   // false when BeforeDelete refused (or the dataset is empty)
    bool Modified() const { return m_modified; }
    // Append, fill the fields in order (missing values stay null), Post; a
    // refused row is cancelled and false returned.
    bool AppendRecord(const QVariantList& values);
    // Browse state: posts a modified row, cancels an unmodified one.
    // Returns false when a post was refused.
    bool CheckBrowseMode();

    // ---- events
    Guard BeforePost;
    Handler AfterPost;
    Guard BeforeDelete;
    Handler AfterDelete;
    Handler AfterScroll;
    Handler AfterOpen;
    Handler BeforeClose;
    Handler OnNewRecord;
    Handler AfterCancel;
    Handler AfterEdit;
    Handler AfterInsert;

    // ---- filters (client-side; never SQL)
    // Filter text: comparisons FIELD op literal with op one of = <> < <= > >=,
    // "containing" and "like" ('%' and '_' wildcards); literals are quoted
    // text ('' for a quote), numbers, or true/false; joined by and/or/not and
    // parentheses. Text compares case-sensitively, numbers numerically, dates
    // as dates. A text that cannot be read raises DataSetError when the filter
    // is applied.
    QString Filter() const { return m_filterText; }
    void SetFilter(const QString& text);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool on);
    // Predicate filter; reads fields of the row under test through the dataset.
    void SetOnFilterRecord(Guard predicate);
    Guard OnFilterRecord() const { return m_filterPredicate; }

    // ---- in-memory sort (';'-separated fields; empty = natural order)
    QString SortedFields() const { return m_sortedFields; }
    void SetSortedFields(const QString& fields);
    TSortType SortType() const { return m_sortType; }
    void SetSortType(TSortType t);
    void Sort(const QString& fields, TSortType type = TSortType::Ascending);

    // ---- bookmarks
    TBookmark GetBookmark() const;
    // Returns false (and stays) when the row is gone.
    bool GotoBookmark(const TBookmark& bookmark);
    bool BookmarkValid(const TBookmark& bookmark) const;
    void FreeBookmark(TBookmark&) {}

    // ---- fetching on demand (paged queries; nothing to fetch otherwise)
    bool CanFetchMore() const;
    // Reads up to `rows` more rows that pass the filter into the view; the
    // number added. Nothing while a row is being edited.
    int FetchMore(int rows = Paged_Fetch_Rows);
    void FetchAll();

    // ---- views
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // ---- access for models (0-based view rows; do not move the cursor)
    int ViewRowCount() const { return int(m_view.size()); }     // includes a pending new row
    int CurrentViewRow() const { return m_cur; }                 // -1 when none
    QVariant ViewValue(int row, int field) const;
    QString ViewDisplayText(int row, int field, int maxChars = -1) const;
    // Reads the row's values through the fields while f runs (no cursor move).
    void WithViewRow(int row, const std::function<void()>& f) const;
    // Applies a value typed into a grid cell: edits, sets, posts. False when
    // refused or not convertible (the row is then cancelled).
    bool SetViewValue(int row, int field, const QVariant& value);

signals:
    // Emitted for views; not while controls are disabled.
    void viewReset();
    void viewRowChanged(int row);
    void viewRowInserted(int row);
    void viewRowRemoved(int row);
    // Rows first..last were fetched and appended to the view.
    void viewRowsAppended(int first, int last);
    void viewCurrentChanged(int row);
    void stateChanged();
    void fieldDisplayChanged(int field);

protected:
    struct Row {
        quint64 id = 0;
        QVariantList values;
    };
    using RowPtr = std::shared_ptr<Row>;

    // ---- hooks for the kinds
    // Reads rows and defines fields (calls DefineFields and AddRow).
    virtual void DoOpen() = 0;
    virtual void DoClose() {}
    // Writes a posted row (insert: old == nullptr). Throws on failure.
    virtual void DoPostRow(const Row* oldRow, Row& newRow, bool inserting) { Q_UNUSED(oldRow); Q_UNUSED(newRow); Q_UNUSED(inserting); }
    virtual void DoDeleteRow(const Row& row) { Q_UNUSED(row); }
    // Key values of a row for bookmarks that survive a reopen (empty: none).
    virtual QVariantList RowKey(const Row& row) const { Q_UNUSED(row); return {}; }
    // Fetching on demand: whether rows remain to be read, and reading up to
    // count of them (AddRow); returns the number read.
    virtual bool MoreRows() const { return false; }
    virtual int FetchRows(int count) { Q_UNUSED(count); return 0; }
    // Asked before Locate reads further rows: false when the statement's
    // result surely holds no such row.
    virtual bool RowMayExist(const QList<int>& fields, const QVariantList& values, TLocateOptions options)
    { Q_UNUSED(fields); Q_UNUSED(values); Q_UNUSED(options); return true; }
    // True when the sort (SortedFields, SortType) is the statement's work;
    // StatementSortChanged then reads the rows again in the new order.
    virtual bool SortsInStatement() const { return false; }
    virtual void StatementSortChanged() {}

    // Replaces the field list (keeps field objects and display properties of
    // names that stay, in the new order).
    void DefineFields(const QList<TFieldDef>& defs);
    RowPtr NewRow() const;
    void AddRow(RowPtr row);          // appends to the stored rows (no events)
    void ClearRows();                 // drops every stored row (no events)
    // Replaces the stored rows and fields with rows read elsewhere (no events).
    void Load_Rows(const QList<TFieldDef>& defs, QList<QVariantList>&& rows);
    const std::vector<RowPtr>& StoredRows() const { return m_rows; }
    // Rebuilds the view (filter + sort) and places the cursor on `keep` when
    // it is still visible, otherwise near `fallbackIndex`.
    void Rebuild(const Row* keep, int fallbackIndex);
    // Rebuilds the view after the filter changed, the current row kept where
    // it still shows, and tells the views. When the rebuild throws: without
    // undo the error goes on; with it, undo puts the old filter back and the
    // view is rebuilt with that before the error goes on.
    void Refilter(const std::function<void()>& undo);
    // Opens as DoOpen does, keeping the cursor on the same row (by key or
    // position). Used by Refresh.
    void Reload();
    void NotifyReset();
    bool IsModifiedField(int field) const;

private:
    friend class TField;
    friend struct ScrollWatch;

    const QVariantList* ReadValues() const;  // values the fields read now
    void SetFieldValueAt(int field, const QVariant& canonical);
    void RequireActive() const;
    void RequireBrowse();                    // CheckBrowseMode; EAbort when refused
    bool Passes(const Row& row) const;
    void SortView();
    void MoveTo(int viewRow);
    void FireScroll();
    void StartNew(bool append);
    void EmitReset();
    void EmitCurrent();
    void EmitRowChanged(int row);
    void EmitInserted(int row);
    void EmitRemoved(int row);
    void EmitState();
    bool MatchRow(const Row& row, const QList<int>& fields, const QVariantList& values, TLocateOptions opt) const;
    QList<int> FieldIndexes(const QString& names) const;
    QVariantList LocateValues(const QVariant& values, int count) const;
    int ViewIndexOf(const Row* row) const;
    void EndEdit();

    std::vector<std::unique_ptr<TField>> m_fields;
    QHash<QString, int> m_fieldIndex;  // upper-case name -> index
    std::vector<RowPtr> m_rows;        // stored rows, natural order
    std::vector<Row*> m_view;          // rows shown, filtered and sorted
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    TDataSetState m_state = TDataSetState::Inactive;
    // edit buffer
    RowPtr m_pending;                  // new row while inserting
    QVariantList m_editValues;         // edit buffer (edit and insert)
    QVariantList m_oldValues;
    std::vector<bool> m_modifiedFields;
    bool m_modified = false;
    int m_insertStoreIndex = -1;       // where an inserted row goes in m_rows
    Row* m_beforeInsert = nullptr;     // current row when the insert began
    // the row the fields read while a filter or a view asks (not the cursor)
    mutable const QVariantList* m_evalValues = nullptr;
    // filter and sort
    QString m_filterText;
    bool m_filtered = false;
    Guard m_filterPredicate;
    std::shared_ptr<const FilterNode> m_filterCompiled;
    QString m_sortedFields;
    TSortType m_sortType = TSortType::Ascending;
    // views
    int m_disableCount = 0;
    bool m_resetPending = false;
    // While the controls are disabled: the one row inserted and the one row
    // changed (-1: none) and a move of the current row. When nothing else
    // happened, enabling tells the views of that row only, not a reset.
    int m_insertPending = -1;
    int m_changePending = -1;
    bool m_currentPending = false;
    mutable quint64 m_nextRowId = 1;
    int m_scrollDepth = 0;
    const Row* m_scrollRow = nullptr;
    int m_scrollIndex = -1;
};

// Cancels an append, insert or edit still open when the scope ends: a line
// builder that fails half way (a database error, a refused post) leaves no
// half-built row for the next Post or navigation to store. A posted row is
// left alone.
//
//   ds->Append();
//   Edit_Guard guard(ds);
//   ... fill the fields; anything may throw ...
//   ds->Post();
class Edit_Guard {
public:
    explicit Edit_Guard(TDataSet* dataSet) : m_dataSet(dataSet) {}
    ~Edit_Guard();
    Edit_Guard(const Edit_Guard&) = delete;
    Edit_Guard& operator=(const Edit_Guard&) = delete;
    // Leaves an open edit open (the caller keeps editing elsewhere).
    void release() { m_dataSet = nullptr; }
private:
    QPointer<TDataSet> m_dataSet;
};

// A batch of rows written at once (a paste, an import, clearing a grid):
// while it lives, the dataset's AfterPost and AfterDelete handlers do not
// run for each row; when it ends, AfterPost runs once if a row was posted,
// else AfterDelete once if a row was deleted. So a handler that sums every
// row (a document's totals) sums once per batch, and the batch stays linear
// in its size.
class Batch_Of_Rows {
public:
    explicit Batch_Of_Rows(TDataSet* dataSet);
    ~Batch_Of_Rows();
    Batch_Of_Rows(const Batch_Of_Rows&) = delete;
    Batch_Of_Rows& operator=(const Batch_Of_Rows&) = delete;
private:
    QPointer<TDataSet> m_dataSet;
    TDataSet::Handler m_afterPost;
    TDataSet::Handler m_afterDelete;
    bool m_posted = false;
    bool m_deleted = false;
};

// In-memory dataset: fields from FieldDefs, rows only in memory.
class TMemDataset : public TDataSet {
    Q_OBJECT
public:
    explicit TMemDataset(QObject* parent = nullptr);

    TFieldDefs FieldDefs;
    // Builds the fields from FieldDefs (closes the dataset, drops rows).
    void CreateTable();
    // Closes; clearDefs also empties FieldDefs and the fields.
    void Clear(bool clearDefs = true);
    // Drops every row; stays open with the same fields.
    void EmptyTable();
    // Copies field definitions (and rows when copyData) from another dataset;
    // leaves this one open on its first row.
    void CopyFromDataset(TDataSet& source, bool copyData = true);

protected:
    void DoOpen() override;
    void DoClose() override;
private:
    bool m_created = false;
};

// A statement parameter.
class TParam {
public:
    QString Name() const { return m_name; }
    QVariant Value() const { return m_value; }
    void setValue(const QVariant& v) { m_value = v; }
    void SetValue(const QVariant& v) { m_value = v; }
    void SetAsString(const QString& v) { m_value = v; }
    void SetAsInteger(int v) { m_value = v; }
    void SetAsFloat(double v) { m_value = v; }
    void SetAsCurrency(Currency v) { m_value = QVariant::fromValue(v); }
    void SetAsDateTime(const QDateTime& v) { m_value = v; }
    void Clear() { m_value = QVariant(); }
    bool IsNull() const { return !m_value.isValid() || m_value.isNull(); }
private:
    friend class TZQuery;
    explicit TParam(const QString& name) : m_name(name) {}
    QString m_name;
    QVariant m_value;
};

// SQL query dataset. Open reads every row of the statement (paged mode: see
// SetPaged); the statement runs forward-only. D_MONEY columns
// arrive as Currency, text blobs as QString. Post writes the changed fields
// of the row to TableName (UPDATE ... WHERE key, or INSERT), Delete deletes
// by key; both go through the query's connection, so they join its open
// transaction when there is one.
class TZQuery : public TDataSet {
    Q_OBJECT
public:
    // connection nullptr: the shared connection.
    explicit TZQuery(QObject* parent = nullptr);
    TZQuery(Connection* connection, QObject* parent = nullptr);
    ~TZQuery() override;

    Connection& GetConnection() const;
    void SetConnection(Connection* connection);

    // Statement text. Setting it closes the query; parameters (":NAME") are
    // read from it, keeping the values of names that stay.
    QString SQL() const { return m_sql; }
    void SetSQL(const QString& text);
    void AddSQL(const QString& line);  // appends a line
    void ClearSQL() { SetSQL(QString()); }

    // Parameters in order of first appearance (case-insensitive names).
    int ParamCount() const { return int(m_params.size()); }
    TParam* Params(int i) const;
    TParam* FindParam(const QString& name) const;
    TParam* ParamByName(const QString& name) const;   // DataSetError when missing
    void SetParams(const QVariantMap& values);        // by name

    // Table written by Post/Delete. Empty: taken from a simple
    // "select ... from T" statement (no join, no union).
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString& table) { m_tableName = table; }
    QString UpdateTable() const;   // the table actually written, or ""
    // Key fields, ';'-separated ("ID" by default).
    QString KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString& fields) { m_keyFields = fields; }
    // Read-only queries refuse Edit/Append/Delete writes to the database.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }

    // The road of every query's Post and Delete, installed once by the
    // windows' layer (widgets/database_wait.h: a window's writes to the
    // shared database run off the window's thread). It is handed the
    // query's connection and the write (a function of the connection it
    // runs on, holding copies of the statement and its values) and either
    // runs it, on another thread and connection if it will, and returns
    // true, or returns false, and the write runs on the query's connection
    // here. It raises to refuse the change (EAbort: told already): the row
    // stays as it was, a post's edit still open.
    using Write_Road = std::function<bool(Connection& c, const std::function<void(Connection& c)>& write)>;
    static void Set_Write_Road(Write_Road road);
    // While held is set, Post and Delete send nothing: each adds its write
    // there, for the caller to run in a write of its own (with its other
    // statements in one transaction, on a window's write road); the row
    // changes in the query at once.
    using Held_Writes = std::vector<std::function<void(Connection& c)>>;
    void Hold_Writes(Held_Writes* held) { m_heldWrites = held; }

    // Runs a statement that returns no rows; returns the rows affected.
    int ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }
    // Reads the rows again, staying on the same row (by key, else position).
    void Refresh();

    // Paged mode (closes the query): Open runs the statement and reads only
    // the first rows; the rest are read on demand (see the conventions
    // above). A sort (Sort, SetSortedFields) becomes the statement's ORDER BY
    // (replacing one the statement ends with) and reopens the query.
    void SetPaged(bool on);
    bool Paged() const { return m_paged; }
    // A paged query opened inside its connection's transaction keeps
    // reading on demand; its owner ends the transaction only after closing
    // the query (a query that must never write: the free SQL window).
    void SetPagedInTransaction(bool on) { m_pagedInTransaction = on; }
    // A query opened again and again on the same statements with other
    // values (the sale's member, one row by card): Open runs its statement
    // as a look-up kept prepared on the connection (see lookup_statements.h)
    // instead of preparing it anew, in the connection's standing read
    // transaction (a small read, as Read_Small's: it starts no transaction
    // in the engine); in paged mode through a Lookup_Cursor,
    // whose snapshot transaction of its own lasts while rows remain to be
    // read, as the driver's does. Outside the connection's transaction
    // only: inside it Open goes the usual way, so the rows always include
    // what the transaction itself wrote.
    void SetKeepPrepared(bool on) { m_keepPrepared = on; }
    // Opens on rows its statement gave on another connection (a read run
    // off the window's thread): no statement runs here. Until the statement
    // is set again, opening once more without rows handed over fails
    // instead of running the statement on this query's connection.
    void Open_Rows_Read_Elsewhere(const QList<TFieldDef>& fields, QList<QVariantList>&& rows, bool rowsLeftUnread);
    // Adds rows read there since (a read that hands its rows over in
    // pieces), after those held, as rows read on demand are added.
    void Append_Rows_Read_Elsewhere(QList<QVariantList>&& rows, bool rowsLeftUnread);
    bool Rows_Read_Elsewhere() const { return m_readElsewhere; }
    // Rows were left unread (more than the read elsewhere took).
    bool RowsLeftUnread() const { return m_rowsLeftUnread; }
    // What a paged query holds at most (a window showing whatever a
    // statement gives): it reads no row past the first `rows`, nor the row
    // that would take the values held past `bytes` (Held_Bytes); the rest
    // stays unread (RowsLeftUnread) and Cut says which bound stopped it.
    // Negative: no bound (the default).
    void SetHeldLimit(int rows, qint64 bytes);
    Held_Cut Cut() const { return m_cut; }
    // The rows read and kept, whatever a filter shows.
    int HeldRows() const { return int(StoredRows().size()); }
    // A paged query that sorts the rows read so far in memory instead of in
    // its statement (a statement that cannot be wrapped); its owner reads
    // the rest first (FetchAll).
    void SetSortInMemory(bool on) { m_sortInMemory = on; }
    // The statement as it runs: the text with the sort's ORDER BY in paged
    // mode.
    QString Statement_Text() const;
    // The statement's text without a trailing ORDER BY (for aggregates and
    // batch statements over the same rows).
    static QString Without_Order_By(const QString& sql);
    // Keeps only the rows of the statement that meet the condition (SQL on
    // its columns, parameters as ":NAME"): the statement becomes
    // "select * from (statement) L where condition". Closes the query; set
    // TableName for writes.
    void Narrow_Statement(const QString& condition);

    // Open keeps the column layout of each statement it has run, per opening
    // of a connection; a change of the definitions (Sql_Schema_Generation())
    // drops them all, and so does this.
    static void Forget_Column_Layouts();

protected:
    void DoOpen() override;
    void DoClose() override;
    void DoPostRow(const Row* oldRow, Row& newRow, bool inserting) override;
    void DoDeleteRow(const Row& row) override;
    QVariantList RowKey(const Row& row) const override;
    bool MoreRows() const override;
    int FetchRows(int count) override;
    bool RowMayExist(const QList<int>& fields, const QVariantList& values, TLocateOptions options) override;
    bool SortsInStatement() const override { return m_paged && !m_sortInMemory; }
    void StatementSortChanged() override;

private:
    struct PreparedSql;
    struct Cursor;
    PreparedSql Prepare() const;
    PreparedSql Prepare(const QString& text) const;
    void ReleaseCursor();
    QList<int> KeyFieldIndexes() const;
    // Runs a write of Post or Delete: on the write road, else here.
    void write(const std::function<void(Connection& c)>& statement);

    Connection* m_connection = nullptr;
    QString m_sql;
    std::vector<std::unique_ptr<TParam>> m_params;
    QString m_tableName;
    QString m_keyFields = QStringLiteral("ID");
    bool m_readOnly = false;
    int m_rowsAffected = 0;
    bool m_paged = false;
    bool m_pagedInTransaction = false;
    bool m_keepPrepared = false;
    Held_Writes* m_heldWrites = nullptr;
    bool m_sortInMemory = false;
    bool m_readElsewhere = false;
    std::optional<std::pair<QList<TFieldDef>, QList<QVariantList>>> m_rowsHandedOver;
    QList<QVariantList> m_rowsAppended;   // while Append_Rows_Read_Elsewhere adds them
    bool m_rowsLeftUnread = false;
    int m_heldRowsLimit = -1;
    qint64 m_heldBytesLimit = -1;
    qint64 m_heldBytes = 0;
    Held_Cut m_cut = Held_Cut::None;
    // True (and the cursor let go, the rows left unread) when a row with
    // these values would go past the bound.
    bool StopsAtHeldLimit(const QVariantList& values);
    void stopAtHeldLimit(Held_Cut cut);
    std::unique_ptr<Cursor> m_cursor;   // the open statement of a paged query
};

// Link between a dataset and its views. OnDataChange runs when the current
// row or its values change, and after EnableControls (not while controls are
// disabled); OnStateChange when the state changes.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr);
    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* ds);
    std::function<void(TDataSource&)> OnDataChange;
    std::function<void(TDataSource&)> OnStateChange;
signals:
    void dataSetChanged();
private:
    QPointer<TDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_links;
};
