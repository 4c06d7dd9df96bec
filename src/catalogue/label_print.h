#pragma once
// Printing barcode labels: what the item list's label menus and the label
// printing window do the same way.
#include "catalogue/label_rules.h"

#include <QString>

class QWidget;
class ReportDataSource;
class ReportEngine;
class TMemDataset;

// The per-machine price caption, "Privates/barcode.ini" [set] pricetext.
QString Read_Label_Price_Caption(const QString& defaultCaption);
// Stores the caption as typed; false (after telling the user) when the file
// cannot be written.
bool Write_Label_Price_Caption(const QString& caption);

// The roll-printer check of a format: nothing for a format without one;
// otherwise the install message (false: print nothing) or, with a roll
// printer installed, the format's first-use note (true).
bool Label_Roll_Check(const Label_Format& format);

// Defines the fields of a label list (ID first when withId, then TIAO_MA,
// PIN_MING, LING_SHOU_JIA), creates and opens it. Every post cuts the
// barcode and the name to their byte counts, whoever wrote them (a save, a
// grid edit, an import).
void Define_Label_Fields(TMemDataset& labels, bool withId);

// Loads the format's template ("找不到报表文件" + name + "。" when missing),
// sets its price caption and the money format of its price value (formats
// with price objects), binds rows under datasetName and shows the preview.
// False when nothing was shown. The rows are unbound again afterwards.
bool Preview_Labels(ReportEngine& report, const Label_Format& format, const QString& datasetName,
                    const ReportDataSource& rows, const QString& caption, QWidget* parent);
