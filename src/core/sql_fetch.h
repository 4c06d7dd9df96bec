#pragma once
// Reading a query's rows when a fetch can fail part way.
class QSqlQuery;

// The next row of a query; a failure while fetching (which the driver reports
// only through lastError) raises DbError instead of ending the rows.
bool Fetch_Next(QSqlQuery& q);
