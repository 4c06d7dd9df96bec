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
//
// A server lost before a commit loses more than the transaction: the steps
// its generators took since the last commit went with it. Lost_Generator_Steps
// keeps where every generator stood when it was made; lose() sets them back
// there, as the server started again finds them, so that a document sent
// again stores numbers its generator hands out once more.
#include "core/background_read.h"
#include "core/document.h"
#include "core/sql.h"

#include <QList>
#include <QPair>
#include <QSqlQuery>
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

class Lost_Generator_Steps {
public:
    explicit Lost_Generator_Steps(Connection& c)
    {
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS "
                                                 "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        QStringList names;
        while (q.next()) names << q.value(0).toString();
        q.finish();
        for (const QString& name : names) m_stood << qMakePair(name, value(c, name, 0));
    }
    // Sets every generator back to where it stood; the generators that had
    // moved.
    int lose(Connection& c) const
    {
        int moved = 0;
        for (const auto& [name, stood] : m_stood) {
            const qint64 now = value(c, name, 0);
            if (now == stood) continue;
            value(c, name, stood - now);
            ++moved;
        }
        return moved;
    }

private:
    static qint64 value(Connection& c, const QString& generator, qint64 step)
    {
        return Sql_Value(c, QStringLiteral("select GEN_ID(%1, %2) from RDB$DATABASE").arg(generator).arg(step)).toLongLong();
    }
    QList<QPair<QString, qint64>> m_stood;
};
