#pragma once
// What the files of the sales window share: field access on the current
// line, the read transaction of an item entry, the installed openers and the
// stored-colour helpers. Only the sales window's own files include this.
#include "core/connection.h"
#include "core/currency.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "checkout/sale_lines.h"
#include "core/background_session.h"
#include "sales/scan_reads.h"
#include "sales/unit_sales.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QVariant>
#include <optional>

namespace Sales_Window_Detail {

inline const Payment_Window_Opener& paymentOpener() { return Installed_Payment_Window_Opener(); }

inline Item_Picker_Opener& pickerOpener()
{
    static Item_Picker_Opener opener;
    return opener;
}

inline const QString Not_Available = QStringLiteral("此功能尚未提供。");
inline const QString All_Warehouses = QStringLiteral("所有仓库");
inline const QString Tax_Exempt_Mark = QStringLiteral("免税");

using namespace Sale_Line;

// Field access on the current line of a dataset.
inline double F(const TDataSet* ds, const char* name) { return ds->FieldByName(QLatin1String(name))->AsFloat(); }
inline Currency C(const TDataSet* ds, const char* name) { return ds->FieldByName(QLatin1String(name))->AsCurrency(); }
inline QString S(const TDataSet* ds, const char* name) { return ds->FieldByName(QLatin1String(name))->AsString(); }
inline Tri_Flag Flag(const TDataSet* ds, const char* name)
{
    const TField* f = ds->FieldByName(QLatin1String(name));
    if (f->IsNull()) return Tri_Flag::Unset;
    return f->AsBoolean() ? Tri_Flag::True : Tri_Flag::False;
}
inline void SetF(TDataSet* ds, const char* name, double v) { ds->FieldByName(QLatin1String(name))->SetAsFloat(v); }
inline void SetC(TDataSet* ds, const char* name, Currency v) { ds->FieldByName(QLatin1String(name))->SetAsCurrency(v); }
inline void SetS(TDataSet* ds, const char* name, const QString& v) { ds->FieldByName(QLatin1String(name))->SetAsString(v); }
inline void SetV(TDataSet* ds, const char* name, const QVariant& v) { ds->FieldByName(QLatin1String(name))->SetValue(v); }

inline Currency Money(double v) { return Currency::fromDouble(v); }

} // namespace Sales_Window_Detail

// The transaction of one item entry that writes: the big pack a scan opened
// for an empty shelf, left open on the scan's own connection off the
// window's thread (Hold_Scan_Pack, sales/scan_reads.h: End_Scan_Pack), or,
// for a line picked from a list, on the shared connection (begin(); none
// when the connection is already inside one). Ended by End_Lookups() (kept)
// or Undo_Lookups() (a refused line); undone when a database error ends the
// entry.
class Lookup_Transaction {
public:
    explicit Lookup_Transaction(Tform_sales* form) : m_form(form) { m_form->m_lookups = this; }
    void begin()
    {
        Connection& c = Shared_Connection();
        if (m_open || m_scanPack || !c.isConnected() || c.inTransaction()) return;
        c.begin();
        m_open = true;
    }
    // The scan's session holds the pack's transaction.
    void Hold_Scan_Pack() { m_scanPack = true; }
    ~Lookup_Transaction()
    {
        if (m_form->m_lookups == this) m_form->m_lookups = nullptr;
        // Dropped with its session: the engine rolls it back.
        if (m_scanPack && m_form->m_scanSession) m_form->m_scanSession->close();
        if (!m_open) return;
        try {
            Shared_Connection().rollback();
        } catch (...) {
        }
    }
    void commit() { end(true); }
    // Undoes what the entry wrote (a big pack opened for a refused line).
    void rollback() { end(false); }
private:
    void end(bool keep)
    {
        if (m_form->m_lookups == this) m_form->m_lookups = nullptr;
        if (m_scanPack) {
            m_scanPack = false;
            End_Scan_Pack(m_form->m_scanSession, m_form, keep);
            return;
        }
        if (!m_open) return;
        m_open = false;
        if (keep) Shared_Connection().commit();
        else Shared_Connection().rollback();
    }
    Tform_sales* m_form;
    bool m_open = false;
    bool m_scanPack = false;
};

namespace Sales_Window_Detail {

// Keeps a dataset's views quiet while a line is filled in; they hear of it
// once, also when a look-up fails midway.
class Controls_Held {
public:
    explicit Controls_Held(TDataSet* ds) : m_ds(ds) { m_ds->DisableControls(); }
    ~Controls_Held() { release(); }
    void release()
    {
        if (m_ds) m_ds->EnableControls();
        m_ds = nullptr;
    }
private:
    TDataSet* m_ds;
};

inline int monotonicTick()
{
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return int(timer.elapsed() & 0x7fffffff);
}

// A colour as the settings tables hold it (0x00BBGGRR); system colours
// (high bits set) are left to the toolkit.
inline std::optional<QColor> storedColor(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return std::nullopt;
    const qint64 n = v.toLongLong();
    if (n < 0 || n > 0xFFFFFF) return std::nullopt;
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

inline qint64 colorValue(const QColor& c) { return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16); }

inline void applyStyleText(QFont& font, const QString& style)
{
    if (style.contains(QLatin1String("fsbold"))) font.setBold(true);
    if (style.contains(QLatin1String("fsitalic"))) font.setItalic(true);
    if (style.contains(QLatin1String("fsstrikeout"))) font.setStrikeOut(true);
    if (style.contains(QLatin1String("fsunderline"))) font.setUnderline(true);
}

inline bool fontInstalled(const QString& name)
{
    const QString all = QFontDatabase::families().join(QLatin1Char('\n')).toLower();
    return all.contains(name.toLower());
}

} // namespace Sales_Window_Detail
