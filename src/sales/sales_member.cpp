// The sale's member on the sales window: tax exemption and points of a line.
#include "sales/unit_sales.h"

#include "checkout/shipping_details.h"
#include "checkout/unit_shipping_information.h"
#include "devices/customer_display.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "checkout/sale_lines.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "window_base/main_window_link.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTextStream>

using namespace Sales_Window_Detail;

// Reads the card box and the open ZQuery_HUI_YUAN_BIAO to tell whether a member stands behind the
// sale and whether taxes fall away for them; neither test changes anything. The first wants some
// card text and exactly one row, without comparing the two. The second also compares the text with
// the row's KA_HAO, so it is the stricter one while the box is being edited.
bool Tform_sales::Member_Loaded() const
{
    return !Edit_Card_Id->text().trimmed().isEmpty() && ZQuery_HUI_YUAN_BIAO->Active()
        && ZQuery_HUI_YUAN_BIAO->RecordCount() == 1;
}

// With card 1001 loaded and the box cut back to 100, the texts differ and the answer is false,
// although the query still holds the member.
bool Tform_sales::Member_Tax_Exempt() const
{
    TZQuery* m = ZQuery_HUI_YUAN_BIAO;
    const QString card = Edit_Card_Id->text().trimmed();
    if (!m->Active() || m->IsEmpty() || card.isEmpty()) return false;
    if (card != m->FieldByName(QStringLiteral("KA_HAO"))->AsString()) return false;
    // Only a member marked tax-free buys without taxes.
    const TField* f = m->FindField(QStringLiteral("MIAN_SHUI"));
    // A missing column, a null and a number other than 1 all mean that taxes apply.
    return f && !f->IsNull() && f->AsInteger() == 1;
}
