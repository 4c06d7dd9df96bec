#pragma once
// The document a window saves, kept with its mark across a commit whose
// outcome was not known, and sent again exactly as it was on the clerk's
// next save.
//
// A window holds one Kept_Document<Values> per kind of document it saves
// (Values: what the clerk confirmed, comparable with ==) and sends every
// save through it:
//
//   Order_Save_Result saved;
//   const auto sent = m_order.Send(Order_Document{h, lines}, [&](const Order_Document& d, Document_Send& send) {
//       Save_Document_In_Background(StatusBar1, [&](Connection& c) { saved = Save_Purchase_Order(c, send, d.header, d.lines); });
//   });
//   ... show sent.values saved (saved.orderId); sent.changed: Kept_Document_Sent_Text ...
//
// - Nothing kept: the window's values go as a new document (a new mark,
//   core/document_send.h).
// - The commit's answer lost (Document_Outcome_Unknown) or an earlier
//   commit still under way (Document_Pending): the values and their
//   Document_Send (the mark with the attachment to wait for, the numbers
//   drawn) are kept, and the error reaches the window, which shows its
//   message (Document_Error_Text).
// - While a document is kept, the next save sends it, not the window's
//   values: it is stored once, with the numbers it drew, found stored
//   (storedBefore) or written now. When the window's values differ from it
//   (the clerk changed them meanwhile), Sent::changed says so: the window
//   shows the kept document saved and tells the clerk that the changes
//   were not (Kept_Document_Sent_Text). A window that asks for its values
//   in boxes sends the kept document without asking (Send_Kept).
// - Stored (written or found): nothing is kept; the next save is a new
//   document.
// - Any other error: the document is not stored when its send looked for
//   the mark and wrote (and rolled back), or when it was never kept: it is
//   dropped and the window's values may change. An error before the look
//   (the link to the server still down) keeps a kept document.
#include "core/document_send.h"

#include <QString>
#include <optional>
#include <utility>

// The clerk's save sent the kept document while the window's values were
// others: "上一次没有确定是否保存的单据已经按当时的内容保存。之后改动的内容还没有保存，请核对后再保存。"
extern const QString Kept_Document_Sent_Text;

template <class Values>
class Kept_Document {
public:
    struct Sent {
        Values values;          // the document stored
        bool kept = false;      // it was the kept document
        bool changed = false;   // kept, and the window's values were others
    };

    bool Kept() const { return m_kept.has_value(); }
    // The kept document's values (only while Kept()).
    const Values& Kept_Values() const { return m_kept->values; }
    // Forgets the kept document (the window that held it is given up).
    void Forget() { m_kept.reset(); }

    // Sends the kept document, or now as a new one: write(values, send)
    // writes it with send (Write_Document(c, send, ...)). Raises what write
    // raised, the document kept or dropped as above.
    template <class Write>
    Sent Send(const Values& now, Write&& write)
    {
        return send(&now, write);
    }
    // Sends the kept document (Kept() must hold): for a window whose values
    // are asked for, not held in its boxes.
    template <class Write>
    Sent Send_Kept(Write&& write)
    {
        return send(nullptr, write);
    }

private:
    struct Entry {
        Values values;
        Document_Send send;
    };

    template <class Write>
    Sent send(const Values* now, Write& write)
    {
        const bool wasKept = m_kept.has_value();
        Entry e = wasKept ? *m_kept : Entry{*now, Document_Send()};
        try {
            write(std::as_const(e.values), e.send);
        } catch (const Document_Outcome_Unknown& x) {
            if (!x.mark().isNull()) e.send.Set_Mark(x.mark());
            m_kept = std::move(e);
            throw;
        } catch (const Document_Pending&) {
            m_kept = std::move(e);
            throw;
        } catch (...) {
            if (wasKept && !e.send.Not_Stored_Before()) m_kept = std::move(e);
            else m_kept.reset();
            throw;
        }
        m_kept.reset();
        Sent s{std::move(e.values), wasKept, false};
        s.changed = wasKept && now && !(*now == s.values);
        return s;
    }

    std::optional<Entry> m_kept;
};
