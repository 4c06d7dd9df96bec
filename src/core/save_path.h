#pragma once
// Where a save chooser starts for a document the user keeps (an exported
// list, a report saved as PDF).
#include <QString>

// In the user's documents folder, the document's title (a window's or a
// report's caption; fallback when it is blank) and today's date:
// "商品列表_2026-12-14.csv". Characters a file name cannot hold become "_".
QString Suggested_Save_Path(const QString& title, const QString& fallback, const QString& suffix);
