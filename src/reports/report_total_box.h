#pragma once
// The width a read-only total box of the report windows needs: the largest
// amount a small shop's totals reach, "9,999,999.99" with its sign, shown
// whole in the box's own font (bold or not).
class QLineEdit;
class QString;

// The sample the boxes are sized for.
const QString& Report_Total_Sample();
// The least width of a box that shows the sample whole.
int Report_Total_Box_Width(const QLineEdit* box);
// Sets that least width on the box (after its font is set).
void Fit_Report_Total_Box(QLineEdit* box);
