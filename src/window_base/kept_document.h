#pragma once
// The document a window saves, written off the window's thread, kept with
// its mark across a commit whose outcome was not known (or a wait the clerk
// gave up), and sent again exactly as it was on the clerk's next save.
//
// A window holds one Kept_Document<Values, Result> per kind of document it
// saves (Values: what the clerk confirmed, comparable with ==; Result: what
// the write gives back, an id or a store's result) and sends every save
// through it:
//
//   const auto sent = m_order.Send(Order_Document{h, lines}, [](Connection& c, const Order_Document& d, Document_Send& send) {
//       return Save_Purchase_Order(c, send, d.header, d.lines);
//   });
//   if (!sent) return;   // the clerk gave the wait up (Esc): told already
//   ... show sent->values saved (sent->result.orderId); sent->changed: Kept_Document_Sent_Text ...
//
// The write runs on the window's write road (widgets/database_wait.h,
// Run_Write_Waiting): on a connection and thread of their own while the
// window paints and, once the server is slow to answer, says that it waits;
// so it uses only what it is given (the values, the send, copies it holds
// itself), never the window, which it may outlive. Raises what the write
// raised (a DbError), after which:
// - Nothing kept: the window's values go as a new document (a new mark,
//   core/document_send.h).
// - The commit's answer lost (Document_Outcome_Unknown) or an earlier
//   commit still under way (Document_Pending): the values and their
//   Document_Send (the mark with the attachment to wait for, the numbers
//   drawn) are kept, and the error reaches the window, which shows its
//   message (Document_Error_Text).
// - The clerk gave the wait up (Esc; the result is empty and the window has
//   said so, Document_Given_Up_Text): the write goes on on its own thread,
//   never cancelled in the engine, and the document is kept with it. The
//   next save waits for that write first (the same wait, Esc gives it up
//   again) and then takes its outcome as its own: stored, it is shown
//   saved with nothing sent; otherwise as below.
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
#include "widgets/database_wait.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The clerk's save sent the kept document while the window's values were
// others: "上一次没有确定是否保存的单据已经按当时的内容保存。之后改动的内容还没有保存，请核对后再保存。"
extern const QString Kept_Document_Sent_Text;

template <class Values, class Result = qint64>
class Kept_Document {
public:
    struct Sent {
        Values values;          // the document stored
        Result result{};        // what its write gave back
        bool kept = false;      // it was the kept document
        bool changed = false;   // kept, and the window's values were others
    };
    // Writes the document on c with send (Write_Document(c, send, ...)).
    using Write = std::function<Result(Connection& c, const Values& values, Document_Send& send)>;

    bool Kept() const { return m_kept != nullptr; }
    // The kept document's values (only while Kept()).
    const Values& Kept_Values() const { return m_kept->values; }
    // Forgets the kept document (the window that held it is given up).
    void Forget() { m_kept.reset(); }

    // Sends the kept document, or now as a new one. Empty: the clerk gave
    // the wait up (above).
    std::optional<Sent> Send(const Values& now, const Write& write) { return send(&now, write); }
    // Sends the kept document (Kept() must hold): for a window whose values
    // are asked for, not held in its boxes.
    std::optional<Sent> Send_Kept(const Write& write) { return send(nullptr, write); }

private:
    // One send of the document. Its write's thread sets result, failure
    // and started; the window's thread reads them once the write has
    // returned (the road returned, or underWay landed).
    struct Flight {
        Values values;
        Document_Send send;
        Result result{};
        std::exception_ptr failure;
        bool started = false;   // the write ran (its first statement went)
        std::shared_ptr<Write_Under_Way> underWay;   // given up, still under way
    };

    std::optional<Sent> send(const Values* now, const Write& write)
    {
        std::shared_ptr<Flight> kept = m_kept;
        if (kept && kept->underWay) {
            // The earlier send whose wait was given up: its outcome first.
            if (!kept->underWay->Wait(Document_Given_Up_Text())) return std::nullopt;
            kept->underWay.reset();
            if (!kept->started) {
                // Given up before anything went: not stored.
                m_kept.reset();
                if (now) kept.reset();
            } else if (!kept->failure) {
                m_kept.reset();
                return sentOf(std::move(kept->values), std::move(kept->result), now);
            } else {
                try {
                    std::rethrow_exception(kept->failure);
                } catch (const Document_Outcome_Unknown& x) {
                    if (!x.mark().isNull()) kept->send.Set_Mark(x.mark());
                } catch (const Document_Pending&) {
                } catch (...) {
                    // Not stored when it looked for the mark and wrote:
                    // dropped, and the clerk is told why.
                    if (kept->send.Not_Stored_Before()) {
                        m_kept.reset();
                        throw;
                    }
                }
                // Sent again now, with its mark.
            }
        }
        const bool wasKept = kept != nullptr;
        auto f = std::make_shared<Flight>(wasKept ? Flight{kept->values, kept->send, Result{}, {}, false, {}}
                                                  : Flight{*now, Document_Send(), Result{}, {}, false, {}});
        bool ended = false;
        try {
            ended = Run_Write_Waiting(
                [f, write](Connection& c) {
                    f->started = true;
                    f->failure = nullptr;
                    try {
                        f->result = write(c, std::as_const(f->values), f->send);
                    } catch (...) {
                        f->failure = std::current_exception();
                        throw;
                    }
                },
                Document_Given_Up_Text(), &f->underWay);
        } catch (const Document_Outcome_Unknown& x) {
            if (!x.mark().isNull()) f->send.Set_Mark(x.mark());
            m_kept = f;
            throw;
        } catch (const Document_Pending&) {
            m_kept = f;
            throw;
        } catch (...) {
            if (wasKept && !f->send.Not_Stored_Before()) m_kept = f;
            else m_kept.reset();
            throw;
        }
        if (!ended) {
            // Kept with its write, which goes on.
            m_kept = f;
            return std::nullopt;
        }
        m_kept.reset();
        Sent s = sentOf(std::move(f->values), std::move(f->result), now);
        s.kept = wasKept;
        s.changed = wasKept && s.changed;
        return s;
    }

    static Sent sentOf(Values&& values, Result&& result, const Values* now)
    {
        Sent s{std::move(values), std::move(result), true, false};
        s.changed = now && !(*now == s.values);
        return s;
    }

    std::shared_ptr<Flight> m_kept;
};
