#pragma once
// Sees the statements that the thread which made it sends through the SQL
// helpers while it lives, beside the statement observer of sql.h: long work
// on the program's thread lets its windows paint between its statements.
#include <QString>
#include <functional>

class Sql_Statement_Watch {
public:
    using Watch = std::function<void(const QString& sql, int statements)>;
    explicit Sql_Statement_Watch(Watch watch);
    ~Sql_Statement_Watch();
    Sql_Statement_Watch(const Sql_Statement_Watch&) = delete;
    Sql_Statement_Watch& operator=(const Sql_Statement_Watch&) = delete;
private:
    Watch m_watch;
};
