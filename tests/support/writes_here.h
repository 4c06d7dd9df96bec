#pragma once
// The writes that the thread which makes it sends to the engine while it
// lives (Engine_Call_Watch, core/engine_watch.h): each statement that may
// change rows, and each step of a generator (a query of GEN_ID with a step
// changes the generator all the same). A window's thread sends none: its
// writes go off the thread. A test checks Engine_Call_Watch::In_Place().
#include "core/engine_watch.h"

#include <QRegularExpression>
#include <QStringList>

class Writes_Here {
public:
    Writes_Here()
        : m_watch([this](const Engine_Call& call) {
              static const QRegularExpression step(QStringLiteral("GEN_ID\\s*\\([^,]+,\\s*[1-9]"),
                                                   QRegularExpression::CaseInsensitiveOption);
              if (call.kind == Engine_Call::Kind::Statement && (call.changes || step.match(call.sql).hasMatch()))
                  m_sql << call.sql;
          })
    {
    }
    QStringList sql() const { return m_sql; }

private:
    QStringList m_sql;
    Engine_Call_Watch m_watch;
};
