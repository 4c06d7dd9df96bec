#pragma once
// The link to the database cut at a document's commit, for the tests of a
// document sent again after its outcome was not known. Installed as the
// document commit hook (Set_Document_Commit_Hook), each cuts the commit of
// the next `count` documents written on the named connection (empty: any):
// - Cut_Before_Commit: the link goes before the commit reaches the engine,
//   which rolls the transaction back: nothing is stored;
// - Cut_After_Commit: the engine commits everything first (a commit that
//   keeps the transaction open), then the link goes, so that the
//   document's own commit fails as a lost link: everything is stored, and
//   the writer does not know it.
// Either way Write_Document raises Document_Outcome_Unknown. The hook is
// removed when the object goes.
#include "core/background_read.h"
#include "core/document.h"
#include "core/sql.h"

#include <QString>
#include <atomic>

class Commit_Cut {
public:
    enum Kind { Cut_Before_Commit, Cut_After_Commit };
    explicit Commit_Cut(Kind kind, const QString& connection = QString(), int count = 1)
        : m_kind(kind), m_connection(connection), m_left(count)
    {
        Set_Document_Commit_Hook([this](Connection& c) {
            if (!m_connection.isEmpty() && c.name() != m_connection) return;
            if (m_left.load() <= 0) return;
            --m_left;
            ++m_cut;
            m_attachment = c.attachmentId();
            // The work committed, the transaction kept open for the
            // document's own commit, which the cut then fails.
            if (m_kind == Cut_After_Commit) Sql_Exec(c, QStringLiteral("COMMIT RETAIN"));
            Cut_Connection(c.name());
        });
    }
    ~Commit_Cut() { Set_Document_Commit_Hook({}); }
    Commit_Cut(const Commit_Cut&) = delete;
    Commit_Cut& operator=(const Commit_Cut&) = delete;
    // Commits cut so far, and the attachment of the last one.
    int cut() const { return m_cut.load(); }
    qint64 attachment() const { return m_attachment.load(); }

private:
    Kind m_kind;
    QString m_connection;
    std::atomic<int> m_left;
    std::atomic<int> m_cut{0};
    std::atomic<qint64> m_attachment{0};
};
