#pragma once
// What the look-ups of the windows share with the rules below them: reading
// a query's rows when a fetch can fail part way, and the warehouse combos'
// all-warehouses entry.
#include <QString>

class QSqlQuery;

// The next row of a query; a failure while fetching (which the driver reports
// only through lastError) raises DbError instead of ending the rows.
bool Fetch_Next(QSqlQuery& q);

// The all-warehouses entry of the warehouse combos: no warehouse condition.
inline const QString All_Warehouses_Text = QStringLiteral("所有仓库");
