/*
 * Keeps one process-wide, changeable list of employee rights, copied from the compiled rows on
 * first use; the lookup and the orderings read it afresh, so a change to it shows in later calls.
 */
#include "core/rights_table.h"

#include <algorithm>

std::vector<Employee_Right>& Employee_Right_Table()
{
    static std::vector<Employee_Right> rows(std::begin(rights_detail::Compiled_Rights),
                                            std::end(rights_detail::Compiled_Rights));
    return rows;
}

// Matches case-sensitively, null when no row has the column; the pointer aims into the shared
// table, so adding or removing rows there can invalidate it.
const Employee_Right* Find_Employee_Right(const QString& column)
{
    for (const Employee_Right& r : Employee_Right_Table())
        if (column == QLatin1String(r.column)) return &r;
    return nullptr;
}

QList<Employee_Right> Employee_Rights()
{
    QList<Employee_Right> out(Employee_Right_Table().begin(), Employee_Right_Table().end());
    // Sorts a copy, leaving the shared table's order alone; rows with equal box keep their table
    // order.
    std::stable_sort(out.begin(), out.end(), [](const Employee_Right& a, const Employee_Right& b) { return a.box < b.box; });
    return out;
}

QStringList Employee_Right_Save_Order()
{
    std::vector<Employee_Right> rows = Employee_Right_Table();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Employee_Right& a, const Employee_Right& b) { return a.written < b.written; });
    QStringList out;
    for (const Employee_Right& r : rows) out << QString::fromLatin1(r.column);
    return out;
}

QStringList Employee_Right_Columns()
{
    QStringList out;
    for (const Employee_Right& r : Employee_Right_Table()) out << QString::fromLatin1(r.column);
    return out;
}
